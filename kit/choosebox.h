#pragma once

#include <QDialog>

class ColorButton;

// A yes/no question; closes only by its buttons. Subclasses reuse the buttons
// and the text.
class ChooseBox : public QDialog
{
public:
    explicit ChooseBox(QWidget* parent);

    void setText(const QString& text);
    const QString& text() const { return m_Text; }
    int exec() override;

    ColorButton* m_YesButton;
    ColorButton* m_NoButton;
    QString m_Text;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Only the buttons close the box: no Escape, no window close.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
