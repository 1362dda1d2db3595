#pragma once
// The command panel: a column of large buttons at the right screen edge over
// the camera views. A press on a view shows it; it hides itself two minutes
// after the last press on a view. Every button calls a slot of the window.

#include <QWidget>

class MoJuWizard;
class QTimer;
class QLabel;
class QPixmap;
class ColorButton;
class ComboBox;

class IndexButton : public QWidget
{
    Q_OBJECT
public:
    explicit IndexButton(MoJuWizard* parent);
    ~IndexButton() override;

    // 0: commands shown, panel hidden; 1: the panel as the show flag says;
    // 2: the commands as the show flag says; any mode then sets the manual
    // triggers from the parameters in force.
    void ShowHide(int mode);
    bool GetShowFlag() const { return m_ShowFlag; }
    void SetShowFlag(bool show) { m_ShowFlag = show; }
    // The detection chosen for the manual trigger in multi-detection.
    int CurChooseTrig() const;
    // One item per configured detection, "1st" to "8th".
    void ResetComboChooseManualTrig();

    ColorButton* m_StartStopButton = nullptr;
    QTimer* m_HideTimer = nullptr;
    bool m_ShowFlag = false;
    bool m_HasLogo = false;
    QPixmap* m_LogoPixmap = nullptr;
    QLabel* m_LogoLabel = nullptr;
    ColorButton* m_ReTrainButton = nullptr;
    ColorButton* m_AdjustAreaButton = nullptr;
    ColorButton* m_HelpButton = nullptr;
    ColorButton* m_SystemParaButton = nullptr;
    ColorButton* m_ReturnButton = nullptr;
    ComboBox* m_TrigCombo = nullptr;
    ColorButton* m_MuliManualTrigButton = nullptr;
    ColorButton* m_ManualTrig0Button = nullptr;
    ColorButton* m_ManualTrig1Button = nullptr;

public slots:
    void SlotShowHideTimeout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The panel has no background of its own: its children paint themselves.
    void paintEvent(QPaintEvent* event) override;
};
