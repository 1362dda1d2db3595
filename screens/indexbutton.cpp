#include "screens/indexbutton.h"

#include "core/geometry.h"
#include "screens/mojuwizard.h"

#include <QTimer>

IndexButton::IndexButton(MoJuWizard* parent)
    : QWidget(parent)
{
    m_ShowFlag = false;
    m_HideTimer = new QTimer(this);
    connect(m_HideTimer, &QTimer::timeout, this, &IndexButton::SlotShowHideTimeout);
    const int P = gShowW > 1024 ? 240 : 120;
    setGeometry(gShowW - P, 0, P, gShowH);
    ShowHide(0);
}

void IndexButton::ShowHide(int mode)
{
    if (mode == 1)
        setVisible(m_ShowFlag);
    else if (mode == 0)
        hide();
}

void IndexButton::SlotShowHideTimeout()
{
    m_ShowFlag = false;
    ShowHide(1);
    m_HideTimer->stop();
}

void IndexButton::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
}

void IndexButton::paintEvent(QPaintEvent*)
{
}
