// Camera page live settings on three simulated MindVision cameras: the boxes
// act on their camera and the working copy, the camera switch, factory
// settings, the one-key exposure and the simple display.

#include "settingsrig.h"

#include "engine/engineglobals.h"
#include "kit/checkbox.h"
#include "kit/colorbutton.h"
#include "kit/editbox.h"
#include "platform/camera/mindvision.h"
#include "platform/sysaction.h"
#include "screens/cammerwidget.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTimer>

#include <cstring>
#include <functional>

namespace {

using SettingsTest::SimCamDir;
using SettingsTest::WriteFile;

// Registers, during static initialisation and so before the tests run, the environment that opens
// one main window on three simulated cameras for the whole program. The function passed in runs
// once the camera folders exist but before the window opens the cameras, so the gain range is in
// place in time. Each test then gets a settings screen rebuilt on that shared window, acts on it
// through taps and box values, and compares the boxes, the working copy gpWParaBak, the record in
// force gpWPara and the cameras themselves.
[[maybe_unused]] ::testing::Environment* const kWindow =
    ::testing::AddGlobalTestEnvironment(new SettingsTest::CameraWindow([] {
        // Camera 2 has an empty gain range.
        WriteFile(SimCamDir(2) + "/gainrange", "40 40");
    }));

// Because the window and its cameras outlive each test, SetUp puts known values into the record
// and TearDown puts the saved record back. The cameras start from distinct numbers (exposure 11,
// 22, 33 and gain 8, 16, 24), so a value that lands on the wrong camera shows.
class CameraPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(gCameraID, CameraKind::MindVision);
        ASSERT_EQ(numCamera, 3);
        saved = *gpWPara;
        login.yes = QDialog::Accepted;
        login.Install();
        gpWPara->m_FactoryParam = 0;
        // This has to come before Open, which copies the record into the working copy. The ae
        // files are removed because an earlier test may have left its settled values there.
        for (int c = 0; c < 3; ++c) {
            gpWPara->m_ExposeTime[c] = 11 * (c + 1);
            gpWPara->m_AdjustPlus[c] = 8 * (c + 1);
            QFile::remove(SimCamDir(c) + "/ae");
        }
        s = SettingsTest::Rebuild(0);
        SettingsTest::Open();
        s->m_Page = SettingsPage::CameraParam;
        s->DoChangePage();
    }
    void TearDown() override
    {
        s->hide();
        // The hook installed by login holds a pointer to this fixture's member, so it must be gone
        // before the fixture is destroyed.
        ModalHook::set({});
        *gpWPara = saved;
        // Camera indexes run from 0 to 2, so numCamera selects no single camera and the next test
        // does not inherit the last one shown.
        gpWin->m_CurCammer = numCamera;
        gpWin->ChangeCammer();
    }
    CameraHandle Cam(int c) { return gpWin->m_CammerWidget[c]->m_MindCam; }
    double Exposure(int c)
    {
        // Starts at -1 so that a read which writes nothing cannot pass for a real exposure. The
        // camera counts in microseconds, the boxes in milliseconds.
        double us = -1;
        CameraGetExposureTime(Cam(c), &us);
        return us;
    }
    int Gain(int c)
    {
        int g = -1;
        CameraGetAnalogGain(Cam(c), &g);
        return g;
    }
    int Ae(int c)
    {
        int a = -1;
        CameraGetAeState(Cam(c), &a);
        return a;
    }

    WizardParaWidget* s = nullptr;
    SettingsTest::LoginCounter login;
    WizardPara saved;
};

TEST_F(CameraPage, EachBoxReachesItsCameraAndTheWorkingCopy)
{
    struct Row {
        const char* name;
        std::function<EditBox*(WizardParaWidget*)> box;
        int value;
        std::function<int()> working;
        std::function<int(CameraHandle)> camera;
        int expect;   // read back from the camera
    };
    // Two rows change scale on the way to the camera: 40 ms reads back as 40000 us, and gain 32 as
    // 128, four times the box value. The others arrive unchanged.
    const Row rows[] = {
        {"exposure", [](WizardParaWidget* s) { return s->m_EditExposeTime; }, 40,
         [] { return gpWParaBak->m_ExposeTime[0]; },
         [](CameraHandle h) { double us = 0; CameraGetExposureTime(h, &us); return int(us); }, 40000},
        {"gain", [](WizardParaWidget* s) { return s->m_EditAdjustPlus; }, 32, [] { return gpWParaBak->m_AdjustPlus[0]; },
         [](CameraHandle h) { int v = 0; CameraGetAnalogGain(h, &v); return v; }, 128},
        {"sharpness", [](WizardParaWidget* s) { return s->m_EditSharp; }, 60, [] { return gpWParaBak->m_Sharp[0]; },
         [](CameraHandle h) { int v = 0; CameraGetSharpness(h, &v); return v; }, 60},
        {"contrast", [](WizardParaWidget* s) { return s->m_EditContrast; }, 150, [] { return gpWParaBak->m_Contrast[0]; },
         [](CameraHandle h) { int v = 0; CameraGetContrast(h, &v); return v; }, 150},
        {"gamma", [](WizardParaWidget* s) { return s->m_EditGamma; }, 200, [] { return gpWParaBak->m_Gamma[0]; },
         [](CameraHandle h) { int v = 0; CameraGetGamma(h, &v); return v; }, 200},
    };
    // Taken before any edit, as the reference for a camera that is not being edited.
    const double other = Exposure(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.box(s)->setValue(r.value);
        EXPECT_EQ(r.working(), r.value);
        EXPECT_EQ(r.camera(Cam(0)), r.expect);
    }
    // Only the camera being edited changes; the record in force stays.
    EXPECT_EQ(Exposure(1), other);
    // Edits go to the working copy, so the record still holds the 11 from SetUp.
    EXPECT_EQ(gpWPara->m_ExposeTime[0], 11);
    // Automatic shading reaches every camera.
    s->m_ChkAutoShading->setValue(1);
    EXPECT_NE(gpWParaBak->m_AutoShading, 0);
}

TEST_F(CameraPage, TheSwitchShowsEachCameraFullScreenWithItsValues)
{
    // The screen opens on camera 0, so three taps give 1, 2 and then the wrap back to 0.
    for (int want : {1, 2, 0}) {
        SCOPED_TRACE(want);
        KitTest::Tap(s->m_BtnSwitchCamera);
        EXPECT_EQ(s->m_CurCamera, want);
        EXPECT_EQ(gpWin->m_CurCammer, want);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(gpWin->m_CammerWidget[c]->isVisible(), c == want) << c;
        EXPECT_EQ(gpWin->m_CammerWidget[want]->width(), gShowW);
        EXPECT_EQ(s->m_EditExposeTime->value(), 11 * (want + 1));
        EXPECT_EQ(s->m_EditAdjustPlus->value(), 8 * (want + 1));
    }
    // With one camera the button does nothing.
    numCamera = 1;
    KitTest::Tap(s->m_BtnSwitchCamera);
    // Restored before the check, since TearDown and the next SetUp rely on three cameras.
    numCamera = 3;
    EXPECT_EQ(s->m_CurCamera, 0);
}

TEST_F(CameraPage, AStoredExposureOutOfRangeIsClampedIntoBoxAndWorkingCopy)
{
    // The screen is already open with 22 for this camera; reopening copies the 300 into the
    // working copy. Showing camera 1 then brings box, working copy and camera down to 100 ms.
    s->hide();
    gpWPara->m_ExposeTime[1] = 300;
    SettingsTest::Open();
    KitTest::Tap(s->m_BtnPageCamera);
    KitTest::Tap(s->m_BtnSwitchCamera);
    EXPECT_EQ(s->m_EditExposeTime->value(), 100);
    EXPECT_EQ(gpWParaBak->m_ExposeTime[1], 100);
    EXPECT_EQ(Exposure(1), 100000.0);
}

TEST_F(CameraPage, RestoreDefaultsAsksFirst)
{
    // 40 differs from both the stored 11 and the factory 30, so a refused and an accepted restore
    // cannot be confused.
    s->m_EditExposeTime->setValue(40);
    login.yes = QDialog::Rejected;
    KitTest::Tap(s->m_BtnRestoreDefaults);
    ASSERT_EQ(login.texts.size(), 1);
    EXPECT_EQ(login.texts.at(0), ::Lan(527));
    EXPECT_EQ(s->m_EditExposeTime->value(), 40);
    EXPECT_EQ(Exposure(0), 40000.0);

    login.yes = QDialog::Accepted;
    KitTest::Tap(s->m_BtnRestoreDefaults);
    EXPECT_EQ(gpWParaBak->m_ExposeTime[0], 30);
    EXPECT_EQ(s->m_EditExposeTime->value(), 30);
    EXPECT_EQ(gpWParaBak->m_AdjustPlus[0], 32);   // factory gain 128 of 0..256
    EXPECT_EQ(s->m_EditAdjustPlus->value(), 32);
    EXPECT_EQ(Exposure(0), 30000.0);
    EXPECT_EQ(s->m_EditCaptureSpeed->value(), gpWParaBak->m_CaptureSpeed);
}

TEST_F(CameraPage, OneKeyExposureTakesWhatTheCameraSettledOn)
{
    // The simulated camera settles on 45600 us and gain 192. The exposure is cut to whole
    // milliseconds, 45 rather than 46, and the gain becomes 192 / 4 = 48.
    WriteFile(SimCamDir(0) + "/ae", "45600 192");
    KitTest::Tap(s->m_BtnAutoExpose);
    EXPECT_EQ(Ae(0), 1);
    EXPECT_TRUE(s->m_AutoExposeTimer->isActive());
    QTest::qWait(1000);
    EXPECT_EQ(gpWParaBak->m_ExposeTime[0], 11);   // nothing taken before the end
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s->m_AutoExposeTimer->isActive(); }, 3000));
    EXPECT_EQ(Ae(0), 0);
    EXPECT_EQ(gpWParaBak->m_ExposeTime[0], 45);
    EXPECT_EQ(gpWParaBak->m_AdjustPlus[0], 48);
    EXPECT_EQ(s->m_EditExposeTime->value(), 45);
    EXPECT_EQ(s->m_EditAdjustPlus->value(), 48);
    // The rounded-down value is written back, so the camera ends at 45000 us and matches the box
    // instead of keeping its own 45600.
    EXPECT_EQ(Exposure(0), 45000.0);
    EXPECT_EQ(Gain(0), 192);
    EXPECT_EQ(gpWPara->m_ExposeTime[0], 11);   // in force only after Confirm
}

TEST_F(CameraPage, OneKeyExposureKeepsTheGainOfAnEmptyRange)
{
    KitTest::Tap(s->m_BtnSwitchCamera);
    KitTest::Tap(s->m_BtnSwitchCamera);
    ASSERT_EQ(s->m_CurCamera, 2);
    WriteFile(SimCamDir(2) + "/ae", "50000 40");
    KitTest::Tap(s->m_BtnAutoExpose);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s->m_AutoExposeTimer->isActive(); }, 3500));
    EXPECT_EQ(gpWParaBak->m_ExposeTime[2], 50);
    // The range 40 to 40 has no width to place a gain in, so the stored 24 (8 * 3) stays while the
    // exposure is still taken.
    EXPECT_EQ(gpWParaBak->m_AdjustPlus[2], 24);
    EXPECT_EQ(s->m_EditAdjustPlus->value(), 24);
    EXPECT_EQ(Ae(2), 0);
}

TEST_F(CameraPage, OneKeyExposureEndsOnItsCameraWhenSwitchedMeanwhile)
{
    WriteFile(SimCamDir(0) + "/ae", "45600 192");
    // Camera 1 gets settled values of its own, so a run that wrongly carried over to it would show
    // as 99 instead of 22.
    WriteFile(SimCamDir(1) + "/ae", "99000 250");
    KitTest::Tap(s->m_BtnAutoExpose);
    ASSERT_EQ(Ae(0), 1);
    KitTest::Tap(s->m_BtnSwitchCamera);
    // The switch ends the run at once: automatic mode goes off and camera 0's values are taken
    // without waiting for the timer.
    EXPECT_EQ(Ae(0), 0);
    EXPECT_FALSE(s->m_AutoExposeTimer->isActive());
    EXPECT_EQ(gpWParaBak->m_ExposeTime[0], 45);
    EXPECT_EQ(gpWParaBak->m_AdjustPlus[0], 48);
    EXPECT_EQ(Exposure(0), 45000.0);
    // The second camera keeps its own values and never ran automatically.
    QTest::qWait(2300);
    EXPECT_EQ(Ae(1), 0);
    EXPECT_EQ(gpWParaBak->m_ExposeTime[1], 22);
    EXPECT_EQ(s->m_EditExposeTime->value(), 22);
    EXPECT_EQ(Exposure(1), 22000.0);
}

TEST_F(CameraPage, SimpleDisplayWithoutTheFactoryTickTogglesOnlyBarAndReordering)
{
    auto visible = [&] {
        QSet<QWidget*> v;
        // Only direct children are collected, since deeper widgets would vanish along with their
        // parents and blur the comparison.
        for (QWidget* w : s->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                v.insert(w);
        return v;
    };
    const QSet<QWidget*> before = visible();
    const QSet<QWidget*> toggled{s->m_BtnPageSystem, s->m_BtnPageCamera, s->m_BtnPageNetwork, s->m_BtnPageIO,
                                 s->m_BtnPageAdvanced, s->m_BtnConfirm, s->m_BtnCameraOrder};
    KitTest::Tap(s->m_BtnSimpleDisplay);
    EXPECT_TRUE(s->m_SimpleDisplay);
    EXPECT_EQ(s->m_BtnSimpleDisplay->text(), ::Lan(299));
    // Set differences in both directions: exactly the listed widgets disappear, and nothing that
    // was hidden comes up.
    EXPECT_EQ(before - visible(), toggled);
    EXPECT_TRUE((visible() - before).isEmpty());
    EXPECT_EQ(gpWin->m_CurCammer, 0);
    EXPECT_TRUE(gpWin->m_CammerWidget[0]->isVisible());
    KitTest::Shot(gpWin, QStringLiteral("settings-camera-simple"));
    KitTest::Tap(s->m_BtnSimpleDisplay);
    EXPECT_FALSE(s->m_SimpleDisplay);
    EXPECT_EQ(s->m_BtnSimpleDisplay->text(), ::Lan(300));
    EXPECT_EQ(visible(), before);
}

}  // namespace
