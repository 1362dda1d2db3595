#pragma once

#include <QPoint>
#include <QWidget>

class CheckBox;
class ColorButton;
class ComboBox;
class IOWidget;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// One step of the multi-detection cycle: its trigger input, the detections
// that run in it (one box per detection) and its cut mode.
class IOCheckComBO : public QWidget
{
    Q_OBJECT
public:
    IOCheckComBO(const QString& caption, int step, IOWidget* owner, QWidget* parent);

    QLabel* m_Label = nullptr;
    ComboBox* m_TrigCombo = nullptr;
    ComboBox* m_CutModeCombo = nullptr;
    CheckBox* m_DetectBox[8] = {};
    IOWidget* m_Owner;
    QHBoxLayout* m_Layout = nullptr;
    int m_Step;
    int m_TrigIn = 0;       // custom input that triggers the step
    int m_FirstInput = 0;   // custom input of the trigger list's first item

    // Trigger list of custom inputs `first` to n - 1; boxes 0 to n - 1 shown.
    void SetIONum(int n, int first);
    // Trigger list from `start`; a trigger below it is raised to it; passed on.
    void updateTriginCombo(int start);
    // Enabled: the box can be ticked, caption yellow. Disabled: unticked, not
    // tickable, caption grey.
    void setCheckdisable(int d, bool enable);
    // Captions of the trigger items and boxes from the function names.
    void resetName();

signals:
    void clickeCheckBox(int row, int d, int state);
    void changeTrigin(int row, int trigger);

public slots:
    void Slotclick0(int state) { Slotclick(0, state); }
    void Slotclick1(int state) { Slotclick(1, state); }
    void Slotclick2(int state) { Slotclick(2, state); }
    void Slotclick3(int state) { Slotclick(3, state); }
    void Slotclick4(int state) { Slotclick(4, state); }
    void Slotclick5(int state) { Slotclick(5, state); }
    void Slotclick6(int state) { Slotclick(6, state); }
    void Slotclick7(int state) { Slotclick(7, state); }
    void SlotChangeTrigin(int index);
    void SlotChangeCutMode(int index);

private:
    void Slotclick(int d, int state);
    QString InputCaption(int k) const;
};

// The multi-detection step dialog of the settings screen: the number of
// detections, each step's trigger and cut mode, and each detection's step.
// It also holds the working copy of the custom I/O functions. Confirm writes
// into the working record gpWParaBak.
//
// It is laid out for 1800 x 950; a screen that cannot hold that gets the
// dialog over the whole screen, scaled as a whole (fonts included).
class IOWidget : public QWidget
{
    Q_OBJECT
public:
    explicit IOWidget(QWidget* settingsScreen);

    ComboBox* m_DetectNumCombo = nullptr;
    ColorButton* m_ResetButton = nullptr;
    ColorButton* m_OkButton = nullptr;
    IOCheckComBO* m_Rows[8] = {};
    QWidget* m_Parent;   // the settings screen
    QVBoxLayout* m_Layout = nullptr;
    int m_DetectNum = 2;
    int m_DetectStep[8] = {};    // row of each detection, -1 none
    int m_StepCutMode[8] = {};   // StepCutMode of each row
    int m_InputFunc[8] = {};     // InputFunction of custom input k
    int m_OutputFunc[8] = {};    // OutputFunction of custom output k

    // Loads steps, triggers, cut modes and the count from gpWPara.
    void initIOWidget();
    // The ticks after a count change: those of the stored steps, rule applied.
    void ResetOutput();
    // Shown over the settings screen (its "Custom IO" button).
    void Open();

    // The 1800 x 950 layout on the screen: factor and top-left corner.
    double m_Scale = 1.0;
    QPoint m_Origin;
    int S(double v) const;
    QRect Place(int x, int y, int w, int h) const;

signals:
    // Confirmed in MultiDetect: the re-detection box's new caption
    // (WizardParaWidget::ResetReCheck1Text).
    void SigResetReCheck1Text(const QString& text);
    // Confirmed: the settings screen shows its page again (WizardParaWidget::DoChangePage).
    void SigDoChangePage();

public slots:
    void accept();
    void reset();
    void SlotChangeDetectNum(int index);
    void SlotClickCheckBox(int row, int d, int state);
    void SlotChangeTrigin(int row, int trigger);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The boxes a tick at (row, d) rules out: detections d.. in earlier steps,
    // detections ..d in later ones.
    void ApplyRule(int row, int d, bool enable);
};

// Caption of a function value; empty for a value outside its table.
QString InputFunctionName(int value);
QString OutputFunctionName(int value);
