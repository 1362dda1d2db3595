// Applying a confirmed change: the detection set-up of the chosen system
// function on the working copy, and the follow-ups once it is in force.

#include "settings/wizardparawidget.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/indexbutton.h"
#include "screens/mojuwizard.h"
#include "settings/settingschanges.h"

namespace {

// Standard and AutoParts check two detections, TwoColor and Turntable four.
int Pair(int function)
{
    // MultiDetect gives 0 as well, so SetupSystemFunction has to rule it out before it compares
    // two pairs.
    return function == SystemFunction::TwoColor || function == SystemFunction::Turntable ? 1 : 0;
}

QString InName(int function)
{
    // The range is checked before the table is indexed, so an unknown function number gives an
    // empty name. Column 1 is taken when gLan is 1, otherwise column 0.
    return function >= 0 && function < InputFunction::Count ? QString::fromUtf8(gInName[function][gLan == 1 ? 1 : 0])
                                                             : QString();
}

QString OutName(int function)
{
    return function >= 0 && function < OutputFunction::Count ? QString::fromUtf8(gOutName[function][gLan == 1 ? 1 : 0])
                                                              : QString();
}

void Warn(int entry)
{
    gpWarnBox->setText(Lan(entry));
    gpWarnBox->exec();
}

}  // namespace

// Called by accept before the working copy is put in force, so gpWPara still tells the old
// function here. accept keeps m_MouldSide, gDNum and gaName beforehand and puts them back if the
// save fails; a change to further globals here would need the same care.
void WizardParaWidget::SetupSystemFunction()
{
    WizardPara& b = *gpWParaBak;
    MoJuWizard* w = m_Win;
    const int chosen = b.m_NewSystemFunction;
    const int inForce = gpWPara->m_SystemFunction;
    const bool multiChosen = chosen == SystemFunction::MultiDetect;
    const bool multiInForce = inForce == SystemFunction::MultiDetect;

    if (multiChosen && multiInForce) {
        // 1.1, with the detection words before this set-up.
        const int n = b.m_DetectNum;
        // Has to come before SetupDetections, which can change gDNum: afterwards the old count
        // could no longer be compared with the new one.
        if (n != gDNum) {
            if (w->m_DrawROIWidget)
                w->m_DrawROIWidget->ChangeDetectNum(n);
            // State is cleared for the detections below the new count n; the slots from n upwards
            // keep theirs.
            for (int c = 0; c < numCamera && c < 8; ++c) {
                for (int d = 0; d < n && d < 8; ++d) {
                    if (b.m_DetectEnable[d])
                        w->m_CamMask[d] = 0;
                    if (w->m_CammerWidget[c])
                        w->m_CammerWidget[c]->m_SkipDetect[d] = false;
                    w->m_FailImageState[c][d] = 0;
                }
                w->m_CountAll[c] = false;
                w->m_CountFail[c] = false;
            }
            // Detections count from 0, so with n = 4 the current one becomes 3, the last.
            w->m_CurDetect = n - 1;
        }
        // 1.2, 1.3.
        b.SetupDetections(nullptr);
        // 1.4.
        for (int c = 0; c < numCamera && c < 8; ++c) {
            CammerWidget* v = w->m_CammerWidget[c];
            if (!v || !v->m_Recong)
                continue;
            // Runs up to gDNum as it stands after SetupDetections, and shapes a detection before
            // training it, the order ApplyFollowUps also keeps.
            for (int d = 0; d < gDNum && d < 8; ++d)
                if (b.m_DetectEnable[d]) {
                    v->m_Recong->CreateShape(d);
                    v->m_Recong->VarTrain(d);
                }
        }
        // 1.5.
        gaName[0] = InName(b.m_InputFunc[0]);
        // Entry 1 is a fixed caption between the inputs, so input 1 lands in gaName[2] and input 7
        // in gaName[8]. The outputs have the same gap at entry 11: output 2 goes to gaName[12] and
        // output 7 to gaName[17], the last one written.
        gaName[1] = Lan(302);
        for (int k = 1; k < 8; ++k)
            gaName[1 + k] = InName(b.m_InputFunc[k]);
        gaName[9] = OutName(b.m_OutputFunc[0]);
        gaName[10] = OutName(b.m_OutputFunc[1]);
        gaName[11] = Lan(307);
        for (int k = 2; k < 8; ++k)
            gaName[10 + k] = OutName(b.m_OutputFunc[k]);
        return;
    }
    // Into or out of MultiDetect, and between two and four detections: the
    // detections in force would not match gDNum, so it waits for the next start.
    if (multiChosen || multiInForce || Pair(chosen) != Pair(inForce))
        return;
    // 3.
    b.m_SystemFunction = chosen;
    // The count in force is put back after SetupDetections, because this path is for functions
    // with the same number of detections.
    const int keep = gDNum;
    b.SetupDetections(&w->m_MouldSide);
    gDNum = keep;
    b.m_DetectSlotNum = 4;
}

// Runs after the record is stored and in force, so the views work from the new values. The
// differences are passed in because accept has by then made both records equal, and they could not
// be found again.
void WizardParaWidget::ApplyFollowUps(const SettingsChanges& c)
{
    const WizardPara& p = *gpWPara;
    MoJuWizard* w = m_Win;
    auto eachView = [w](const auto& fn) {
        for (int i = 0; i < numCamera && i < 8; ++i)
            if (CammerWidget* v = w->m_CammerWidget[i])
                fn(v);
    };
    // Goes through eachView, so missing views are already left out; views without m_Recong and
    // detections not enabled are skipped here.
    auto eachEnabled = [&eachView, &p](const auto& fn) {
        eachView([&](CammerWidget* v) {
            if (!v->m_Recong)
                return;
            for (int d = 0; d < gDNum && d < 8; ++d)
                if (p.m_DetectEnable[d])
                    fn(v->m_Recong, d);
        });
    };

    // 1.
    if (c.externalTrigger)
        eachView([](CammerWidget* v) { v->CameraChangeTrig(false); });
    // 2.
    if (c.captureSpeed)
        CameraSetSpeed();
    // 3.
    if (c.position || c.moldSide || c.maxOffset)
        eachEnabled([](CammerRecong* r, int d) { r->CreateShape(d); });
    // 4.
    if (c.prodDetect || c.twoSame || c.moldSide) {
        const int f = p.m_SystemFunction;
        // With m_TwoSameParam set, TwoColor and Turntable copy whatever m_EnableProdDetect says,
        // while Standard and AutoParts copy only if it is set too. MultiDetect does not copy.
        const bool copy = p.m_TwoSameParam != 0 &&
                          ((p.m_EnableProdDetect != 0 && (f == SystemFunction::Standard || f == SystemFunction::AutoParts)) ||
                           f == SystemFunction::TwoColor || f == SystemFunction::Turntable);
        // Gathered over the views, so several failed cameras lead to one warning and one failure
        // does not keep the others from being tried.
        bool unsaved = false;
        if (copy)
            eachView([w, &unsaved](CammerWidget* v) {
                if (!v->m_LiveSet)
                    return;
                // Not stored: the regions in force stay as the file holds them.
                if (!v->CommitRegions(w->m_QueryIn, [v] { v->CopyPara(); }))
                    unsaved = true;
            });
        if (unsaved)
            Warn(553);
        const bool shape = !c.position && !c.maxOffset;   // else step 3 has rebuilt them
        // Follows the copy, so shapes and training are made after the regions have changed.
        eachEnabled([shape](CammerRecong* r, int d) {
            if (shape)
                r->CreateShape(d);
            r->VarTrain(d);
        });
    } else if (c.multiplier) {
        // A new multiplier leaves the shapes as they are, so training is enough. When step 4 has
        // run, it has already trained the same detections.
        eachEnabled([](CammerRecong* r, int d) { r->VarTrain(d); });
    }
    // 5.
    if (c.maxMoldNum || c.ngMaxNum || c.okRecordMaxNum)
        Warn(276);
    // 6.
    if (c.serialPort || c.colorCamera || c.grayChannel || c.prohibitOptimize)
        Warn(309);
    // A new system function (and its I/O names) is set up only at the next start.
    if (c.newSystemFunction)
        Warn(277);
    // 7.
    if ((c.snapShot || c.prodDetect) && w->m_IndexButton)
        w->m_IndexButton->ShowHide(3);
}
