// The settings screen on the offscreen platform: page navigation with the
// login rules, opening and hiding, the title bar, the page rules, the
// MultiDetect build, the volume and pictures of every page.

#include "settingsrig.h"

#include "engine/alsatools.h"
#include "kit/checkbox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/cslider.h"
#include "kit/edit.h"
#include "kit/editbox.h"
#include "kit/editip.h"
#include "kit/numberinput.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTableView>

#include <array>
#include <functional>

KIT_WINDOW();

using SettingsTest::Login;
using SettingsTest::Shown;

namespace {

// Replaces the whole content. The file is closed on return, so code that reads it next finds all
// the data. A failed ASSERT leaves only this helper; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Gives each test a newly built screen over a known record: Standard function, no password
// required, nobody logged in and two network cards. Tests change gpWPara, then call Open to have
// the boxes filled from it. What is fixed when the screen is built needs another Rebuild.
class Screen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = *gpWPara;
        login.Install();
        gpWin->m_LoginLevel = LoginLevel::None;
        gpWPara->m_IsPswUsed = 0;
        gpWPara->m_SystemFunction = SystemFunction::Standard;
        // The two fields are separate things: m_SystemFunction is the function in force,
        // m_NewSystemFunction the one chosen for later. Both start as Standard, so a row that
        // changes only one of them shows which one a rule follows.
        gpWPara->m_NewSystemFunction = SystemFunction::Standard;
        gisCut = 0;
        SettingsTest::Cards({{QStringLiteral("eth0"), {"192.168.0.5", "255.255.255.0", "192.168.0.1"}},
                             {QStringLiteral("eth1"), {"10.0.0.5", "255.0.0.0", "10.0.0.1"}}},
                            {{QStringLiteral("eth0"), QStringLiteral("00:11:22:33:44:55")}});
        // Comes last because the build already reads the record and the cards set above.
        s = SettingsTest::Rebuild(Lan());
    }
    void TearDown() override
    {
        s->hide();
        KitTest::ReclaimKeypads();
        ModalHook::set({});
        // These globals outlive the screen, so they are put back for the tests that follow.
        gLan = 0;
        gisCut = 0;
        *gpWPara = saved;
    }
    // This member hides the global function of the same name inside the fixtures, which is why the
    // tests write ::Lan(...) when they want a text.
    virtual int Lan() const { return 0; }
    void Open() { SettingsTest::Open(); }
    // Goes to a page without the login (for the page rules).
    void Page(int page)
    {
        // DoChangePage takes the page from m_Page, so this must be set first. The login check
        // belongs to the page buttons and is passed by here.
        s->m_Page = page;
        s->DoChangePage();
    }

    WizardParaWidget* s = nullptr;
    SettingsTest::LoginCounter login;
    WizardPara saved;
};

class ScreenLanguages : public Screen, public ::testing::WithParamInterface<int>
{
protected:
    // SetUp runs after construction, so its call to Lan() reaches this override and the screen is
    // built in the language of the parameter.
    int Lan() const override { return GetParam(); }
};

// --- navigation ---

struct NavRow {
    const char* name;
    int button;         // 0..4: the page bar's page buttons
    int before;         // login level before
    Login answer;
    int page;           // page shown afterwards
    int asked;          // logins asked
};
KIT_ROW_PRINTER(NavRow)

ColorButton* PageButton(WizardParaWidget* s, int k)
{
    // The order must match the button numbers in NavRow; k has to be within 0 to 4.
    ColorButton* b[5] = {s->m_BtnPageSystem, s->m_BtnPageCamera, s->m_BtnPageNetwork, s->m_BtnPageIO,
                         s->m_BtnPageAdvanced};
    return b[k];
}

// Each run starts on the Camera page, so a refused login shows as CameraParam with one login
// asked. The rows with the Advanced level answer Refused on purpose: if a login were asked after
// all, the page would not change and the row would fail. IORefused shows that the Primary level is
// not enough.
const NavRow kNavRows[] = {
    {"SystemNeedsNoLogin", 0, LoginLevel::None, Login::Refused, SettingsPage::SystemParam, 0},
    {"CameraNeedsNoLogin", 1, LoginLevel::None, Login::Refused, SettingsPage::CameraParam, 0},
    {"NetworkRefused", 2, LoginLevel::None, Login::Refused, SettingsPage::CameraParam, 1},
    {"NetworkGranted", 2, LoginLevel::None, Login::Granted, SettingsPage::NetworkParam, 1},
    {"NetworkAlreadyAdvanced", 2, LoginLevel::Advanced, Login::Refused, SettingsPage::NetworkParam, 0},
    {"IORefused", 3, LoginLevel::Primary, Login::Refused, SettingsPage::CameraParam, 1},
    {"IOGranted", 3, LoginLevel::None, Login::Granted, SettingsPage::InputOutput, 1},
    {"IOAlreadyAdvanced", 3, LoginLevel::Advanced, Login::Refused, SettingsPage::InputOutput, 0},
    {"AdvancedRefused", 4, LoginLevel::None, Login::Refused, SettingsPage::CameraParam, 1},
    {"AdvancedGranted", 4, LoginLevel::None, Login::Granted, SettingsPage::AdvancedParam, 1},
    {"AdvancedAlreadyAdvanced", 4, LoginLevel::Advanced, Login::Refused, SettingsPage::AdvancedParam, 0},
};

class Navigation : public Screen, public ::testing::WithParamInterface<NavRow>
{
};

TEST_P(Navigation, PageButtonsWithTheLoginRules)
{
    const NavRow& r = GetParam();
    Open();
    // Start from the Camera page, so that the System button really switches.
    KitTest::Tap(s->m_BtnPageCamera);
    ASSERT_EQ(s->m_Page, SettingsPage::CameraParam);
    gpWin->m_LoginLevel = r.before;
    login.answer = r.answer;
    // A marker that reading the cards again would overwrite. Whether it survives tells if a
    // re-read took place.
    gpNet->m_NetCard.m_HostName = QStringLiteral("marker");
    KitTest::Tap(PageButton(s, r.button));
    EXPECT_EQ(s->m_Page, r.page);
    EXPECT_EQ(login.asked, r.asked);
    // The page number is the index into the list of title texts: page 2, for example, takes entry
    // 328.
    EXPECT_EQ(s->PageTitle(), ::Lan(std::array<int, 6>{215, 260, 328, 259, 229, 206}[r.page]));
    // The cards in force are read again only on entering the Network page.
    EXPECT_EQ(gpNet->m_NetCard.m_HostName == QStringLiteral("marker"), r.page != SettingsPage::NetworkParam);

    // The button of the page shown does nothing: no login, no re-read.
    login.asked = 0;
    // Logged out again, so that a press which was not ignored would have to ask for a login and be
    // counted.
    gpWin->m_LoginLevel = LoginLevel::None;
    gpNet->m_NetCard.m_HostName = QStringLiteral("marker");
    // Picks the button of the page now shown. After a refusal that is still the Camera button,
    // number 1; otherwise it is the button just pressed.
    KitTest::Tap(PageButton(s, r.page == SettingsPage::CameraParam ? 1 : r.button));
    EXPECT_EQ(s->m_Page, r.page);
    EXPECT_EQ(login.asked, 0);
    EXPECT_EQ(gpNet->m_NetCard.m_HostName, QStringLiteral("marker"));
}

KIT_TABLE(Navigation, kNavRows);

// Each pass leaves unsaved entries on one page, hides the screen and opens it again. The entries
// differ from the stored values, 9 against 4 and 7 against 3, so a box that was not refilled is
// noticed.
TEST_P(ScreenLanguages, HidingOnAnyPageReopensOnTheSystemPageRefilled)
{
    gpWPara->m_FrontAutoCheckTime = 4;
    gpWPara->m_ExposeTime[0] = 22;
    gpWPara->m_MinimumSize = 3;
    for (int page : {SettingsPage::SystemParam, SettingsPage::CameraParam, SettingsPage::NetworkParam,
                     SettingsPage::InputOutput, SettingsPage::AdvancedParam, SettingsPage::OpRecord}) {
        SCOPED_TRACE(page);
        Open();
        Page(page);
        s->m_EditReCheck->setValue(9);
        s->m_EditMinimumSize->setValue(7);
        s->m_CurCamera = 1;
        s->m_EditGroupName->setText(QStringLiteral("typed"));
        s->m_EditNewPassword->setText(QStringLiteral("1234"));
        gpNumPad->show();
        gpNumCharPad->show();
        s->hide();
        // Hiding the screen must take both keypads with it; otherwise they would stay without a
        // box to type into.
        EXPECT_FALSE(gpNumPad->isVisible());
        EXPECT_FALSE(gpNumCharPad->isVisible());
        Open();
        EXPECT_EQ(s->m_Page, SettingsPage::SystemParam);
        EXPECT_EQ(s->m_CurCamera, 0);
        EXPECT_EQ(s->m_EditReCheck->value(), 4);
        EXPECT_EQ(s->m_EditMinimumSize->value(), 3);
        // 22 is stored for camera 0 only, so this also depends on the camera index having gone
        // back from 1 to 0.
        EXPECT_EQ(s->m_EditExposeTime->value(), 22);
        EXPECT_TRUE(s->m_EditGroupName->text().isEmpty());
        EXPECT_TRUE(s->m_EditNewPassword->text().isEmpty());
        EXPECT_FALSE(gpNumPad->isVisible());
        EXPECT_FALSE(gpNumCharPad->isVisible());
        // m_Page alone would not show that the controls were switched, so one box of the System
        // page and one of the Camera page are looked at as well.
        EXPECT_TRUE(Shown(s->m_EditReCheck));
        EXPECT_FALSE(Shown(s->m_EditExposeTime));
        s->hide();
    }
}

TEST_F(Screen, BuiltOutsideMultiDetectHasNoMultiDetectControls)
{
    EXPECT_FALSE(s->IsMultiBuilt());
    // Outside a MultiDetect build only the first two delay boxes and the first four output boxes
    // are created. The other entries stay null, and code that walks these arrays must allow for
    // that.
    for (int k = 2; k < 8; ++k)
        EXPECT_EQ(s->m_EditTrigDelay[k], nullptr);
    for (int k = 4; k < 9; ++k)
        EXPECT_EQ(s->m_ComboOutputInitState[k], nullptr);
    // The function in force turning to MultiDetect takes effect only with a new build.
    gpWPara->m_SystemFunction = SystemFunction::MultiDetect;
    gpWPara->m_DetectNum = 5;
    gpWPara->m_FactoryParam = 1;
    Open();
    // The record now asks for MultiDetect with five detections and the factory controls, while the
    // screen was built without them. Showing each page must cope with the null entries.
    for (int page = 0; page < 6; ++page)
        Page(page);
    // The titles are still the plain ones, not the numbered titles of a MultiDetect build.
    EXPECT_EQ(s->m_EditTrigDelay[0]->m_TitleLabel->text(), ::Lan(161));
    EXPECT_EQ(s->m_EditReCheck->m_TitleLabel->text(), ::Lan(167));
}

TEST_P(ScreenLanguages, TitleBar)
{
    // Only the first word of the first line is kept. The screen is rebuilt after the file is
    // written, and again after it is removed, since the text is taken up during the build.
    WriteFile(QStringLiteral("serialNB.txt"), "MM-2207-0031  second words\nline two");
    s = SettingsTest::Rebuild(GetParam());
    EXPECT_EQ(s->m_SerialText, QStringLiteral("MM-2207-0031"));
    EXPECT_EQ(s->VersionText(), QStringLiteral("V13.0.27.10"));
    // Needs no rebuild: VersionText looks at gisCut on each call, and only the leading letter
    // changes, from V to T.
    gisCut = 1;
    EXPECT_EQ(s->VersionText(), QStringLiteral("T13.0.27.10"));
    const int titles[6] = {215, 260, 328, 259, 229, 206};
    Open();
    for (int page = 0; page < 6; ++page) {
        Page(page);
        EXPECT_EQ(s->PageTitle(), ::Lan(titles[page]));
    }
    QFile::remove(QStringLiteral("serialNB.txt"));
    // A missing file gives an empty text and does not stop the build.
    s = SettingsTest::Rebuild(GetParam());
    EXPECT_TRUE(s->m_SerialText.isEmpty());
}

// --- page rules ---

struct RuleRow {
    // One rule and how to reach it: stored changes the record, the screen opens, act works on the
    // boxes, then the page is shown and both lists are checked. The lists are functions because
    // the widgets do not exist when the table is set up and are built anew for each test.
    const char* name;
    std::function<void(WizardPara&)> stored;                  // the record in force before opening
    std::function<void(WizardParaWidget*)> act;               // on the open screen, before the page is shown
    int page;
    std::function<QList<QWidget*>(WizardParaWidget*)> shown;
    std::function<QList<QWidget*>(WizardParaWidget*)> hidden;
};
KIT_ROW_PRINTER(RuleRow)

QList<QWidget*> CameraFactory(WizardParaWidget* s)
{
    // The same list serves as shown with the factory tick and as hidden without it, so the two
    // rows cannot drift apart.
    return {s->m_EditSharp,        s->m_EditContrast,    s->m_EditGamma,      s->m_EditCaptureSpeed, s->m_ChkAutoShading,
            s->m_ChkProhibitOptimize, s->m_ChkColorCamera, s->m_ChkGrayChannel, s->m_ChkExternalTrigger,
            s->m_ChkDisplayDetail, s->m_ChkDefectDetect, s->m_ChkSpotDetect,  s->m_ChkIgnoreArea,    s->m_ChkManualEdit,
            s->m_ChkBlackSpotArea, s->m_ChkWhiteSpotArea, s->m_ChkWhiteSpotNum, s->m_ChkSimilarity};
}
QList<QWidget*> Reporting(WizardParaWidget* s)
{
    return {s->m_EditHostName, s->m_ChkUseCard, s->m_BtnTestConnection, s->m_ComboVideoType, s->m_ComboVideoFps,
            s->m_BtnOtherNet};
}
QList<QWidget*> IOFactory(WizardParaWidget* s)
{
    // Only the first four output boxes; the entries from index 4 on are null in the Standard build
    // these rows use.
    return {s->m_ComboOutputInitState[0], s->m_ComboOutputInitState[1], s->m_ComboOutputInitState[2],
            s->m_ComboOutputInitState[3]};
}
// An empty list: that side of the row checks nothing.
auto None = [](WizardParaWidget*) { return QList<QWidget*>{}; };
// Leaves the record as the fixture's SetUp made it.
auto Keep = [](WizardPara&) {};
auto Nothing = [](WizardParaWidget*) {};

// Most rows show that a page follows the boxes as they stand on the screen, before any Confirm: a
// stored factory flag that has been unticked hides the idle states. The template auto-update box
// is different. It appears with AutoParts in force but not when AutoParts is merely chosen in the
// box. The indexes chosen there are 1 two-colour, 2 turntable, 3 AutoParts and 4 MultiDetect.
const RuleRow kRuleRows[] = {
    {"CameraWithoutFactoryTick", Keep, Nothing, SettingsPage::CameraParam,
     [](WizardParaWidget* s) {
         return QList<QWidget*>{s->m_BtnSimpleDisplay, s->m_BtnSwitchCamera, s->m_BtnAutoExpose, s->m_BtnRestoreDefaults,
                                s->m_BtnCameraOrder, s->m_EditExposeTime, s->m_EditAdjustPlus};
     },
     CameraFactory},
    {"FactoryTickShowsCameraFactoryControls", Keep, [](WizardParaWidget* s) { s->m_ChkFactoryParam->setValue(1); },
     SettingsPage::CameraParam, CameraFactory, None},
    {"FactoryTickShowsTheSerialPort", Keep, [](WizardParaWidget* s) { s->m_ChkFactoryParam->setValue(1); },
     SettingsPage::NetworkParam, [](WizardParaWidget* s) { return QList<QWidget*>{s->m_ComboSerialPort}; }, None},
    {"NoFactoryTickNoSerialPort", Keep, Nothing, SettingsPage::NetworkParam, None,
     [](WizardParaWidget* s) { return QList<QWidget*>{s->m_ComboSerialPort}; }},
    {"FactoryTickShowsTheIdleStates", Keep, [](WizardParaWidget* s) { s->m_ChkFactoryParam->setValue(1); },
     SettingsPage::InputOutput, IOFactory, None},
    {"StoredFactoryUntickedHidesIdleStates", [](WizardPara& p) { p.m_FactoryParam = 1; },
     [](WizardParaWidget* s) { s->m_ChkFactoryParam->setValue(0); }, SettingsPage::InputOutput, None, IOFactory},
    {"DisplayAllParametersHidesFilterAndArea", [](WizardPara& p) { p.m_EnableDisplayDetail = 1; }, Nothing,
     SettingsPage::SystemParam, None,
     [](WizardParaWidget* s) { return QList<QWidget*>{s->m_EditMinimumSize, s->m_EditMinimumArea}; }},
    {"UntickingDisplayAllShowsFilterAndArea", [](WizardPara& p) { p.m_EnableDisplayDetail = 1; },
     [](WizardParaWidget* s) { s->m_ChkDisplayDetail->setValue(0); }, SettingsPage::SystemParam,
     [](WizardParaWidget* s) { return QList<QWidget*>{s->m_EditMinimumSize, s->m_EditMinimumArea}; }, None},
    {"StoredReportingShowsItsControls", [](WizardPara& p) { p.m_UseCntNet = 1; }, Nothing, SettingsPage::NetworkParam,
     Reporting, None},
    {"ReportingTickStaysAcrossPages",
     Keep,
     [](WizardParaWidget* s) {
         // Ticks the box, leaves for the System page and lets the test come back. The tick is not
         // stored anywhere yet, so the controls reappear only if the page goes by the box.
         s->m_Page = SettingsPage::NetworkParam;
         s->DoChangePage();
         s->m_ChkUseCntNet->setValue(1);
         EXPECT_TRUE(Shown(s->m_BtnOtherNet));   // at once
         s->m_Page = SettingsPage::SystemParam;
         s->DoChangePage();
         // The tick alone is not enough to show the controls; their page must be the one
         // displayed.
         EXPECT_FALSE(Shown(s->m_BtnOtherNet));
     },
     SettingsPage::NetworkParam, Reporting, None},
    {"UntickingReportingHidesAtOnce", [](WizardPara& p) { p.m_UseCntNet = 1; },
     [](WizardParaWidget* s) {
         // The page has to be shown first, so that the controls are visible and their vanishing is
         // caused by the tick.
         s->m_Page = SettingsPage::NetworkParam;
         s->DoChangePage();
         s->m_ChkUseCntNet->setValue(0);
         for (QWidget* w : Reporting(s))
             EXPECT_FALSE(Shown(w));
         // The flag must follow the untick along with the controls.
         EXPECT_FALSE(s->m_CntNetShown);
     },
     SettingsPage::NetworkParam, None, Reporting},
    {"TwoColorShowsTheMouldSide", Keep, [](WizardParaWidget* s) { s->m_ComboSystemFunction->setCurrentIndex(1); },
     SettingsPage::InputOutput, [](WizardParaWidget* s) { return QList<QWidget*>{s->m_ComboMoldSide}; },
     [](WizardParaWidget* s) { return QList<QWidget*>{s->m_BtnCustomIO, s->m_BtnIOName}; }},
    {"TurntableShowsTheMouldSide", Keep, [](WizardParaWidget* s) { s->m_ComboSystemFunction->setCurrentIndex(2); },
     SettingsPage::InputOutput, [](WizardParaWidget* s) { return QList<QWidget*>{s->m_ComboMoldSide}; },
     [](WizardParaWidget* s) { return QList<QWidget*>{s->m_BtnCustomIO, s->m_BtnIOName}; }},
    {"MultiDetectShowsTheIODialogButtons", Keep, [](WizardParaWidget* s) { s->m_ComboSystemFunction->setCurrentIndex(4); },
     SettingsPage::InputOutput, [](WizardParaWidget* s) { return QList<QWidget*>{s->m_BtnCustomIO, s->m_BtnIOName}; },
     [](WizardParaWidget* s) { return QList<QWidget*>{s->m_ComboMoldSide}; }},
    {"AutoPartsShowsNeither", Keep, [](WizardParaWidget* s) { s->m_ComboSystemFunction->setCurrentIndex(3); },
     SettingsPage::InputOutput, None,
     [](WizardParaWidget* s) { return QList<QWidget*>{s->m_ComboMoldSide, s->m_BtnCustomIO, s->m_BtnIOName}; }},
    {"TemplateAutoUpdateWithAutoPartsInForce",
     [](WizardPara& p) { p.m_SystemFunction = p.m_NewSystemFunction = SystemFunction::AutoParts; }, Nothing,
     SettingsPage::SystemParam, [](WizardParaWidget* s) { return QList<QWidget*>{s->m_ChkTemplateAutoUpdate}; }, None},
    {"TemplateAutoUpdateNotAfterChoosingAutoParts", Keep,
     [](WizardParaWidget* s) { s->m_ComboSystemFunction->setCurrentIndex(3); }, SettingsPage::SystemParam, None,
     [](WizardParaWidget* s) { return QList<QWidget*>{s->m_ChkTemplateAutoUpdate}; }},
    {"OffsetOnlyOnLargeScreens", [](WizardPara& p) { p.m_MaxOffset = 777; }, Nothing, SettingsPage::AdvancedParam,
     [](WizardParaWidget* s) {
         // Checked on both screen sizes: the box is filled even where it is not shown.
         EXPECT_EQ(s->m_EditMaxOffset->value(), 777);   // kept also where hidden
         // The two lists are exact opposites, so the one row holds on both sizes: above a width of
         // 1024 the box must be shown, otherwise it must be hidden.
         return gShowW > 1024 ? QList<QWidget*>{s->m_EditMaxOffset} : QList<QWidget*>{};
     },
     [](WizardParaWidget* s) { return gShowW > 1024 ? QList<QWidget*>{} : QList<QWidget*>{s->m_EditMaxOffset}; }},
    {"ScreenSoundShowsTheSlider", [](WizardPara& p) { p.m_EnableScreenAlert = 1; }, Nothing,
     SettingsPage::AdvancedParam, [](WizardParaWidget* s) { return QList<QWidget*>{s->m_SliderVolume}; }, None},
    {"NoScreenSoundNoSlider", Keep, Nothing, SettingsPage::AdvancedParam, None,
     [](WizardParaWidget* s) { return QList<QWidget*>{s->m_SliderVolume}; }},
    {"OpRecordShowsItsListAndTable", Keep, Nothing, SettingsPage::OpRecord,
     [](WizardParaWidget* s) { return QList<QWidget*>{s->m_RecordDates, s->m_RecordView}; },
     [](WizardParaWidget* s) { return QList<QWidget*>{s->m_EditReCheck, s->m_EditExposeTime}; }},
};

class PageRules : public Screen, public ::testing::WithParamInterface<RuleRow>
{
};

// The record must be changed before Open, which fills the boxes from it, and act must come after
// Open, or the filling would undo it. The lists are asked for last, when the page has settled.
TEST_P(PageRules, WhatEachPageShows)
{
    const RuleRow& r = GetParam();
    r.stored(*gpWPara);
    Open();
    r.act(s);
    Page(r.page);
    for (QWidget* w : r.shown(s))
        EXPECT_TRUE(Shown(w)) << w->metaObject()->className() << " at " << w->x() << "," << w->y();
    for (QWidget* w : r.hidden(s))
        EXPECT_FALSE(Shown(w)) << w->metaObject()->className() << " at " << w->x() << "," << w->y();
    // The page bar is always there.
    for (QWidget* w : {s->m_BtnPageSystem, s->m_BtnPageAdvanced, s->m_BtnConfirm})
        EXPECT_TRUE(Shown(w));
}

KIT_TABLE(PageRules, kRuleRows);

// Values from 1 to 29 are raised to 30, while 0 means never and is kept. The tick for
// m_EnableCorrect runs the other way round from its number: 0 gives a ticked box, -1 an empty one.
TEST_F(Screen, FillingRules)
{
    struct Row {
        const char* name;
        int screenSave, wantScreenSave;
        int correct, wantTick;
    };
    const Row rows[] = {{"backlight 1 gives 30", 1, 30, 0, 1},
                        {"backlight 29 gives 30", 29, 30, -1, 0},
                        {"backlight 0 stays never", 0, 0, 0, 1},
                        {"backlight 600 stays", 600, 600, -1, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gpWPara->m_ScreenSaveTime = r.screenSave;
        gpWPara->m_EnableCorrect = r.correct;
        Open();
        EXPECT_EQ(s->m_EditScreenSaveTime->value(), r.wantScreenSave);
        EXPECT_EQ(s->m_ChkEnableCorrect->value(), r.wantTick);
        // The same rule must hold for a value set on the box later, not only for the one filled in
        // from the record.
        s->m_EditScreenSaveTime->setValue(r.screenSave);   // typed in by hand
        EXPECT_EQ(s->m_EditScreenSaveTime->value(), r.wantScreenSave);
        // Closed so that the next row's Open fills the boxes again from the changed record.
        s->hide();
    }
}

// Builds the screen for three and for five detections and checks what depends on that number: the
// titles, how many boxes appear and where the boxes below them lie.
TEST_F(Screen, MultiDetectBuild)
{
    struct Row {
        int n;
        const char* reCheck;   // entry 476 + n filled into 511
    };
    for (const Row r : {Row{3, "3rd"}, Row{5, "5th"}}) {
        SCOPED_TRACE(r.n);
        gpWPara->m_SystemFunction = gpWPara->m_NewSystemFunction = SystemFunction::MultiDetect;
        gpWPara->m_DetectNum = r.n;
        // The idle states of the outputs are shown only with the factory tick, and they are
        // counted further down.
        gpWPara->m_FactoryParam = 1;
        // The MultiDetect controls are created during the build, so setting the record and opening
        // the screen would not be enough.
        s = SettingsTest::Rebuild(1);
        ASSERT_TRUE(s->IsMultiBuilt());
        Open();
        EXPECT_EQ(s->m_EditTrigDelay[0]->m_TitleLabel->text(), QStringLiteral("1st Det"));
        EXPECT_EQ(s->m_EditTrigDelay[1]->m_TitleLabel->text(), QStringLiteral("2nd Det"));
        EXPECT_EQ(s->m_EditTrigDelay[2]->m_TitleLabel->text(), QStringLiteral("3rd Det"));
        // For three detections entry 479 is \"3rd\", which makes the title \"re-3rd\".
        EXPECT_EQ(s->m_EditReCheck->m_TitleLabel->text(), QStringLiteral("re-%1").arg(QLatin1String(r.reCheck)));
        EXPECT_EQ(s->m_ChkEnableProdDetect->text(), QStringLiteral("Enable the 1st detection"));
        // Here all eight delay boxes exist, and the first n of them are shown.
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(Shown(s->m_EditTrigDelay[k]), k < r.n) << k;
        // The box moves down by one line per detection, 53 pixels on the large screen and 35 on
        // the small one. Three detections give 3 * 53 + 155 = 314 or 3 * 35 + 98 = 203; five give
        // 420 or 273.
        if (gShowW > 1024)
            EXPECT_EQ(s->m_EditReCheck->y(), r.n * 53 + 155);
        else
            EXPECT_EQ(s->m_EditReCheck->y(), r.n * 35 + 98);
        // The distance to the next box does not depend on the number of detections, so the boxes
        // below move as a group: 173 pixels on the large screen, 105 on the small one.
        EXPECT_EQ(s->m_EditMinimumArea->y() - s->m_EditReCheck->y(), gShowW > 1024 ? 53 + 120 : 105);
        Page(SettingsPage::InputOutput);
        // One output more than there are detections: four of the nine for three detections, six
        // for five.
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(Shown(s->m_ComboOutputInitState[k]), k < r.n + 1) << "output " << k + 1;
        // The I/O dialog retitles the box while the screen stays open.
        s->ResetReCheck1Text(QStringLiteral("re-4th"));
        EXPECT_EQ(s->m_EditReCheck->m_TitleLabel->text(), QStringLiteral("re-4th"));
        s->hide();
    }
}

TEST_F(Screen, GreenMarkForTheUsbCardsNamed)
{
    QDir().mkpath(QStringLiteral("cnt_net"));
    // The names are split at the semicolon and not trimmed, so the line break stays part of the
    // second one.
    WriteFile(QStringLiteral("cnt_net/u2rj45name.txt"), "eth1;usb0\n");
    SettingsTest::Cards({{QStringLiteral("eth1"), {"10.0.0.5", "255.0.0.0", "10.0.0.1"}},
                         {QStringLiteral("usb0"), {"10.0.1.5", "255.0.0.0", "10.0.1.1"}}});
    // The names are read during this build, so the file can go right after it and does not affect
    // later tests.
    s = SettingsTest::Rebuild(0);
    QFile::remove(QStringLiteral("cnt_net/u2rj45name.txt"));
    EXPECT_EQ(s->m_UsbCardNames, (QStringList{QStringLiteral("eth1"), QStringLiteral("usb0\n")}));
    Open();
    Page(SettingsPage::NetworkParam);
    // A point inside the mark, one for each of the two screen layouts.
    const QPoint mark = s->Large() ? QPoint(710, 85) : QPoint(410, 50);
    for (const char* card : {"eth1", "usb0"}) {
        SCOPED_TRACE(card);
        // Selects the entry with this text, so both cards must have been reported before the
        // screen was built.
        s->m_ComboCard->setCurrentText(QLatin1String(card));
        // Draws the screen into a picture, so the colour can be read without a real display.
        const QImage shot = s->grab().toImage();
        const bool green = shot.pixelColor(mark) == QColor(Qt::green);
        EXPECT_EQ(green, QLatin1String(card) == QLatin1String("eth1"));   // a name with a line break never matches
    }
}

// The volume is applied when the screen is filled with the sound on, and when the operator ticks
// the sound box, but not when a page is merely shown again. The tests count the mixer's error text
// to see how often this was attempted.
TEST_F(Screen, VolumeOnFillAndOnTheOperatorsTick)
{
    ALSATools* sound = gpWin->m_ALSATools;
    gpWPara->m_EnableScreenAlert = 1;
    gpWPara->m_Volume = 70;
    // Without a mixer every attempt to apply the volume says so on the console.
    testing::internal::CaptureStdout();
    Open();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(s->m_SliderVolume->value(), 70);
    EXPECT_FALSE(sound->m_PlaySampleOnVolume);   // applying on fill skips the sample
    EXPECT_NE(out.find("snd_mixer_find_selem Err"), std::string::npos) << out;
    s->hide();

    // The second half starts with the sound off, so the slider is hidden until the tick. The
    // Advanced level opens the page without a login.
    gpWPara->m_EnableScreenAlert = 0;
    gpWin->m_LoginLevel = LoginLevel::Advanced;
    Open();
    KitTest::Tap(s->m_BtnPageAdvanced);
    ASSERT_EQ(s->m_Page, SettingsPage::AdvancedParam);
    EXPECT_FALSE(Shown(s->m_SliderVolume));
    testing::internal::CaptureStdout();
    // The tap goes to the left end of the box at half its height; the check on isChecked below
    // confirms that it took effect.
    KitTest::Tap(s->m_ChkScreenAlert, QPoint(8, s->m_ChkScreenAlert->height() / 2));
    out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(s->m_ChkScreenAlert->isChecked());
    EXPECT_TRUE(Shown(s->m_SliderVolume));
    // The mark of the operator's touch is down again once the tap has been dealt with, so showing
    // the page later does not count as another tick.
    EXPECT_FALSE(s->m_ChkScreenAlert->m_Touched);
    size_t n = 0;
    // Each search starts one character after the last find, so n counts every occurrence and not
    // just the first.
    for (size_t at = out.find("snd_mixer_find_selem Err"); at != std::string::npos; at = out.find("snd_mixer_find_selem Err", at + 1))
        ++n;
    EXPECT_EQ(n, 1u) << out;   // asked for once
    // Showing the page again with the box ticked asks nothing.
    testing::internal::CaptureStdout();
    // The page and the tick are unchanged here, so an attempt to apply the volume could only come
    // from showing the page.
    s->DoChangePage();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("snd_mixer_find_selem Err"), std::string::npos) << out;
}

TEST_P(ScreenLanguages, PicturesOfEveryPage)
{
    // With these set, the factory controls, the reporting controls and the volume slider are in
    // the pictures too.
    gpWPara->m_FactoryParam = 1;
    gpWPara->m_UseCntNet = 1;
    gpWPara->m_EnableScreenAlert = 1;
    gpWPara->m_Volume = 70;
    Open();
    const char* names[6] = {"system", "camera", "network", "io", "advanced", "oprecord"};
    for (int page = 0; page < 6; ++page) {
        Page(page);
        // Lets pending layout and paint events run before the picture is taken. The pictures are
        // not compared here; only the title is checked.
        QCoreApplication::processEvents();
        KitTest::Shot(gpWin, QStringLiteral("settings-%1").arg(QLatin1String(names[page])));
        EXPECT_EQ(s->PageTitle(), ::Lan(std::array<int, 6>{215, 260, 328, 259, 229, 206}[page]));
    }
}

KIT_LANGUAGES(ScreenLanguages);

}  // namespace
