/*
 * Styles a check box for the screen size and notes each mouse press on it. The box filters its own
 * events, so a press is recorded before the normal handling changes the checked state.
 */
#include "kit/checkbox.h"

#include "core/geometry.h"
#include "kit/kitfont.h"

#include <QEvent>

CheckBox::CheckBox(QWidget* parent, const QString& text)
    : QCheckBox(text, parent)
{
    const bool large = IsLargeScreen();
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::yellow);
    setPalette(pal);
    setFont(KitFont(QStringLiteral("wqy-microhei"), large ? 28 : 14));
    const int side = large ? 32 : 16;
    setStyleSheet(QStringLiteral("QCheckBox::indicator {width: %1px; height: %2px;} "
                                 "QCheckBox::indicator:checked {image: url(images/check.png);}")
                      .arg(side)
                      .arg(side));
    installEventFilter(this);
}

bool CheckBox::eventFilter(QObject* object, QEvent* event)
{
    if (object == this && event->type() == QEvent::MouseButtonPress)
        m_Touched = true;
    // The press is passed on after being noted, so the box still toggles as usual.
    return QCheckBox::eventFilter(object, event);
}
