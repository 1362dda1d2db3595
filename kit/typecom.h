#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

// Colour schemes of the text fields; only the focus border differs.
struct C_Color { enum : int { Dark = 0, Turquoise = 1, Blue = 2, Red = 3 }; };

// Style-sheet operations for text fields; holds no data.
class C_Type_COM : public QWidget
{
    Q_OBJECT
public:
    explicit C_Type_COM(QWidget* parent = nullptr) : QWidget(parent) {}

    static void setTxtQss(QLineEdit* edit, const QString& normal, const QString& focus);
    // A colour outside the schemes leaves the field's style as it is.
    static void setTxtQss(QLineEdit* edit, int colour);

public slots:
    void initForm() {}
};
