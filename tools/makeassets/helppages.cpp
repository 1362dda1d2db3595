// Help pages, drawn from the text sources.
//
// The program draws a page unscaled at the top-left corner of the screen,
// whatever the screen's size, and covers the top-left corner with its button
// band (630x70 on large screens, 355x40 on small ones). The pages are made
// for 1920x1080 in three nested zones, so that every screen class gets a
// whole page:
//   - within 800x600: title and the text of the page;
//   - within 1024x768: the tip box;
//   - the rest of 1920x1080: the drawing of the screen, related pages, footer.
// A text that does not fit its zone fails the build.

#include "tools/makeassets/helppages.h"

#include "tools/makeassets/makeassets.h"
#include "tools/makeassets/theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int kPageW = 1920;
constexpr int kPageH = 1080;
// The zones.
constexpr double kLeft = 40;
// Text starts at x 40, so a body line has 740 pixels. RenderPage starts the body at y 166 (kTop +
// 76), which leaves 422 pixels of height down to 588.
constexpr double kTextRight = 780;   // inside 800
constexpr double kTextBottom = 588;  // inside 600
constexpr double kTipTop = 606;
constexpr double kTipRight = 1000;   // inside 1024
constexpr double kTipBottom = 756;   // inside 768
constexpr double kFigureLeft = 1040;
constexpr double kTop = 90;          // below the button band and the header

const QColor kBodyText(226, 236, 246);

// Failure shows only through *error: an empty file and an unreadable one both return an empty
// string. Callers test whether *error is empty, so it must be empty before the call.
QString ReadText(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

bool ParsePage(const QString& path, HelpPage* page, QString* error)
{
    const QString text = ReadText(path, error);
    if (!error->isEmpty())
        return false;
    // The file name without its suffix ("07.txt" gives "07") is the page's identity: "see" headers
    // refer to it, the PNG is named after it, and the two languages are matched by it.
    page->name = QFileInfo(path).completeBaseName();
    bool header = true;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // Comment lines go before the header test, so a comment between header lines does not end
        // the header. "##" is let through because it opens a heading in the body.
        if (line.startsWith(QLatin1Char('#')) && !line.startsWith(QLatin1String("##")))
            continue;
        if (header) {
            // The first blank line closes the header for good. A file that begins with a blank
            // line therefore has no header: its "title:" line becomes a paragraph and the page is
            // refused for having no title.
            if (line.isEmpty()) {
                header = false;
                continue;
            }
            // Only the first colon splits the line, so a title may contain colons itself. Without
            // a colon the index is -1 and key and value both hold the whole line, but the test
            // below returns before they are used.
            const int colon = line.indexOf(QLatin1Char(':'));
            const QString key = line.left(colon).trimmed();
            const QString value = line.mid(colon + 1).trimmed();
            if (colon < 0) {
                *error = QStringLiteral("%1: header line without a key: %2").arg(path, line);
                return false;
            }
            if (key == QLatin1String("title"))
                page->title = value;
            else if (key == QLatin1String("figure"))
                page->figure = value;
            else if (key == QLatin1String("see"))
                page->see = value.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
            else {
                *error = QStringLiteral("%1: unknown header %2").arg(path, key);
                return false;
            }
            continue;
        }
        if (line.isEmpty())
            continue;
        // Each remaining source line makes one block; neighbouring lines are not joined, so a
        // paragraph has to be written on a single line. FlowText does the wrapping later.
        HelpBlock b;
        // "[3] Press here" yields number 3 and the text "Press here". The number is drawn as a
        // badge in place of a bullet, and "[3]" alone is accepted with an empty text.
        static const QRegularExpression callout(QStringLiteral("^\\[(\\d+)\\]\\s*(.*)$"));
        const QRegularExpressionMatch m = callout.match(line);
        if (line.startsWith(QLatin1String("## "))) {
            b.kind = HelpBlock::Heading;
            b.text = line.mid(3).trimmed();
        } else if (line.startsWith(QLatin1String("* "))) {
            b.kind = HelpBlock::Bullet;
            b.text = line.mid(2).trimmed();
        } else if (line.startsWith(QLatin1String("> "))) {
            // Tips are kept apart from the blocks because they are drawn in their own zone. Where
            // a tip stands among the body lines makes no difference; only the order of the tips
            // themselves counts.
            page->tips << line.mid(2).trimmed();
            continue;
        } else if (m.hasMatch()) {
            b.kind = HelpBlock::Callout;
            b.number = m.captured(1).toInt();
            b.text = m.captured(2);
        } else {
            // No marker matched, so the kind keeps the default that HelpBlock gives it. The
            // markers need their space: "##Title" or "*item" ends up here and is printed as it
            // stands.
            b.text = line;
        }
        page->blocks << b;
    }
    if (page->title.isEmpty()) {
        *error = QStringLiteral("%1: no title").arg(path);
        return false;
    }
    return true;
}

// Reads "key = value" lines, split at the first '=', so a value may contain further ones. Unlike
// in ParsePage, a line starting with "##" is a comment here too.
bool ParseLabels(const QString& path, HelpLabels* labels, QString* error)
{
    const QString text = ReadText(path, error);
    if (!error->isEmpty())
        return false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            *error = QStringLiteral("%1: line without '=': %2").arg(path, line);
            return false;
        }
        QString value = line.mid(eq + 1).trimmed();
        // The source holds one caption per line, so a line break inside a caption is written as a
        // backslash and an n and turned into a real newline here.
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
        labels->values.insert(line.left(eq).trimmed(), value);
    }
    return true;
}

// ---- Text layout: greedy line breaking that knows Chinese. ------------------

struct Segment {
    QString text;
    bool accent = false;
};

// The smallest unit that line breaking moves. Its segments stay together on one line and differ
// only in colour and weight. spaceAfter is a flag rather than text, so that the space can vanish
// when the next atom starts a new line.
struct Atom {
    std::vector<Segment> segments;
    bool spaceAfter = false;
};

// Characters for which this is true become pieces of their own, so a line may break between two of
// them. The ranges also take in general punctuation and arrows, which lets typographic quotes and
// the ellipsis reach IsClosing and IsOpening as single characters.
bool IsCjk(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF) ||
           (u >= 0x3000 && u <= 0x303F) || (u >= 0x2010 && u <= 0x206F) || (u >= 0x2190 && u <= 0x21FF);
}

// Only a piece of exactly one character counts. The comma in "word," is already part of the word;
// the one after "{Save}," arrives alone and must be attached to the name before it.
bool IsClosing(const QString& s)
{
    static const QString closing = QStringLiteral("，。、；：！？）》」』】”’,.;:!?)%…");
    return s.size() == 1 && closing.contains(s[0]);
}

bool IsOpening(const QString& s)
{
    static const QString opening = QStringLiteral("（《「『【“‘(");
    return s.size() == 1 && opening.contains(s[0]);
}

// "{...}" marks the name of a button or a screen text: drawn in the accent
// colour and never broken.
std::vector<Atom> Atoms(const QString& text)
{
    // Example: "Press {Save}." gives two atoms: "Press" with spaceAfter set, then one atom with
    // the accent segment "Save" and the plain segment ".". The full stop thus cannot slip to the
    // next line.
    std::vector<Atom> out;
    // Opening brackets and quotes wait here until the next atom, which takes them as its first
    // segments. This keeps them from being left at the end of a line.
    std::vector<Segment> pendingOpen;
    auto push = [&](Atom a) {
        if (!pendingOpen.empty()) {
            a.segments.insert(a.segments.begin(), pendingOpen.begin(), pendingOpen.end());
            pendingOpen.clear();
        }
        out.push_back(std::move(a));
    };
    auto pushPiece = [&](const QString& piece, bool accent) {
        if (piece.isEmpty())
            return;
        // A closing mark joins the previous atom so that it does not start a line. If an opening
        // mark is still waiting, the closing one becomes an atom instead and picks it up, which
        // keeps an empty pair of brackets in order.
        if (!accent && IsClosing(piece) && !out.empty() && pendingOpen.empty()) {
            out.back().segments.push_back({piece, false});
            return;
        }
        if (!accent && IsOpening(piece)) {
            pendingOpen.push_back({piece, false});
            return;
        }
        Atom a;
        a.segments.push_back({piece, accent});
        push(a);
    };

    int i = 0;
    const int n = text.size();
    QString word;
    // Other characters gather in `word` until a space, a brace or a CJK character ends it. Each of
    // those cases must flush `word` first, or the pieces would come out in the wrong order.
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('{')) {
            pushPiece(word, false);
            word.clear();
            const int end = text.indexOf(QLatin1Char('}'), i + 1);
            // In "Press {Save}." the brace is at 6 and its partner at 11, so the name has 11 - 6 -
            // 1 = 4 characters and reading goes on at 12. Without a closing brace the rest of the
            // text is taken as the name.
            const QString name = text.mid(i + 1, (end < 0 ? n : end) - i - 1);
            pushPiece(name, true);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char(' ')) {
            pushPiece(word, false);
            word.clear();
            // Several spaces in a row set the same flag and so shrink to one; spaces before the
            // first atom are dropped.
            if (!out.empty())
                out.back().spaceAfter = true;
            ++i;
            continue;
        }
        if (IsCjk(c)) {
            pushPiece(word, false);
            word.clear();
            pushPiece(QString(c), false);
            ++i;
            continue;
        }
        word += c;
        ++i;
    }
    pushPiece(word, false);
    // An opening mark at the very end of the text has no atom to join, so it is emitted by itself
    // rather than lost.
    if (!pendingOpen.empty()) {
        Atom a;
        a.segments = pendingOpen;
        out.push_back(a);
    }
    return out;
}

struct TextStyle {
    QFont font;
    QColor colour;
    QColor accent;
    double lineHeight;
};

// Lays `text` out in `width` from (x, top); draws when p is given. Returns the
// height taken.
double FlowText(QPainter* p, const QString& text, const TextStyle& style, double x, double top, double width)
{
    // Measuring and drawing share the same line breaking, so the height obtained with a null
    // painter is exactly what a later drawing call takes up. The callers rely on this when they
    // check a zone before painting into it.
    const QFontMetricsF fm(style.font);
    QFont accentFont = style.font;
    accentFont.setBold(true);
    const QFontMetricsF afm(accentFont);
    auto atomWidth = [&](const Atom& a) {
        double w = 0;
        // Accent segments are drawn bold and must be measured with the bold metrics, or a line
        // with button names could run past its width.
        for (const Segment& s : a.segments)
            w += (s.accent ? afm : fm).horizontalAdvance(s.text);
        return w;
    };
    const double space = fm.horizontalAdvance(QLatin1Char(' '));
    const std::vector<Atom> atoms = Atoms(text);

    // The lines hold pointers into `atoms`, which must stay unchanged while they are in use.
    // Starting with one empty line means that an empty text still takes one line height.
    std::vector<std::vector<const Atom*>> lines(1);
    double cx = 0;
    const Atom* prev = nullptr;
    for (const Atom& a : atoms) {
        const double w = atomWidth(a);
        const double gap = (prev && prev->spaceAfter) ? space : 0.0;
        // With width 100, cx 60, gap 5 and an atom of 40, the sum is 105: the atom starts a new
        // line, the gap is dropped and cx becomes 40. An atom wider than the whole width is placed
        // alone on its line and sticks out, since there is no break inside an atom.
        if (!lines.back().empty() && cx + gap + w > width) {
            lines.emplace_back();
            cx = 0;
            lines.back().push_back(&a);
            cx = w;
        } else {
            lines.back().push_back(&a);
            cx += gap + w;
        }
        prev = &a;
    }

    if (p) {
        // Centres the glyph box in the line. With line height 32, ascent 20 and descent 4 the
        // baseline is at 24, leaving 4 pixels above and 4 below.
        double baseline = top + (style.lineHeight + fm.ascent() - fm.descent()) / 2.0;
        for (const auto& line : lines) {
            double lx = x;
            // Reset for each line, so the space after the last atom of one line does not indent
            // the next. The advance here has to match the sums made while breaking lines.
            const Atom* before = nullptr;
            for (const Atom* a : line) {
                if (before && before->spaceAfter)
                    lx += space;
                for (const Segment& s : a->segments) {
                    p->setFont(s.accent ? accentFont : style.font);
                    p->setPen(s.accent ? style.accent : style.colour);
                    p->drawText(QPointF(lx, baseline), s.text);
                    lx += (s.accent ? afm : fm).horizontalAdvance(s.text);
                }
                before = a;
            }
            baseline += style.lineHeight;
        }
    }
    return lines.size() * style.lineHeight;
}

// ---- Page ---------------------------------------------------------------------

struct PageSet {
    QVector<HelpPage> pages;
    HelpLabels labels;
};

// Returns the y below the last block. RenderPage calls it first with a null painter to measure and
// then to draw, so anything that changes y must stay outside the `if (p)` branches.
double PaintBlocks(QPainter* p, const HelpPage& page, bool zh, double top)
{
    const int bodyPx = zh ? 23 : 22;
    TextStyle body{theme::UiFont(zh, bodyPx), kBodyText, QColor(120, 214, 255), bodyPx * 1.45};
    TextStyle heading{theme::UiFont(zh, bodyPx + 2, true), theme::kWarnAmber, theme::kWarnAmber, bodyPx * 1.55};
    double y = top;
    const double width = kTextRight - kLeft;
    bool first = true;
    for (const HelpBlock& b : page.blocks) {
        // The gap belongs to the block that follows: 12 pixels before a heading, 7 before anything
        // else, none before the first block.
        if (!first)
            y += b.kind == HelpBlock::Heading ? 12 : 7;
        first = false;
        switch (b.kind) {
        case HelpBlock::Heading:
            y += FlowText(p, b.text, heading, kLeft, y, width);
            break;
        case HelpBlock::Paragraph:
            y += FlowText(p, b.text, body, kLeft, y, width);
            break;
        case HelpBlock::Bullet:
            if (p) {
                p->setPen(Qt::NoPen);
                p->setBrush(theme::kAccent);
                p->drawRoundedRect(QRectF(kLeft + 6, y + body.lineHeight / 2 - 4, 8, 8), 2, 2);
            }
            // The indent is also taken off the width, so the right edge stays at kTextRight. The
            // same holds for the 44 pixels of a callout, whose badge of radius 15 fills the first
            // 30.
            y += FlowText(p, b.text, body, kLeft + 28, y, width - 28);
            break;
        case HelpBlock::Callout:
            if (p)
                PaintHelpBadge(*p, QPointF(kLeft + 15, y + body.lineHeight / 2), b.number, 15);
            y += FlowText(p, b.text, body, kLeft + 44, y, width - 44);
            break;
        }
    }
    return y;
}

// Returns the bottom of the tip box, which RenderPage compares with kTipBottom. Without tips it
// returns kTipTop, so that check passes and nothing is drawn.
double PaintTips(QPainter* p, const HelpPage& page, bool zh, const HelpLabels& labels)
{
    if (page.tips.isEmpty())
        return kTipTop;
    const int px = zh ? 22 : 21;
    TextStyle style{theme::UiFont(zh, px), QColor(236, 232, 214), QColor(255, 214, 120), px * 1.45};
    const double textLeft = kLeft + 74;
    const double width = kTipRight - textLeft - 20;
    // The box is painted beneath its text, so the text height must be known first; this pass
    // measures with a null painter even when drawing.
    double h = 0;
    for (const QString& t : page.tips)
        h += FlowText(nullptr, t, style, textLeft, 0, width) + 4;
    // The sign and its caption reach 82 pixels below the box top, hence the minimum of 84. A
    // single English line gives 30.45 + 4 + 28 = 62.45 and gets 84. The zone allows 150, enough
    // for three lines in either language.
    const QRectF box(kLeft, kTipTop, kTipRight - kLeft, std::max(h + 28, 84.0));
    if (p) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(QPen(QColor(255, 184, 40, 110), 1.5));
        p->setBrush(QColor(60, 46, 14, 150));
        p->drawRoundedRect(box, 10, 10);
        p->setPen(Qt::NoPen);
        p->setBrush(theme::kWarnAmber);
        p->drawRoundedRect(QRectF(box.left(), box.top(), 8, box.height()), 4, 4);
        // Bulb of the tip: a round amber sign with "!".
        const QPointF c(box.left() + 42, box.top() + 38);
        p->drawEllipse(c, 19, 19);
        p->setPen(theme::kInk);
        p->setFont(theme::LatinFont(28, true));
        p->drawText(QRectF(c.x() - 19, c.y() - 20, 38, 40), Qt::AlignCenter, QStringLiteral("!"));
        p->setFont(theme::UiFont(zh, 15, true));
        p->setPen(theme::kWarnAmber);
        p->drawText(QRectF(c.x() - 40, c.y() + 20, 80, 24), Qt::AlignCenter, labels(QStringLiteral("tip")));
        p->restore();
        double y = box.top() + 14;
        for (const QString& t : page.tips)
            y += FlowText(p, t, style, textLeft, y, width) + 4;
    }
    return box.bottom();
}

void PaintSeeAlso(QPainter& p, const HelpPage& page, const PageSet& set, bool zh)
{
    if (page.see.isEmpty())
        return;
    const double top = 800;
    p.setFont(theme::UiFont(zh, 22, true));
    p.setPen(theme::kTextSoft);
    p.drawText(QPointF(kLeft, top), set.labels(QStringLiteral("see_also")));
    int k = 0;
    for (const QString& name : page.see) {
        int index = -1;
        for (int i = 0; i < set.pages.size(); ++i)
            if (set.pages[i].name == name)
                index = i;
        // A name that matches no page is passed over. k is increased only after a chip is drawn,
        // so this leaves no hole in the grid.
        if (index < 0)
            continue;
        // Two columns, filled row by row: k = 3 goes to column 1, row 1, at x 520 and y 892. The
        // second column ends at 980, short of the drawing that starts at 1040.
        const QRectF chip(kLeft + (k % 2) * 480, top + 20 + (k / 2) * 72, 460, 58);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(70, 112, 158), 1.5));
        p.setBrush(QColor(24, 44, 68, 200));
        p.drawRoundedRect(chip, 10, 10);
        // The badge shows the position in the set plus one, the same number that the page carries
        // beside its own title.
        PaintHelpBadge(p, QPointF(chip.left() + 32, chip.center().y()), index + 1, 17);
        p.setFont(theme::UiFont(zh, 23));
        p.setPen(kBodyText);
        p.drawText(chip.adjusted(62, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, set.pages[index].title);
        p.restore();
        ++k;
    }
}

// Draws one page from back to front. A null image means failure, with the reason in *error;
// WriteLanguage tests only for the null image.
QImage RenderPage(const PageSet& set, int index, bool zh, QString* error)
{
    const HelpPage& page = set.pages[index];
    QImage img(kPageW, kPageH, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // A new QImage has uninitialised pixels, so the background over the full page has to come
    // before everything else.
    theme::PaintPanel(p, QRectF(0, 0, kPageW, kPageH));
    theme::PaintTitleBar(p, QRectF(0, 0, kPageW, 78));
    // Header, right of where the button band stands on every screen class.
    {
        const QImage logo = theme::MakeLogo(300, 56, false, false);
        p.drawImage(QPointF(kPageW - 40 - 300, 10), logo);
        p.setFont(theme::UiFont(zh, 24, true));
        p.setPen(QColor(220, 234, 248));
        p.drawText(QRectF(kPageW - 40 - 300 - 400, 0, 380, 74), Qt::AlignRight | Qt::AlignVCenter,
                   set.labels(QStringLiteral("help_title")));
    }

    // Title row.
    PaintHelpBadge(p, QPointF(kLeft + 22, kTop + 27), index + 1, 22);
    QFont titleFont = theme::UiFont(zh, zh ? 36 : 34, true);
    p.setFont(titleFont);
    p.setPen(Qt::white);
    const QRectF titleRect(kLeft + 58, kTop, kTextRight - kLeft - 58, 54);
    // The title is drawn on one line without wrapping, so it is measured against its 682 pixels
    // here; otherwise it could run on towards the drawing.
    if (QFontMetricsF(titleFont).horizontalAdvance(page.title) > titleRect.width()) {
        *error = QStringLiteral("page %1: the title is too long").arg(page.name);
        return QImage();
    }
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, page.title);
    {
        QLinearGradient g(kLeft, 0, kTextRight, 0);
        g.setColorAt(0.0, theme::kAccent);
        g.setColorAt(1.0, QColor(54, 196, 244, 0));
        p.fillRect(QRectF(kLeft, kTop + 60, kTextRight - kLeft, 3), g);
    }

    const double bodyTop = kTop + 76;
    // Measured before anything is drawn, so that a text that is too long stops the build. One
    // paragraph of 12 Chinese lines takes 12 * 33.35 = 400.2 of the 422 pixels; a 13th line would
    // not fit.
    const double bodyEnd = PaintBlocks(nullptr, page, zh, bodyTop);
    if (bodyEnd > kTextBottom) {
        *error = QStringLiteral("page %1 (%2): the text runs %3 pixels past the 800x600 area")
                     .arg(page.name, zh ? QStringLiteral("zh") : QStringLiteral("en"))
                     .arg(bodyEnd - kTextBottom);
        return QImage();
    }
    PaintBlocks(&p, page, zh, bodyTop);

    const double tipEnd = PaintTips(nullptr, page, zh, set.labels);
    if (tipEnd > kTipBottom) {
        *error = QStringLiteral("page %1 (%2): the tip runs %3 pixels past the 1024x768 area")
                     .arg(page.name, zh ? QStringLiteral("zh") : QStringLiteral("en"))
                     .arg(tipEnd - kTipBottom);
        return QImage();
    }
    PaintTips(&p, page, zh, set.labels);

    // The drawing of the screen.
    const QRectF panel(kFigureLeft, kTop, kPageW - 40 - kFigureLeft, 1040 - kTop);
    p.save();
    p.setPen(QPen(QColor(58, 94, 134), 1.5));
    p.setBrush(QColor(6, 12, 20, 150));
    p.drawRoundedRect(panel, 14, 14);
    p.restore();
    // A page without a "figure" header keeps the empty frame. For a named one, a false result from
    // PaintHelpFigure fails the page.
    if (!page.figure.isEmpty() && !PaintHelpFigure(p, panel.adjusted(20, 20, -20, -20), page.figure, set.labels)) {
        *error = QStringLiteral("page %1: unknown drawing %2").arg(page.name, page.figure);
        return QImage();
    }

    PaintSeeAlso(p, page, set, zh);

    // Footer.
    p.setFont(theme::UiFont(zh, 20));
    p.setPen(theme::kTextSoft);
    // The caption must contain %1 for the page number and %2 for the page count.
    p.drawText(QRectF(kFigureLeft, 1044, panel.width(), 34), Qt::AlignRight | Qt::AlignVCenter,
               set.labels(QStringLiteral("page_of")).arg(index + 1).arg(set.pages.size()));
    // The painter has to let go of the image before it is returned.
    p.end();
    return img;
}

bool LoadLanguage(const QString& dir, bool zh, PageSet* set, QString* error)
{
    set->labels.chinese = zh;
    if (!ParseLabels(dir + QStringLiteral("/labels.txt"), &set->labels, error))
        return false;
    // Names are sorted as text, where "10.txt" comes before "2.txt", so page files need numbers of
    // equal length such as "02". This order decides the page numbers and which page is the
    // seventh.
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    static const QRegularExpression pageName(QStringLiteral("^\\d+\\.txt$"));
    for (const QString& f : files) {
        // labels.txt matches "*.txt" as well; only names made of digits are pages.
        if (!pageName.match(f).hasMatch())
            continue;
        HelpPage page;
        if (!ParsePage(dir + QLatin1Char('/') + f, &page, error))
            return false;
        set->pages << page;
    }
    return true;
}

bool WriteLanguage(const PageSet& set, const QString& outDir, bool zh, QString* error)
{
    if (!QDir().mkpath(outDir)) {
        *error = QStringLiteral("cannot make %1").arg(outDir);
        return false;
    }
    // Every PNG in the folder is a page: drop those of an earlier build.
    QDir out(outDir);
    for (const QString& old : out.entryList({QStringLiteral("*.png")}, QDir::Files))
        out.remove(old);
    for (int i = 0; i < set.pages.size(); ++i) {
        const QImage img = RenderPage(set, i, zh, error);
        if (img.isNull())
            return false;
        const QString path = outDir + QLatin1Char('/') + set.pages[i].name + QStringLiteral(".png");
        if (!img.save(path)) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    // Missing captions are noted while pages are drawn, so this can be tested only after the last
    // one. All of them are then reported together, sorted to give a stable message. The PNG files
    // have been written by this point, but the build still fails.
    if (!set.labels.missing().isEmpty()) {
        QStringList keys = set.labels.missing().values();
        keys.sort();
        *error = QStringLiteral("%1: captions missing from labels.txt: %2")
                     .arg(zh ? QStringLiteral("zh") : QStringLiteral("en"), keys.join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

}  // namespace

QString HelpLabels::operator()(const QString& key) const
{
    const auto it = values.constFind(key);
    if (it == values.constEnd()) {
        // Looking up a caption has a side effect even though the method is const: the unknown key
        // is remembered for WriteLanguage. Returning the key lets drawing continue, so one run can
        // collect several missing captions.
        m_Missing.insert(key);
        return key;
    }
    return *it;
}

void PaintHelpBadge(QPainter& p, QPointF centre, int number, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(6, 40, 60), std::max(1.5, radius * 0.1)));
    // The focal point lies up and to the left of the centre, which makes the disc look lit from
    // there.
    QRadialGradient g(centre, radius, centre + QPointF(-radius * 0.3, -radius * 0.35));
    g.setColorAt(0.0, QColor(130, 226, 255));
    g.setColorAt(1.0, QColor(20, 150, 214));
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
    // Two digits need a smaller font to stay inside the circle: at radius 22 a single digit gets
    // size 25, a number from 10 upwards size 20.
    QFont f = theme::LatinFont(static_cast<int>(radius * (number >= 10 ? 0.95 : 1.15)), true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2), Qt::AlignCenter,
               QString::number(number));
    p.restore();
}

bool WriteHelpPages(const QString& sourceDir, const QString& stageDir, QString* error)
{
    // Both languages are loaded and compared before any output folder is touched, so a mistake
    // found by these checks leaves the pages of an earlier build in place. *error must be empty on
    // entry, because the parsers take any text in it as a failure.
    PageSet zh;
    PageSet en;
    if (!LoadLanguage(sourceDir + QStringLiteral("/zh"), true, &zh, error) ||
        !LoadLanguage(sourceDir + QStringLiteral("/en"), false, &en, error))
        return false;
    if (zh.pages.size() != en.pages.size()) {
        *error = QStringLiteral("the Chinese and English help have different pages");
        return false;
    }
    // Pages are compared by position and must agree in name and drawing. Titles, texts, tips and
    // related pages may differ between the languages.
    for (int i = 0; i < zh.pages.size(); ++i) {
        if (zh.pages[i].name != en.pages[i].name || zh.pages[i].figure != en.pages[i].figure) {
            *error = QStringLiteral("help page %1 differs between the languages").arg(zh.pages[i].name);
            return false;
        }
    }
    // The help's "Alarm" button and the alarm side bar open the seventh page.
    if (zh.pages.size() < 7 || zh.pages[6].figure != QLatin1String("alarm")) {
        *error = QStringLiteral("the seventh help page must be the alarm page");
        return false;
    }
    if (zh.pages.size() > 50) {
        *error = QStringLiteral("the help shows at most 50 pages");
        return false;
    }
    // If the Chinese pages fail, the English ones are not started and their folder is left as it
    // was.
    return WriteLanguage(zh, stageDir + QStringLiteral("/help"), true, error) &&
           WriteLanguage(en, stageDir + QStringLiteral("/help-en"), false, error);
}
