/*
 * Paints the controls, lamps, slots, emblem and logo of a dark blue screen style with gradients
 * scaled to the target rectangle. The painting functions draw on the caller's painter, layer by
 * layer from back to front, between save and restore, so pen, brush, clip and hints come back as
 * they were. Larger pieces reuse smaller ones: the arrow button starts from the plain button, and
 * the logo combines panel, emblem and Latin text in an image of its own. Nothing is remembered
 * between calls. The grain step works on a finished image and may replace its pixel buffer, so it
 * belongs after painting, with no painter still active on that image.
 */
#include "tools/makeassets/theme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace theme {

namespace {

// The same radius serves both axes, so corners are circular. Callers nest shapes by shrinking the
// rectangle and reducing the radius, which keeps the border between them even around the corners.
QPainterPath Rounded(const QRectF& r, double radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

}  // namespace

// The family name has to stay equal to the one main() checks for, or a missing font would go
// unnoticed and be substituted. Sizes below 1 are raised to 1 because Qt rejects a pixel size of
// zero or less. Without hinting, glyph shapes and widths follow the size closely instead of
// snapping to the pixel grid.
QFont ChineseFont(int px, bool bold)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(std::max(px, 1));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Follows the same rules as ChineseFont: the name must match the check in main(), the size is at
// least 1, and hinting is off so that widths measured in MakeLogo change smoothly with size.
QFont LatinFont(int px, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(std::max(px, 1));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont UiFont(bool chinese, int px, bool bold)
{
    return chinese ? ChineseFont(px, bold) : LatinFont(px, bold);
}

// Stacks outline, rim, an optional lit ring and the face, each shape drawn inside the one before
// it. The pressed state reverses the light on rim and face and swaps the gloss for a shadow, so
// both states share one geometry and can replace each other in place.
void PaintButton(QPainter& p, const QRectF& r, bool pressed)
{
    // Proportions follow the height, so the bevel reads the same at any size;
    // the bands are a few pixels wide at the picture's own size so that
    // nearest-pixel scaling down to small buttons still keeps them.
    const double h = r.height();
    // At height 100 this gives radius 17, outline 3.5 and rim 5. At height 20 outline and rim
    // would shrink to 0.7 and 1, so their minimums of 1.2 and 1.5 take over, while the radius is
    // still 3.4.
    const double radius = std::max(3.0, h * 0.17);
    const double outline = std::max(1.2, h * 0.035);
    const double rim = std::max(1.5, h * 0.05);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);

    // Dark outline.
    p.setBrush(kInk);
    p.drawPath(Rounded(r, radius));

    // Bevel rim: lit from above when raised, from below when pressed.
    const QRectF rimRect = r.adjusted(outline, outline, -outline, -outline);
    // Gradient points are in the painter's coordinates, not relative to the shape, so they have to
    // be built from the rectangle they will fill.
    QLinearGradient rg(rimRect.topLeft(), rimRect.bottomLeft());
    if (!pressed) {
        rg.setColorAt(0.0, QColor(160, 198, 236));
        rg.setColorAt(0.45, QColor(74, 118, 166));
        rg.setColorAt(1.0, QColor(24, 44, 70));
    } else {
        rg.setColorAt(0.0, QColor(10, 22, 36));
        rg.setColorAt(0.6, QColor(28, 58, 92));
        rg.setColorAt(1.0, QColor(84, 130, 180));
    }
    p.setBrush(rg);
    p.drawPath(Rounded(rimRect, radius - outline));

    QRectF face = rimRect.adjusted(rim, rim, -rim, -rim);
    // Taking both border widths off the radius keeps the corners concentric: at height 100 the
    // face gets 17 - 3.5 - 5 = 8.5.
    const double faceRadius = std::max(2.0, radius - outline - rim);
    if (pressed) {
        // A lit ring between rim and face tells the finger it was taken.
        p.setBrush(kAccent);
        p.drawPath(Rounded(face, faceRadius));
        // The face shrinks by 0.8 of the rim, leaving that much of the accent shape visible as the
        // ring: 4 units at height 100. The face radius is reduced by the same amount when its path
        // is built, here from 8.5 to 4.5.
        face = face.adjusted(rim * 0.8, rim * 0.8, -rim * 0.8, -rim * 0.8);
    }
    QLinearGradient fg(face.topLeft(), face.bottomLeft());
    if (!pressed) {
        fg.setColorAt(0.0, QColor(82, 134, 188));
        // Two stops this close together make a visible step across the middle, which reads as a
        // reflection edge; spreading them apart would turn it into a plain fade.
        fg.setColorAt(0.48, QColor(50, 97, 148));
        fg.setColorAt(0.52, QColor(42, 86, 134));
        fg.setColorAt(1.0, QColor(30, 64, 106));
    } else {
        fg.setColorAt(0.0, QColor(14, 34, 58));
        fg.setColorAt(0.55, QColor(24, 56, 92));
        fg.setColorAt(1.0, QColor(36, 78, 124));
    }
    const QPainterPath facePath = Rounded(face, std::max(1.5, faceRadius - (pressed ? rim * 0.8 : 0)));
    p.setBrush(fg);
    p.drawPath(facePath);

    // The overlays that follow are plain rectangles, and this clip cuts them to the rounded face.
    // It stays in force until restore().
    p.setClipPath(facePath);
    if (!pressed) {
        // Gloss on the upper half.
        QRectF gloss(face.left(), face.top(), face.width(), face.height() * 0.5);
        QLinearGradient gg(gloss.topLeft(), gloss.bottomLeft());
        gg.setColorAt(0.0, QColor(255, 255, 255, 70));
        gg.setColorAt(1.0, QColor(255, 255, 255, 14));
        p.setBrush(gg);
        p.drawRect(gloss);
        // Soft light on the lower edge, as from a lit surface below.
        QRectF low(face.left(), face.bottom() - face.height() * 0.22, face.width(), face.height() * 0.22);
        QLinearGradient lg(low.topLeft(), low.bottomLeft());
        lg.setColorAt(0.0, QColor(120, 180, 240, 0));
        lg.setColorAt(1.0, QColor(120, 180, 240, 60));
        p.setBrush(lg);
        p.drawRect(low);
    } else {
        // Inner shadow along the top: the face sits lower than the rim.
        QRectF shadow(face.left(), face.top(), face.width(), face.height() * 0.38);
        QLinearGradient sg(shadow.topLeft(), shadow.bottomLeft());
        sg.setColorAt(0.0, QColor(0, 0, 0, 150));
        sg.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.setBrush(sg);
        p.drawRect(shadow);
    }
    p.restore();
}

// Lays three fills over the same rectangle: an opaque base, a light from above and a darkening
// towards the corners. The two upper ones are translucent, so they tint the base instead of
// replacing it. Corners stay square; a caller that wants them round sets a clip first, as MakeLogo
// does.
void PaintPanel(QPainter& p, const QRectF& r)
{
    p.save();
    p.setPen(Qt::NoPen);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, kPanelTop);
    g.setColorAt(0.55, kPanelMid);
    g.setColorAt(1.0, kPanelBottom);
    p.fillRect(r, g);
    // Light from above the middle.
    QRadialGradient glow(QPointF(r.center().x(), r.top() - r.height() * 0.15), r.width() * 0.62);
    // The centre lies above the panel, so just the lower part of the glow shows. On a 1000 by 500
    // panel it sits 75 above the top with radius 620, and along the middle it fades out 545 below
    // the top edge.
    glow.setColorAt(0.0, QColor(70, 118, 170, 90));
    glow.setColorAt(1.0, QColor(70, 118, 170, 0));
    p.fillRect(r, glow);
    // Darker edges.
    QRadialGradient vig(r.center(), std::hypot(r.width(), r.height()) * 0.55);
    // The inner 60 % of the radius stays untouched. A corner lies at half the diagonal, which is
    // 0.5 / 0.55 = 0.91 of the radius, so it gets an alpha of about 54 instead of the full 70.
    vig.setColorAt(0.6, QColor(0, 0, 0, 0));
    vig.setColorAt(1.0, QColor(0, 0, 0, 70));
    p.fillRect(r, vig);
    p.restore();
}

// Builds the bar from plain rectangle fills, with the edge lines last so that the sheen does not
// wash over them.
void PaintTitleBar(QPainter& p, const QRectF& r)
{
    p.save();
    p.setPen(Qt::NoPen);
    const double h = r.height();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(64, 110, 160));
    g.setColorAt(0.5, QColor(38, 72, 112));
    g.setColorAt(1.0, QColor(24, 48, 78));
    p.fillRect(r, g);
    // Brighter where the title stands.
    QLinearGradient mid(r.topLeft(), r.topRight());
    mid.setColorAt(0.0, QColor(255, 255, 255, 0));
    mid.setColorAt(0.5, QColor(255, 255, 255, 26));
    mid.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(r, mid);
    // Rounding keeps the line a whole number of pixels thick, so it stays sharp when the bar
    // itself lies on whole pixels. A height of 100 gives a light top line of 4 and an accent
    // stripe of 7.
    const double edge = std::max(2.0, std::round(h * 0.04));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), edge), QColor(140, 186, 232, 170));
    const double accent = std::max(3.0, std::round(h * 0.07));
    p.fillRect(QRectF(r.left(), r.bottom() - accent, r.width(), accent), kAccent);
    // This one-pixel dark line sits directly on top of the accent stripe and separates it from the
    // blue; it must use the same stripe thickness to leave no gap.
    p.fillRect(QRectF(r.left(), r.bottom() - accent - 1, r.width(), 1), QColor(8, 20, 34, 200));
    p.restore();
}

// Paints housing, name plate, bezel and lens from the same measurements for both states. Lighting
// changes the lens colours, strengthens the highlight and adds a glow, so nothing shifts when a
// lamp switches.
void PaintLamp(QPainter& p, const QRectF& r, bool lit)
{
    // The status bar writes each signal's name over the lower part of its
    // lamp (the lower 22 % on large screens, 30 % on small ones), so the lens
    // sits in the upper part and the lower part is a dark name plate.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    const double s = std::min(r.width(), r.height());
    const double radius = s * 0.14;

    p.setBrush(kInk);
    p.drawPath(Rounded(r, radius));
    const double edge = std::max(1.0, s * 0.035);
    const QRectF body = r.adjusted(edge, edge, -edge, -edge);
    QLinearGradient hg(body.topLeft(), body.bottomLeft());
    hg.setColorAt(0.0, QColor(84, 96, 110));
    hg.setColorAt(0.65, QColor(44, 52, 62));
    hg.setColorAt(1.0, QColor(30, 36, 44));
    p.setBrush(hg);
    p.drawPath(Rounded(body, radius * 0.8));

    // The plate begins at 69 % of the height and so leaves 31 % for the name, just over the larger
    // of the two shares named above. Raising this value would let small-screen names run into the
    // lens area.
    const double plateTop = r.top() + r.height() * 0.69;
    const QRectF plate(body.left() + edge, plateTop, body.width() - 2 * edge, body.bottom() - plateTop - edge);
    p.setBrush(QColor(6, 10, 16));
    p.drawPath(Rounded(plate, radius * 0.5));
    // A thin light line on the plate's upper edge, shortened by the corner radius at both ends so
    // that it does not stick out past the rounding.
    p.fillRect(QRectF(plate.left() + radius * 0.5, plate.top() - 1, plate.width() - radius, 1), QColor(120, 136, 154, 150));

    // The lens is placed within the part above the plate. For a 100 by 100 lamp the plate starts
    // at 69 and the centre lies at 35.9; the free space is 62, the bezel radius 29.1 and the lens
    // radius 23.3, so the bezel ends at about 65, clear of the plate.
    const QPointF c(r.center().x(), r.top() + (plateTop - r.top()) * 0.52);
    const double space = std::min(r.width() - 2 * edge, plateTop - r.top() - 2 * edge);
    const double ring = space * 0.47;
    const double lr = ring * 0.8;
    QLinearGradient bz(c + QPointF(-ring, -ring), c + QPointF(ring, ring));
    bz.setColorAt(0.0, QColor(206, 216, 228));
    bz.setColorAt(0.5, QColor(110, 120, 132));
    bz.setColorAt(1.0, QColor(34, 40, 48));
    p.setBrush(bz);
    p.drawEllipse(c, ring, ring);
    p.setBrush(QColor(8, 12, 16));
    // Leaves a narrow dark seam between bezel and lens, because the disc reaches 0.86 of the bezel
    // radius and the lens 0.8.
    p.drawEllipse(c, lr + ring * 0.06, lr + ring * 0.06);

    if (lit) {
        // Glow over the bezel.
        QRadialGradient glow(c, ring * 1.25);
        // Full strength ends at 0.55 * 1.25 = 0.69 of the bezel radius, which is under the lens
        // painted next. What remains visible is the fading part: alpha is about 120 at the lens
        // edge, 67 at the bezel's outer edge and 0 at the rim of the glow.
        glow.setColorAt(0.55, QColor(90, 255, 120, 150));
        glow.setColorAt(1.0, QColor(90, 255, 120, 0));
        p.setBrush(glow);
        p.drawEllipse(c, ring * 1.25, ring * 1.25);
    }
    // The third argument is the focal point. Moving it up and to the left puts the brightest
    // colour off centre, so the flat disc looks domed and lit from that side.
    QRadialGradient lens(c, lr, c + QPointF(-lr * 0.25, -lr * 0.3));
    if (lit) {
        lens.setColorAt(0.0, QColor(236, 255, 232));
        lens.setColorAt(0.3, QColor(140, 255, 150));
        lens.setColorAt(0.72, QColor(36, 214, 74));
        lens.setColorAt(1.0, QColor(10, 128, 40));
    } else {
        lens.setColorAt(0.0, QColor(146, 154, 162));
        lens.setColorAt(0.5, QColor(84, 91, 100));
        lens.setColorAt(1.0, QColor(38, 43, 50));
    }
    p.setBrush(lens);
    p.drawEllipse(c, lr, lr);
    // The reflection stays inside the lens: it spans from 0.6 left to 0.35 right of the centre and
    // from 0.8 to 0.2 above it, in lens radii.
    QRectF hl(c.x() - lr * 0.6, c.y() - lr * 0.8, lr * 0.95, lr * 0.6);
    QLinearGradient rg(hl.topLeft(), hl.bottomLeft());
    rg.setColorAt(0.0, QColor(255, 255, 255, lit ? 210 : 120));
    rg.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(rg);
    p.drawEllipse(hl);
    p.restore();
}

// Looks sunken because the light runs the other way from a raised button: the border is dark above
// and light below, and a shadow falls from the upper edge onto the dark interior.
void PaintField(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    const double h = r.height();
    const double radius = std::max(3.0, h * 0.14);
    QLinearGradient bg(r.topLeft(), r.bottomLeft());
    bg.setColorAt(0.0, QColor(40, 66, 96));
    bg.setColorAt(1.0, QColor(120, 160, 204));
    p.setBrush(bg);
    p.drawPath(Rounded(r, radius));
    const double b = std::max(2.0, h * 0.045);
    const QRectF in = r.adjusted(b, b, -b, -b);
    QLinearGradient ig(in.topLeft(), in.bottomLeft());
    ig.setColorAt(0.0, QColor(4, 9, 15));
    ig.setColorAt(1.0, QColor(16, 30, 46));
    p.setBrush(ig);
    const QPainterPath inPath = Rounded(in, radius - b);
    p.drawPath(inPath);
    // Keeps the shadow fill within the rounded interior; without it, square corners would darken
    // the border.
    p.setClipPath(inPath);
    QLinearGradient sg(in.topLeft(), QPointF(in.left(), in.top() + in.height() * 0.3));
    sg.setColorAt(0.0, QColor(0, 0, 0, 150));
    sg.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(in, sg);
    p.restore();
}

// Draws the empty track that PaintFill's bar is meant to lie in: a sunken border, a body and a
// nearly black slot. The bar itself is not drawn here, so the track can stay fixed while the fill
// changes.
void PaintGroove(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    const double h = r.height();
    const double radius = h * 0.16;
    QLinearGradient bg(r.topLeft(), r.bottomLeft());
    bg.setColorAt(0.0, QColor(44, 72, 104));
    bg.setColorAt(1.0, QColor(110, 150, 194));
    p.setBrush(bg);
    p.drawPath(Rounded(r, radius));
    const double b = std::max(2.0, h * 0.045);
    const QRectF body = r.adjusted(b, b, -b, -b);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0.0, QColor(14, 26, 40));
    g.setColorAt(1.0, QColor(26, 44, 66));
    p.setBrush(g);
    p.drawPath(Rounded(body, radius - b));
    // The slot the fill runs in: the fill is drawn 8 pixels in from top and
    // bottom and from 3 % of the length on.
    const double inset = h * 0.13;
    // 0.022 + 0.956 + 0.022 makes 1, so the slot is centred. On a 1000 by 60 groove it runs from x
    // = 22 to 978 and starts 7.8 below the top, which puts a fill beginning at 30 and 8 just
    // inside it.
    const QRectF slot(r.left() + r.width() * 0.022, r.top() + inset, r.width() * 0.956, h - 2 * inset);
    QLinearGradient sg(slot.topLeft(), slot.bottomLeft());
    sg.setColorAt(0.0, QColor(0, 0, 0));
    sg.setColorAt(0.5, QColor(6, 12, 20));
    sg.setColorAt(1.0, QColor(20, 34, 50));
    p.setBrush(sg);
    p.drawPath(Rounded(slot, slot.height() * 0.2));
    p.restore();
}

// The rectangle is the filled part itself, not the whole groove. Its corner radius is 15 % of the
// height up to a limit of 4, so a height of 20 gives 3 and anything from about 27 upwards gives 4.
void PaintFill(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(150, 232, 255));
    g.setColorAt(0.42, QColor(54, 190, 244));
    g.setColorAt(0.58, QColor(24, 150, 220));
    g.setColorAt(1.0, QColor(12, 96, 160));
    p.setBrush(g);
    p.drawPath(Rounded(r, std::min(4.0, r.height() * 0.15)));
    p.restore();
}

// Borders and corners are fixed pixel sizes here, unlike the button's proportional ones. The
// gradient runs from left to right, which makes the thumb look like an upright metal bar.
void PaintThumb(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(Rounded(r, 2.5));
    const QRectF in = r.adjusted(1, 1, -1, -1);
    QLinearGradient g(in.topLeft(), in.topRight());
    g.setColorAt(0.0, QColor(110, 122, 136));
    g.setColorAt(0.3, QColor(246, 250, 254));
    g.setColorAt(0.65, QColor(196, 206, 218));
    g.setColorAt(1.0, QColor(86, 98, 112));
    p.setBrush(g);
    p.drawPath(Rounded(in, 2));
    // Grip marks.
    const double cy = r.center().y();
    for (int i = -1; i <= 1; ++i) {
        // Marks sit at the middle and 9 % of the height above and below it. Rounding puts the
        // boundary between the dark and the light row on a whole pixel, so with antialiasing on,
        // the pair stays two crisp lines that look like a cut groove.
        const double y = std::round(cy + i * r.height() * 0.09);
        p.fillRect(QRectF(in.left() + 1, y - 1, in.width() - 2, 1), QColor(60, 70, 82));
        p.fillRect(QRectF(in.left() + 1, y, in.width() - 2, 1), QColor(255, 255, 255, 200));
    }
    p.restore();
}

// Sizes come from the shorter side, but the tick is measured from the top left corner, so it sits
// centred in a square rectangle.
void PaintCheck(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = std::min(r.width(), r.height());
    const double radius = s * 0.14;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 70, 30));
    p.drawPath(Rounded(r, radius));
    const QRectF in = r.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06);
    QLinearGradient g(in.topLeft(), in.bottomLeft());
    g.setColorAt(0.0, QColor(96, 232, 124));
    g.setColorAt(0.5, QColor(40, 190, 76));
    g.setColorAt(1.0, QColor(22, 140, 52));
    p.setBrush(g);
    p.drawPath(Rounded(in, radius * 0.8));
    QPainterPath tick;
    tick.moveTo(r.left() + s * 0.24, r.top() + s * 0.52);
    tick.lineTo(r.left() + s * 0.43, r.top() + s * 0.71);
    tick.lineTo(r.left() + s * 0.77, r.top() + s * 0.31);
    p.setBrush(Qt::NoBrush);
    // The shadow is drawn first, wider and lower than the white stroke. At side 100 it is 15 wide
    // and 3 down against 13, so about 4 units show beneath a stroke and none above it.
    p.setPen(QPen(QColor(0, 60, 20, 150), s * 0.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick.translated(0, s * 0.03));
    p.setPen(QPen(Qt::white, s * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    p.restore();
}

// Adds a chevron to a raised button. dir multiplies the horizontal offsets, so 1 points right and
// -1 gives the mirrored, left-pointing one. PaintButton restores the painter before returning, so
// smoothing has to be switched on again here.
void PaintArrowButton(QPainter& p, const QRectF& r, int dir)
{
    PaintButton(p, r, false);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = std::min(r.width(), r.height());
    // Shifts the chevron slightly towards its tip. At side 100 and dir 1 it then spans from 9 left
    // to 13 right of the button's centre.
    const QPointF c = r.center() + QPointF(dir * s * 0.03, 0);
    QPainterPath chevron;
    chevron.moveTo(c + QPointF(-dir * s * 0.12, -s * 0.2));
    chevron.lineTo(c + QPointF(dir * s * 0.1, 0));
    chevron.lineTo(c + QPointF(-dir * s * 0.12, s * 0.2));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 110), s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron.translated(0, s * 0.025));
    p.setPen(QPen(Qt::white, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
    p.restore();
}

// Fits the drawing into the largest centred square of the rectangle and expresses its measures as
// fractions of that side, so it scales as a whole. The eye comes last because it covers the gap
// and the inner edges of the halves.
void PaintEmblem(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = std::min(r.width(), r.height());
    const QPointF c = r.center();
    const QRectF box(c.x() - s / 2, c.y() - s / 2, s, s);

    // The two mould halves, open by a gap at the parting line.
    const double gap = s * 0.06;
    const double radius = s * 0.14;
    // At side 100 each half is 47 wide and 84 high, with 8 free above and below, and the two leave
    // a gap of 6 around the centre line.
    const QRectF left(box.left(), box.top() + s * 0.08, s / 2 - gap / 2, s * 0.84);
    const QRectF right(c.x() + gap / 2, box.top() + s * 0.08, s / 2 - gap / 2, s * 0.84);
    for (const QRectF& half : {left, right}) {
        QLinearGradient g(half.topLeft(), half.bottomRight());
        g.setColorAt(0.0, QColor(120, 164, 210));
        g.setColorAt(0.5, QColor(58, 100, 148));
        g.setColorAt(1.0, QColor(28, 54, 88));
        p.setPen(QPen(QColor(170, 206, 240), s * 0.012));
        p.setBrush(g);
        p.drawPath(Rounded(half, radius));
    }
    // Cavities in the halves.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(14, 28, 46, 200));
    // The offsets place one pair of cavities above and one below the middle. Left ones are
    // measured from the outer left edge and right ones from the outer right edge, 0.07 of the side
    // inwards, so the halves mirror each other.
    for (double dy : {-0.27, 0.27}) {
        p.drawRoundedRect(QRectF(left.left() + s * 0.07, c.y() + dy * s - s * 0.07, s * 0.12, s * 0.14), s * 0.03,
                          s * 0.03);
        p.drawRoundedRect(QRectF(right.right() - s * 0.19, c.y() + dy * s - s * 0.07, s * 0.12, s * 0.14), s * 0.03,
                          s * 0.03);
    }

    // The eye over the parting line.
    const double ew = s * 0.78;
    const double eh = s * 0.4;
    QPainterPath eye;
    eye.moveTo(c.x() - ew / 2, c.y());
    // A quadratic curve rises just half as far as its control point. Control points 0.4 of the
    // side above and below the centre therefore give an eye 0.4 high in total, enough for the iris
    // with its diameter of 0.28.
    eye.quadTo(c.x(), c.y() - eh, c.x() + ew / 2, c.y());
    eye.quadTo(c.x(), c.y() + eh, c.x() - ew / 2, c.y());
    p.setBrush(QColor(6, 14, 24));
    p.setPen(QPen(Qt::white, s * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(eye);
    const double ir = s * 0.14;
    QRadialGradient iris(c, ir, c + QPointF(-ir * 0.3, -ir * 0.3));
    iris.setColorAt(0.0, QColor(170, 240, 255));
    iris.setColorAt(0.5, kAccent);
    iris.setColorAt(1.0, kAccentDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(iris);
    p.drawEllipse(c, ir, ir);
    p.setBrush(QColor(4, 12, 22));
    p.drawEllipse(c, ir * 0.45, ir * 0.45);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(c + QPointF(-ir * 0.38, -ir * 0.4), ir * 0.18, ir * 0.18);
    p.restore();
}

// Returns a picture of w by h pixels with the emblem at the left and the text beside it, on two
// lines plus tagline when stacked, otherwise on one line plus tagline. An opaque logo fills the
// picture to its square corners; the other has a rounded, outlined plate on a transparent ground.
QImage MakeLogo(int w, int h, bool stacked, bool opaque)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(opaque ? kInk : QColor(0, 0, 0, 0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // The one-pixel margin makes room for the outline, whose 2-pixel pen is centred on the plate's
    // edge and would otherwise be cut off at the picture's border.
    const QRectF plate = opaque ? QRectF(0, 0, w, h) : QRectF(1, 1, w - 2, h - 2);
    const double radius = opaque ? 0.0 : h * 0.12;
    {
        QPainterPath path;
        path.addRoundedRect(plate, radius, radius);
        p.setClipPath(path);
        PaintPanel(p, plate);
        // The clip has to go before the outline is stroked, or the outer half of the pen would be
        // lost.
        p.setClipping(false);
        if (!opaque) {
            p.setPen(QPen(QColor(70, 112, 158), 2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
    }

    // For a height of 100 the emblem is 80 wide and text starts at 96; with a width of 400 that
    // leaves 294 for the text, keeping a right margin of 10.
    const double pad = h * 0.1;
    const double em = h - 2 * pad;
    PaintEmblem(p, QRectF(pad, pad, em, em));
    const double textLeft = pad * 1.6 + em;
    const double textWidth = w - textLeft - pad;

    const QString a = QStringLiteral("Mould");
    const QString b = QStringLiteral("Monitor");
    const QString tag = QStringLiteral("VISION MOULD PROTECTION");

    // Tries sizes downwards in steps of one pixel and returns the first whole size at which the
    // text is no wider than allowed. The search gives up at 6 or just below, so in a very narrow
    // space the result may still be too wide.
    auto fit = [&](const QString& text, double width, double maxPx, bool bold) {
        double px = maxPx;
        for (; px > 6; px -= 1) {
            if (QFontMetricsF(LatinFont(static_cast<int>(px), bold)).horizontalAdvance(text) <= width)
                break;
        }
        return static_cast<int>(px);
    };

    if (stacked) {
        // Both words take the smaller of the two fitted sizes so that the lines match.
        const int px = std::min(fit(b, textWidth, h * 0.34, true), fit(a, textWidth, h * 0.34, true));
        QFont f = LatinFont(px, true);
        QFontMetricsF fm(f);
        const double tagPx = std::max(8, static_cast<int>(px * 0.3));
        const double block = fm.capHeight() * 2 + px * 0.42 + tagPx * 1.2;
        // drawText places the baseline, so one capital height is added to the top of the centred
        // block to get the first line's position.
        double y = h / 2.0 - block / 2.0 + fm.capHeight();
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QPointF(textLeft, y), a);
        y += fm.capHeight() + px * 0.3;
        p.setPen(kAccent);
        p.drawText(QPointF(textLeft, y), b);
        QFont tf = LatinFont(static_cast<int>(tagPx), true);
        tf.setLetterSpacing(QFont::PercentageSpacing, 108);
        const int tpx = fit(tag, textWidth, tagPx, true);
        tf.setPixelSize(tpx);
        p.setFont(tf);
        p.setPen(kTextSoft);
        p.drawText(QPointF(textLeft, y + tpx * 1.7), tag);
    } else {
        const QString word = a + b;
        const int px = fit(word, textWidth, h * 0.42, true);
        QFont f = LatinFont(px, true);
        QFontMetricsF fm(f);
        const double tagPx = std::max(8, static_cast<int>(px * 0.3));
        // Puts the baseline a quarter of a capital height below the middle, so the word sits
        // higher than centred and leaves room for the tagline.
        const double y = h / 2.0 + fm.capHeight() * 0.25;
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QPointF(textLeft, y), a);
        p.setPen(kAccent);
        // The second word starts where the first one's advance ends, which makes two colours read
        // as one word.
        p.drawText(QPointF(textLeft + fm.horizontalAdvance(a), y), b);
        QFont tf = LatinFont(static_cast<int>(tagPx), true);
        tf.setLetterSpacing(QFont::PercentageSpacing, 115);
        p.setFont(tf);
        p.setPen(kTextSoft);
        p.drawText(QPointF(textLeft + 2, y + tagPx * 1.9), tag);
    }
    // The painter has to let go of the image before it is returned, since the local painter would
    // otherwise still be active on it while the result is handed over.
    p.end();
    return img;
}

// Adds repeatable noise of up to the given amplitude in place. The same seed, size and amplitude
// give the same pattern, so repeated runs produce equal pictures. With an amplitude of zero or
// less the image keeps its pixels and its format.
void AddGrain(QImage& img, int amplitude, unsigned seed)
{
    if (amplitude <= 0)
        return;
    // The loop needs 32-bit pixels with plain colour values. In premultiplied form a colour may
    // not exceed its alpha, and adding noise to translucent pixels would break that. The caller's
    // image keeps the new format.
    img = img.convertToFormat(QImage::Format_ARGB32);
    // The generator below would stay at zero forever if it started there; adding 1 gives seed 0 a
    // usable start.
    std::uint32_t state = seed * 2654435761u + 1u;
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Maps the number to a range centred on zero: amplitude 3 takes the remainder of 7,
            // which is 0 to 6, and yields -3 to 3. One value serves the three colours, so the
            // grain changes brightness rather than hue, apart from clamping at 0 and 255.
            const int d = static_cast<int>(state % static_cast<std::uint32_t>(2 * amplitude + 1)) - amplitude;
            const QRgb c = line[x];
            line[x] = qRgba(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                            std::clamp(qBlue(c) + d, 0, 255), qAlpha(c));
        }
    }
}

}  // namespace theme
