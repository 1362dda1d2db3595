#pragma once

#include <QWidget>

class ColorButton;
class ComboBox;
class IOWidget;
class MoJuWizard;
class QGridLayout;
class QLabel;

// The functions carried by the eight custom inputs and outputs (MultiDetect).
// Confirm takes them into the step dialog's arrays and the working record
// gpWParaBak and relabels the step rows. A screen narrower than the page gets
// it scaled as a whole, fonts included.
class CustomIONameWidget : public QWidget
{
    Q_OBJECT
public:
    // Made after the settings screen, whose step dialog it edits.
    explicit CustomIONameWidget(MoJuWizard* parent);

    QWidget* m_SettingsWidget = nullptr;   // the settings screen
    IOWidget* m_IOWidget = nullptr;
    ComboBox* m_InputCombo[8] = {};
    ComboBox* m_OutputCombo[8] = {};
    QLabel* m_InputLabel[8] = {};
    QLabel* m_OutputLabel[8] = {};
    ColorButton* m_OkButton = nullptr;
    QGridLayout* m_Layout = nullptr;
    double m_Scale = 1.0;

    // The combos from the step dialog's arrays (from gpWPara without one).
    void init();
    // The settings screen's "IO name": it hides itself and shows this page.
    void Open();

public slots:
    void accept();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int S(double v) const;
};
