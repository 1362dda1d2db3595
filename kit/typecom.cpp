/*
 * Builds the border style sheet of a text field from two colours, and turns a scheme number into
 * the focus colour.
 */
#include "kit/typecom.h"

#include <QLineEdit>

void C_Type_COM::setTxtQss(QLineEdit* edit, const QString& normal, const QString& focus)
{
    edit->setStyleSheet(
        QStringLiteral("QLineEdit{border-style:none;padding:1px;border-radius:5px;border:2px solid %1;}").arg(normal)
        + QStringLiteral("QLineEdit:focus{border:2px solid %1;}").arg(focus));
}

void C_Type_COM::setTxtQss(QLineEdit* edit, int colour)
{
    static const char* const kFocus[] = {"#34495E", "#1ABC9C", "#3498DB", "#E74C3C"};
    // Keeps the index inside the four entries of kFocus.
    if (colour < 0 || colour > 3)
        return;
    setTxtQss(edit, QStringLiteral("#DCE4EC"), QLatin1String(kFocus[colour]));
}
