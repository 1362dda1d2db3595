/*
 * Paints a button's picture and its caption in the largest size, from FontPoints() down, that
 * fits. The size is worked out at each paint, so a new text or button size needs no extra call.
 */
#include "kit/fitbutton.h"

#include "core/coreglobals.h"
#include "kit/kitfont.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kMinPoints = 8;
constexpr int kSideRoom = 8;   // keeps the caption off the rounded ends
}  // namespace

int FitButton::FittedPoints() const
{
    // A caption with its own line breaks fits by its widest line and its height.
    const QStringList lines = text().split(QLatin1Char('\n'));
    auto fits = [&](int points) {
        const QFontMetrics fm(KitFont(QStringLiteral("wqy-microhei"), points));
        for (const QString& line : lines)
            if (fm.horizontalAdvance(line) > width() - kSideRoom)
                return false;
        // A single line is checked by width alone. The height of 10000 is just ample room for
        // measuring several lines.
        return lines.size() < 2
               || fm.boundingRect(QRect(0, 0, width() - kSideRoom, 10000), Qt::AlignHCenter | Qt::AlignTop, text()).height()
                      <= height();
    };
    int points = FontPoints();
    // The search ends at kMinPoints even if the caption still does not fit, and a FontPoints()
    // already below that is returned unchanged.
    while (points > kMinPoints && !fits(points))
        --points;
    return points;
}

void FitButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The second picture is for the pressed state; without a picture the caption is still drawn.
    QPixmap* pix = gpPixmapButton[isDown() ? 1 : 0];
    if (pix && !pix->isNull())
        p.drawPixmap(rect(), *pix);
    p.setPen(Qt::white);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), FittedPoints()));
    p.drawText(rect(), Qt::AlignHCenter | Qt::AlignVCenter, text());
}
