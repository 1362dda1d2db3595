/*
 * Draws a horizontal slider in its own colours and, when a press ends, takes the value from the
 * horizontal position of the release.
 */
#include "kit/cslider.h"

#include <QMouseEvent>

C_Slider::C_Slider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setStyleSheet(
        QStringLiteral("QSlider{border-color: #bcbcbc;}QSlider::groove:horizontal {border: 1px solid #999999;height: 10px}")
        + QStringLiteral("QSlider::handle:horizontal {width: 8px;background: rgb(0, 160, 230); margin: -7px -7px -7px -7px;border-radius: 1px;}")
        + QStringLiteral("QSlider::sub-page:horizontal{background: qlineargradient(spread:pad, x1:0, y1:1, x2:0, y2:0, stop:0 #439cf3, stop:0.25 #439cf3, stop:0.5 #439cf3, stop:1 #439cf3);}")
        + QStringLiteral("QSlider::add-page:horizontal{background: qlineargradient(spread:pad, x1:0, y1:1, x2:0, y2:0, stop:0 #bcbcbc, stop:0.25 #bcbcbc, stop:0.5 #bcbcbc, stop:1 #bcbcbc);}"));
}

void C_Slider::mouseReleaseEvent(QMouseEvent* event)
{
    const int w = width();
    const int e = w / 50;   // the ends snap, so the extremes are easy to reach
    const int p = event->position().toPoint().x();
    // With a width of 500, e is 10: a release at x = 495 counts as 500 and gives the maximum, one
    // at 9 gives the minimum.
    const int pos = p > w - e ? w : p < e ? 0 : p;
    // The product is formed in 64 bits, so a large range times the position does not overflow an
    // int; a width of 0 would divide by zero.
    if (w > 0)
        setValue(static_cast<int>(static_cast<qint64>(maximum() - minimum()) * pos / w + minimum()));
    emit cChgValue(value());
    QSlider::mouseReleaseEvent(event);
}
