#pragma once

#include <QString>
#include <QWidget>

class ColorButton;
class EditParam;
class QLabel;
class QHBoxLayout;

// How a number box shows its raw value.
struct EditBoxType { enum : int { Integer = 0, Scaled = 2 }; };

// A labelled integer: [title] [- 5] [- 1] [value] [+ 1] [+ 5], kept inside
// [min, max] and announced after every range check.
class EditBox : public QWidget
{
    Q_OBJECT
public:
    EditBox(int min, int max, QWidget* parent, const QString& title, QString unit, int type, int scale);

    void setUse0(bool use0) { m_Use0 = use0; }

    ColorButton* m_BtnAdd1;
    ColorButton* m_BtnSub1;
    ColorButton* m_BtnAdd5;
    ColorButton* m_BtnSub5;
    EditParam* m_Field;
    QLabel* m_TitleLabel;
    QHBoxLayout* m_Layout;
    const int m_Min;
    const int m_Max;
    int m_Value = 0;   // every owner sets it before the box is shown
    bool m_Use0 = false;
    int m_Scale;
    int m_Type;
    QString m_Title;

signals:
    void valueChanged(int value);

public slots:
    int value() const { return m_Value; }
    void setValue(int v);
    // Stores the value only: no check, no display, no signal.
    void setInputValue(int v) { m_Value = v; }
    // Shows the value in the field; no check, no signal.
    void setValue();
    void CheckRange();
    void AddOne();
    void SubOne();
    void AddFive();
    void SubFive();
    void setText(const QString& title);
    int getType() const { return m_Type; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FitTitle();
};
