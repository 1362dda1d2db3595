#pragma once
// Moving a one-channel 8-bit image so that a part found by FindShape lies
// where it lay on the template image. The whole destination is written;
// pixels that the move uncovers repeat the nearest source edge pixel.

#include <opencv2/core.hpp>

// dst(x, y) = src(x - dx, y - dy). dst must have src's size and type (it is
// written in place, never reallocated, when it has); src and dst may share
// their pixels.
void MoveImage(const cv::Mat& src, cv::Mat& dst, int dx, int dy);

// Shift and rotation: dst(p) = src(R(angle) (p - centre) + centre - shift),
// with the angle in degrees in image coordinates (x right, y down; a positive
// angle turns the x axis towards the y axis), bilinear. The angle and shift are
// those FindShape::Find reports for the part.
void TransformImage(const cv::Mat& src, cv::Mat& dst, cv::Point shift, cv::Point centre, double angle);
