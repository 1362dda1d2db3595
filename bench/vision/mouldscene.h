#pragma once
// A textured synthetic picture of an open mould (grey, any size) and its
// camera variants: shift, turn, brightness and gain, sensor noise, foreign
// blobs and a foreign part that fills a region.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace scene {

// The picture, deterministic for a seed; grey levels stay within 40..215 so
// that a blob of +-40 never clips.
inline cv::Mat MouldPicture(int w, int h, unsigned seed = 7)
{
    cv::RNG rng(seed);
    const double sx = w / 1920.0, sy = h / 1080.0;
    cv::Mat img(h, w, CV_32F);
    // Platen: slow light fall-off.
    for (int y = 0; y < h; ++y) {
        float* p = img.ptr<float>(y);
        for (int x = 0; x < w; ++x)
            p[x] = float(95.0 + 25.0 * std::sin(x / (310.0 * sx)) * std::cos(y / (260.0 * sy)));
    }
    // Cavity plate with a grid of cavities, pins and bolts.
    const cv::Rect plate(int(260 * sx), int(120 * sy), int(1400 * sx), int(840 * sy));
    cv::rectangle(img, plate, cv::Scalar(150), cv::FILLED);
    cv::rectangle(img, plate, cv::Scalar(185), std::max(2, int(10 * sx)));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const cv::Point o(plate.x + int((90 + c * 330) * sx), plate.y + int((80 + r * 260) * sy));
            const cv::Size s(int(250 * sx), int(190 * sy));
            cv::rectangle(img, cv::Rect(o, s), cv::Scalar(78 + 6 * c + 4 * r), cv::FILLED);
            cv::rectangle(img, cv::Rect(o, s), cv::Scalar(120), std::max(1, int(4 * sx)));
            for (int k = 0; k < 3; ++k)
                cv::circle(img, o + cv::Point(int((50 + 75 * k) * sx), int(95 * sy)), std::max(2, int(14 * sx)), cv::Scalar(170), cv::FILLED);
            cv::line(img, o + cv::Point(s.width / 2, 0), o + cv::Point(s.width / 2, -int(40 * sy)), cv::Scalar(120), std::max(1, int(6 * sx)));
        }
    for (int k = 0; k < 8; ++k) {
        const cv::Point b(plate.x + int(((k % 4) * 450 + 30) * sx), k < 4 ? plate.y + int(30 * sy) : plate.br().y - int(30 * sy));
        cv::circle(img, b, std::max(3, int(18 * sx)), cv::Scalar(60), cv::FILLED);
        cv::circle(img, b, std::max(1, int(8 * sx)), cv::Scalar(200), cv::FILLED);
    }
    // Tie bars.
    cv::rectangle(img, cv::Rect(0, int(40 * sy), w, int(50 * sy)), cv::Scalar(175), cv::FILLED);
    cv::rectangle(img, cv::Rect(0, h - int(90 * sy), w, int(50 * sy)), cv::Scalar(175), cv::FILLED);
    // Surface texture: blurred grain.
    cv::Mat grain(h, w, CV_32F);
    rng.fill(grain, cv::RNG::NORMAL, 0, 14);
    cv::GaussianBlur(grain, grain, cv::Size(0, 0), 1.6);
    img += grain;
    cv::GaussianBlur(img, img, cv::Size(0, 0), 0.8);
    cv::Mat out;
    img.convertTo(out, CV_8U);
    cv::max(out, 40, out);
    cv::min(out, 215, out);
    return out;
}

// The camera's view of the picture when the part is turned by angle degrees
// about centre and then shifted by (dx, dy): frame(R (p - c) + c + d) = pic(p).
inline cv::Mat Moved(const cv::Mat& pic, double dx, double dy, double angle, cv::Point2d centre)
{
    const double a = angle * CV_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const cv::Matx23d fwd(c, -s, centre.x + dx - (c * centre.x - s * centre.y), s, c, centre.y + dy - (s * centre.x + c * centre.y));
    cv::Mat out;
    cv::warpAffine(pic, out, fwd, pic.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

// Where a picture point lies in that view.
inline cv::Point2d MovedPoint(cv::Point2d p, double dx, double dy, double angle, cv::Point2d centre)
{
    const double a = angle * CV_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const cv::Point2d q = p - centre;
    return cv::Point2d(c * q.x - s * q.y + centre.x + dx, s * q.x + c * q.y + centre.y + dy);
}

// A change of the light, gain * v + offset, with the sensor's Gaussian noise
// before it saturates, in place.
inline void Lit(cv::Mat& img, double gain, double offset, double sigma, cv::RNG& rng)
{
    cv::Mat n(img.size(), CV_32F), f;
    rng.fill(n, cv::RNG::NORMAL, offset, sigma);
    img.convertTo(f, CV_32F, gain);
    f += n;
    f.convertTo(img, CV_8U);
}

// Brightness change and Gaussian noise, in place.
inline void Expose(cv::Mat& img, double brightness, double sigma, cv::RNG& rng)
{
    cv::Mat n(img.size(), CV_16S);
    rng.fill(n, cv::RNG::NORMAL, brightness, sigma);
    cv::Mat f;
    img.convertTo(f, CV_16S);
    f += n;
    f.convertTo(img, CV_8U);
}

// A square blob of side k whose grey levels differ by contrast from what lies there.
inline void Blob(cv::Mat& img, cv::Point topLeft, int k, int contrast)
{
    cv::Mat r = img(cv::Rect(topLeft, cv::Size(k, k)) & cv::Rect(0, 0, img.cols, img.rows));
    cv::Mat f;
    r.convertTo(f, CV_16S);
    f += contrast;
    f.convertTo(r, CV_8U);
}

// A foreign part of even grey levels that covers rect.
inline void Plate(cv::Mat& img, const cv::Rect& rect, int grey)
{
    img(rect & cv::Rect(0, 0, img.cols, img.rows)).setTo(std::clamp(grey, 0, 255));
}

}  // namespace scene
