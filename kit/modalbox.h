#pragma once

#include <QDialog>
#include <QRect>

class QWidget;

// Geometry shared by the message and question boxes and their subclasses.
QRect BoxGeometry();

// A box being shown goes above every other window and takes the input focus.
void ComeUpOnTop(QWidget* box);

// What the message and question boxes share: a text in red over the shared
// background above their buttons, the box geometry of the screen class, and
// a modal run that tests can answer. Closes only by its buttons.
class ModalBox : public QDialog
{
public:
    void setText(const QString& text);
    const QString& text() const { return m_Text; }
    int exec() override;
    // Boxes in their modal run now (any thread may ask).
    static int Running();

    QString m_Text;

protected:
    explicit ModalBox(QWidget* parent);

    // Where the text is drawn (both edges inside the box).
    virtual QRect TextBand() const;

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Only the buttons close the box: no Escape, no window close.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
