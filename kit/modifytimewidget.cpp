/*
 * Adds a date and time editor to the question box and gives its two buttons their captions.
 */
#include "kit/modifytimewidget.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "kit/colorbutton.h"
#include "kit/editdatetime.h"

#include <QPainter>

ModifyTimeWidget::ModifyTimeWidget(QWidget* parent)
    : ChooseBox(parent)
{
    m_DateTime = new EditDateTime(QString(), this);
    if (IsLargeScreen())
        m_DateTime->setGeometry(0, 50, 280, 60);
    else
        m_DateTime->setGeometry(0, 0, 150, 40);
    m_YesButton->setText(Lan(121));
    m_NoButton->setText(Lan(124));
}

// The base paint is not called, so the box draws the background alone; the child widgets still
// paint themselves.
void ModifyTimeWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(rect(), *gpPixmapBG);
}
