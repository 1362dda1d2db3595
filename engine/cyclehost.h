#pragma once
// What the detection cycle needs of the screens that show it: repaints, the
// result images the views keep, the pages and notices it makes the window
// show, the questions only the window can answer, and the reports the cycle
// hands on. The cycle never opens a box or touches a widget itself.

#include "engine/reconghost.h"

#include <QString>

class CycleHost : public RecongHost
{
public:
    // The views.
    virtual bool ViewOpenedAtStart(int c) const = 0;
    // The view currently shown alone (numCamera when all share the screen).
    virtual int ShownView() const = 0;
    virtual void SetWhiteBalance(int c) = 0;
    virtual void RepaintView(int c) = 0;
    // Only the corner of every view where the delay counts down.
    virtual void RepaintDelayLeft() = 0;
    virtual void RepaintWindow() = 0;
    virtual void RepaintStatus() = 0;
    virtual void BlinkView(int c) = 0;
    virtual void SaveFailImage(int c, int detect, int ok) = 0;
    virtual void UpdateFailImage(int c, int detect, int k) = 0;
    virtual void SaveReTrainImage(int c, int detect) = 0;
    virtual void SaveIgnorePoint(int c, int d) = 0;
    // The raw frame of view c for detection `slot`, as test image `index`.
    virtual void SaveOriginalFrame(int c, int slot, int index) = 0;

    // Camera recovery: camera c delivers no frames; every camera is
    // restarted while one is lost.
    virtual void CheckCamera(int c) = 0;
    virtual void RestartCameras() = 0;

    // The pages.
    // A box of a release action or commit, or any modal box, is open.
    virtual bool BoxOpen() const = 0;
    virtual bool SettingsVisible() const = 0;
    // A door re-detection while the alarm page is shown: the side bar runs it.
    virtual void RunSideBarReCheck() = 0;
    // The alarm page comes on top of everything.
    virtual void ShowAlarmPage() = 0;
    // The alarm ended: false when there is no side bar to reset the page.
    virtual bool LeaveAlarmPage() = 0;
    // The last template of a resampling was taken: the area page is offered
    // (refused: DetectionCycle::AreaAdjustRefused).
    virtual void OfferAreaAdjust() = 0;
    // The templates the side bar lists are all deleted (a resampling starts).
    virtual void DeleteTemplates() = 0;
    virtual void ShowNotice(const QString& text) = 0;
    virtual void HideNotice() = 0;
    // Detecting or stopped changed: the command panel shows it.
    virtual void DetectStateChanged() = 0;
    // An alarm switches the backlight on.
    virtual void WakeScreen() = 0;

    // The parameter file in force could not be read.
    virtual bool ParamUnread() const = 0;
    virtual void TellParamUnread() = 0;

    // Counters and reports.
    virtual void CountWrite() = 0;
    virtual void NetResult(bool ng) = 0;
    virtual void NetFinalNg(const bool camNg[8], int slot, int k) = 0;
    virtual void NetAlarmReleased() = 0;
    virtual void NetStatistics() = 0;

protected:
    ~CycleHost() = default;
};
