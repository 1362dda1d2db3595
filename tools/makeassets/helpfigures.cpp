// Drawings of the screens for the help pages. They follow the program's own
// geometry (scaled down) and draw buttons, lamps and fields with the same
// theme as the picture files, so the operator recognises what he sees.

#include "tools/common/mouldpicture.h"
#include "tools/makeassets/helppages.h"
#include "tools/makeassets/theme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMap>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Paints the figures of the help pages by name: PaintHelpFigure looks the name up in a table,
// wraps the caller's painter and labels in a Fig, and hands it to one drawing function with the
// area to fill. Figures that show a whole screen set up a ScreenGeo, which maps 1920x1080 screen
// pixels into that area, so positions can be written in screen pixels. These figures go in a fixed
// order: bezel, clip to the screen, camera picture, controls, clip removed, then callouts, which
// reach outside the screen. Helpers that paint controls return their rectangles, and the callouts
// take their targets from these by index. Shared between the functions are the cached camera
// frames and the painter, whose font and pen stay as the last text call left them.
enum class Mould { Plain, Foreign, TakeA, TakeB };

// Camera frames for the drawings, made once.
const QImage& MouldFrame(Mould kind)
{
    // Lives until the program ends, so the returned reference stays valid; a QMap keeps its
    // entries in separate nodes, and adding another kind does not move the ones already handed
    // out.
    static QMap<int, QImage> cache;
    const int key = static_cast<int>(kind);
    auto it = cache.find(key);
    if (it == cache.end()) {
        MouldPictureOptions o;
        // The seed depends on the kind alone, for example 7 for Plain and 9 for TakeA, so a kind
        // is rendered with the same settings in whichever figure asks for it first. Reordering the
        // enum changes the seeds.
        o.seed = 7 + static_cast<unsigned>(key);
        o.noiseSigma = 1.5;
        if (kind == Mould::Foreign) {
            o.foreignPart = true;
            o.foreignCavity = 1;
        } else if (kind == Mould::TakeA) {
            o.lightGain = 1.05;
            o.shiftX = 3;
        } else if (kind == Mould::TakeB) {
            o.lightGain = 0.93;
            o.shiftY = -2;
        }
        // 960x540 is half the 1920x1080 screen in both directions, so the aspect stays 16:9 when a
        // figure stretches the frame. The 32-bit format lets FigureAlarm write plain RGB values
        // into its copy with setPixel.
        it = cache.insert(key, RenderMouldPicture(960, 540, o).convertToFormat(QImage::Format_RGB32));
    }
    return *it;
}

const QColor kCyan(0, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

class Fig {
public:
    // Keeps references to the painter and the labels, so both must outlive the Fig. The hints set
    // here remain on the painter; PaintHelpFigure brackets the Fig with save and restore to take
    // them off again.
    Fig(QPainter& p, const HelpLabels& labels) : p(p), m_Labels(labels)
    {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }

    // Public, because the drawing functions mix their own painter calls with the helpers. Helpers
    // that change brush, clip or line style put them back, while Text and TextAt leave their font
    // and pen set.
    QPainter& p;

    bool zh() const { return m_Labels.chinese; }
    QString T(const char* key) const { return m_Labels(QString::fromLatin1(key)); }
    // Font sizes are whole pixels: px is rounded to the nearest integer, halves upwards, and never
    // falls below 1. A request for 9.4 gives 9 and 23.5 gives 24, so small changes of scale may
    // not alter the text at all.
    QFont F(double px, bool bold = false) const
    {
        return theme::UiFont(zh(), std::max(1, static_cast<int>(std::lround(px))), bold);
    }

    // The largest size up to maxPx at which text fits width.
    double FitPx(const QString& text, double width, double maxPx) const
    {
        // Steps down by half a pixel and measures with the same rounding that Text applies later,
        // so the measured size is the one drawn. The search ends at about 8 pixels, where a long
        // text may still be wider than asked. The measurement uses the regular weight, so the
        // result does not hold for bold text.
        double px = maxPx;
        while (px > 8 && QFontMetricsF(F(px)).horizontalAdvance(text) > width)
            px -= 0.5;
        return px;
    }

    // Draws without clipping to r, so a text that is too long runs past the rectangle. The font
    // and the one pixel pen in colour c stay on the painter, and a later outline drawn without its
    // own setPen takes that pen.
    void Text(const QRectF& r, const QString& text, const QColor& c, double px, int align, bool bold = false)
    {
        p.setFont(F(px, bold));
        p.setPen(c);
        p.drawText(r, align, text);
    }
    // The point is the left end of the baseline, not a corner: the letters stand above it. A
    // status at y 40 with size 45 therefore fills roughly the top 40 pixels of the view.
    void TextAt(QPointF baseline, const QString& text, const QColor& c, double px, bool bold = false)
    {
        p.setFont(F(px, bold));
        p.setPen(c);
        p.drawText(baseline, text);
    }

    void Button(const QRectF& r, const QString& text, double px, bool pressed = false)
    {
        theme::PaintButton(p, r, pressed);
        Text(r, text, Qt::white, px, Qt::AlignCenter);
    }

    // The toolkit's own combo box, as the touch screen shows it.
    void Combo(const QRectF& r, const QString& text, double px)
    {
        p.save();
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0.0, QColor(250, 250, 250));
        g.setColorAt(1.0, QColor(214, 218, 224));
        p.setPen(QPen(QColor(120, 126, 134), 1));
        p.setBrush(g);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
        // Arrow and text share the width in parts of the height. At a height of 50, a is 8 and the
        // arrow centre lies 22.5 from the right edge, so the arrow covers 14.5 to 30.5 from it;
        // the text area below ends 40 from the edge and stays clear of it.
        const double a = r.height() * 0.16;
        const QPointF c(r.right() - r.height() * 0.45, r.center().y());
        QPolygonF tri;
        tri << c + QPointF(-a, -a * 0.5) << c + QPointF(a, -a * 0.5) << c + QPointF(0, a * 0.6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 44, 50));
        p.drawPolygon(tri);
        p.restore();
        Text(r.adjusted(r.height() * 0.25, 0, -r.height() * 0.8, 0), text, Qt::black, px, Qt::AlignVCenter | Qt::AlignLeft);
    }

    // A line edit with the style sheet of the program's fields.
    void LineEdit(const QRectF& r, const QString& text, double px, bool focus)
    {
        p.save();
        p.setPen(QPen(focus ? QColor(0x34, 0x98, 0xDB) : QColor(0xDC, 0xE4, 0xEC), 2));
        p.setBrush(Qt::white);
        // The pen is 2 wide and centred on the path, so pulling the path in by 1 keeps the whole
        // border inside r. Combo insets its outline in the same way.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
        p.restore();
        Text(r.adjusted(8, 0, -4, 0), text, Qt::black, px, Qt::AlignVCenter | Qt::AlignLeft);
    }

    // A box of the message kind: background, red text, white frame.
    void Box(const QRectF& r, const QString& text, double px)
    {
        p.save();
        // The clip confines the panel painting to r. The restore after it removes the clip again
        // before the text and the frame are drawn.
        p.setClipRect(r);
        theme::PaintPanel(p, r);
        p.restore();
        // The message gets the upper half alone, because callers place their buttons in the lower
        // half: in the 750x370 layout the text is centred within the top 185 and the buttons start
        // at 220.
        Text(QRectF(r.left(), r.top(), r.width(), r.height() / 2), text, kRed, px, Qt::AlignCenter);
        p.save();
        // The frame is 5 wide in the 750 wide layout and shrinks with the box, but not below 2. A
        // box of 600 gets 4 and one of 360 gets 2.4; from 300 downwards it stays at 2. Insetting
        // by w / 2 keeps the stroke inside r.
        const double w = std::max(2.0, 5 * r.width() / 750.0);
        p.setPen(QPen(Qt::white, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2));
        p.restore();
    }

    // Numbered badge with a leader line to what it explains.
    void Callout(int n, QPointF badge, QPointF target)
    {
        p.save();
        p.setPen(QPen(QColor(20, 8, 0, 160), 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(badge, target);
        p.setPen(QPen(theme::kWarnAmber, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(badge, target);
        p.setPen(QPen(QColor(20, 8, 0), 1.5));
        p.setBrush(theme::kWarnAmber);
        p.drawEllipse(target, 5, 5);
        p.restore();
        PaintHelpBadge(p, badge, n, 16);
    }

    // A bracket along the right of a group of controls.
    void Bracket(QPointF top, QPointF bottom)
    {
        p.save();
        p.setPen(QPen(theme::kWarnAmber, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath b;
        // The two short ends point 8 pixels to the left, towards the controls, so the points
        // passed in must lie to the right of the group.
        b.moveTo(top + QPointF(-8, 0));
        b.lineTo(top);
        b.lineTo(bottom);
        b.lineTo(bottom + QPointF(-8, 0));
        p.drawPath(b);
        p.restore();
    }

    void Arrow(QPointF from, QPointF to)
    {
        p.save();
        p.setPen(QPen(theme::kWarnAmber, 3, Qt::SolidLine, Qt::RoundCap));
        const double len = std::hypot(to.x() - from.x(), to.y() - from.y());
        // Unit vector from tail to tip. The lower limit of 1 avoids a division by zero when both
        // points coincide; d is then zero and the head shrinks to a point.
        const QPointF d = (to - from) / std::max(len, 1.0);
        const QPointF n(-d.y(), d.x());
        // The line stops 8 short of the tip so that its thick round end stays hidden under the
        // head. From (0,0) to (100,0) the line ends at 92, and the head has its corners at
        // (100,0), (86,7) and (86,-7).
        p.drawLine(from, to - d * 8);
        QPolygonF head;
        head << to << to - d * 14 + n * 7 << to - d * 14 - n * 7;
        p.setPen(Qt::NoPen);
        p.setBrush(theme::kWarnAmber);
        p.drawPolygon(head);
        p.restore();
    }

    // An outline that picks out a control of the drawing.
    void Mark(const QRectF& r)
    {
        p.save();
        p.setPen(QPen(theme::kWarnAmber, 3));
        p.setBrush(Qt::NoBrush);
        // The outline lies 3 outside the control, so the mark frames it without covering its edge.
        p.drawRoundedRect(r.adjusted(-3, -3, 3, 3), 6, 6);
        p.restore();
    }

    void Caption(const QRectF& r, const QString& text)
    {
        Text(r, text, theme::kTextSoft, zh() ? 19 : 18, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
    }

    // Monitor bezel around a drawn screen.
    void Bezel(const QRectF& s)
    {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(4, 6, 9));
        p.drawRoundedRect(s.adjusted(-9, -9, 9, 9), 10, 10);
        p.setPen(QPen(QColor(70, 84, 100), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(s.adjusted(-9, -9, 9, 9), 10, 10);
        p.restore();
    }

private:
    // A reference, not a copy: the labels passed to PaintHelpFigure are used for the length of
    // that call.
    const HelpLabels& m_Labels;
};

// ---- Pieces of the main screen, in screen pixels scaled by k ---------------

struct ScreenGeo {
    QRectF s;  // the drawn screen
    double k;  // drawn pixels per screen pixel
    // Turns screen pixels into painter coordinates. With k = 0.4 and the screen's corner at (10,
    // 50), the point (100, 40) lands at (50, 66). Nothing limits x and y to the screen, and some
    // callers rely on positions outside it.
    QPointF at(double x, double y) const { return QPointF(s.left() + x * k, s.top() + y * k); }
    QRectF rect(double x, double y, double w, double h) const { return QRectF(at(x, y), QSizeF(w * k, h * k)); }
};

// Stretches the frame to the cell and writes the two texts at offsets that grow with the text
// size. textScale changes the texts and their offsets but not the picture, which lets small cells
// carry readable text. An empty counter is left out.
void CameraView(Fig& f, const ScreenGeo& g, const QRectF& cell, const QImage& frame, const QString& status,
                const QColor& statusColour, const QString& counter, double textScale = 1.0)
{
    f.p.drawImage(cell, frame);
    const double ts = g.k * textScale;
    f.TextAt(QPointF(cell.left() + 5 * ts, cell.top() + 40 * ts), status, statusColour, 45 * ts);
    if (!counter.isEmpty())
        f.TextAt(QPointF(cell.left() + 750 * ts, cell.top() + 40 * ts), counter, kGreen, 40 * ts);
}

// Command panel rows: returns the rectangle of each row.
QVector<QRectF> CommandPanel(Fig& f, const ScreenGeo& g, const QStringList& rows, int pressedRow)
{
    const double x = 1920 - 240;
    // The logo is made at 460x220, twice the 230x110 it takes up on the screen, so it is scaled
    // down rather than up as long as k stays at 2 or below.
    f.p.drawImage(g.rect(x, 0, 230, 110), theme::MakeLogo(460, 220, true, false));
    QVector<QRectF> out;
    for (int r = 0; r < rows.size(); ++r) {
        // Rows follow each other every 84 pixels and are 83 high, which leaves a gap of one pixel
        // below the logo's 110. Row 1 runs from 194 to 277. A pressedRow of -1 matches no row, so
        // no button looks pressed.
        const QRectF b = g.rect(x, 110 + r * 84, 240, 83);
        f.Button(b, rows[r], (f.zh() ? 33 : 30) * g.k, r == pressedRow);
        out << b;
    }
    return out;
}

enum class BarItem { Button, Combo };
struct BarControl {
    BarItem kind;
    QString text;
    // Has a default so that lists of controls can leave it out; a Combo ignores it.
    bool pressed = false;
};

// Stacks the controls from the top of the screen and returns one rectangle per control in list
// order. Callers address them by number, so inserting a control shifts the callouts of the ones
// after it.
QVector<QRectF> SideBar(Fig& f, const ScreenGeo& g, const QVector<BarControl>& controls)
{
    const double x = 1920 - 230;
    QVector<QRectF> out;
    for (int i = 0; i < controls.size(); ++i) {
        // The controls start at 1690 and are 240 wide, so they end at 1930, ten pixels past the
        // screen. Callers clip to the screen, which cuts this off, and aim their callouts at the
        // screen's right edge instead of the control's.
        const QRectF r = g.rect(x, i * 82, 240, 81);
        if (controls[i].kind == BarItem::Button)
            f.Button(r, controls[i].text, (f.zh() ? 33 : 30) * g.k, controls[i].pressed);
        else
            f.Combo(r, controls[i].text, 33 * g.k);
        out << r;
    }
    return out;
}

// The I/O status bar of a large screen outside multi-detection.
struct IoBarRects {
    QRectF inputs;
    QRectF outputs;
    QRectF login;
    QRectF clock;
};

// Paints eight lamps, four inputs and then four outputs, followed by the login state and the
// clock, along the bottom 180 pixels of the screen. lit must hold eight values in the same order.
// scaleText enlarges the texts without moving the lamps.
IoBarRects IoBar(Fig& f, const ScreenGeo& g, const bool lit[8], bool logged, double scaleText = 1.0)
{
    const double hb = 180;
    const double top = 1080 - hb;
    const char* names[8] = {"in0", "in1", "in2", "in3", "out0", "out1", "out2", "out3"};
    double x = 7;
    IoBarRects r;
    double lastX = 0;
    for (int i = 0; i < 8; ++i) {
        // Starts the outputs 20 after the last input. The inputs stand at 7, 82, 157 and 232 and
        // end at 302; the outputs start at 322 and end at 617. The sum is repeated in the
        // rectangle for the outputs below, and both must change together.
        if (i == 4)
            x = 7 + 3 * 75 + 70 + 20;
        const QRectF lamp = g.rect(x, top + 95, 70, 80);
        theme::PaintLamp(f.p, lamp, lit[i]);
        f.Text(g.rect(x - 10, top + 157, 90, 18), f.T(names[i]), kCyan, 16 * g.k * scaleText, Qt::AlignCenter);
        lastX = x;
        if (i == 3)
            r.inputs = g.rect(7, top + 95, x + 70 - 7, 80);
        if (i == 7)
            r.outputs = g.rect(7 + 3 * 75 + 90, top + 95, x + 70 - (7 + 3 * 75 + 90), 80);
        x += 75;
    }
    // The last lamp stands at 547, so the login text begins at 697.
    double tx = lastX + 150;
    const QString login = f.T(logged ? "logged" : "unlogged");
    f.TextAt(g.at(tx, top + 155), login, logged ? kGreen : kRed, 35 * g.k * scaleText);
    f.p.setFont(f.F(35 * g.k * scaleText));
    // Measured with the font the text was drawn in, so the width is already in drawn pixels and is
    // not multiplied by k, unlike the height of 40 beside it.
    const double lw = QFontMetricsF(f.p.font()).horizontalAdvance(login);
    r.login = QRectF(g.at(tx, top + 120), QSizeF(lw, 40 * g.k));
    // The clock starts at a fixed distance, not behind the measured login text: at 847 for Chinese
    // and 20 further, at 867, for the other language. A longer login text would run into it.
    tx += 150 + (f.zh() ? 0 : 20);
    const QString clock = f.T("clock");
    f.TextAt(g.at(tx, top + 155), clock, kGreen, 35 * g.k * scaleText);
    const double cw = QFontMetricsF(f.p.font()).horizontalAdvance(clock);
    r.clock = QRectF(g.at(tx, top + 120), QSizeF(cw, 40 * g.k));
    return r;
}

// The order is relied on elsewhere: row 1 is the start or stop button that callouts point at, and
// FigureStartStop appends two more rows as numbers 6 and 7.
QStringList PanelRows(Fig& f, bool detecting)
{
    return {f.T("btn_multi"), f.T(detecting ? "btn_stop" : "btn_start"), f.T("btn_settings"), f.T("btn_resample"),
            f.T("btn_area"),  f.T("btn_help")};
}

QString CamStatus(Fig& f, int cam, const char* detect, const char* state)
{
    // The camera number fills the lowest place marker first. The two words then go in with a
    // single call, so a percent sign with a digit inside the first word cannot be taken for the
    // marker of the second.
    return f.T("cam_status").arg(cam).arg(f.T(detect), f.T(state));
}

// A region as the view draws it: outline and its label above the anchor.
void RegionRect(Fig& f, const ScreenGeo& g, const QRectF& imageRect, const QColor& c, const QString& label,
                bool selected)
{
    // Image pixels of the 1920x1080 frame are screen pixels here.
    const QRectF r = g.rect(imageRect.left(), imageRect.top(), imageRect.width(), imageRect.height());
    // Covers the outline and the handles alone; the label is drawn after the restore and leaves
    // its font and pen behind.
    f.p.save();
    f.p.setPen(QPen(c, 2));
    f.p.setBrush(Qt::NoBrush);
    f.p.drawRect(r);
    if (selected) {
        f.p.setPen(QPen(c, 1.5));
        f.p.setBrush(QColor(0, 0, 0));
        // Visits the nine points of a 3 by 3 grid and skips the middle one, leaving eight handles
        // at the corners and edge centres. The values are exact in binary, so comparing with 0.5
        // is reliable. The handles are 7 drawn pixels wide at every scale, so they stay visible on
        // a small drawing.
        for (double u : {0.0, 0.5, 1.0})
            for (double v : {0.0, 0.5, 1.0}) {
                if (u == 0.5 && v == 0.5)
                    continue;
                f.p.drawRect(QRectF(r.left() + u * r.width() - 3.5, r.top() + v * r.height() - 3.5, 7, 7));
            }
    }
    f.p.restore();
    if (!label.isEmpty())
        f.Text(QRectF(r.left(), r.top() - 26 * g.k - 6, 400 * g.k, 26 * g.k + 4), label, c, 30 * g.k,
               Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- The drawings -------------------------------------------------------------

void FigureMain(Fig& f, const QRectF& a)
{
    // The 46 pixels above the screen hold the bezel and the badges of callouts 1 to 3. For an area
    // 800 wide, the screen becomes 450 high and k about 0.417.
    ScreenGeo g{QRectF(a.left(), a.top() + 46, a.width(), a.width() * 9 / 16), a.width() / 1920.0};
    f.Bezel(g.s);
    // The clip keeps logo, buttons and lamps within the screen. It is taken off before the
    // callouts, whose badges stand outside and would otherwise vanish.
    f.p.save();
    f.p.setClipRect(g.s);
    CameraView(f, g, g.s, MouldFrame(Mould::Plain), CamStatus(f, 1, "prod", "detecting"), kGreen, f.T("counter"));
    const QVector<QRectF> rows = CommandPanel(f, g, PanelRows(f, true), -1);
    const bool lit[8] = {true, false, true, false, false, false, false, false};
    const IoBarRects io = IoBar(f, g, lit, true);
    f.p.restore();

    f.Callout(1, QPointF(g.s.left() + 40, a.top() + 14), g.at(120, 4));
    f.Callout(2, QPointF(g.at(930, 0).x(), a.top() + 14), g.at(930, 4));
    f.Callout(3, QPointF(g.s.right() - 150, a.top() + 14), rows[1].center() + QPointF(-rows[1].width() * 0.3, 0));
    f.Callout(4, QPointF(g.s.left() + 30, g.s.bottom() + 36), io.inputs.center());
    f.Caption(QRectF(a.left() + 80, g.s.bottom() + 20, a.width() - 80, 40), f.T("cap_main"));

    // All cameras at once.
    const double gw = 500;
    // A second screen with its own scale, 500 / 1920 or about 0.26. It sits 40 right of the centre
    // to make room for badge 5 on its left.
    ScreenGeo m{QRectF(a.center().x() - gw / 2 + 40, g.s.bottom() + 96, gw, gw * 9 / 16), gw / 1920.0};
    f.Bezel(m.s);
    f.p.save();
    f.p.setClipRect(m.s);
    for (int i = 0; i < 4; ++i) {
        // The remainder gives the column and the whole-number division the row, so i = 3 lands at
        // the bottom right. Both are meant as integer operations; the halving after them is done
        // in floating point because the screen width is.
        const QRectF cell(m.s.left() + (i % 2) * m.s.width() / 2, m.s.top() + (i / 2) * m.s.height() / 2,
                          m.s.width() / 2, m.s.height() / 2);
        // A cell is half the screen wide, which would call for a text scale of 0.5; the factor 1.6
        // raises it to 0.8 for legibility. The status then asks for 45 * 0.26 * 0.8, about 9.4
        // pixels, and is drawn at 9.
        CameraView(f, m, cell, MouldFrame(i % 2 ? Mould::TakeA : Mould::Plain), CamStatus(f, i + 1, "prod", "detecting"),
                   kGreen, QString(), 0.5 * 1.6);
    }
    // The dividing cross comes after the four pictures, since these fill their cells to the edge
    // and would cover it.
    f.p.setPen(QPen(QColor(0, 0, 0), 2));
    f.p.drawLine(QPointF(m.s.center().x(), m.s.top()), QPointF(m.s.center().x(), m.s.bottom()));
    f.p.drawLine(QPointF(m.s.left(), m.s.center().y()), QPointF(m.s.right(), m.s.center().y()));
    f.p.restore();
    f.Callout(5, QPointF(m.s.left() - 60, m.s.center().y()), QPointF(m.s.left() + m.s.width() * 0.22, m.s.top() + m.s.height() * 0.3));
    f.Caption(QRectF(a.left(), m.s.bottom() + 16, a.width(), 40), f.T("cap_multi"));
}

// Draws the twelve keys in three rows of four, scaled from a pad 427 wide and 230 high; callers
// need to pass r in that proportion. The rectangle of the last key is stored through confirm,
// which must not be null.
void NumPad(Fig& f, const QRectF& r, QRectF* confirm)
{
    const double k = r.width() / 427.0;
    f.p.save();
    f.p.setClipRect(r);
    theme::PaintPanel(f.p, r);
    f.p.restore();
    f.p.setPen(QPen(QColor(90, 130, 176), 2));
    f.p.setBrush(Qt::NoBrush);
    f.p.drawRect(r.adjusted(1, 1, -1, -1));
    const QString keys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", f.T("backspace"), f.T("confirm")};
    const double xs[4] = {5, 110, 215, 320};
    const double ys[3] = {5, 80, 155};
    for (int i = 0; i < 12; ++i) {
        const QRectF b(r.left() + xs[i % 4] * k, r.top() + ys[i / 4] * k, 100 * k, 70 * k);
        // Digits use a size of 27, while the two word keys drop to 20 in the language with longer
        // words. Key 6, the digit 7, is shown pressed.
        f.Button(b, keys[i], (i < 10 ? 27 : (f.zh() ? 27 : 20)) * k, i == 6);
        if (i == 11)
            *confirm = b;
    }
}

void FigureLogin(Fig& f, const QRectF& a)
{
    const double bw = 600;
    // The dialog is laid out on 750x370 and drawn 600 wide, so k is 0.8 and the box 296 high. The
    // other dialogs in the figures use the same 750 based positions with their own factor.
    const double k = bw / 750.0;
    const QRectF box(a.center().x() - bw / 2 + 20, a.top() + 40, bw, 370 * k);
    f.Box(box, QString(), 40 * k);
    f.Text(QRectF(box.left() + 145 * k, box.top() + 75 * k, 200 * k, 40 * k), f.T("pwd"), kYellow, 40 * k,
           Qt::AlignLeft | Qt::AlignVCenter);
    const QRectF edit(box.left() + 245 * k, box.top() + 70 * k, 350 * k, 50 * k);
    // Four round dots stand for the hidden input. fromUtf8 needs the compiler to store this
    // literal as UTF-8; with another execution character set the dots would turn into other
    // characters.
    f.LineEdit(edit, QString::fromUtf8("\u25CF\u25CF\u25CF\u25CF"), 27 * k, true);
    const QRectF ok(box.left() + 100 * k, box.top() + 220 * k, 220 * k, 100 * k);
    f.Button(ok, f.T("confirm"), 27 * k);
    f.Button(QRectF(box.left() + 430 * k, box.top() + 220 * k, 220 * k, 100 * k), f.T("cancel"), 27 * k);

    QRectF padConfirm;
    // The height follows from the pad's 427 to 230 proportion: 460 wide gives about 248, so the
    // third row of keys still fits.
    const QRectF pad(box.left() + 70, box.bottom() + 50, 460, 460 * 230 / 427.0);
    NumPad(f, pad, &padConfirm);

    f.Callout(1, QPointF(box.right() + 50, edit.center().y() - 30), QPointF(edit.right() - 20, edit.center().y()));
    f.Callout(2, QPointF(pad.left() - 60, pad.center().y()), QPointF(pad.left() + 40, pad.center().y()));
    f.Callout(3, QPointF(box.left() - 50, ok.center().y()), QPointF(ok.left() + 14, ok.center().y()));

    // The login state in the I/O status bar.
    const QRectF strip(a.left() + 60, pad.bottom() + 70, a.width() - 120, 110);
    f.p.save();
    f.p.setPen(QPen(QColor(58, 94, 134), 1.5));
    f.p.setBrush(QColor(0, 0, 0, 120));
    f.p.drawRoundedRect(strip, 8, 8);
    f.p.restore();
    const double px = f.zh() ? 30 : 28;
    f.TextAt(QPointF(strip.left() + 30, strip.top() + 45), f.T("unlogged"), kRed, px);
    f.TextAt(QPointF(strip.left() + 30, strip.top() + 92), f.T("logged"), kGreen, px);
    f.Text(QRectF(strip.left() + 200, strip.top() + 12, strip.width() - 220, 44), f.T("cap_unlogged"), theme::kTextSoft,
           f.zh() ? 20 : 19, Qt::AlignLeft | Qt::AlignVCenter);
    f.Text(QRectF(strip.left() + 200, strip.top() + 58, strip.width() - 220, 44), f.T("cap_logged"), theme::kTextSoft,
           f.zh() ? 20 : 19, Qt::AlignLeft | Qt::AlignVCenter);
    f.Callout(4, QPointF(strip.left() - 30, strip.top() - 26), QPointF(strip.left() + 40, strip.top() + 34));
}

// Shows the command panel on its own, the question that follows pressing stop, and the status
// words a view can show, with callouts numbered in the order of the steps.
void FigureStartStop(Fig& f, const QRectF& a)
{
    // The command panel at its own size, manual triggers shown.
    const double k = 0.95;
    // The screen itself is not drawn. Its left edge is shifted so far out that screen x 1680,
    // where the command panel starts, falls on a.left() + 40; CommandPanel can then work with its
    // usual positions.
    ScreenGeo g{QRectF(a.left() + 40 - (1920 - 240) * k, a.top() + 10, 1920 * k, 1080 * k), k};
    QStringList rows = PanelRows(f, true);
    rows << f.T("btn_trig2") << f.T("btn_trig1");
    // Eight rows give 110 + 8 * 84 = 782 screen pixels, about 743 drawn. The height follows the
    // list, so the backing still fits when rows are added.
    const QRectF panel = g.rect(1920 - 240, 0, 240, 110 + rows.size() * 84);
    f.p.save();
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(0, 0, 0, 90));
    f.p.drawRoundedRect(panel.adjusted(-8, -8, 8, 8), 10, 10);
    f.p.restore();
    const QVector<QRectF> r = CommandPanel(f, g, rows, 1);
    f.Mark(r[1]);
    // One outline around both appended rows, from the top left of row 6 to the bottom right of row
    // 7. Callout 4 points at the seam between them for the same reason.
    f.Mark(QRectF(r[6].topLeft(), r[7].bottomRight()));
    f.Callout(1, QPointF(r[1].right() + 50, r[1].center().y()), QPointF(r[1].right() - 6, r[1].center().y()));
    f.Callout(4, QPointF(r[7].right() + 50, r[6].bottom()), QPointF(r[6].right() - 6, r[6].bottom()));

    // The question that follows.
    const double bw = 460;
    const double bk = bw / 750.0;
    const QRectF box(a.right() - bw - 10, a.top() + 60, bw, 370 * bk);
    f.Box(box, f.T("ask_stop"), 40 * bk);
    const QRectF yes(box.left() + 100 * bk, box.top() + 220 * bk, 220 * bk, 100 * bk);
    f.Button(yes, f.T("yes"), 27 * bk);
    f.Button(QRectF(box.right() - 320 * bk, box.top() + 220 * bk, 220 * bk, 100 * bk), f.T("no"), 27 * bk);
    f.Callout(2, QPointF(yes.center().x(), box.bottom() + 40), QPointF(yes.center().x(), yes.bottom() - 10));

    // Status words of the camera views.
    const QRectF list(box.left(), box.bottom() + 110, bw, 250);
    f.p.save();
    // Takes a part of the frame in the proportion of the list, 960 by about 522 of its 540 rows,
    // so the picture is not distorted. The dark layer above it lets the coloured words stand out.
    f.p.drawImage(list, MouldFrame(Mould::Plain), QRectF(0, 0, 960, 960 * 250 / bw));
    f.p.fillRect(list, QColor(0, 0, 0, 185));
    f.p.setPen(QPen(QColor(58, 94, 134), 1.5));
    f.p.setBrush(Qt::NoBrush);
    f.p.drawRect(list);
    f.p.restore();
    const double px = f.zh() ? 30 : 27;
    f.TextAt(QPointF(list.left() + 16, list.top() + 52), CamStatus(f, 1, "prod", "detecting"), kGreen, px);
    f.TextAt(QPointF(list.left() + 16, list.top() + 132), CamStatus(f, 1, "prod", "stopping"), kRed, px);
    f.TextAt(QPointF(list.left() + 16, list.top() + 212), CamStatus(f, 1, "prod", "resampling"), kCyan, px);
    f.Callout(3, QPointF(list.left() - 36, list.top() + 122), QPointF(list.left() + 6, list.top() + 122));
}

// Shows the region editor with one selected rectangle, a ring and a polygon, the tool buttons at
// the right, and below it the parameter panel with its sliders.
void FigureRegions(Fig& f, const QRectF& a)
{
    // 64 pixels at the right are kept free for the bracket and the badges, which stand up to 36
    // beyond the screen plus the size of a badge. Height and scale both derive from the reduced
    // width, so the 16:9 shape is kept.
    ScreenGeo g{QRectF(a.left(), a.top() + 40, a.width() - 64, (a.width() - 64) * 9 / 16), (a.width() - 64) / 1920.0};
    f.Bezel(g.s);
    f.p.save();
    f.p.setClipRect(g.s);
    f.p.drawImage(g.s, MouldFrame(Mould::Plain));
    // Asked for at 1920x1080 although the frame is 960x540, because the regions are placed in
    // screen pixels and the frame is stretched over the whole screen. At least three cavities are
    // needed here and four in FigureAlarm.
    const QVector<QRectF> cav = MouldCavityRects(1920, 1080);
    RegionRect(f, g, cav[0].adjusted(-8, -8, 8, 8), kGreen, QString(), true);
    // A ring on the boss of cavity 2 and a polygon over cavity 3.
    {
        const QPointF c = g.at(cav[1].center().x(), cav[1].center().y());
        f.p.setPen(QPen(kGreen, 2));
        f.p.setBrush(Qt::NoBrush);
        f.p.drawEllipse(c, 70 * g.k, 70 * g.k);
        f.p.drawEllipse(c, 30 * g.k, 30 * g.k);
        // Places the label as RegionRect does, ending 2 pixels above the shape; the top of the
        // ring is its centre minus the outer radius of 70.
        f.Text(QRectF(c.x() - 70 * g.k, c.y() - 70 * g.k - 26 * g.k - 6, 400 * g.k, 26 * g.k + 4),
               QStringLiteral("2: 30 / 0 "), kGreen, 30 * g.k, Qt::AlignLeft | Qt::AlignVCenter);
        const QRectF q = cav[2];
        QPolygonF poly;
        poly << g.at(q.left() + 20, q.top() + 60) << g.at(q.left() + 140, q.top() + 10) << g.at(q.right() - 30, q.top() + 40)
             << g.at(q.right() - 10, q.bottom() - 70) << g.at(q.center().x(), q.bottom() - 10) << g.at(q.left() + 40, q.bottom() - 40);
        // Uses the empty brush set for the ring and the green pen that the label call just before
        // left on the painter. A text in another colour placed in between would change this
        // outline.
        f.p.drawPolygon(poly);
        f.Text(QRectF(poly[0].x(), poly[0].y() - 26 * g.k - 6, 400 * g.k, 26 * g.k + 4), QStringLiteral("3: 30 / 0 "),
               kGreen, 30 * g.k, Qt::AlignLeft | Qt::AlignVCenter);
    }
    f.TextAt(g.at(5, 40), CamStatus(f, 1, "prod", "detecting"), kGreen, 45 * g.k);
    f.TextAt(g.at(850, 40), f.T("templates_count").arg(1).arg(1).arg(QStringLiteral("1: 30 / 0 ")), kGreen, 40 * g.k);
    // Legend of the size hints.
    f.Text(g.rect(10, 1000, 150, 25), f.T("legend_filter"), QColor(60, 90, 255), 30 * g.k, Qt::AlignLeft | Qt::AlignVCenter);
    f.p.fillRect(g.rect(160, 1000, 25, 25), QColor(60, 90, 255));
    f.Text(g.rect(10, 1040, 150, 25), f.T("legend_area"), QColor(0xE9, 0x96, 0x7A), 30 * g.k, Qt::AlignLeft | Qt::AlignVCenter);
    f.p.fillRect(g.rect(160, 1040, 25, 25), QColor(0xE9, 0x96, 0x7A));
    const QVector<QRectF> bar = SideBar(f, g,
                                        {{BarItem::Button, f.T("btn_display")},
                                         {BarItem::Combo, f.T("src_template")},
                                         {BarItem::Combo, f.T("detect_prod")},
                                         {BarItem::Button, f.T("btn_return")},
                                         {BarItem::Button, f.T("btn_view_template")},
                                         {BarItem::Button, f.T("btn_rect"), true},
                                         {BarItem::Button, f.T("btn_circle")},
                                         {BarItem::Button, f.T("btn_polygon")},
                                         {BarItem::Button, f.T("btn_hand")},
                                         {BarItem::Button, f.T("btn_copy")},
                                         {BarItem::Button, f.T("btn_delete_area")},
                                         {BarItem::Button, f.T("btn_delete_all")}});
    f.p.restore();
    const double bx = g.s.right() + 36;
    f.Callout(5, QPointF(bx, bar[3].center().y()), QPointF(g.s.right() - 4, bar[3].center().y()));
    f.Callout(1, QPointF(bx, bar[4].center().y()), QPointF(g.s.right() - 4, bar[4].center().y()));
    // Spans buttons 5 to 8 of the list above, the tools for rectangle, circle, polygon and hand.
    // Callout 2 points at the middle of the bracket, half way between the top of 5 and the bottom
    // of 8.
    f.Bracket(QPointF(g.s.right() + 14, bar[5].top() + 3), QPointF(g.s.right() + 14, bar[8].bottom() - 3));
    f.Callout(2, QPointF(bx, (bar[5].top() + bar[8].bottom()) / 2), QPointF(g.s.right() + 14, (bar[5].top() + bar[8].bottom()) / 2));
    const QRectF sel = g.rect(cav[0].left(), cav[0].top(), cav[0].width(), cav[0].height());
    f.Callout(3, QPointF(sel.center().x(), g.s.top() - 24), QPointF(sel.center().x(), sel.top() - 3));

    // The parameter panel of the selected region.
    const QRectF panel(a.left() + 40, g.s.bottom() + 70, a.width() - 40, 300);
    f.p.save();
    f.p.setPen(QPen(QColor(58, 94, 134), 1.5));
    f.p.setBrush(QColor(0, 0, 0, 110));
    f.p.drawRoundedRect(panel, 10, 10);
    f.p.restore();
    const double k = 0.78;
    const double rowH = 60 * k;
    f.Text(QRectF(panel.left() + 20, panel.top() + 16, 150, rowH), f.T("func"), kGreen, 30 * k, Qt::AlignLeft | Qt::AlignVCenter);
    f.Combo(QRectF(panel.left() + 20 + 135 * k, panel.top() + 16 + 4, 300 * k, rowH - 8), f.T("algo_defect"), 30 * k);
    const char* names[3] = {"slider_sens", "slider_filter", "slider_area"};
    const int values[3] = {37, 3, 30};
    const int maxima[3] = {100, 10, 1000};
    for (int i = 0; i < 3; ++i) {
        // The row width is divided by k because R multiplies by it again; the row then ends
        // exactly 20 inside the panel's right edge, whatever k is.
        const double w = (panel.width() - 40) / k;
        const double h = 60;
        QPointF o(panel.left() + 20, panel.top() + 30 + (i + 1) * (rowH + 12));
        auto R = [&](double x, double y, double rw, double rh) { return QRectF(o.x() + x * k, o.y() + y * k, rw * k, rh * k); };
        // The caption may grow to 125 units before it is made smaller, which still leaves 10 units
        // to the value field at 135. Longer names get a smaller font than their neighbours.
        f.Text(R(0, 0, 120, h), f.T(names[i]), kGreen, f.FitPx(f.T(names[i]), 125 * k, 30 * k), Qt::AlignLeft | Qt::AlignVCenter);
        theme::PaintField(f.p, R(135, 3, 80, h - 6));
        f.Text(R(135, 3, 80, h - 6), QString::number(values[i]), kGreen, 30 * k, Qt::AlignCenter);
        f.Button(R(220, (h - 28) / 2 - 6, 70, 41), QStringLiteral("- 1"), 22 * k);
        // The bar takes what the fixed parts leave: 295 units on the left for caption, value and
        // minus button, and 75 on the right for the plus button and a gap of 5.
        const double barLen = w - 370;
        const double margin = std::floor(0.03 * barLen);
        const double travel = std::floor(0.95 * barLen);
        theme::PaintGroove(f.p, R(295, 3, barLen, h - 6));
        // Multiplying before dividing keeps this in floating point; values[i] / maxima[i] alone
        // would be an integer division and give 0. With w = 900, barLen is 530, margin 15 and
        // travel 503, so 37 of 100 fills 186 and the thumb starts at 295 + 15 + 186 = 496.
        const double fill = std::floor(travel * values[i] / maxima[i]);
        theme::PaintFill(f.p, R(295 + margin, 11, fill, h - 22));
        theme::PaintThumb(f.p, R(295 + margin + fill, 3, 10, h - 6));
        f.Button(R(w - 70, (h - 28) / 2 - 6, 70, 41), QStringLiteral("+ 1"), 22 * k);
    }
    f.Callout(4, QPointF(a.left() + 14, panel.center().y()), QPointF(panel.left() + 2, panel.center().y()));
}

// Shows three stored pictures in a row, the view that steps through them, and the way to take new
// ones. The parts agree with each other: the second picture is highlighted, the view shows that
// same take, and its text says 2 of 3.
void FigureTemplates(Fig& f, const QRectF& a)
{
    // The template library of one detection.
    const Mould takes[3] = {Mould::Plain, Mould::TakeA, Mould::TakeB};
    // Three pictures with two gaps of 20 fill the width exactly; an area of 820 gives pictures 260
    // wide.
    const double tw = (a.width() - 40) / 3.0;
    const double th = tw * 9 / 16;
    for (int i = 0; i < 3; ++i) {
        const QRectF r(a.left() + i * (tw + 20), a.top() + 10, tw, th);
        f.p.drawImage(r, MouldFrame(takes[i]));
        f.p.save();
        // The amber frame marks the picture that the large view below displays. Moving it means
        // changing the frame and the numbers used there as well.
        f.p.setPen(QPen(i == 1 ? theme::kWarnAmber : QColor(70, 100, 130), i == 1 ? 3 : 1.5));
        f.p.setBrush(Qt::NoBrush);
        f.p.drawRect(r);
        f.p.restore();
        f.Text(QRectF(r.left(), r.bottom() + 6, r.width(), 28), f.T("template_n").arg(i + 1), kGreen,
               f.zh() ? 20 : 19, Qt::AlignCenter);
    }
    f.Text(QRectF(a.left(), a.top() + th + 46, a.width(), 28), f.T("cap_library"), theme::kTextSoft, f.zh() ? 19 : 18,
           Qt::AlignCenter);

    const double sw = a.width() - 64;
    ScreenGeo g{QRectF(a.left(), a.top() + th + 130, sw, sw * 9 / 16), sw / 1920.0};
    f.Bezel(g.s);
    f.p.save();
    f.p.setClipRect(g.s);
    f.p.drawImage(g.s, MouldFrame(Mould::TakeA));
    f.TextAt(g.at(5, 40), CamStatus(f, 1, "prod", "detecting"), kGreen, 45 * g.k);
    f.TextAt(g.at(850, 40), f.T("templates_count").arg(2).arg(3).arg(QString()), kGreen, 40 * g.k);
    f.TextAt(g.at(5, 85), f.T("template_time"), kGreen, 40 * g.k);
    // Positions in this list matter for the callouts: 1 is the source box, 5 and 6 are the
    // previous and next buttons joined by the bracket, and 7 is the delete button.
    const QVector<QRectF> bar = SideBar(f, g,
                                        {{BarItem::Button, f.T("btn_display")},
                                         {BarItem::Combo, f.T("src_template")},
                                         {BarItem::Combo, f.T("detect_prod")},
                                         {BarItem::Button, f.T("btn_return")},
                                         {BarItem::Button, f.T("btn_change_area")},
                                         {BarItem::Button, f.T("btn_prev_pic")},
                                         {BarItem::Button, f.T("btn_next_pic"), true},
                                         {BarItem::Button, f.T("btn_delete_temp")}});
    f.p.restore();
    const double bx = g.s.right() + 36;
    f.Callout(1, QPointF(bx, bar[1].center().y()), QPointF(g.s.right() - 4, bar[1].center().y()));
    f.Bracket(QPointF(g.s.right() + 14, bar[5].top() + 3), QPointF(g.s.right() + 14, bar[6].bottom() - 3));
    f.Callout(2, QPointF(bx, bar[6].top()), QPointF(g.s.right() + 14, bar[6].top()));
    f.Callout(3, QPointF(bx, bar[7].center().y() + 8), QPointF(g.s.right() - 4, bar[7].center().y()));
    f.Callout(4, QPointF(g.at(1000, 0).x(), g.s.top() - 26), g.at(1000, 4));

    // Resampling, from the command panel.
    const double k = 0.9;
    const QRectF resample(a.left() + 50, g.s.bottom() + 70, 240 * k, 83 * k);
    f.Button(resample, f.T("btn_resample"), (f.zh() ? 33 : 30) * k);
    f.Callout(5, QPointF(a.left() + 14, resample.center().y()), QPointF(resample.left() + 4, resample.center().y()));
    const double bw = 360;
    const double bk = bw / 750.0;
    // Centred on the height of the resample button, so the arrow between the two runs level.
    const QRectF box(a.right() - bw - 10, resample.center().y() - 370 * bk / 2, bw, 370 * bk);
    f.Box(box, f.T("ask_resample"), 40 * bk);
    f.Button(QRectF(box.left() + 100 * bk, box.top() + 220 * bk, 220 * bk, 100 * bk), f.T("yes"), 27 * bk, true);
    f.Button(QRectF(box.right() - 320 * bk, box.top() + 220 * bk, 220 * bk, 100 * bk), f.T("no"), 27 * bk);
    f.Arrow(QPointF(resample.right() + 10, resample.center().y()), QPointF(box.left() - 10, resample.center().y()));
}

void FigureSettings(Fig& f, const QRectF& a)
{
    const double w = a.width();
    // The settings screen is laid out 1800 wide and 950 high, not on the 1920 of the other
    // screens, so this figure uses its own R in place of a ScreenGeo.
    const double k = w / 1800.0;
    // Texts a little larger than on the screen itself, to stay readable at this scale.
    const double tk = k * 1.3;
    const QRectF s(a.left(), a.top() + 30, w, 950 * k);
    auto R = [&](double x, double y, double rw, double rh) { return QRectF(s.left() + x * k, s.top() + y * k, rw * k, rh * k); };
    f.Bezel(s);
    f.p.save();
    f.p.setClipRect(s);
    theme::PaintPanel(f.p, s);
    theme::PaintTitleBar(f.p, R(0, 0, 1800, 50));
    f.Text(R(5, 0, 400, 50), QStringLiteral("MM-2406-0815"), kYellow, 14 * k * 1.4, Qt::AlignLeft | Qt::AlignVCenter);
    f.Text(R(0, 0, 1800, 50), f.T("title_system"), Qt::white, 30 * tk, Qt::AlignCenter);
    f.Text(R(1800 - 230, 0, 230, 50), QStringLiteral("V13.0.27.10"), kYellow, 32 * tk, Qt::AlignLeft | Qt::AlignVCenter);

    auto heading = [&](double y, const QString& t) {
        f.Text(R(30, y, 800, 50), t, Qt::white, 30 * tk, Qt::AlignLeft | Qt::AlignVCenter);
        // The gradient is laid along the same 870 units as the line it fills and ends fully
        // transparent, so the underline fades out to the right.
        QLinearGradient lg(R(30, 0, 870, 1).topLeft(), R(30, 0, 870, 1).topRight());
        lg.setColorAt(0.0, theme::kAccent);
        lg.setColorAt(1.0, QColor(54, 196, 244, 0));
        f.p.fillRect(R(30, y + 52, 870, 5), lg);
    };
    auto editBox = [&](double x, double y, const QString& caption, const QString& value, const QString& unit) {
        f.Text(R(x, y, 260, 50), caption, kYellow, 28 * tk, Qt::AlignLeft | Qt::AlignVCenter);
        f.LineEdit(R(x + 260, y + 2, 200, 46), value, 26 * tk, false);
        f.Text(R(x + 470, y, 100, 50), unit, kYellow, 28 * tk, Qt::AlignLeft | Qt::AlignVCenter);
        // Returns the rectangle of the input field, not of the whole row, so that a callout can
        // point at the field.
        return R(x + 260, y + 2, 200, 46);
    };
    heading(70, f.T("head_delay"));
    const QRectF firstEdit = editBox(30, 140, f.T("delay_prod"), QStringLiteral("1.5"), f.T("unit_s"));
    editBox(30, 200, f.T("delay_mold"), QStringLiteral("2.0"), f.T("unit_s"));
    editBox(30, 260, f.T("recheck"), QStringLiteral("2"), QString());
    heading(340, f.T("head_func"));
    const char* checks[5] = {"chk_prod", "chk_semi", "chk_correct", "chk_password", "chk_autoupdate"};
    QRectF firstCheck;
    for (int i = 0; i < 5; ++i) {
        // Two columns 440 apart and rows of 60: item 3 stands at (470, 480). A box of 32 starting
        // at 420 and a text of 60 starting at 406 have the same centre, 436, so the tick and its
        // caption line up.
        const QRectF box = R(30 + (i % 2) * 440, 420 + (i / 2) * 60, 32, 32);
        // Items 1 and 4 are shown unticked as plain white boxes, so the reader sees both states.
        if (i != 1 && i != 4)
            theme::PaintCheck(f.p, box);
        else {
            f.p.setPen(QPen(QColor(150, 156, 164), 1));
            f.p.setBrush(QColor(250, 250, 250));
            f.p.drawRoundedRect(box, 2, 2);
        }
        if (i == 0)
            firstCheck = box;
        f.Text(R(75 + (i % 2) * 440, 406 + (i / 2) * 60, 380, 60), f.T(checks[i]), kYellow, 28 * tk,
               Qt::AlignLeft | Qt::AlignVCenter);
    }
    const QRectF shut = R(1400, 560, 210, 90);
    f.Button(R(1400, 140, 210, 90), f.T("btn_reset_count"), 27 * tk);
    f.Button(R(1400, 350, 210, 90), f.T("btn_language"), 27 * tk);
    f.Button(shut, f.T("btn_shutdown"), 27 * tk);
    const char* pages[6] = {"page_system", "page_camera", "page_network", "page_io", "page_advanced", "confirm"};
    QVector<QRectF> pageButtons;
    for (int i = 0; i < 6; ++i) {
        // Six buttons every 300, starting at 45: the last runs from 1545 to 1755 of the 1800. The
        // first is pressed because its page is the one shown.
        const QRectF b = R(45 + 300 * i, 845, 210, 90);
        f.Button(b, f.T(pages[i]), (f.zh() ? 27 : 20) * tk, i == 0);
        pageButtons << b;
    }
    f.p.restore();

    f.Callout(1, QPointF(pageButtons[2].center().x(), s.bottom() + 40), pageButtons[2].center() + QPointF(0, 10));
    f.Callout(2, QPointF(pageButtons[5].center().x(), s.bottom() + 40), pageButtons[5].center() + QPointF(0, 10));
    f.Callout(3, QPointF(firstEdit.right() + 50, s.top() - 16), QPointF(firstEdit.right() - 8, firstEdit.center().y()));
    f.Callout(4, QPointF(s.left() - 4, firstCheck.center().y() + 60), firstCheck.center());

    // The pages that need the service code.
    const double bk = 0.62;
    const QRectF strip(a.left(), s.bottom() + 90, a.width(), 300);
    f.Text(QRectF(strip.left(), strip.top(), strip.width(), 34), f.T("cap_pages"), theme::kTextSoft, f.zh() ? 20 : 19,
           Qt::AlignCenter);
    for (int i = 0; i < 6; ++i) {
        // The same six buttons at 0.62 of their size. Each takes 130.2 plus a gap of 6, so the
        // last ends about 815 from the left and the area has to be at least that wide.
        const QRectF b(strip.left() + 4 + i * (210 * bk + 6), strip.top() + 50, 210 * bk, 90 * bk);
        f.Button(b, f.T(pages[i]), f.zh() ? 22 : 16, false);
        // Buttons 2 to 4, the network, I/O and advanced pages, get a padlock. The range depends on
        // the order of the pages array.
        if (i >= 2 && i <= 4) {
            // Padlock.
            const QPointF c(b.center().x(), b.bottom() + 30);
            f.p.save();
            f.p.setPen(QPen(theme::kWarnAmber, 3.5));
            f.p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half of the
            // ellipse. Its ends lie at c.y() - 9, the middle of the 22 high rectangle, which is
            // where the lock's body starts.
            f.p.drawArc(QRectF(c.x() - 9, c.y() - 20, 18, 22), 0, 180 * 16);
            f.p.setPen(Qt::NoPen);
            f.p.setBrush(theme::kWarnAmber);
            f.p.drawRoundedRect(QRectF(c.x() - 13, c.y() - 9, 26, 20), 3, 3);
            f.p.restore();
        }
    }
    f.Text(QRectF(strip.left(), strip.top() + 150, strip.width(), 60), f.T("cap_lock"), theme::kWarnAmber,
           f.zh() ? 20 : 19, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
    f.Callout(5, QPointF(strip.left() + 30, strip.top() + 170), QPointF(strip.left() + 4 + 2 * (210 * bk + 6) + 20, strip.top() + 120));
}

// Shows a stopped detection with one failing region, and below it the three ways to go on. The
// badges 2 to 4 of these continue the callouts on the screen.
void FigureAlarm(Fig& f, const QRectF& a)
{
    const double sw = a.width() - 64;
    ScreenGeo g{QRectF(a.left(), a.top() + 40, sw, sw * 9 / 16), sw / 1920.0};
    f.Bezel(g.s);
    f.p.save();
    f.p.setClipRect(g.s);
    // Repeats the foreign part settings of MouldFrame so that the rectangle asked for below is
    // where that frame really shows the part. Both places must be changed together.
    MouldPictureOptions fo;
    fo.foreignPart = true;
    fo.foreignCavity = 1;
    // The defect pixels inside the failing region, red as the view shows them.
    QImage frame = MouldFrame(Mould::Foreign).copy();
    {
        const QRectF part = MouldForeignPartRect(960, 540, fo);
        QImage plain = MouldFrame(Mould::Plain);
        // Looks 2 pixels beyond the part on every side, limited to the picture so that pixel and
        // setPixel stay in range.
        for (int y = std::max(0, int(part.top()) - 2); y < std::min(540, int(part.bottom()) + 3); ++y)
            for (int x = std::max(0, int(part.left()) - 2); x < std::min(960, int(part.right()) + 3); ++x)
                if (std::abs(qRed(frame.pixel(x, y)) - qRed(plain.pixel(x, y))) > 40)
                    frame.setPixel(x, y, qRgb(255, 0, 0));
    }
    f.p.drawImage(g.s, frame);
    const QVector<QRectF> cav = MouldCavityRects(1920, 1080);
    RegionRect(f, g, cav[0].adjusted(-8, -8, 8, 8), kGreen, QStringLiteral("1: 30 / 0 "), false);
    // The one red region is cavity 1, counted from zero, the same index that the foreign part was
    // given; its label counts from one.
    RegionRect(f, g, cav[1].adjusted(-8, -8, 8, 8), kRed, QStringLiteral("2: 30 / 1250 "), false);
    RegionRect(f, g, cav[2].adjusted(-8, -8, 8, 8), kGreen, QStringLiteral("3: 30 / 0 "), false);
    RegionRect(f, g, cav[3].adjusted(-8, -8, 8, 8), kGreen, QStringLiteral("4: 30 / 0 "), false);
    f.TextAt(g.at(5, 40), CamStatus(f, 1, "prod", "stopping"), kRed, 45 * g.k);
    f.TextAt(g.at(5, 85), QStringLiteral("NG"), kRed, 45 * g.k);
    const QVector<QRectF> bar = SideBar(f, g,
                                        {{BarItem::Button, f.T("btn_display")},
                                         {BarItem::Combo, f.T("src_live")},
                                         {BarItem::Button, f.T("btn_add_template")},
                                         {BarItem::Button, f.T("btn_no_check")},
                                         {BarItem::Button, f.T("btn_help")},
                                         {BarItem::Button, f.T("btn_live_temp")},
                                         {BarItem::Button, f.T("btn_recheck")}});
    const bool lit[8] = {true, false, false, false, true, true, true, false};
    IoBar(f, g, lit, false);
    f.p.restore();
    const QRectF ng = g.rect(cav[1].left(), cav[1].top(), cav[1].width(), cav[1].height());
    f.Callout(1, QPointF(ng.center().x(), g.s.top() - 22), QPointF(ng.center().x(), ng.top() + 4));
    f.Callout(5, QPointF(g.s.right() + 36, bar[5].center().y()), QPointF(g.s.right() - 4, bar[5].center().y()));

    // The three ways out, at their own size.
    const double k = 1.0;
    const double top = g.s.bottom() + 70;
    struct Way {
        int number;
        const char* button;
        const char* caption;
    };
    const Way ways[3] = {{2, "btn_recheck", "cap_recheck"}, {3, "btn_no_check", "cap_no_check"}, {4, "btn_add_template", "cap_add_template"}};
    for (int i = 0; i < 3; ++i) {
        // Rows of 81 every 110 pixels. The caption takes the width left of the area and is 20
        // higher than the button, so it can wrap to several lines while staying centred on it.
        const QRectF b(a.left() + 70, top + i * 110, 240 * k, 81 * k);
        f.Button(b, f.T(ways[i].button), (f.zh() ? 33 : 26) * k, i == 0);
        PaintHelpBadge(f.p, QPointF(a.left() + 30, b.center().y()), ways[i].number, 16);
        f.Text(QRectF(b.right() + 24, b.top() - 10, a.right() - b.right() - 24, b.height() + 20), f.T(ways[i].caption),
               QColor(226, 236, 246), f.zh() ? 22 : 20, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
    }
}

void FigureIoBar(Fig& f, const QRectF& a)
{
    // The bar at its own size, cut after the lamps; its texts below.
    const double k = 1.0;
    // The screen is moved up by 900, the top of the I/O bar on a 1080 high screen, so that the bar
    // begins exactly at the band below. IoBar then draws at its normal positions, in full size.
    ScreenGeo g{QRectF(a.left() + 40, a.top() + 60 - 900 * k, 1920 * k, 1080 * k), k};
    const QRectF band(a.left() + 40, a.top() + 60, 700, 180);
    f.p.save();
    // The band is 700 wide and the lamps end at 617, so the clip keeps the lamps and cuts off the
    // texts that IoBar draws after them. Those are drawn again, uncut, in the strip below.
    f.p.setClipRect(band);
    f.p.drawImage(QRectF(band.left(), band.top() - 300, 960, 540), MouldFrame(Mould::Plain));
    const bool lit[8] = {true, true, false, false, false, true, false, false};
    const IoBarRects io = IoBar(f, g, lit, true);
    f.p.restore();
    f.p.save();
    f.p.setPen(QPen(QColor(58, 94, 134), 1.5));
    f.p.setBrush(Qt::NoBrush);
    f.p.drawRect(band);
    f.p.restore();
    // Draws a bracket above the band over the width of a lamp group, with the group's name above
    // it. It is placed outside the clip, so it has to follow the restore.
    auto bracket = [&](const QRectF& r, const QString& text) {
        f.p.save();
        f.p.setPen(QPen(theme::kAccent, 2.5));
        const double y = band.top() - 14;
        f.p.drawLine(QPointF(r.left(), y + 10), QPointF(r.left(), y));
        f.p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        f.p.drawLine(QPointF(r.right(), y), QPointF(r.right(), y + 10));
        f.p.restore();
        f.Text(QRectF(r.left(), y - 36, r.width(), 30), text, theme::kAccent, f.zh() ? 22 : 20, Qt::AlignCenter, true);
    };
    bracket(io.inputs, f.T("inputs"));
    bracket(io.outputs, f.T("outputs"));
    f.Callout(1, QPointF(io.inputs.left() - 30, band.bottom() + 40), io.inputs.center());
    f.Callout(2, QPointF(io.outputs.right() + 30, band.bottom() + 40), io.outputs.center());

    // The texts after the lamps.
    const QRectF texts(band.left(), band.bottom() + 70, 700, 64);
    f.p.fillRect(texts, QColor(0, 0, 0, 140));
    const double px = 32;
    f.TextAt(QPointF(texts.left() + 20, texts.top() + 44), f.T("logged"), kGreen, px);
    f.p.setFont(f.F(px));
    // The clock is placed behind the measured width of the login text with a gap of 40, so here a
    // longer word moves it along. The same width puts callout 3 under the middle of that word.
    const double lw = QFontMetricsF(f.p.font()).horizontalAdvance(f.T("logged"));
    f.TextAt(QPointF(texts.left() + 60 + lw, texts.top() + 44), f.T("clock"), kGreen, px);
    f.Callout(3, QPointF(texts.left() + 20 + lw / 2, texts.bottom() + 40), QPointF(texts.left() + 20 + lw / 2, texts.bottom() - 14));
    f.Callout(4, QPointF(texts.right() - 150, texts.bottom() + 40), QPointF(texts.right() - 150, texts.bottom() - 14));

    // Lit and dark.
    const double ly = texts.bottom() + 76;
    theme::PaintLamp(f.p, QRectF(a.left() + 60, ly, 70, 80), true);
    f.Text(QRectF(a.left() + 150, ly, 260, 80), f.T("lamp_on"), QColor(226, 236, 246), f.zh() ? 22 : 20,
           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
    theme::PaintLamp(f.p, QRectF(a.left() + 430, ly, 70, 80), false);
    f.Text(QRectF(a.left() + 520, ly, 260, 80), f.T("lamp_off"), QColor(226, 236, 246), f.zh() ? 22 : 20,
           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);

    // What the signals are.
    const char* rows[8][2] = {{"in0", "in0_desc"},   {"in1", "in1_desc"},   {"in2", "in2_desc"},   {"in3", "in3_desc"},
                              {"out0", "out0_desc"}, {"out1", "out1_desc"}, {"out2", "out2_desc"}, {"out3", "out3_desc"}};
    const double ty = ly + 104;
    for (int i = 0; i < 8; ++i) {
        // Rows of 36 with an extra 12 before the outputs: row 3 starts at 108 and row 4 at 156,
        // which sets the two groups apart.
        const double y = ty + i * 36 + (i >= 4 ? 12 : 0);
        f.Text(QRectF(a.left() + 60, y, 120, 36), f.T(rows[i][0]), kCyan, f.zh() ? 22 : 20, Qt::AlignLeft | Qt::AlignVCenter);
        f.Text(QRectF(a.left() + 190, y, a.width() - 200, 36), f.T(rows[i][1]), QColor(226, 236, 246), f.zh() ? 21 : 19,
               Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// Draws how the parts are connected: cameras, monitor and network side by side, with the board and
// the machine below the monitor, and at the bottom the notice of a lost camera. The icons are
// lambdas that fill whatever rectangle block hands them.
void FigureCamera(Fig& f, const QRectF& a)
{
    auto block = [&](const QRectF& r, const QString& title, const std::function<void(const QRectF&)>& icon) {
        f.p.save();
        f.p.setPen(QPen(QColor(70, 112, 158), 2));
        f.p.setBrush(QColor(16, 30, 48));
        f.p.drawRoundedRect(r, 12, 12);
        f.p.restore();
        // The icon gets the block without its margins and without the bottom 44, which belongs to
        // the title. A block of 170x180 leaves the icon 142x124.
        icon(r.adjusted(14, 12, -14, -44));
        f.Text(QRectF(r.left(), r.bottom() - 42, r.width(), 36), title, Qt::white, f.zh() ? 21 : 19, Qt::AlignCenter, true);
    };
    // Draws a line with a head at both ends, since the data flows in both directions as drawn. The
    // two points must differ, because the direction is divided by their distance.
    auto link = [&](QPointF from, QPointF to) {
        f.p.save();
        f.p.setPen(QPen(theme::kAccent, 3));
        f.p.drawLine(from, to);
        const double len = std::hypot(to.x() - from.x(), to.y() - from.y());
        const QPointF d = (to - from) / len;
        const QPointF n(-d.y(), d.x());
        // The same head is drawn twice: at the end pointing along the line and at the start
        // pointing backwards, with the reversed direction.
        for (const auto& [tip, dir] : {std::pair<QPointF, QPointF>{to, d}, std::pair<QPointF, QPointF>{from, -d}}) {
            QPolygonF t;
            t << tip << tip - dir * 14 + n * 7 << tip - dir * 14 - n * 7;
            f.p.setPen(Qt::NoPen);
            f.p.setBrush(theme::kAccent);
            f.p.drawPolygon(t);
        }
        f.p.restore();
    };
    auto linkText = [&](const QRectF& r, const QString& text, int align) {
        f.Text(r, text, theme::kTextSoft, f.zh() ? 18 : 16, align | Qt::TextWordWrap);
    };
    auto cameraIcon = [&](const QRectF& r) {
        const QRectF body(r.center().x() - r.width() * 0.36, r.center().y() - r.height() * 0.26, r.width() * 0.5, r.height() * 0.52);
        f.p.save();
        QLinearGradient g(body.topLeft(), body.bottomLeft());
        g.setColorAt(0, QColor(132, 148, 168));
        g.setColorAt(1, QColor(52, 62, 76));
        f.p.setPen(QPen(QColor(10, 14, 20), 2));
        f.p.setBrush(g);
        f.p.drawRoundedRect(body, 6, 6);
        const QRectF lens(body.right(), body.center().y() - body.height() * 0.34, r.width() * 0.18, body.height() * 0.68);
        f.p.setBrush(QColor(30, 36, 44));
        f.p.drawRoundedRect(lens, 3, 3);
        f.p.setBrush(theme::kAccentDeep);
        f.p.drawEllipse(QPointF(lens.right(), lens.center().y()), lens.height() * 0.18, lens.height() * 0.4);
        f.p.setPen(QPen(QColor(40, 46, 54), 3));
        f.p.drawLine(QPointF(body.left() + body.width() * 0.3, body.bottom()), QPointF(body.left() + body.width() * 0.3, r.bottom()));
        f.p.restore();
    };
    auto monitorIcon = [&](const QRectF& r) {
        // Takes the largest 16:9 screen that fits. In the 222x124 left by the monitor block the
        // height decides: 124 * 16 / 9 gives about 220 wide.
        const double w = std::min(r.width(), r.height() * 16 / 9);
        const QRectF scr(r.center().x() - w / 2, r.top() + (r.height() - w * 9 / 16) / 2, w, w * 9 / 16);
        f.p.save();
        f.p.setPen(Qt::NoPen);
        f.p.setBrush(QColor(4, 6, 9));
        f.p.drawRoundedRect(scr.adjusted(-6, -6, 6, 6), 6, 6);
        f.p.drawImage(scr, MouldFrame(Mould::Plain));
        f.p.restore();
        ScreenGeo g{scr, scr.width() / 1920.0};
        f.TextAt(g.at(5, 60), CamStatus(f, 1, "prod", "detecting"), kGreen, 45 * g.k * 1.8);
    };
    auto boardIcon = [&](const QRectF& r) {
        const QRectF b(r.center().x() - r.width() * 0.4, r.center().y() - r.height() * 0.32, r.width() * 0.8, r.height() * 0.64);
        f.p.save();
        f.p.setPen(QPen(QColor(10, 40, 20), 2));
        f.p.setBrush(QColor(24, 110, 60));
        f.p.drawRoundedRect(b, 4, 4);
        f.p.setBrush(QColor(20, 20, 24));
        f.p.drawRect(QRectF(b.center().x() - b.width() * 0.15, b.center().y() - b.height() * 0.26, b.width() * 0.3, b.height() * 0.4));
        for (int i = 0; i < 8; ++i) {
            f.p.setBrush(QColor(40, 170, 80));
            // Eight contacts share the board's width less 6 at each end; every one is 4 narrower
            // than its share, which makes the gaps.
            f.p.drawRect(QRectF(b.left() + 6 + i * (b.width() - 12) / 8, b.bottom() - 13, (b.width() - 12) / 8 - 4, 9));
        }
        f.p.setBrush(QColor(210, 214, 220));
        f.p.drawRect(QRectF(b.left() + 6, b.top() + 6, b.width() * 0.18, b.height() * 0.22));
        f.p.restore();
    };
    auto machineIcon = [&](const QRectF& r) {
        // Side view: clamp unit with platens and tie bars, injection unit with
        // barrel and hopper, on the machine bed.
        f.p.save();
        const double x = r.left();
        const double w = r.width();
        const double h = r.height();
        // The bed starts at 62 percent of the height. The upright parts are sized to stand on it,
        // for example 0.1 + 0.52, 0.14 + 0.48 and 0.22 + 0.4, so changing this value means
        // changing their heights as well.
        const double bedTop = r.top() + h * 0.62;
        f.p.setPen(QPen(QColor(8, 12, 18), 1.5));
        QLinearGradient bed(QPointF(0, bedTop), QPointF(0, r.bottom()));
        bed.setColorAt(0, QColor(70, 110, 150));
        bed.setColorAt(1, QColor(34, 56, 82));
        f.p.setBrush(bed);
        f.p.drawRect(QRectF(x, bedTop, w, r.bottom() - bedTop));
        f.p.setBrush(QColor(150, 160, 172));
        for (double yy : {0.2, 0.48})
            f.p.drawRect(QRectF(x + w * 0.06, r.top() + h * yy, w * 0.42, h * 0.05));
        f.p.setBrush(QColor(96, 140, 186));
        f.p.drawRect(QRectF(x + w * 0.03, r.top() + h * 0.1, w * 0.07, h * 0.52));
        f.p.drawRect(QRectF(x + w * 0.24, r.top() + h * 0.14, w * 0.06, h * 0.48));
        f.p.drawRect(QRectF(x + w * 0.44, r.top() + h * 0.1, w * 0.07, h * 0.52));
        f.p.setBrush(QColor(200, 206, 214));
        f.p.drawRect(QRectF(x + w * 0.51, r.top() + h * 0.3, w * 0.3, h * 0.12));
        f.p.setBrush(QColor(96, 140, 186));
        f.p.drawRect(QRectF(x + w * 0.8, r.top() + h * 0.22, w * 0.17, h * 0.4));
        f.p.setBrush(QColor(230, 150, 40));
        f.p.drawPolygon(QPolygonF({QPointF(x + w * 0.64, r.top() + h * 0.3), QPointF(x + w * 0.6, r.top()),
                                   QPointF(x + w * 0.74, r.top()), QPointF(x + w * 0.7, r.top() + h * 0.3)}));
        f.p.restore();
    };
    auto cloudIcon = [&](const QRectF& r) {
        const QPointF c = r.center();
        const double s = std::min(r.width(), r.height()) * 1.1;
        QPainterPath cloud;
        // With this rule the overlapping parts count as inside; the default rule would leave holes
        // where two shapes cover each other.
        cloud.setFillRule(Qt::WindingFill);
        cloud.addEllipse(c + QPointF(-s * 0.33, s * 0.08), s * 0.24, s * 0.2);
        cloud.addEllipse(c + QPointF(0, -s * 0.06), s * 0.3, s * 0.28);
        cloud.addEllipse(c + QPointF(s * 0.33, s * 0.08), s * 0.22, s * 0.18);
        cloud.addRect(QRectF(c.x() - s * 0.33, c.y() + s * 0.02, s * 0.66, s * 0.24));
        f.p.save();
        f.p.setPen(QPen(QColor(150, 200, 240), 2));
        f.p.setBrush(QColor(40, 80, 120));
        // simplified joins the ellipses and the rectangle into one outline. Without it the pen
        // would also trace the edges inside the cloud.
        f.p.drawPath(cloud.simplified());
        f.p.restore();
    };

    // The monitor is centred and the outer blocks sit at the edges, so the gap for a link is half
    // the width less 295: 105 for an area 800 wide. The links keep 8 away from both blocks, so the
    // gap has to stay above 16.
    const double top = a.top() + 20;
    const QRectF cams(a.left(), top, 170, 180);
    const QRectF mon(a.center().x() - 125, top, 250, 180);
    const QRectF net(a.right() - 170, top, 170, 180);
    const QRectF board(a.center().x() - 120, top + 270, 240, 150);
    const QRectF machine(a.center().x() - 170, top + 500, 340, 160);
    block(cams, f.T("blk_cameras"), cameraIcon);
    block(mon, f.T("blk_monitor"), monitorIcon);
    block(net, f.T("blk_network"), cloudIcon);
    block(board, f.T("blk_board"), boardIcon);
    block(machine, f.T("blk_machine"), machineIcon);
    link(QPointF(cams.right() + 8, cams.center().y()), QPointF(mon.left() - 8, cams.center().y()));
    linkText(QRectF(cams.right(), cams.center().y() + 8, mon.left() - cams.right(), 50), f.T("link_camera"), Qt::AlignHCenter | Qt::AlignTop);
    link(QPointF(mon.right() + 8, net.center().y()), QPointF(net.left() - 8, net.center().y()));
    linkText(QRectF(mon.right(), net.center().y() + 8, net.left() - mon.right(), 50), f.T("link_network"), Qt::AlignHCenter | Qt::AlignTop);
    // Monitor, board and machine are all centred on the area, so this link and the next run
    // straight down.
    link(QPointF(mon.center().x(), mon.bottom() + 8), QPointF(board.center().x(), board.top() - 8));
    linkText(QRectF(mon.center().x() + 16, mon.bottom() + 30, 200, 50), f.T("link_serial"), Qt::AlignLeft | Qt::AlignVCenter);
    link(QPointF(board.center().x(), board.bottom() + 8), QPointF(machine.center().x(), machine.top() - 8));
    linkText(QRectF(board.center().x() + 16, board.bottom() + 22, a.right() - board.center().x() - 16, 60), f.T("link_signals"),
             Qt::AlignLeft | Qt::AlignVCenter);
    f.Callout(1, QPointF(cams.center().x(), cams.bottom() + 40), QPointF(cams.center().x(), cams.bottom() - 50));
    f.Callout(2, QPointF(board.left() - 60, board.center().y()), QPointF(board.left() + 24, board.center().y()));
    f.Callout(3, QPointF(net.center().x(), net.bottom() + 40), QPointF(net.center().x(), net.bottom() - 50));

    // The notice of a lost camera.
    const double bw = 340;
    const double bk = bw / 750.0;
    const QRectF box(a.center().x() - bw / 2, machine.bottom() + 34, bw, 370 * bk);
    f.Box(box, f.T("warn_camera"), 40 * bk * 1.15);
    // The notice has a single button, centred. It starts 150 above the bottom of the 370 high
    // layout, at 220, the same height as the buttons of the two-button questions.
    f.Button(QRectF(box.center().x() - 110 * bk, box.bottom() - 150 * bk, 220 * bk, 100 * bk), f.T("confirm"), 27 * bk * 1.2);
    f.Callout(4, QPointF(box.left() - 50, box.center().y()), QPointF(box.left() + 6, box.center().y()));
}

// Shows the service functions as four framed groups stacked from top to bottom. Each takes its
// position from the bottom of the one before plus 20, so a change of height moves the ones below;
// together they need 798 pixels.
void FigureService(Fig& f, const QRectF& a)
{
    // Paints frame, heading and fading underline. The underline ends 51 below the top, and callers
    // start their controls at 66.
    auto group = [&](const QRectF& r, const QString& title) {
        f.p.save();
        f.p.setPen(QPen(QColor(58, 94, 134), 1.5));
        f.p.setBrush(QColor(0, 0, 0, 100));
        f.p.drawRoundedRect(r, 10, 10);
        f.p.restore();
        f.Text(QRectF(r.left() + 20, r.top() + 6, r.width() - 40, 40), title, Qt::white, f.zh() ? 24 : 22,
               Qt::AlignLeft | Qt::AlignVCenter, true);
        QLinearGradient lg(r.left() + 20, 0, r.right() - 20, 0);
        lg.setColorAt(0.0, theme::kAccent);
        lg.setColorAt(1.0, QColor(54, 196, 244, 0));
        f.p.fillRect(QRectF(r.left() + 20, r.top() + 47, r.width() - 40, 4), lg);
    };
    // Buttons of the settings screen at their large-screen size.
    const double bw = 150;
    const double bh = 60;
    const double px = f.zh() ? 23 : 17;
    // Each group is one item of the text: its number stands in its heading.
    auto mark = [&](int n, const QRectF& g) { PaintHelpBadge(f.p, QPointF(g.right() - 34, g.top() + 26), n, 16); };

    // The height holds two rows of controls: 66 + 60 + 14 + 60 ends at 200 of the 210.
    const QRectF g1(a.left(), a.top() + 10, a.width(), 210);
    group(g1, f.T("head_group"));
    f.LineEdit(QRectF(g1.left() + 30, g1.top() + 66, 280, bh), f.T("group_name"), 24, true);
    f.Button(QRectF(g1.left() + 330, g1.top() + 66, bw, bh), f.T("btn_backup"), px);
    f.Combo(QRectF(g1.left() + 30, g1.top() + 66 + bh + 14, 280, bh), f.T("group_name"), 24);
    f.Button(QRectF(g1.left() + 330, g1.top() + 66 + bh + 14, bw, bh), f.T("btn_restore"), px);
    f.Button(QRectF(g1.left() + 340 + bw, g1.top() + 66 + bh + 14, bw, bh), f.T("btn_group_delete"), px);
    mark(1, g1);

    const QRectF g2(a.left(), g1.bottom() + 20, a.width(), 146);
    group(g2, f.T("head_usb"));
    f.Button(QRectF(g2.left() + 30, g2.top() + 66, bw, bh), f.T("btn_export"), px);
    const QRectF updateB(g2.left() + 50 + bw, g2.top() + 66, bw, bh);
    f.Button(updateB, f.T("btn_update"), px);
    // The width stops 66 short of the group's right edge, which keeps the wrapped text away from
    // that side, where the group's number stands.
    f.Text(QRectF(updateB.right() + 24, g2.top() + 60, g2.right() - updateB.right() - 90, bh + 12), f.T("cap_usb"),
           theme::kTextSoft, f.zh() ? 19 : 17, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
    mark(2, g2);

    const QRectF g3(a.left(), g2.bottom() + 20, a.width(), 226);
    group(g3, f.T("head_system"));
    const char* buttons[6] = {"btn_record", "btn_time", "btn_calibrate", "btn_reset_count", "btn_language", "btn_exit"};
    for (int i = 0; i < 6; ++i) {
        // Three buttons to a row, then the next row 76 lower: button 4 is the middle one of the
        // second row, 200 from the group's left edge.
        const QRectF b(g3.left() + 30 + (i % 3) * (bw + 20), g3.top() + 66 + (i / 3) * (bh + 16), bw, bh);
        f.Button(b, f.T(buttons[i]), px);
    }
    mark(3, g3);

    const QRectF g4(a.left(), g3.bottom() + 20, a.width(), 146);
    group(g4, f.T("head_power"));
    const QRectF shut(g4.left() + 30, g4.top() + 66, bw, bh);
    f.Button(shut, f.T("btn_shutdown"), px, true);
    f.Text(QRectF(shut.right() + 24, g4.top() + 58, g4.width() - bw - 130, bh + 16), f.T("cap_power"), theme::kWarnAmber,
           f.zh() ? 20 : 17, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
    mark(4, g4);
}

}  // namespace

// Draws the named figure into area and returns true, or returns false for an unknown name without
// having touched the painter. The figures place things by fixed distances as well as by the area's
// size and do not clip to it, so a small area lets them run over its edge.
bool PaintHelpFigure(QPainter& p, const QRectF& area, const QString& figure, const HelpLabels& labels)
{
    // Built at the first call and kept. A new figure needs its function and an entry here, under
    // the name that callers pass; the comparison is case-sensitive.
    static const QMap<QString, void (*)(Fig&, const QRectF&)> figures = {
        {QStringLiteral("main"), FigureMain},         {QStringLiteral("login"), FigureLogin},
        {QStringLiteral("startstop"), FigureStartStop}, {QStringLiteral("regions"), FigureRegions},
        {QStringLiteral("templates"), FigureTemplates}, {QStringLiteral("settings"), FigureSettings},
        {QStringLiteral("alarm"), FigureAlarm},       {QStringLiteral("iobar"), FigureIoBar},
        {QStringLiteral("camera"), FigureCamera},     {QStringLiteral("service"), FigureService},
    };
    const auto it = figures.constFind(figure);
    if (it == figures.constEnd())
        return false;
    // Undoes what the figure leaves on the painter, such as the render hints from the Fig
    // constructor and the last font and pen, so the caller goes on with its own settings.
    p.save();
    Fig f(p, labels);
    (*it)(f, area);
    p.restore();
    return true;
}
