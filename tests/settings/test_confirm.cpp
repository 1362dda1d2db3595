// The settings confirmation on three simulated MindVision cameras: declining
// puts the camera values in force back, and a confirmed change sets up the
// detections, retrains or rebuilds position templates and shows its notes.

#include "settingsrig.h"

#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "kit/checkbox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/editbox.h"
#include "platform/camera/mindvision.h"
#include "platform/sysaction.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"

#include <QFile>
#include <QImage>
#include <QTimer>

#include <cstring>
#include <functional>

namespace {

using SettingsTest::SimCamDir;
using SettingsTest::WriteFile;

// Runs the settings confirmation against one main window with three cameras, shared by the tests
// through this global environment. The Apply fixture puts known values into the record in force,
// gpWPara, rebuilds the screen and confirms it once, so that later differences come from the test
// alone. A test then opens the screen, edits its controls or the working copy gpWParaBak, and
// calls accept. The outcome is read from the dialog texts in login, from the globals and the
// window's state, from the camera SDK and from the recogniser's masks and search rectangles. Two
// tables reuse the fixture, one for the detection set-up and one for retraining.
[[maybe_unused]] ::testing::Environment* const kWindow =
    ::testing::AddGlobalTestEnvironment(new SettingsTest::CameraWindow());

// The tests change one global record, one window and the cameras behind it, so the fixture keeps
// copies of the record and of gDNum and puts both back at the end.
class Apply : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(numCamera, 3);
        // Copied before a field is changed. gDNum is a global of its own, outside the record, and
        // is kept separately.
        saved = *gpWPara;
        keepDNum = gDNum;
        // The answer has to be yes before the confirmation at the end of SetUp, or that one would
        // be declined.
        login.yes = QDialog::Accepted;
        login.Install();
        SettingsTest::Cards({{QStringLiteral("eth0"), {"192.168.0.5", "255.255.255.0", "192.168.0.1"}}});
        gpWPara->m_FactoryParam = 1;
        gpWPara->m_EnableDefectDetect = 1;
        gpWPara->m_EnableCorrect = 0;
        gpWPara->m_SystemFunction = gpWPara->m_NewSystemFunction = SystemFunction::Standard;
        gpWPara->m_EnableProdDetect = 1;
        gpWPara->m_DetectEnable[0] = gpWPara->m_DetectEnable[1] = 1;
        gDNum = 2;
        for (int c = 0; c < 3; ++c) {
            // The values differ by camera, exposures 11, 22, 33 and gains 8, 16, 24, so a value
            // given to the wrong camera shows.
            gpWPara->m_ExposeTime[c] = 11 * (c + 1);
            gpWPara->m_AdjustPlus[c] = 8 * (c + 1);
        }
        // Rebuilt after the fields are set, so that the screen is made for the Standard function.
        s = SettingsTest::Rebuild(1);
        // The record in force as the controls give it back.
        SettingsTest::Open();
        // A control may give a value back changed. Confirming here settles such differences, and
        // the texts it caused are dropped.
        s->accept();
        login.texts.clear();
    }
    void TearDown() override
    {
        s->hide();
        // Dialogs must no longer be answered through this fixture's login, which is about to be
        // destroyed.
        ModalHook::set({});
        *gpWPara = saved;
        gDNum = keepDNum;
        gLan = 0;
    }
    CameraHandle Cam(int c) { return gpWin->m_CammerWidget[c]->m_MindCam; }
    double Exposure(int c)
    {
        // Starts at -1, so that a read that delivers nothing cannot pass for an exposure.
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
    CammerRecong* Recong(int c) { return gpWin->m_CammerWidget[c]->m_Recong; }

    WizardParaWidget* s = nullptr;
    SettingsTest::LoginCounter login;
    WizardPara saved;
    int keepDNum = 2;
};

TEST_F(Apply, DeclineGivesCamera2ItsExposureBackAndLeavesTheOthers)
{
    SettingsTest::Open();
    s->m_Page = SettingsPage::CameraParam;
    s->DoChangePage();
    KitTest::Tap(s->m_BtnSwitchCamera);
    // The page starts at camera index 0, and one tap leads to index 1, the operator's camera 2.
    ASSERT_EQ(s->m_CurCamera, 1);
    s->m_EditExposeTime->setValue(45);
    // The edit reaches the camera before the confirmation: 45 in the box is 45000 at the SDK,
    // which counts in microseconds.
    ASSERT_EQ(Exposure(1), 45000);
    // Camera 1 set by other means: a decline does not touch it.
    CameraSetExposureTime(Cam(0), 77000);
    // Camera index 2 was not edited either; its gain is compared after the decline.
    const int gain2 = Gain(2);
    login.yes = QDialog::Rejected;
    s->accept();
    EXPECT_EQ(login.texts, QStringList{Lan(234)});
    EXPECT_TRUE(*gpWParaBak == *gpWPara);
    // The old exposure comes from the record in force, in milliseconds, hence the factor of 1000.
    EXPECT_EQ(Exposure(1), gpWPara->m_ExposeTime[1] * 1000.0);
    EXPECT_EQ(Exposure(0), 77000);
    EXPECT_EQ(Gain(2), gain2);
    EXPECT_FALSE(s->isVisible());
}

TEST_F(Apply, DeclineAfterAutomaticShadingReappliesEveryCamera)
{
    SettingsTest::Open();
    // Flipped from the value in force, so it is a change whichever way the record stands.
    s->m_ChkAutoShading->setValue(gpWPara->m_AutoShading ? 0 : 1);
    // The cameras get 70000, 70001 and 70002 behind the screen's back. Unlike the decline of a
    // single exposure, this one has to overwrite all three.
    for (int c = 0; c < 3; ++c)
        CameraSetExposureTime(Cam(c), 70000 + c);
    login.yes = QDialog::Rejected;
    s->accept();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Exposure(c), gpWPara->m_ExposeTime[c] * 1000.0) << c;
}

// --- the detection set-up as a table ---

struct ApplyRow {
    const char* name;
    std::function<void()> inForce;                 // before the screen opens
    std::function<void(WizardParaWidget*)> edit;   // controls and working copy
    std::function<void()> check;
    // Text numbers of the notes expected after the question, in the order they are shown.
    QList<int> notes;                              // after the question
};
KIT_ROW_PRINTER(ApplyRow)

void Multi(int n, std::initializer_list<int> steps)
{
    WizardPara& p = *gpWPara;
    // Both function fields get the same value, so the function itself is no change that waits for
    // a start.
    p.m_SystemFunction = p.m_NewSystemFunction = SystemFunction::MultiDetect;
    p.m_DetectNum = n;
    gDNum = n;
    int d = 0;
    // Entries beyond the given list keep what they held before.
    for (int st : steps)
        p.m_DetectStep[d++] = st;
    for (int k = 0; k < 8; ++k) {
        // The inputs repeat as 0, 1, 2, 0, 1, 2, 0, 1 over the eight steps.
        p.m_StepTrigIn[k] = k % 3;
        p.m_DetectEnable[k] = k < n;
        // The 1 here and the 3 in the fail states are marks: a detection that is set up again has
        // them cleared to 0, one left alone keeps them.
        gpWin->m_CamMask[k] = 1;
        for (int c = 0; c < 3; ++c)
            gpWin->m_FailImageState[c][k] = 3;
    }
    gpWin->m_CurDetect = 0;
}

const ApplyRow kApplyRows[] = {
    {"MultiFourToThree", [] { Multi(4, {0, 1, 2, 3}); },
     [](WizardParaWidget*) { gpWParaBak->m_DetectNum = 3; },
     [] {
         EXPECT_EQ(gDNum, 3);
         EXPECT_EQ(gpWPara->m_DetectSlotNum, 3);
         EXPECT_EQ(gpWin->m_DrawROIWidget->m_DetectCombo->count(), 3);
         EXPECT_EQ(gpWPara->m_DetectEnable[3], 0);
         // -1 stands for no trigger input, and the dropped detection is disabled as well.
         EXPECT_EQ(gpWPara->m_DetectTrigIn[3], -1);
         // Multi had set this to 0. After the number changed it points at the last of the three
         // detections.
         EXPECT_EQ(gpWin->m_CurDetect, 2);
         for (int d = 0; d < 3; ++d) {
             EXPECT_EQ(gpWin->m_CamMask[d], 0) << d;
             EXPECT_EQ(gpWin->m_FailImageState[1][d], 0) << d;
             EXPECT_EQ(gpWPara->m_DetectEnable[d], 1) << d;
         }
         // Detection 3 lies beyond the new number, so the mark made by Multi is still there.
         EXPECT_EQ(gpWin->m_CamMask[3], 1);
         // Multi gave step 2 the input 2; the expected value is the TriginNo entry less one.
         EXPECT_EQ(gpWPara->m_DetectTrigIn[2], TriginNo[2] - 1);
     },
     {}},
    {"MultiStepMinusOneAndProductOff", [] { Multi(6, {0, 1, 2, 3, 4, -1}); },
     [](WizardParaWidget* s) { s->m_ChkEnableProdDetect->setValue(0); },
     [] {
         // Two detections are off for different reasons: 0 because the product detection was
         // unticked, 5 because its step is -1. Both lose their trigger input, and the number of
         // detections stays.
         EXPECT_EQ(gDNum, 6);
         EXPECT_EQ(gpWPara->m_DetectEnable[0], 0);
         EXPECT_EQ(gpWPara->m_DetectTrigIn[0], -1);
         EXPECT_EQ(gpWPara->m_DetectEnable[5], 0);
         EXPECT_EQ(gpWPara->m_DetectTrigIn[5], -1);
         for (int d = 1; d < 5; ++d)
             EXPECT_EQ(gpWPara->m_DetectEnable[d], 1) << d;
         EXPECT_EQ(gpWPara->m_DetectTrigIn[1], TriginNo[1] - 1);
         EXPECT_EQ(gpWin->m_CurDetect, 0);   // the number stayed
     },
     {}},
    {"TurntableRightMoldSemiAuto",
     [] {
         gpWPara->m_SystemFunction = gpWPara->m_NewSystemFunction = SystemFunction::Turntable;
         gpWPara->m_MoldSide = MoldSide::LeftMold;
         gDNum = 4;
         // A value other than the expected 0, so the check shows that the confirmation reset it.
         gpWin->m_MouldSide = 1;
     },
     [](WizardParaWidget* s) {
         s->m_ComboMoldSide->setCurrentIndex(MoldSide::RightMold);
         s->m_ChkSemiAuto->setValue(1);
         s->m_ChkEnableProdDetect->setValue(1);
     },
     [] {
         // The right mould uses detections 2 and 3 of the four, so 0 and 1 are disabled.
         EXPECT_EQ((std::vector<int>(gpWPara->m_DetectEnable, gpWPara->m_DetectEnable + 4)), (std::vector<int>{0, 0, 1, 1}));
         EXPECT_EQ(gpWPara->m_DetectTrigIn[0], 3);
         EXPECT_EQ(gpWPara->m_DetectTrigIn[1], 2);
         EXPECT_EQ(gpWin->m_MouldSide, 0);
         EXPECT_EQ(gDNum, 4);
     },
     {}},
    {"StandardProductNgPulseOn",
     [] {
         gpWPara->m_ThimblePulseNoAlarm = 0;
         // Outputs 4 to 7 start closed, so the Open expected below can come from the confirmation
         // alone.
         for (int i = 4; i < 8; ++i)
             gpWPara->m_OutputInitState[i] = OutputInitState::Close;
     },
     [](WizardParaWidget* s) { s->m_ChkThimblePulseNoAlarm->setValue(1); },
     [] {
         for (int i = 4; i < 8; ++i)
             EXPECT_EQ(gpWPara->m_OutputInitState[i], OutputInitState::Open) << i;
         EXPECT_EQ(gDNum, 2);
     },
     {}},
    {"StandardProductNgPulseOff",
     [] {
         gpWPara->m_ThimblePulseNoAlarm = 1;
         // The reverse of the row above: the outputs start open and have to end closed.
         for (int i = 4; i < 8; ++i)
             gpWPara->m_OutputInitState[i] = OutputInitState::Open;
     },
     [](WizardParaWidget* s) { s->m_ChkThimblePulseNoAlarm->setValue(0); },
     [] {
         for (int i = 4; i < 8; ++i)
             EXPECT_EQ(gpWPara->m_OutputInitState[i], OutputInitState::Close) << i;
     },
     {}},
    {"StandardToTwoColorWaitsForTheStart",
     [] {
         gpWPara->m_DetectEnable[2] = gpWPara->m_DetectEnable[3] = 0;
         gpWPara->m_DetectTrigIn[0] = 0;
         gpWPara->m_DetectTrigIn[1] = 0;
     },
     [](WizardParaWidget* s) {
         s->m_ComboSystemFunction->setCurrentIndex(SystemFunction::TwoColor);
         s->m_ComboMoldSide->setCurrentIndex(MoldSide::RightMold);
     },
     [] {
         // The chosen function waits in m_NewSystemFunction. Function, enabled detections, trigger
         // input and number in force stay those of Standard.
         EXPECT_EQ(gpWPara->m_NewSystemFunction, SystemFunction::TwoColor);
         EXPECT_EQ(gpWPara->m_SystemFunction, SystemFunction::Standard);
         EXPECT_EQ((std::vector<int>(gpWPara->m_DetectEnable, gpWPara->m_DetectEnable + 4)), (std::vector<int>{1, 1, 0, 0}));
         EXPECT_EQ(gpWPara->m_DetectTrigIn[1], 0);
         EXPECT_EQ(gDNum, 2);
         // gDNum is put back after the load, so that reading the stored record cannot disturb the
         // number in force.
         const int keep = gDNum;
         WizardPara stored;
         stored.LoadDatafromFile(gpWin->m_QueryIn, gpWin->m_QueryT);
         gDNum = keep;
         EXPECT_EQ(stored.m_NewSystemFunction, SystemFunction::TwoColor);
     },
     {277}},
    {"NotesInOrder", [] {},
     [](WizardParaWidget* s) {
         // Each edit takes a value other than the one in force: 5, or 6 when 5 is set already, and
         // the next serial port, going back to the first after the last.
         s->m_EditMaxMoldNum->setValue(gpWPara->m_MaxMoldNum == 5 ? 6 : 5);
         s->m_ComboSerialPort->setCurrentIndex((gpWPara->m_SerialPort + 1) % s->m_ComboSerialPort->count());
         s->m_ComboSystemFunction->setCurrentIndex(SystemFunction::AutoParts);
     },
     [] {
         // Within the pair the function is set up at once.
         EXPECT_EQ(gpWPara->m_SystemFunction, SystemFunction::AutoParts);
         EXPECT_EQ(gDNum, 2);
     },
     {276, 309, 277}},
};

class ApplyTable : public Apply, public ::testing::WithParamInterface<ApplyRow> {};

TEST_P(ApplyTable, SetUpAndNotes)
{
    const ApplyRow& r = GetParam();
    // The screen is closed while the row changes the record, and opened afterwards so that it
    // shows the new values.
    s->hide();
    r.inForce();
    SettingsTest::Open();
    r.edit(s);
    s->accept();
    // The question comes first and the row's notes follow, so the comparison also checks their
    // order.
    QStringList notes{Lan(234)};
    for (int e : r.notes)
        notes << Lan(e);
    EXPECT_EQ(login.texts, notes);
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(*gpWParaBak == *gpWPara);
    r.check();
    // Every enabled detection of every camera is trained.
    for (int c = 0; c < 3; ++c)
        for (int d = 0; d < gDNum; ++d)
            if (gpWPara->m_DetectEnable[d] && r.notes.isEmpty())
                EXPECT_FALSE(Recong(c)->m_InspectMask[d].empty()) << c << " " << d;
}

KIT_TABLE(ApplyTable, kApplyRows);

// --- retraining against position templates, on the recogniser's own state ---

struct TrainRow {
    const char* name;
    std::function<void(WizardParaWidget*)> edit;
    // Whether the confirmation is expected to fill the search rectangle, the trace of a rebuilt
    // position template.
    bool shapes;
    // Whether it is expected to fill the inspection mask, the trace of a retraining.
    bool trained;
};
KIT_ROW_PRINTER(TrainRow)

const TrainRow kTrainRows[] = {
    {"MultiplierRetrainsOnly",
     [](WizardParaWidget* s) { s->m_EditDifferenceMultiplier->setValue(gpWPara->m_DifferenceMultiplier == 3 ? 4 : 3); },
     false, true},
    {"RotationRangeRebuildsTemplatesOnly",
     [](WizardParaWidget* s) { s->m_EditRotateAngle->setValue(gpWPara->m_RotateAngle == 5 ? 6 : 5); }, true, false},
    {"ProductDetectionDoesBoth", [](WizardParaWidget* s) { s->m_ChkEnableProdDetect->setValue(0); }, true, true},
};

class Train : public Apply, public ::testing::WithParamInterface<TrainRow> {};

TEST_P(Train, RecogniserState)
{
    const TrainRow& r = GetParam();
    SettingsTest::Open();
    for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 2; ++d) {
            // Both traces are emptied before the edit, so whatever is there afterwards was made by
            // this confirmation.
            Recong(c)->m_InspectMask[d] = cv::Mat();
            Recong(c)->m_SearchRect[d] = cv::Rect();
        }
    r.edit(s);
    s->accept();
    for (int c = 0; c < 3; ++c) {
        // Detection 1, the mould detection, is looked at because one row switches the product
        // detection off.
        EXPECT_EQ(Recong(c)->m_SearchRect[1].width > 0, r.shapes) << c;
        EXPECT_EQ(!Recong(c)->m_InspectMask[1].empty(), r.trained) << c;
    }
}

KIT_TABLE(Train, kTrainRows);

}  // namespace

namespace {

// Region writes refused by the file while the parameter rows are taken.
void RefuseRegionWrites(bool refuse)
{
    // Three triggers on each camera's region table abort its inserts, updates and deletes. The
    // table of the parameter rows has none, so the record itself can still be stored.
    for (int c = 0; c < 3; ++c)
        for (const char* op : {"INSERT", "UPDATE", "DELETE"}) {
            // The name is made from the operation and the camera, as in refuse_INSERT_cammer0, so
            // the call with false finds the triggers that the call with true created.
            const QString name = QStringLiteral("refuse_%1_cammer%2").arg(QLatin1String(op)).arg(c);
            TestEnv::queryRows(QStringLiteral("PARAM.db"),
                               refuse ? QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON cammer%3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                            .arg(name, QLatin1String(op)).arg(c)
                                      : QStringLiteral("DROP TRIGGER %1").arg(name));
        }
}

}  // namespace

// The confirmation copies the product detection's regions to the mould
// detection; when the file does not take the copy, the operator is told and
// the regions in force stay as the file holds them.
TEST_F(Apply, ARegionCopyTheFileDoesNotTakeIsToldAndLeavesTheRegionsInForce)
{
    CammerWidget* v = gpWin->m_CammerWidget[0];
    // The regions are shared with later tests, and this copy is put back at the end.
    const auto keep = v->KeepRegions();
    // The live and the edited set start alike: one rectangle for the product detection and none
    // for the mould detection, so a copy would raise the second count to 1.
    for (CammerSingleton* st : {v->m_LiveSet, v->m_EditSet}) {
        st->m_RoiCount[0] = 1;
        st->m_RoiCount[1] = 0;
        st->m_Shape[0][0] = RoiShape::Rect;
        st->m_Algorithm[0][0] = RoiAlgorithm::Defect;
        st->m_ParamA[0][0] = 3;
        st->m_Rect[0][0] = ClustomRect(10, 10, 40, 40);
        st->m_Rect[0][0].setImageRect(ScreenShapeArea());
    }
    v->m_LiveMask[0][0] = v->m_LiveSet->m_Rect[0][0].UpdateMask();
    // The rows as they are before the attempt; the same query afterwards must give the same list.
    const QStringList rows = TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT name, value FROM cammer0 ORDER BY name"));
    RefuseRegionWrites(true);
    // The option is off before the screen opens, so that ticking it is a change.
    gpWPara->m_TwoSameParam = 0;
    SettingsTest::Open();
    s->m_ChkTwoSameParam->setValue(1);
    s->accept();
    // Dropped right after the confirmation, so that later writes to the region tables are taken
    // again.
    RefuseRegionWrites(false);
    EXPECT_EQ(login.texts, (QStringList{::Lan(234), ::Lan(553)}));
    EXPECT_EQ(gpWPara->m_TwoSameParam, 1) << "the record itself was stored";
    // Neither the live count nor the live mask of the mould detection may run ahead of the file.
    EXPECT_EQ(v->m_LiveSet->m_RoiCount[1], 0);
    EXPECT_TRUE(v->m_LiveMask[1][0].empty());
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT name, value FROM cammer0 ORDER BY name")), rows);
    v->PutBackRegions(*keep);
}
