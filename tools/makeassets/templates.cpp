// Demonstration frames "cammer11/template0.bmp" .. "template4.bmp": what the
// manual trigger shows without a camera, and the product templates of camera
// 1. They must pass as one product: only sensor noise, a little light and a
// fraction of a pixel of position differ.

#include "tools/common/mouldpicture.h"
#include "tools/makeassets/makeassets.h"

#include <QDir>

namespace {

struct Take {
    quint32 seed;
    double gain;
    double offset;
    double tilt;
    double dx;
    double dy;
};

constexpr Take kTakes[] = {
    {101, 1.000, 0.0, 0.000, 0.0, 0.0},
    {202, 1.015, 0.0, 0.010, 0.4, 0.0},
    {303, 0.985, 1.0, 0.000, -0.3, 0.5},
    {404, 1.008, 0.0, -0.012, 0.7, -0.4},
    {505, 0.992, -1.0, 0.006, -0.6, -0.6},
};

}  // namespace

bool WriteDemoTemplates(const QString& dir, QString* error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot make %1").arg(dir);
        return false;
    }
    int i = 0;
    for (const Take& t : kTakes) {
        MouldPictureOptions o;
        o.seed = t.seed;
        o.noiseSigma = 2.0;
        o.lightGain = t.gain;
        o.lightOffset = t.offset;
        o.lightTilt = t.tilt;
        o.shiftX = t.dx;
        o.shiftY = t.dy;
        const QString path = QStringLiteral("%1/template%2.bmp").arg(dir).arg(i++);
        // 8-bit indexed with the grey table, as the program writes templates.
        if (!ToGreyIndexed8(RenderMouldPicture(1920, 1080, o)).save(path, "BMP")) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}
