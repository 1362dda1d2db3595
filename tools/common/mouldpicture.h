// Synthetic camera picture of an open injection mould, seen from the front:
// machine platen with tie bars, clamp plate, ground cavity plate with guide
// pillars, bolts, runner and a grid of cavities with ejector pins.
//
// Used for the demonstration templates of the installation folder, by the
// camera simulator and by the vision benchmark, so the same options must
// always give the same picture. The renderer draws no text and needs no
// QGuiApplication.
#pragma once

#include <QImage>
#include <QRectF>
#include <QVector>
#include <cstdint>

struct MouldPictureOptions {
    // Sensor noise: Gaussian, in grey levels, from its own generator seeded
    // here, so two pictures with different seeds differ only by noise.
    std::uint32_t seed = 1;
    double noiseSigma = 2.0;

    // Light change, applied after the scene: grey = grey * gain + offset, the
    // gain varying linearly by +-tilt/2 from the left to the right edge.
    double lightGain = 1.0;
    double lightOffset = 0.0;
    double lightTilt = 0.0;

    // Shift of the mould against the camera, in pixels of a 1920x1080 picture
    // (sub-pixel values are resampled bilinearly). The machine moves with it.
    double shiftX = 0.0;
    double shiftY = 0.0;

    // Cavity grid: 1..4 columns, 1..3 rows.
    int cavityColumns = 2;
    int cavityRows = 2;

    // A foreign part (a left-over moulding) lying in one cavity (row-major
    // index), or on the parting face between the cavities when -1.
    bool foreignPart = false;
    int foreignCavity = 0;
    // Where it lies inside the cavity, relative to the cavity (0..1), and turned.
    double foreignX = 0.62;
    double foreignY = 0.58;
    double foreignAngle = 18.0;
};

// An 8-bit grey picture (QImage::Format_Grayscale8) of w x h pixels. Sizes
// other than 1920x1080 scale the whole scene.
QImage RenderMouldPicture(int w, int h, const MouldPictureOptions& options = MouldPictureOptions());

// The cavity rectangles (row-major) in picture pixels, before any shift:
// where regions would be drawn and where the foreign part lies.
QVector<QRectF> MouldCavityRects(int w, int h, const MouldPictureOptions& options = MouldPictureOptions());

// The bounding box of the foreign part in picture pixels, shift included;
// empty when the options have none.
QRectF MouldForeignPartRect(int w, int h, const MouldPictureOptions& options);

// The same picture as an 8-bit indexed image with the 256-entry grey table
// (index i = opaque grey i): what the program writes and reads as template BMP.
QImage ToGreyIndexed8(const QImage& grey);
