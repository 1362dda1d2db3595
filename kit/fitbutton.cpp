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
    int points = FontPoints();
    while (points > kMinPoints
           && QFontMetrics(KitFont(QStringLiteral("wqy-microhei"), points)).horizontalAdvance(text()) > width() - kSideRoom)
        --points;
    return points;
}

void FitButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QPixmap* pix = gpPixmapButton[isDown() ? 1 : 0];
    if (pix && !pix->isNull())
        p.drawPixmap(rect(), *pix);
    p.setPen(Qt::white);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), FittedPoints()));
    p.drawText(rect(), Qt::AlignHCenter | Qt::AlignVCenter, text());
}
