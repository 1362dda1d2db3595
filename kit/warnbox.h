#pragma once

#include <QDialog>

class ColorButton;

// Geometry shared by the message and question boxes and their subclasses.
QRect BoxGeometry();

// A message with one button; closes only by its button.
class WarnBox : public QDialog
{
public:
    explicit WarnBox(QWidget* parent);

    void setText(const QString& text);
    const QString& text() const { return m_Text; }
    int exec() override;

    ColorButton* m_Button;
    QString m_Text;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Only the buttons close the box: no Escape, no window close.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
