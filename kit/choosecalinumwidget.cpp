/*
 * Extends the yes/no box with a list of point counts and paints the question itself. The combo box
 * is placed first, and painting takes the text width from its position, so moving it also changes
 * how the question wraps.
 */
#include "kit/choosecalinumwidget.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "kit/combobox.h"
#include "kit/kitfont.h"

#include <QFontMetrics>
#include <QPainter>

ChooseCaliNumWidget::ChooseCaliNumWidget(QWidget* parent)
    : ChooseBox(parent)
{
    const bool large = IsLargeScreen();
    const int W = width(), H = height();
    m_PointsCombo = new ComboBox(this);
    // On the small box the combo would reach past the right edge; keep it inside.
    const int x = large ? W / 2 + 100 : qMin(W / 2 + 100, W - 200 - 10);
    // QRect built from two points includes both corners: x to x + 199 is 200 wide, and H / 4 - 30
    // to H / 4 + 19 is 50 high.
    m_PointsCombo->setGeometry(QRect(QPoint(x, H / 4 - 30), QPoint(x + 199, H / 4 + 19)));
    m_PointsCombo->addItems({QStringLiteral(" 4 "), QStringLiteral(" 9 "), QStringLiteral(" 25 ")});
    m_PointsCombo->setFixedSize(200, 50);
    m_PointsCombo->setFont(KitFont(QStringLiteral("wqy-microhei"), large ? 33 : 16));
    m_PointsCombo->setItemHeight(50);
}

void ChooseCaliNumWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(QRect(0, 0, w, h), *gpPixmapBG);
    p.setPen(Qt::red);
    // The question stays left of the combo box: it wraps, and shrinks if it must.
    const QRect band(QPoint(50, 0), QPoint(m_PointsCombo->x() - 10, h / 2 - 1));
    const QString text = QString(m_Text).remove(QLatin1Char('\r'));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    int points = IsLargeScreen() ? 40 : 20;
    QFont font = KitFont(QStringLiteral("wqy-microhei"), points);
    // Measures the wrapped text with the same flags it is drawn with and goes down a point at a
    // time. At 12 it stops, even if the text still does not fit.
    while (points > 12 && !band.contains(QFontMetrics(font).boundingRect(band, flags, text)))
        font = KitFont(QStringLiteral("wqy-microhei"), --points);
    p.setFont(font);
    p.drawText(band, flags, text);
    p.setPen(QPen(Qt::white, 5));
    p.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
}
