// The operation-log text of a confirmed settings change: entry 235 and one
// fragment per changed setting, in a fixed order.

#include "settings/wizardparawidget.h"

#include "core/lanstr.h"
#include "core/wizardpara.h"

#include <cstring>
#include <iterator>
#include <utility>

namespace {

// One row of the fragment table.
enum class Form { FromTo, Delay, ReCheck, State, StopMold, Inverted };

// The field is a pointer to member, so one row reads the same setting from both the old and the
// new parameter set. It fits plain int32_t members only; array entries cannot be named this way
// and are compared by hand in ChangeLogText.
struct Row {
    int32_t WizardPara::*field;
    Form form;
    int label;   // language entry; -1: the mould-side label
};

QString FromTo(int form, const QString& label, int old, int now)
{
    // Each arg call fills the lowest-numbered place marker left, so the order is label, old value,
    // new value. A label with a marker of its own would swallow a value meant for the form.
    return Lan(form).arg(label).arg(old).arg(now);
}

// Word after form 240.
QString StateWord(Form form, int now)
{
    // Only the new value matters, as a row gets here only after a change. A switched-on setting
    // gives entry 250, a stop-mold row gives 252, and an inverted row gives 251 for the same
    // non-zero value.
    switch (form) {
    case Form::StopMold:
        return Lan(now != 0 ? 252 : 253);
    case Form::Inverted:   // 0 is correction on
        return Lan(now == 0 ? 250 : 251);
    default:
        return Lan(now != 0 ? 250 : 251);
    }
}

// Number forms name both values, while state forms name only the new state. m_MinimumSize going
// from 5 to 8 fills form 245 with label 22, 5 and 8; m_EnableCorrect going from 1 to 0 gives form
// 240 with label 176, followed by word 250.
QString Fragment(const Row& r, int old, int now)
{
    // The negative label must be caught here, before it is used as an entry number.
    const QString label = r.label < 0 ? Lan(528) : Lan(r.label);
    switch (r.form) {
    case Form::FromTo:
        return FromTo(245, label, old, now);
    case Form::Delay:
        return FromTo(236, label, old, now);
    case Form::ReCheck:
        return FromTo(239, label, old, now);
    default:
        // The word is appended after the label has been filled in, so it needs no place marker in
        // form 240.
        return Lan(240).arg(label) + StateWord(r.form, now);
    }
}

using W = WizardPara;

// Rows 3 to 10 (1 and 2 are array entries).
const Row kSystemRows[] = {
    {&W::m_FrontAutoCheckTime, Form::ReCheck, 264},
    {&W::m_MinimumSize, Form::FromTo, 22},
    {&W::m_MinimumArea, Form::FromTo, 24},
    {&W::m_SemiAuto, Form::State, 174},
    {&W::m_EnableProdDetect, Form::State, 175},
    {&W::m_EnableCorrect, Form::Inverted, 176},
    {&W::m_TwoSameParam, Form::State, 177},
    {&W::m_TemplateAutoUpdate, Form::State, 400},
};

// Rows 12 to 34.
const Row kCameraIoRows[] = {
    {&W::m_CaptureSpeed, Form::FromTo, 244},
    {&W::m_EnableColorCamera, Form::State, 270},
    {&W::m_EnableGrayChannel, Form::State, 271},
    {&W::m_AutoExposure, Form::State, 387},
    {&W::m_AutoShading, Form::State, 388},
    {&W::m_ProhibitOptimize, Form::State, 337},
    {&W::m_UseExternalTrigger, Form::State, 519},
    {&W::m_EnableDefectDetect, Form::State, 196},
    {&W::m_EnableSpotDetect, Form::State, 197},
    {&W::m_EnableIgnoreArea, Form::State, 198},
    {&W::m_EnableManualEdit, Form::State, 199},
    {&W::m_EnableDisplayDetail, Form::State, 200},
    {&W::m_EnableBlackSpotArea, Form::State, 390},
    {&W::m_EnableWhiteSpotArea, Form::State, 391},
    {&W::m_EnableWhiteSpotNum, Form::State, 520},
    {&W::m_EnableSimilarity, Form::State, 397},
    {&W::m_SerialPort, Form::FromTo, 269},
    {&W::m_InputTimeoutLen, Form::FromTo, 336},
    {&W::m_PreCutTime, Form::FromTo, 166},
    {&W::m_ThimblePulse, Form::FromTo, 168},
    {&W::m_MoldPulse, Form::FromTo, 169},
    {&W::m_Input4Use, Form::FromTo, 203},
    {&W::m_Output4Use, Form::FromTo, 334},
};

// Rows 39 to 63 (35 to 38 are array entries).
const Row kLaterRows[] = {
    {&W::m_MoldSide, Form::FromTo, -1},
    {&W::m_MoldCutoff, Form::State, 178},
    {&W::m_EnableStopMold, Form::StopMold, 179},
    {&W::m_NoThimbleCtrlInProd, Form::State, 192},
    {&W::m_ThimblePulseNoAlarm, Form::State, 190},
    {&W::m_IsCutOnTime, Form::State, 193},
    {&W::m_EnableDisarmBeforeOpen, Form::State, 195},
    {&W::m_EnableTriggerSafety, Form::State, 265},
    {&W::m_OkNgPulse, Form::State, 202},
    {&W::m_MaxMoldNum, Form::FromTo, 185},
    {&W::m_NgMaxNum, Form::FromTo, 186},
    {&W::m_OkRecordMaxNum, Form::FromTo, 187},
    {&W::m_DifferenceMultiplier, Form::FromTo, 188},
    {&W::m_AutoCancelTimeLen, Form::FromTo, 189},
    {&W::m_MaxOffset, Form::FromTo, 213},
    {&W::m_ScreenSaveTime, Form::FromTo, 243},
    {&W::m_MinSpot, Form::FromTo, 181},
    {&W::m_RotateAngle, Form::FromTo, 403},
    {&W::m_PswProtectNoCheck, Form::State, 194},
    {&W::m_PswProtectAddTemp, Form::State, 341},
    {&W::m_PswProtectIgnorePoint, Form::State, 342},
    {&W::m_AutoGenerateArea, Form::State, 191},
    {&W::m_SaveProdOkRecord, Form::State, 389},
    {&W::m_EnableScreenAlert, Form::State, 256},
    {&W::m_IsPswUsed, Form::State, 170},
};

// Appends to the caller's text in table order, so moving a row moves its fragment in the log.
// Equal values add nothing.
void Rows(QString& text, const Row* rows, size_t n, const WizardPara& now, const WizardPara& old)
{
    for (size_t i = 0; i < n; ++i) {
        // The old value goes first into Fragment, although this function and ChangeLogText take
        // the new set first. Swapping them would log each change backwards.
        const int a = old.*(rows[i].field);
        const int b = now.*(rows[i].field);
        if (a != b)
            text += Fragment(rows[i], a, b);
    }
}

}  // namespace

// Only compares the two sets and changes neither. Tables and hand-written loops alternate so that
// array entries land at their fixed positions among the plain fields. A setting without a row or
// loop here would change without a trace in the log.
QString WizardParaWidget::ChangeLogText(const WizardPara& now, const WizardPara& old)
{
    QString text = Lan(235);
    // 1, 2.
    static const int kDelayLabel[2] = {263, 264};
    // The second delay shares label 264 with m_FrontAutoCheckTime; the forms, 236 here and 239
    // there, tell the two fragments apart.
    for (int k = 0; k < 2; ++k)
        if (now.m_TrigInDelay[k] != old.m_TrigInDelay[k])
            text += FromTo(236, Lan(kDelayLabel[k]), old.m_TrigInDelay[k], now.m_TrigInDelay[k]);
    // 3 to 10.
    Rows(text, kSystemRows, std::size(kSystemRows), now, old);
    // 11: camera 1's values before camera 2's.
    using Values = int32_t(WizardPara::*)[8];
    // Pairs each per-camera array with its own form, which takes the camera number in place of a
    // label.
    static const std::pair<Values, int> kCamera[5] = {
        {&W::m_ExposeTime, 237}, {&W::m_AdjustPlus, 238}, {&W::m_Sharp, 246}, {&W::m_Contrast, 247}, {&W::m_Gamma, 365}};
    // Cameras form the outer loop, so all changes of one camera stand together. The index is
    // logged one higher: m_Gamma[2] going from 30 to 40 fills form 365 with 3, 30 and 40.
    for (int k = 0; k < 8; ++k)
        for (const auto& [values, form] : kCamera)
            if ((now.*values)[k] != (old.*values)[k])
                text += Lan(form).arg(k + 1).arg((old.*values)[k]).arg((now.*values)[k]);
    // 12 to 34.
    Rows(text, kCameraIoRows, std::size(kCameraIoRows), now, old);
    // 35 to 38.
    static const int kInitLabel[4] = {273, 274, 275, 281};
    // Each of the four outputs is compared alone, so changing one logs one fragment with its own
    // label.
    for (int k = 0; k < 4; ++k)
        if (now.m_OutputInitState[k] != old.m_OutputInitState[k])
            text += FromTo(245, Lan(kInitLabel[k]), old.m_OutputInitState[k], now.m_OutputInitState[k]);
    // 39 to 63.
    Rows(text, kLaterRows, std::size(kLaterRows), now, old);
    // 64: never the password itself.
    if (std::strncmp(now.m_Password, old.m_Password, sizeof(now.m_Password)) != 0)
        text += Lan(249);
    // When nothing differs, the result is entry 235 alone, so the caller cannot take a returned
    // text as proof of a change.
    return text;
}
