#pragma once

#include <QWidget>

class ColorButton;
class QButtonGroup;

// The numeric keypad: ten digits, Backspace, Confirm. It types into the main
// window's current field by setting its text, and into a number box through
// the box; while the login box is open its Confirm submits the login.
class NumberInput : public QWidget
{
    Q_OBJECT
public:
    explicit NumberInput(QWidget* parent);
    ~NumberInput() override;

    QButtonGroup* m_Group;
    ColorButton* m_Digit[10];
    ColorButton* m_Confirm;
    ColorButton* m_Backspace;
    bool m_NewEntry = true;

signals:
    void chkpassword();

public slots:
    void setContent(int id);
    void eraseContent();
    void eraseAll();
    void HideUpdate();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The character keyboard: digits, underscore, letters in two cases, a page of
// symbols, Backspace and Confirm. It always appends to the current field.
class NumCharInput : public QWidget
{
    Q_OBJECT
public:
    enum Key { SymbolToggle = 37, CaseToggle = 38, Backspace = 39, Confirm = 40 };
    enum class Page { Capitals, Small, Symbols };

    explicit NumCharInput(QWidget* parent);
    ~NumCharInput() override;

    Page page() const;

    QButtonGroup* m_Group;
    ColorButton* m_Keys[41];

public slots:
    void SlotChgChar_Punc();
    void setContent(int id);
    void eraseContent();
    void HideUpdate();
    void SlotCap();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetPage(Page page);
    Page m_Page = Page::Capitals;
};
