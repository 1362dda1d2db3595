#pragma once

#include <QByteArray>
#include <QDialog>

class ColorButton;
class Edit;

// The login box: the operator password gives the primary level, the service
// code the advanced level, anything else logs out and keeps the box open.
class PasswordBox : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordBox(QWidget* parent);
    ~PasswordBox() override;

    int exec() override;

    // Reads the service code's hash again from its file.
    void LoadServiceCode();

    // A hint too long for the field even at the smallest readable size is
    // written above the field instead (the field's own hint turns clear).
    bool HintBelowField() const { return m_HintBelow; }
    QRect HintRect() const;
    QFont HintFont() const;

    ColorButton* m_ConfirmButton;
    ColorButton* m_CancelButton;
    Edit* m_Edit;
    int m_WrongMark = 0;
    QByteArray m_ServiceCode;   // hash; empty means the default code

public slots:
    void accept() override;
    void SlotTextChanged(const QString& text);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Only the buttons close the box: no Escape, no window close.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool IsServiceEntry(const QString& typed) const;
    bool IsUserEntry(const QString& typed) const;
    void SetHint(int entry);
    void RefitHint();
    QRect CaptionRect() const;
    bool m_HintBelow = false;
};
