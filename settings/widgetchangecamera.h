#pragma once

#include <QWidget>

class ColorButton;
class ComboBox;
class MoJuWizard;

// Camera reordering: each opened camera is given its new slot number; Confirm
// stores the serials in that order ("SN.db") and asks to shut down, since the
// slots follow the new order only at the next start.
class WidgetChangeCamera : public QWidget
{
    Q_OBJECT
public:
    explicit WidgetChangeCamera(MoJuWizard* parent);

    ComboBox* m_NumberCombo[8] = {};
    ColorButton* m_OkButton = nullptr;

    // Shown from the settings screen's camera page, which hides itself first.
    void Open(QWidget* settingsScreen);

signals:
    // The new order is stored: the settings screen's shut-down question follows
    // (connected to WizardParaWidget::SlotShutDown).
    void SigShutDown();

public slots:
    void SetCameraNO0(int index) { SetCameraNO(0, index); }
    void SetCameraNO1(int index) { SetCameraNO(1, index); }
    void SetCameraNO2(int index) { SetCameraNO(2, index); }
    void SetCameraNO3(int index) { SetCameraNO(3, index); }
    void SetCameraNO4(int index) { SetCameraNO(4, index); }
    void SetCameraNO5(int index) { SetCameraNO(5, index); }
    void SetCameraNO6(int index) { SetCameraNO(6, index); }
    void SetCameraNO7(int index) { SetCameraNO(7, index); }
    void SlotOK();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetCameraNO(int camera, int index);
    // Top of row i of the combos and labels.
    int RowY(int i) const;
    int RowH() const;
};
