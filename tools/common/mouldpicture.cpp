/*
 * Paints an artificial grey picture of a mould half on its machine platen, and answers where the
 * cavities and a left-over part lie in it. RenderMouldPicture has PaintScene fill two layers of
 * the same size, shading and surface kind, adds Texture to the shading by kind, blurs the sum, and
 * then applies shift, light and noise. The rect functions share CavityRectsRef and ForeignShape
 * with the painting, so a change of layout moves both. Surface textures are hashed from the
 * position; only the sensor noise depends on the seed.
 */
#include "tools/common/mouldpicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The scene is laid out on a 1920x1080 picture and scaled to the size asked for.
constexpr double kRefW = 1920.0;
constexpr double kRefH = 1080.0;

// Surface kinds, painted into a second layer; each gets its own texture.
enum Material : int {
    // The number of a kind is written as a grey level into the material layer and read back with
    // qRed, so kinds must stay within 0..255. Scene::Fill takes -1 for "leave the kind as it is",
    // so no kind may be negative.
    kBackground = 0,
    kGround = 1,    // cavity plate, surface-ground
    kMilled = 2,    // clamp plate, fly-cut
    kCast = 3,      // machine platen, cast iron
    kEdm = 4,       // cavity floors, spark-eroded
    kPolished = 5,  // pillars, pins, tie bars
    kBrushed = 6,   // name plate
    kPlastic = 7,   // a left-over moulding
};

QColor Grey(int g, int a = 255) { return QColor(g, g, g, a); }

// A repeatable pseudo-random number for a lattice point. Different salts give unrelated patterns
// at the same point, which is why each ValueNoise call in Texture has its own.
std::uint32_t Hash(int x, int y, std::uint32_t salt)
{
    // The casts come before the products: unsigned arithmetic wraps around by definition, while
    // the same products in int could overflow. Negative coordinates work for the same reason.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// -1..1 at lattice points.
float Lattice(int x, int y, std::uint32_t salt)
{
    // The low 24 bits give 0..16777215; times 2/16777215 that is 0..2, and minus 1 it is -1..1
    // with both ends reachable.
    return static_cast<float>(Hash(x, y, salt) & 0xffffffu) * (2.0f / 16777215.0f) - 1.0f;
}

// Smooth noise in -1..1: the four lattice values around the point are blended, first along x, then
// along y. The caller sets the grain by dividing the coordinates, so x / 170 gives features about
// 170 units long.
float ValueNoise(float x, float y, std::uint32_t salt)
{
    // floor, not a plain cast, keeps the fraction in 0..1 for negative coordinates too.
    const float fx0 = std::floor(x);
    const float fy0 = std::floor(y);
    const int xi = static_cast<int>(fx0);
    const int yi = static_cast<int>(fy0);
    float fx = x - fx0;
    float fy = y - fy0;
    // Bends the fraction so that its slope is zero at both ends, which hides the lattice lines:
    // 0.25 becomes 0.0625 * 2.5 = 0.156, while 0, 0.5 and 1 stay where they are.
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = Lattice(xi, yi, salt);
    const float b = Lattice(xi + 1, yi, salt);
    const float c = Lattice(xi, yi + 1, salt);
    const float d = Lattice(xi + 1, yi + 1, salt);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Positions in 1920x1080 units. Each plate lies inside the one before it, and PaintScene paints
// them in that order. Bolts, pillars and the name plate have their own fixed coordinates there, so
// they don't follow a change made here.
struct Layout {
    QRectF platen{40, 20, 1840, 1040};
    QRectF clampPlate{250, 70, 1420, 940};
    QRectF cavityPlate{360, 110, 1200, 860};
    QRectF cavityArea{505, 235, 910, 610};
    double columnGap = 50;
    double rowGap = 40;
};

// The cavities in 1920x1080 units, row by row from the upper left, so cavity (r, c) has index r *
// cols + c; Runner and foreignCavity count on that order. With 2 x 2, a cavity is (910 - 50) / 2 =
// 430 wide and (610 - 40) / 2 = 285 high.
QVector<QRectF> CavityRectsRef(const MouldPictureOptions& o)
{
    const Layout l;
    // Counts out of range are pulled in, so there is always at least one cavity. Runner and the
    // lifting hole test in PaintScene repeat these limits and must be changed together with them.
    const int cols = std::clamp(o.cavityColumns, 1, 4);
    const int rows = std::clamp(o.cavityRows, 1, 3);
    const double cw = (l.cavityArea.width() - (cols - 1) * l.columnGap) / cols;
    const double ch = (l.cavityArea.height() - (rows - 1) * l.rowGap) / rows;
    QVector<QRectF> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            out.append(QRectF(l.cavityArea.left() + c * (cw + l.columnGap), l.cavityArea.top() + r * (ch + l.rowGap), cw,
                              ch));
    return out;
}

// Both layers are painted together: shading into the grey picture, the
// surface kind into the material layer (no antialiasing there, so the kinds
// stay exact).
class Scene {
public:
    // Holds references only: both painters must outlive the scene and carry the same scaling, or
    // the kinds would no longer lie under their shading.
    Scene(QPainter& shade, QPainter& mat) : m_Shade(shade), m_Mat(mat) {}

    // Paints a new surface: shading and kind together. With material -1 the kind below stays, so a
    // hole takes on the texture of whichever plate it is in.
    void Fill(const QPainterPath& path, const QBrush& brush, int material)
    {
        m_Shade.fillPath(path, brush);
        if (material >= 0)
            m_Mat.fillPath(path, QColor(material, material, material));
    }
    // Changes the brightness alone. Shadows and highlights go through here, so the surface under
    // them keeps its texture.
    void Shade(const QPainterPath& path, const QBrush& brush) { m_Shade.fillPath(path, brush); }
    void Stroke(const QPainterPath& path, const QPen& pen)
    {
        m_Shade.strokePath(path, pen);
    }
    QPainter& shade() { return m_Shade; }

private:
    QPainter& m_Shade;
    QPainter& m_Mat;
};

QPainterPath Circle(QPointF c, double r)
{
    QPainterPath p;
    p.addEllipse(c, r, r);
    return p;
}

QPainterPath RoundRect(const QRectF& r, double radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

// A soft shadow: the shape stacked a few times, offset down-right (light
// comes from the upper left).
void DropShadow(Scene& s, const QPainterPath& shape, double dx, double dy, int alpha, int steps = 4)
{
    // The copies overlap, so the shadow is darkest near the shape and fades outwards. Alpha 150 in
    // 4 steps gives 37 a copy (whole-number division), and four copies together cover about 47
    // percent. The copies also darken the shape's own area, so the shadow has to be painted before
    // the shape.
    for (int i = 1; i <= steps; ++i) {
        const double f = static_cast<double>(i) / steps;
        s.Shade(shape.translated(dx * f, dy * f), Grey(0, alpha / steps));
    }
}

// Light on the left and top edges, dark on the right and bottom ones, to match light from the
// upper left. The pen is centred on the rectangle's edge, so callers shrink the rectangle by half
// the width to keep the line on the plate.
void Chamfer(Scene& s, const QRectF& r, int light, int dark, double width)
{
    QPainterPath top;
    top.moveTo(r.bottomLeft());
    top.lineTo(r.topLeft());
    top.lineTo(r.topRight());
    QPainterPath bottom;
    bottom.moveTo(r.topRight());
    bottom.lineTo(r.bottomRight());
    bottom.lineTo(r.bottomLeft());
    s.Stroke(top, QPen(Grey(light), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    s.Stroke(bottom, QPen(Grey(dark), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

void TieBar(Scene& s, QPointF c, double r)
{
    DropShadow(s, Circle(c, r), 14, 18, 150);
    // The last argument is the gradient's focal point; moved up and left of the centre, it puts
    // the highlight on the side of the light. The other round parts do the same.
    QRadialGradient g(c, r, c + QPointF(-r * 0.35, -r * 0.4));
    g.setColorAt(0.0, Grey(250));
    g.setColorAt(0.25, Grey(205));
    g.setColorAt(0.7, Grey(120));
    g.setColorAt(1.0, Grey(55));
    s.Fill(Circle(c, r), g, kPolished);
    s.Stroke(Circle(c, r - 1.5), QPen(Grey(30), 3));
    // The centre bore of the bar.
    s.Fill(Circle(c, r * 0.18), Grey(40), kPolished);
    s.Stroke(Circle(c, r * 0.18), QPen(Grey(150), 2));
}

void TappedHole(Scene& s, QPointF c, double r)
{
    s.Fill(Circle(c, r), Grey(22), -1);
    s.Stroke(Circle(c, r), QPen(Grey(95), 1.6));
    s.Stroke(Circle(c + QPointF(0.8, 1.0), r * 0.68), QPen(Grey(48), 1.2));
}

void Bolt(Scene& s, QPointF c, double r)
{
    // Counterbore, head in shadow at its upper-left wall.
    const double bore = r * 1.25;
    // The bore is centred on c, but the head and its socket sit 1.5 right and 1.8 down, so a wider
    // dark crescent is left at the upper left and the bolt looks sunk in.
    s.Fill(Circle(c, bore), Grey(36), kPolished);
    s.Stroke(Circle(c, bore), QPen(Grey(170), 1.8));
    QRadialGradient g(c, r, c + QPointF(-r * 0.4, -r * 0.45));
    g.setColorAt(0.0, Grey(150));
    g.setColorAt(0.6, Grey(96));
    g.setColorAt(1.0, Grey(58));
    s.Fill(Circle(c + QPointF(1.5, 1.8), r), g, kPolished);
    s.Stroke(Circle(c + QPointF(1.5, 1.8), r - 1.2), QPen(Grey(128), 1.4));
    QPolygonF hex;
    const double hr = r * 0.45;
    for (int i = 0; i < 6; ++i) {
        const double a = M_PI / 6.0 + i * M_PI / 3.0;
        hex << c + QPointF(1.5 + hr * std::cos(a), 1.8 + hr * std::sin(a));
    }
    QPainterPath hp;
    hp.addPolygon(hex);
    // addPolygon leaves the outline open. Filling would close it anyway, but the stroke below
    // would miss the sixth side.
    hp.closeSubpath();
    s.Fill(hp, Grey(16), kPolished);
    s.Stroke(hp.translated(0.8, 0.8), QPen(Grey(70), 1.0));
}

void GuidePillar(Scene& s, QPointF c, double r)
{
    // Bushing ring in the plate, then the pillar end with its chamfer.
    const double bush = r * 1.36;
    s.Fill(Circle(c, bush), Grey(112), kPolished);
    s.Stroke(Circle(c, bush), QPen(Grey(38), 3));
    s.Stroke(Circle(c, bush - 6), QPen(Grey(150), 1.5));
    DropShadow(s, Circle(c, r), 8, 10, 140);
    QRadialGradient g(c, r, c + QPointF(-r * 0.35, -r * 0.4));
    g.setColorAt(0.0, Grey(240));
    g.setColorAt(0.45, Grey(175));
    g.setColorAt(1.0, Grey(96));
    s.Fill(Circle(c, r), g, kPolished);
    QLinearGradient ring(c + QPointF(-r, -r), c + QPointF(r, r));
    ring.setColorAt(0.0, Grey(235));
    ring.setColorAt(1.0, Grey(60));
    s.Stroke(Circle(c, r - 3), QPen(QBrush(ring), 5));
    s.Fill(Circle(c, r * 0.13), Grey(70), kPolished);
    s.Stroke(Circle(c, r * 0.13), QPen(Grey(200), 1.2));
}

void EjectorPin(Scene& s, QPointF c, double r)
{
    s.Fill(Circle(c, r + 2.6), Grey(34), kPolished);
    QRadialGradient g(c, r, c + QPointF(-r * 0.3, -r * 0.35));
    g.setColorAt(0.0, Grey(214));
    g.setColorAt(1.0, Grey(150));
    s.Fill(Circle(c, r), g, kPolished);
}

// Paints one cavity, with its details sized from the rectangle so that every cavity grid works. It
// covers what was there before, so it must come after Runner, whose groove ends it trims at the
// pocket's edge.
void Pocket(Scene& s, const QRectF& rect, int index)
{
    const double radius = std::min(rect.width(), rect.height()) * 0.11;
    const QPainterPath p = RoundRect(rect, radius);
    QLinearGradient floor(rect.topLeft(), rect.bottomLeft());
    floor.setColorAt(0.0, Grey(92));
    floor.setColorAt(1.0, Grey(108));
    s.Fill(p, floor, kEdm);

    // Upper-left walls throw their shadow on the floor; the lower-right walls
    // catch the light.
    for (int i = 1; i <= 5; ++i) {
        // The shape minus its shifted copy leaves a strip along the upper and left walls. The
        // strips grow from 4 to 20 units high and lie on each other, so the first 4 units get all
        // five layers and the last 4 only one: a shadow that fades.
        const double off = i * 4.0;
        s.Shade(p.subtracted(p.translated(off * 0.75, off)), Grey(0, 34));
    }
    for (int i = 1; i <= 3; ++i) {
        const double off = i * 3.2;
        s.Shade(p.subtracted(p.translated(-off * 0.75, -off)), Grey(255, 40));
    }

    const QPointF c = rect.center();
    const double w = rect.width();
    const double h = rect.height();

    // Core of the part: a boss with a centre pin and two ribs.
    const double boss = std::min(w, h) * 0.17;
    for (int side = -1; side <= 1; side += 2) {
        QRectF rib(0, 0, w * 0.2, 12);
        rib.moveCenter(c + QPointF(side * (boss + w * 0.13), 0));
        const QPainterPath rp = RoundRect(rib, 6);
        s.Fill(rp, Grey(52), kEdm);
        s.Stroke(rp.translated(0, 2.5), QPen(Grey(150, 150), 1.6));
    }
    DropShadow(s, Circle(c, boss), 7, 9, 120);
    QRadialGradient bg(c, boss, c + QPointF(-boss * 0.3, -boss * 0.35));
    bg.setColorAt(0.0, Grey(156));
    bg.setColorAt(1.0, Grey(112));
    s.Fill(Circle(c, boss), bg, kEdm);
    QLinearGradient rim(c + QPointF(-boss, -boss), c + QPointF(boss, boss));
    rim.setColorAt(0.0, Grey(210));
    rim.setColorAt(1.0, Grey(50));
    s.Stroke(Circle(c, boss - 2), QPen(QBrush(rim), 4));
    s.Fill(Circle(c, boss * 0.36), Grey(46), kEdm);
    EjectorPin(s, c, boss * 0.2);

    // Ejector pins.
    const double pin = std::clamp(std::min(w, h) * 0.035, 5.0, 11.0);
    // Offsets from the pocket's centre as fractions of its width and height, so -0.5 and 0.5 would
    // be on the walls.
    const QPointF pins[] = {{-0.36, -0.31}, {0.36, -0.31}, {-0.36, 0.31}, {0.36, 0.31}, {-0.41, 0.0}, {0.41, 0.0}};
    for (const QPointF& q : pins)
        EjectorPin(s, c + QPointF(q.x() * w, q.y() * h), pin);

    // Date stamp insert in the floor.
    const QPointF ds = c + QPointF(w * 0.2, h * 0.3);
    const double dr = std::clamp(std::min(w, h) * 0.05, 6.0, 15.0);
    s.Fill(Circle(ds, dr), Grey(128), kPolished);
    s.Stroke(Circle(ds, dr), QPen(Grey(40), 2));
    QPainterPath arrow;
    arrow.moveTo(ds);
    arrow.lineTo(ds + QPointF(dr * 0.55, -dr * 0.55));
    s.Stroke(arrow, QPen(Grey(40), 2.2, Qt::SolidLine, Qt::RoundCap));

    // Edge of the pocket: a thin bright chamfer.
    s.Stroke(p, QPen(Grey(206), 2.4));
    s.Stroke(RoundRect(rect.adjusted(-2.5, -2.5, 2.5, 2.5), radius + 2.5), QPen(Grey(92, 200), 1.4));

    // Cavity number punched into the floor: one dot per number.
    for (int k = 0; k <= index; ++k)
        s.Shade(Circle(QPointF(rect.left() + w * 0.08 + k * 15, rect.bottom() - h * 0.1), 3.6), Grey(40));
}

// Paints the channels and the sprue bushing, choosing the path by where the grid leaves a free
// middle: the row gap for an even row count, else the column gap for an even column count, else
// from above the cavity. The cavities must come from CavityRectsRef with the same options, as they
// are indexed by the clamped counts.
void Runner(Scene& s, const QVector<QRectF>& cavities, const MouldPictureOptions& o)
{
    const int cols = std::clamp(o.cavityColumns, 1, 4);
    const int rows = std::clamp(o.cavityRows, 1, 3);
    auto groove = [&](QPointF a, QPointF b, double width) {
        QPainterPath p;
        p.moveTo(a);
        p.lineTo(b);
        s.Stroke(p, QPen(Grey(58), width, Qt::SolidLine, Qt::RoundCap));
        // A thinner light line set slightly lower makes the dark stroke look like a round channel
        // lit on its lower side; for width 16 it is 5.6 wide and 3.5 lower.
        s.Stroke(p.translated(0.6, width * 0.22), QPen(Grey(128, 150), width * 0.35, Qt::SolidLine, Qt::RoundCap));
    };
    QPointF sprue;
    if (rows % 2 == 0) {
        // Main runner in the middle row gap, a gate up and down to every cavity.
        const QRectF above = cavities[(rows / 2 - 1) * cols];
        // The first cavity of the row below the gap. With 2 x 2 the rows end at 520 and begin at
        // 560, so the runner lies at y = 540, from x = 720 to 1200.
        const QRectF below = cavities[(rows / 2) * cols];
        const double y = (above.bottom() + below.top()) / 2.0;
        const double x0 = cavities[0].center().x();
        const double x1 = cavities[cols - 1].center().x();
        groove(QPointF(x0, y), QPointF(x1, y), 16);
        for (int c = 0; c < cols; ++c) {
            const double x = cavities[c].center().x();
            groove(QPointF(x, y), QPointF(x, above.bottom() + 1), 8);
            groove(QPointF(x, y), QPointF(x, below.top() - 1), 8);
        }
        // The runner goes on a little past the outer gates into a round well with its own ejector
        // pin.
        for (double x : {x0 - 14.0, x1 + 14.0}) {
            s.Fill(Circle(QPointF(x, y), 11), Grey(48), -1);
            EjectorPin(s, QPointF(x, y), 5);
        }
        sprue = QPointF((x0 + x1) / 2.0, y);
        if (cols % 2 == 1)
            sprue.rx() += (cavities[0].width() + 50) / 2.0;
    } else if (cols % 2 == 0) {
        const QRectF left = cavities[cols / 2 - 1];
        const QRectF right = cavities[cols / 2];
        const double x = (left.right() + right.left()) / 2.0;
        const double y0 = cavities[0].center().y();
        const double y1 = cavities[(rows - 1) * cols].center().y();
        groove(QPointF(x, y0), QPointF(x, y1), 16);
        for (int r = 0; r < rows; ++r) {
            const double y = cavities[r * cols].center().y();
            groove(QPointF(x, y), QPointF(left.right() + 1, y), 8);
            groove(QPointF(x, y), QPointF(right.left() - 1, y), 8);
        }
        sprue = QPointF(x, (y0 + y1) / 2.0);
    } else {
        // Both counts are odd, so a cavity fills the middle and the bushing goes 48 above the top
        // row, at y = 187. PaintScene leaves out the lifting hole at y = 152 in this case, as the
        // two would overlap.
        sprue = QPointF(cavities[cols / 2].center().x(), cavities[0].top() - 48);
        groove(sprue, QPointF(sprue.x(), cavities[cols / 2].top() + 1), 10);
    }
    // Sprue bushing.
    s.Fill(Circle(sprue, 34), Grey(164), kPolished);
    s.Stroke(Circle(sprue, 34), QPen(Grey(40), 2.5));
    s.Stroke(Circle(sprue, 27), QPen(Grey(205), 1.5));
    s.Fill(Circle(sprue, 12), Grey(30), kPolished);
    s.Stroke(Circle(sprue + QPointF(1, 1.2), 12), QPen(Grey(110), 1.2));
}

void NamePlate(Scene& s, const QRectF& r)
{
    DropShadow(s, RoundRect(r, 4), 4, 5, 110, 3);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, Grey(198));
    g.setColorAt(1.0, Grey(166));
    s.Fill(RoundRect(r, 4), g, kBrushed);
    s.Stroke(RoundRect(r, 4), QPen(Grey(110), 1.5));
    // Engraved lines standing for the plate's text.
    const double lengths[3][3] = {{0.38, 0.16, 0.22}, {0.24, 0.30, 0.12}, {0.55, 0.0, 0.0}};
    for (int row = 0; row < 3; ++row) {
        double x = r.left() + 22;
        const double y = r.top() + 13 + row * 14;
        for (double len : lengths[row]) {
            if (len <= 0)
                continue;
            // Lengths are fractions of the plate's width without its side margins: on the 196 wide
            // plate, 0.38 gives 0.38 * 152 = 58 units. A length of 0 means no line.
            QRectF seg(x, y, len * (r.width() - 44), 4);
            s.Shade(RoundRect(seg, 1.5), Grey(112));
            x += seg.width() + 10;
        }
    }
    for (double x : {r.left() + 9, r.right() - 9}) {
        s.Fill(Circle(QPointF(x, r.center().y()), 4.5), Grey(150), kPolished);
        s.Stroke(Circle(QPointF(x, r.center().y()), 4.5), QPen(Grey(90), 1));
    }
}

// The outline of the left-over part in 1920x1080 units, before any camera shift. Painting and
// MouldForeignPartRect both call it, so the reported place can't drift from the painted one.
QPainterPath ForeignShape(const MouldPictureOptions& o, const QVector<QRectF>& cavities)
{
    // A broken-off runner piece: a bar with the cone of the sprue at one end.
    QPainterPath part;
    part.addRoundedRect(QRectF(-60, -17, 110, 34), 16, 16);
    part.addEllipse(QPointF(52, 0), 26, 24);
    // Joins bar and cone into one outline. Without it the path's odd-even fill would leave their
    // overlap empty, and the stroke would draw a seam through the part.
    part = part.simplified();
    QPointF at;
    if (o.foreignCavity >= 0 && o.foreignCavity < cavities.size()) {
        const QRectF c = cavities[o.foreignCavity];
        // foreignX and foreignY are fractions of the cavity, so 0.5 and 0.5 is its centre. An
        // index outside the grid, such as -1, puts the part near the middle of the cavity area
        // instead.
        at = QPointF(c.left() + o.foreignX * c.width(), c.top() + o.foreignY * c.height());
    } else {
        const Layout l;
        at = QPointF(l.cavityArea.center().x() + 120, l.cavityArea.center().y() + 2);
    }
    QTransform t;
    // The part is drawn around the origin. Qt applies the later call first, so it turns about its
    // own origin and is then moved into place; swapped, the rotation would swing it around the
    // picture's corner.
    t.translate(at.x(), at.y());
    t.rotate(o.foreignAngle);
    return t.map(part);
}

void Foreign(Scene& s, const QPainterPath& part)
{
    DropShadow(s, part, 9, 12, 170, 5);
    // The gradient spans the box of the already turned part, so the bright side stays at the upper
    // left at any angle.
    const QRectF b = part.boundingRect();
    QLinearGradient g(b.topLeft(), b.bottomRight());
    g.setColorAt(0.0, Grey(238));
    g.setColorAt(0.6, Grey(214));
    g.setColorAt(1.0, Grey(176));
    s.Fill(part, g, kPlastic);
    s.Stroke(part, QPen(Grey(150), 1.6));
}

// Paints from back to front. Order matters in both layers: a later Fill hides the shading below it
// and also replaces the surface kind.
void PaintScene(QPainter& shade, QPainter& mat, const MouldPictureOptions& o)
{
    Scene s(shade, mat);
    const Layout l;

    // Machine interior.
    QLinearGradient bgGrad(0, 0, 0, kRefH);
    bgGrad.setColorAt(0.0, Grey(34));
    bgGrad.setColorAt(1.0, Grey(20));
    shade.fillRect(QRectF(0, 0, kRefW, kRefH), bgGrad);
    // A new QImage has undefined contents, so the whole material layer needs a kind before
    // anything else is painted.
    mat.fillRect(QRectF(0, 0, kRefW, kRefH), QColor(kBackground, kBackground, kBackground));

    // Moving platen with T-cutouts and tapped holes.
    QLinearGradient pg(l.platen.topLeft(), l.platen.bottomLeft());
    pg.setColorAt(0.0, Grey(84));
    pg.setColorAt(1.0, Grey(62));
    s.Fill(RoundRect(l.platen, 24), pg, kCast);
    s.Stroke(RoundRect(l.platen.adjusted(1.5, 1.5, -1.5, -1.5), 23), QPen(Grey(118), 3));
    for (double y : {400.0, 680.0}) {
        QRectF slot(l.platen.left() + 6, y - 15, l.platen.width() - 12, 30);
        s.Fill(RoundRect(slot, 4), Grey(26), kCast);
        QPainterPath lit;
        lit.moveTo(slot.left(), slot.bottom());
        lit.lineTo(slot.right(), slot.bottom());
        s.Stroke(lit, QPen(Grey(112), 2));
    }
    for (double x : {105.0, 200.0, 1720.0, 1815.0})
        for (double y : {300.0, 540.0, 780.0})
            TappedHole(s, QPointF(x, y), 11);

    for (QPointF c : {QPointF(150, 140), QPointF(1770, 140), QPointF(150, 940), QPointF(1770, 940)})
        TieBar(s, c, 98);

    // Clamp plate with its clamping cutouts and bolts.
    DropShadow(s, RoundRect(l.clampPlate, 6), 14, 18, 170);
    QLinearGradient cg(l.clampPlate.topLeft(), l.clampPlate.bottomRight());
    cg.setColorAt(0.0, Grey(132));
    cg.setColorAt(1.0, Grey(104));
    QPainterPath clamp = RoundRect(l.clampPlate, 6);
    QPainterPath cutouts;
    for (double y : {330.0, 750.0}) {
        // Each cutout starts 20 outside the plate and reaches 60 into it, so it is open at the
        // edge. Its rounded end has radius 22, so the straight lower edge stops at 60 - 22 = 38,
        // the length of the lit lines below.
        cutouts.addRoundedRect(QRectF(l.clampPlate.left() - 20, y - 22, 80, 44), 22, 22);
        cutouts.addRoundedRect(QRectF(l.clampPlate.right() - 60, y - 22, 80, 44), 22, 22);
    }
    s.Fill(clamp.subtracted(cutouts), cg, kMilled);
    for (double y : {330.0, 750.0}) {
        QPainterPath lit;
        lit.moveTo(l.clampPlate.left(), y + 22);
        lit.lineTo(l.clampPlate.left() + 38, y + 22);
        lit.moveTo(l.clampPlate.right() - 38, y + 22);
        lit.lineTo(l.clampPlate.right(), y + 22);
        s.Stroke(lit, QPen(Grey(170), 2));
        Bolt(s, QPointF(l.clampPlate.left() + 20, y), 15);
        Bolt(s, QPointF(l.clampPlate.right() - 20, y), 15);
    }
    Chamfer(s, l.clampPlate.adjusted(1.5, 1.5, -1.5, -1.5), 178, 62, 3);
    for (double y : {150.0, 540.0, 930.0}) {
        Bolt(s, QPointF(305, y), 19);
        Bolt(s, QPointF(1615, y), 19);
    }

    // Cavity plate.
    QPainterPath cavPlate;
    cavPlate.addRect(l.cavityPlate);
    DropShadow(s, cavPlate, 12, 15, 160);
    QLinearGradient kg(l.cavityPlate.topLeft(), l.cavityPlate.bottomRight());
    kg.setColorAt(0.0, Grey(168));
    kg.setColorAt(1.0, Grey(138));
    s.Fill(cavPlate, kg, kGround);
    Chamfer(s, l.cavityPlate.adjusted(2, 2, -2, -2), 214, 82, 4);

    const QVector<QRectF> cavities = CavityRectsRef(o);
    Runner(s, cavities, o);
    for (int i = 0; i < cavities.size(); ++i)
        Pocket(s, cavities[i], i);

    // Guide pillars: one stands off the grid so the halves go together one way only.
    GuidePillar(s, QPointF(440, 190), 43);
    GuidePillar(s, QPointF(1480, 202), 43);
    GuidePillar(s, QPointF(440, 890), 43);
    GuidePillar(s, QPointF(1480, 890), 43);

    for (QPointF c : {QPointF(700, 150), QPointF(1220, 150), QPointF(700, 932), QPointF(1220, 932), QPointF(402, 400),
                      QPointF(402, 680), QPointF(1518, 400), QPointF(1518, 680)})
        Bolt(s, c, 18);
    // Lifting hole at the top, unless the sprue stands there.
    if (std::clamp(o.cavityRows, 1, 3) % 2 == 0 || std::clamp(o.cavityColumns, 1, 4) % 2 == 0)
        TappedHole(s, QPointF(960, 152), 16);
    NamePlate(s, QRectF(862, 884, 196, 58));

    // Painted last, so that the part lies on top of everything it touches.
    if (o.foreignPart)
        Foreign(s, ForeignShape(o, cavities));
}

// Texture of each surface kind, in grey levels around 0, at a point of the
// 1920x1080 scene.
float Texture(int material, float x, float y, float fine)
{
    switch (material) {
    case kGround:
        // Very different divisors for x and y stretch the noise into long horizontal grinding
        // marks; the third term adds slow, cloudy changes.
        return ValueNoise(x / 170.0f, y / 1.3f, 11) * 4.0f + ValueNoise(x / 22.0f, y / 0.9f, 12) * 2.0f +
               ValueNoise(x / 300.0f, y / 300.0f, 13) * 5.0f + fine * 2.2f;
    case kMilled: {
        // Distance from a point far left of the picture, so the sine draws wide, nearly upright
        // arcs like cutter marks, about 2 * pi / 0.9 = 7 units apart.
        const float r = std::sqrt((x + 2600.0f) * (x + 2600.0f) + (y - 540.0f) * (y - 540.0f));
        return std::sin(r * 0.9f) * 2.6f + ValueNoise(x / 70.0f, y / 70.0f, 21) * 4.0f + fine * 2.5f;
    }
    case kCast: {
        float v = ValueNoise(x / 5.0f, y / 5.0f, 31) * 6.0f + ValueNoise(x / 34.0f, y / 34.0f, 32) * 8.0f + fine * 3.0f;
        // About 3 in 1024 of the 3 x 3 unit cells become dark pits, chosen by position and so the
        // same in every picture.
        if ((Hash(static_cast<int>(x / 3.0f), static_cast<int>(y / 3.0f), 33) & 1023u) < 3u)
            v -= 22.0f;
        return v;
    }
    case kEdm:
        return ValueNoise(x / 1.7f, y / 1.7f, 41) * 8.0f + ValueNoise(x / 9.0f, y / 9.0f, 42) * 4.0f + fine * 2.0f;
    case kPolished:
        return fine * 1.2f;
    case kBrushed:
        return ValueNoise(x / 90.0f, y / 0.7f, 61) * 5.0f + fine * 1.5f;
    case kPlastic:
        return ValueNoise(x / 12.0f, y / 12.0f, 71) * 1.5f + fine * 1.0f;
    default:
        return ValueNoise(x / 40.0f, y / 40.0f, 81) * 5.0f + fine * 2.0f;
    }
}

// Gaussian numbers from the standard engine by Box-Muller, so the noise is
// the same with every standard library.
class Gauss {
public:
    // The same seed gives the same sequence of numbers.
    explicit Gauss(std::uint32_t seed) : m_Engine(seed) {}
    float operator()()
    {
        // Each pair of uniform numbers yields two Gaussian ones; the second is kept for the next
        // call, so the engine is only run on every other call.
        if (m_HasSpare) {
            m_HasSpare = false;
            return m_Spare;
        }
        double u1 = 0.0;
        do {
            // The added 0.5 keeps u1 above 0, where the logarithm would be infinite. The smallest
            // value, 0.5 / 2^32, bounds the result at about 6.8 sigma.
            u1 = (static_cast<double>(m_Engine()) + 0.5) / 4294967296.0;
        } while (u1 <= 0.0);
        const double u2 = (static_cast<double>(m_Engine()) + 0.5) / 4294967296.0;
        const double r = std::sqrt(-2.0 * std::log(u1));
        m_Spare = static_cast<float>(r * std::sin(2.0 * M_PI * u2));
        m_HasSpare = true;
        return static_cast<float>(r * std::cos(2.0 * M_PI * u2));
    }

private:
    std::mt19937 m_Engine;
    float m_Spare = 0.0f;
    bool m_HasSpare = false;
};

}  // namespace

// The cavities in pixels of a w x h picture, in the order of CavityRectsRef. They are where the
// mould was laid out: shiftX and shiftY are not added here, while MouldForeignPartRect does add
// them.
QVector<QRectF> MouldCavityRects(int w, int h, const MouldPictureOptions& options)
{
    QVector<QRectF> out = CavityRectsRef(options);
    const double sx = w / kRefW;
    const double sy = h / kRefH;
    for (QRectF& r : out)
        r = QRectF(r.left() * sx, r.top() * sy, r.width() * sx, r.height() * sy);
    return out;
}

QRectF MouldForeignPartRect(int w, int h, const MouldPictureOptions& options)
{
    if (!options.foreignPart)
        return QRectF();
    // The box of the turned outline itself, without its shadow or pen width. The shift is added in
    // scene units before scaling, matching the move RenderMouldPicture makes.
    const QRectF b = ForeignShape(options, CavityRectsRef(options)).boundingRect();
    const double sx = w / kRefW;
    const double sy = h / kRefH;
    return QRectF((b.left() + options.shiftX) * sx, (b.top() + options.shiftY) * sy, b.width() * sx, b.height() * sy);
}

QImage RenderMouldPicture(int w, int h, const MouldPictureOptions& o)
{
    if (w <= 0 || h <= 0)
        return QImage();
    // The axes are scaled separately, so a size that isn't 16:9 stretches the scene to fill it and
    // circles become ellipses.
    const double sx = w / kRefW;
    const double sy = h / kRefH;

    QImage shade(w, h, QImage::Format_RGB32);
    QImage mat(w, h, QImage::Format_RGB32);
    {
        // The inner block ends both painters before their images are read below.
        QPainter ps(&shade);
        QPainter pm(&mat);
        ps.setRenderHint(QPainter::Antialiasing, true);
        pm.setRenderHint(QPainter::Antialiasing, false);
        ps.scale(sx, sy);
        pm.scale(sx, sy);
        PaintScene(ps, pm, o);
    }

    // The scene with its surface textures, fixed to the mould.
    const int n = w * h;
    std::vector<float> scene(static_cast<size_t>(n));
    for (int y = 0; y < h; ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(shade.constScanLine(y));
        const QRgb* m = reinterpret_cast<const QRgb*>(mat.constScanLine(y));
        float* out = scene.data() + static_cast<size_t>(y) * w;
        const float ry = static_cast<float>(y / sy);
        for (int x = 0; x < w; ++x) {
            // Back to scene units, so a surface feature stays at the same place on the mould
            // whatever the picture size.
            const float rx = static_cast<float>(x / sx);
            const float fine = Lattice(static_cast<int>(rx * 1.7f), static_cast<int>(ry * 1.7f), 97);
            // Kept as float and not clamped: texture may push a value below 0 or above 255, and
            // rounding waits until light and noise are in.
            out[x] = static_cast<float>(qRed(s[x])) + Texture(qRed(m[x]), rx, ry, fine);
        }
    }

    // A touch of lens blur, [1 2 1] both ways.
    std::vector<float> tmp(scene.size());
    // The rows go into a second buffer, since blurring in place would read neighbours already
    // blurred. The weights add up to 1, so flat areas keep their level; an edge 0, 0, 100, 100
    // becomes 0, 25, 75, 100. Border pixels stand in for their missing neighbour.
    for (int y = 0; y < h; ++y) {
        const float* in = scene.data() + static_cast<size_t>(y) * w;
        float* out = tmp.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const float l = in[std::max(x - 1, 0)];
            const float r = in[std::min(x + 1, w - 1)];
            out[x] = (l + 2.0f * in[x] + r) * 0.25f;
        }
    }
    for (int y = 0; y < h; ++y) {
        const float* up = tmp.data() + static_cast<size_t>(std::max(y - 1, 0)) * w;
        const float* mid = tmp.data() + static_cast<size_t>(y) * w;
        const float* dn = tmp.data() + static_cast<size_t>(std::min(y + 1, h - 1)) * w;
        float* out = scene.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = (up[x] + 2.0f * mid[x] + dn[x]) * 0.25f;
    }

    // Camera side: shift, lens fall-off and light, sensor noise.
    const float dx = static_cast<float>(o.shiftX * sx);
    const float dy = static_cast<float>(o.shiftY * sy);
    Gauss gauss(o.seed);
    const float sigma = static_cast<float>(std::max(0.0, o.noiseSigma));
    QImage out(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar* line = out.scanLine(y);
        const float ry = static_cast<float>(y / sy);
        // Moving the picture by +dy means reading dy further up. Beyond the border the edge row is
        // repeated, and the same holds for columns.
        const float srcY = std::clamp(static_cast<float>(y) - dy, 0.0f, static_cast<float>(h - 1));
        const int y0 = static_cast<int>(srcY);
        const int y1 = std::min(y0 + 1, h - 1);
        const float fy = srcY - y0;
        const float* r0 = scene.data() + static_cast<size_t>(y0) * w;
        const float* r1 = scene.data() + static_cast<size_t>(y1) * w;
        for (int x = 0; x < w; ++x) {
            const float srcX = std::clamp(static_cast<float>(x) - dx, 0.0f, static_cast<float>(w - 1));
            const int x0 = static_cast<int>(srcX);
            const int x1 = std::min(x0 + 1, w - 1);
            const float fx = srcX - x0;
            // Blends the four pixels around the source point, so shifts by parts of a pixel work:
            // with dx = 2.5, column 10 reads 7.5, half of column 7 and half of column 8.
            const float top = r0[x0] + (r0[x1] - r0[x0]) * fx;
            const float bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
            float v = top + (bottom - top) * fy;

            const float rx = static_cast<float>(x / sx);
            const float nx = (rx - 960.0f) / 960.0f;
            const float ny = (ry - 540.0f) / 540.0f;
            const float hot = std::exp(-((rx - 760.0f) * (rx - 760.0f) + (ry - 420.0f) * (ry - 420.0f)) / (2.0f * 520.0f * 520.0f));
            // Taken from the output position, not the shifted one, so the light stays with the
            // camera when the mould moves. The factor is about 1.06 at the centre and 0.73 in the
            // upper left corner.
            const float lens = 1.0f - 0.16f * (nx * nx + 0.8f * ny * ny) + 0.07f * hot;
            // The tilt runs across the width around 1: with lightTilt 0.2 the left edge gets 0.9
            // and the right edge almost 1.1 times lightGain.
            const float gain = static_cast<float>(o.lightGain * (1.0 + o.lightTilt * (static_cast<double>(x) / w - 0.5)));
            v = v * lens * gain + static_cast<float>(o.lightOffset);
            // One number is drawn per pixel, row by row, so changing the loop order would change
            // the picture for a given seed. With sigma 0 or less nothing is drawn.
            if (sigma > 0.0f)
                v += gauss() * sigma;
            // Clamped before the cast, as a uchar would wrap around and turn 260 into 4.
            line[x] = static_cast<uchar>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
        }
    }
    return out;
}

// The same picture as palette indices: entry i of the table is grey i, so the bytes can be copied
// unchanged.
QImage ToGreyIndexed8(const QImage& grey)
{
    const QImage src = grey.format() == QImage::Format_Grayscale8 ? grey : grey.convertToFormat(QImage::Format_Grayscale8);
    QImage out(src.width(), src.height(), QImage::Format_Indexed8);
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    out.setColorTable(table);
    // Copied line by line because QImage pads each line to a multiple of 4 bytes; only the width
    // itself is picture data.
    for (int y = 0; y < src.height(); ++y)
        std::copy_n(src.constScanLine(y), src.width(), out.scanLine(y));
    return out;
}
