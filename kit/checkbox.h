#pragma once

#include <QCheckBox>

// A check box with a large indicator picture that records being touched.
class CheckBox : public QCheckBox
{
    Q_OBJECT
public:
    CheckBox(QWidget* parent, const QString& text);

    int value() const { return isChecked() ? 1 : 0; }
    void setValue(int v) { setChecked(v != 0); }

    // Set by every press; the reader clears it.
    bool m_Touched = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};
