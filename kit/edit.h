#pragma once

#include <QLineEdit>

class QLabel;
class EditBox;

// Bits given to an Edit; the others select nothing.
struct EditFlag { enum : int { CharPad = 2, InContainer = 8 }; };

// The text field of the touch screen: becomes the keypads' target when it takes
// the focus and opens its keypad beside itself when a touch on it ends.
class Edit : public QLineEdit
{
    Q_OBJECT
public:
    Edit(int typeFlags, QWidget* parent, int styled);

    // Places this field's keypad beside the field and shows it.
    void ShowKeypad();

    const int m_Flags;

signals:
    void sig_Dot();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The value field of a number box, with its unit shown behind the value.
class EditParam : public Edit
{
    Q_OBJECT
public:
    EditParam(int typeFlags, QString unit, EditBox* owner);

    EditBox* m_Owner;
    QLabel* m_UnitLabel = nullptr;
    int m_UnitFont = 0;

signals:
    void focusOut();

public slots:
    void ChangeLabelP(QString text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
};
