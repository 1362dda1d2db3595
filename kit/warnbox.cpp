#include "kit/warnbox.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/windowhost.h"
#include "engine/engineglobals.h"
#include "kit/colorbutton.h"

#include <QTimer>

WarnBox::WarnBox(QWidget* parent)
    : ModalBox(parent)
{
    // Made before the language is loaded: English until the main window relabels it.
    m_Button = new ColorButton(gaLanStr[121][1], this, ColorButtonType::Normal);
    if (IsLargeScreen())
        m_Button->setGeometry((width() - 220) / 2, height() - 150, 220, 100);
    else
        m_Button->setGeometry(140, 105, 140, 60);
    connect(m_Button, &QPushButton::clicked, this, &QDialog::accept);
}

QRect WarnBox::TextBand() const
{
    return QRect(QPoint(0, 5), QPoint(width() - 1, height() / 2 + 4));
}

void WarnBox::showEvent(QShowEvent* event)
{
    // A notice lights a dark screen.
    if (WindowHost::ScreenOff()) {
        LCDOnOff(1);
        WindowHost::RestartScreenSaver();
    }
    ModalBox::showEvent(event);
}
