// Access to the settings and the area page: login asked or not, the level
// and page after, the alarm sound's stop, the automatic region on an empty
// detection, and the window's press and release handling.

#include "panelrig.h"

#include "core/lanstr.h"
#include "core/password.h"
#include "engine/alsatools.h"
#include "kit/checkbox.h"

#include <QApplication>
#include <QLineEdit>

#include <cstring>

KIT_WINDOW();

namespace {

// The ways in which a test answers the login box: with the service code, with the operator's
// password, or with nothing typed, which counts as cancelling.
enum class Entry { Service, Password, Cancel };
const char* Name(Entry e) { return e == Entry::Service ? "service" : e == Entry::Password ? "password" : "cancel"; }

// Puts the window into one known state for the access tests: a password that the tests know, no
// automatic region, and the first camera and detection chosen. Tests switch on what they need.
class Access : public PanelRig::Panels
{
protected:
    void SetUp() override
    {
        // The base has to run first, because it saves the settings record that is changed below.
        // Its TearDown then puts the user's values back.
        PanelRig::Panels::SetUp();
        // The hash is made once and kept for the tests that follow.
        static const QByteArray hash = HashPassword(QStringLiteral("1234"));
        // The field is cleared and the copy leaves out the last byte, so the stored hash ends in a
        // zero whatever its length.
        std::memset(gpWPara->m_Password, 0, sizeof gpWPara->m_Password);
        std::strncpy(gpWPara->m_Password, hash.constData(), sizeof gpWPara->m_Password - 1);
        gpWPara->m_AutoGenerateArea = 0;
        gpWPara->m_ShowMoldNo = 0;
        gpWPara->m_DetectEnable[0] = 1;
        gpWPara->m_TwoSameParam = 0;
        w->m_CurDetect = 0;
        w->m_CurCammer = 0;
        w->ChangeCammer();
    }
    void TearDown() override
    {
        // A test that fails early can leave the looping sound running. It is asked to stop and
        // waited for, at most 5 seconds, before the base restores the window.
        if (w->m_ALSATools->isRunning()) {
            w->m_ALSATools->m_StopRequested = true;
            w->m_ALSATools->wait(5000);
        }
        PanelRig::Panels::TearDown();
    }
    void Login(Entry e)
    {
        // An empty text makes the hook in the base class reject the login box, which is how Cancel
        // is played. Question boxes are answered with yes in all three cases.
        login = e == Entry::Service ? PanelRig::ServiceEntry() : e == Entry::Password ? QStringLiteral("1234") : QString();
        Answer(QDialog::Accepted);
    }
    // Sets the state and the page of an alarm stop directly and then resets the side bar. It is
    // called before an action and also from inside an open box, to play an alarm that arrives
    // meanwhile.
    void Alarm()
    {
        w->m_DetectState = DetectState::Stopped;
        w->m_PageState = PageState::AlarmStop;
        bar->Reset(false);
    }
    // The level a login box leaves.
    static int Entered(Entry e)
    {
        return e == Entry::Service ? LoginLevel::Advanced : e == Entry::Password ? LoginLevel::Primary : LoginLevel::None;
    }
};

// Goes through all 36 combinations of passwords on or off, login level, alarm and answer. The
// expected result is worked out step by step from the rules, so each failure names its
// combination.
TEST_F(Access, SystemSetting)
{
    for (int psw : {0, 1})
        for (int level : {LoginLevel::None, LoginLevel::Primary, LoginLevel::Advanced})
            for (bool alarm : {false, true})
                for (Entry e : {Entry::Service, Entry::Password, Entry::Cancel}) {
                    SCOPED_TRACE(QStringLiteral("passwords %1, level %2, alarm %3, %4")
                                     .arg(psw).arg(level).arg(alarm).arg(Name(e)).toStdString());
                    gpWPara->m_IsPswUsed = psw;
                    w->m_LoginLevel = level;
                    asked.clear();
                    Login(e);
                    *gpWParaBak = WizardPara();
                    // The backup record is made to differ by one, so that equal numbers after the
                    // click show that the record in force was copied.
                    gpWParaBak->m_DetectNum = gpWPara->m_DetectNum + 1;
                    if (alarm)
                        Alarm();
                    // The alarm sound plays on.
                    w->m_ALSATools->m_Loop = true;
                    w->m_ALSATools->m_StopRequested = false;
                    w->m_ALSATools->RunAudio(QStringLiteral("alarm.wav"));
                    // The sound must be running before the click. Otherwise the check at the end
                    // would pass without anything having been stopped.
                    QTRY_VERIFY_WITH_TIMEOUT(w->m_ALSATools->isRunning(), 3000);

                    panel->m_SystemParaButton->click();

                    // The alarm page shows the side bar: nothing but the sound's
                    // stop. Otherwise an advanced login opens the settings once.
                    int before = level;
                    // An advanced level is used up by opening the settings. With passwords on it
                    // falls to primary, which still opens them without asking. With passwords off
                    // it falls to none, and no login is needed anyway.
                    if (!alarm && level == LoginLevel::Advanced)
                        before = psw ? LoginLevel::Primary : LoginLevel::None;
                    const bool asks = !alarm && psw && before == LoginLevel::None;
                    EXPECT_EQ(asked, asks ? QStringList{QStringLiteral("<login>")} : QStringList{});
                    // The answer only matters if the box was shown. In the other cases the level
                    // stays what it was before.
                    const int after = asks ? Entered(e) : before;
                    EXPECT_EQ(w->m_LoginLevel, after);
                    const bool granted = !psw || after != LoginLevel::None;
                    // Step 6 copied the record in force (the screen's fill may then
                    // bring values into their controls' ranges).
                    EXPECT_EQ(gpWParaBak->m_DetectNum == gpWPara->m_DetectNum, granted && !alarm);
                    EXPECT_EQ(w->SettingsVisible(), granted && !alarm);
                    // The settings are closed before the page is checked, so that the window is
                    // expected on the live page whether they had opened or not.
                    w->HideSystemPara();
                    EXPECT_EQ(w->m_PageState, alarm ? PageState::AlarmStop : PageState::Live);
                    // The sound stops in any case.
                    QTRY_VERIFY_WITH_TIMEOUT(!w->m_ALSATools->isRunning(), 5000);
                    // The window is shared by all combinations, so the alarm is taken back before
                    // the next one starts.
                    if (alarm) {
                        bar->Restart();
                        gSource = ImageSource::None;
                        w->StartDetect();
                    }
                }
}

// The same 36 combinations for the area page. Unlike the settings, this page does not use up an
// advanced level: without a login the level stays as it was.
TEST_F(Access, AreaSettings)
{
    for (int psw : {0, 1})
        for (int level : {LoginLevel::None, LoginLevel::Primary, LoginLevel::Advanced})
            for (bool alarm : {false, true})
                for (Entry e : {Entry::Service, Entry::Password, Entry::Cancel}) {
                    SCOPED_TRACE(QStringLiteral("passwords %1, level %2, alarm %3, %4")
                                     .arg(psw).arg(level).arg(alarm).arg(Name(e)).toStdString());
                    gpWPara->m_IsPswUsed = psw;
                    w->m_LoginLevel = level;
                    asked.clear();
                    Login(e);
                    // Without an alarm the button panel is shown first, so that the page can be
                    // seen to hide it, or a refused login to leave it.
                    if (alarm)
                        Alarm();
                    else
                        panel->SetShowFlag(true), panel->ShowHide(1);

                    w->SlotAdjustArea();

                    const bool asks = !alarm && psw && level == LoginLevel::None;
                    EXPECT_EQ(asked, asks ? QStringList{QStringLiteral("<login>")} : QStringList{});
                    EXPECT_EQ(w->m_LoginLevel, asks ? Entered(e) : level);
                    // The page opens if no password is needed, if someone is logged in already, or
                    // if the login succeeds. An alarm rules it out in each case.
                    const bool opens = !alarm && (!psw || level != LoginLevel::None || e != Entry::Cancel);
                    EXPECT_EQ(w->m_PageState, alarm ? PageState::AlarmStop : opens ? PageState::AreaAdjust : PageState::Live);
                    if (opens) {
                        EXPECT_TRUE(bar->isVisible());
                        EXPECT_EQ(gSource, ImageSource::Template);
                        EXPECT_FALSE(panel->isVisible());
                        EXPECT_FALSE(status->isVisible());
                    } else if (!alarm) {
                        EXPECT_FALSE(bar->isVisible());
                        EXPECT_TRUE(panel->isVisible());
                        EXPECT_TRUE(status->isVisible());
                    }
                    // The area page and the alarm both leave the side bar and the image source
                    // changed, and the area page hides the status as well. All of it is put back
                    // for the next combination.
                    if (alarm || opens) {
                        bar->Restart();
                        gSource = ImageSource::None;
                        status->show();
                        w->StartDetect();
                    }
                }
}

// Gives both detections of the first view a template but no regions, the condition under which the
// automatic region is offered. Passwords are off, so the only box to expect is that question.
class AreaRegion : public Access
{
protected:
    void SetUp() override
    {
        Access::SetUp();
        gpWPara->m_IsPswUsed = 0;
        gpWPara->m_AutoGenerateArea = 1;
        gpWPara->m_EnableProdDetect = 1;
        for (int d = 0; d < 2; ++d) {
            // The templates belong to the window that all tests share, so they are copied before
            // each is filled with one even value, 100 for the first detection and 180 for the
            // second.
            kept[d].assign(v->m_TempImage[d][0], v->m_TempImage[d][0] + gColorLen);
            std::memset(v->m_TempImage[d][0], d ? 180 : 100, static_cast<size_t>(gColorLen));
            keptCount[d] = v->m_LiveSet->m_RoiCount[d];
            v->m_LiveSet->m_RoiCount[d] = 0;
        }
    }
    // The templates and region counts go back before the base restores the window, which draws on
    // the same view.
    void TearDown() override
    {
        for (int d = 0; d < 2; ++d) {
            std::memcpy(v->m_TempImage[d][0], kept[d].data(), kept[d].size());
            v->m_LiveSet->m_RoiCount[d] = keptCount[d];
        }
        Access::TearDown();
    }
    std::vector<unsigned char> kept[2];
    int keptCount[2] = {};
};

TEST_F(AreaRegion, YesMakesOneRegionAndTheCavityBoxesFollow)
{
    gpWPara->m_ShowMoldNo = 1;
    // The flag is changed in the live set before the page opens, and box 2 must then show as
    // checked. The old value is put back at the end, since the fixture does not save it.
    const int keptFlag = v->m_LiveSet->m_CavityFlags[1][2];
    v->m_LiveSet->m_CavityFlags[1][2] = 2;   // the entry copies the set in force
    Answer(QDialog::Accepted);
    w->SlotAdjustArea();
    EXPECT_EQ(asked, QStringList{Lan(354)});
    EXPECT_EQ(w->m_EditDetect, 0);
    EXPECT_EQ(v->m_EditSet->m_RoiCount[0], 1);
    EXPECT_EQ(v->m_EditSet->m_Shape[0][0], RoiShape::Polygon);
    EXPECT_EQ(v->m_EditSet->m_ParamB[0][0], 16);
    EXPECT_EQ(v->m_SelRoi, -1);
    // The region is an edit until the commit.
    EXPECT_EQ(v->m_LiveSet->m_RoiCount[0], 0);
    for (CheckBox* b : v->m_CavityBox)
        EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(v->m_CavityBox[2]->isChecked());
    v->m_LiveSet->m_CavityFlags[1][2] = keptFlag;
}

TEST_F(AreaRegion, NoOrAnAlarmMeanwhileMakesNone)
{
    Answer(QDialog::Rejected);
    w->SlotAdjustArea();
    EXPECT_EQ(asked, QStringList{Lan(354)});
    EXPECT_EQ(v->m_EditSet->m_RoiCount[0], 0);
    // Ends the first visit to the page, so that the second call enters it anew and asks again.
    bar->Restart();
    asked.clear();
    // The alarm arrives while the question is open, and only then is it answered with yes. The
    // late answer must not make a region or take the alarm page away.
    Answer(QDialog::Accepted, [&]() { Alarm(); });
    w->SlotAdjustArea();
    EXPECT_EQ(asked, QStringList{Lan(354)});
    EXPECT_EQ(v->m_EditSet->m_RoiCount[0], 0);
    EXPECT_EQ(w->m_PageState, PageState::AlarmStop);
}

TEST_F(AreaRegion, ChangingToAnEmptyDetectionOffersOneToo)
{
    // The first detection is refused its region and stays empty, which the last step of the test
    // relies on.
    Answer(QDialog::Rejected);
    w->SlotAdjustArea();
    asked.clear();
    Answer(QDialog::Accepted);
    bar->m_DetectCombo->setCurrentIndex(1);
    EXPECT_EQ(asked, QStringList{Lan(354)});
    EXPECT_EQ(w->m_EditDetect, 1);
    EXPECT_EQ(v->m_EditSet->m_RoiCount[1], 1);
    // A detection with its region is not asked about again.
    asked.clear();
    bar->m_DetectCombo->setCurrentIndex(0);
    bar->m_DetectCombo->setCurrentIndex(1);
    EXPECT_EQ(asked, QStringList{Lan(354)});   // only detection 0, still empty, asks
}

// The password is right and the level is granted, but the alarm that came while the box was open
// keeps its page and the live image.
TEST_F(Access, AnAlarmDuringTheLoginKeepsTheAlarmPage)
{
    gpWPara->m_IsPswUsed = 1;
    // Answer cannot play this, because it runs its meanwhile step only for question boxes. This
    // hook raises the alarm first and then types the password.
    ModalHook::set([this](QDialog* d, const QString&) {
        auto* box = dynamic_cast<PasswordBox*>(d);
        if (!box)
            return int(QDialog::Rejected);
        Alarm();
        box->m_Edit->setText(QStringLiteral("1234"));
        box->accept();
        return box->result();
    });
    w->SlotAdjustArea();
    EXPECT_EQ(w->m_LoginLevel, LoginLevel::Primary);
    EXPECT_EQ(w->m_PageState, PageState::AlarmStop);
    EXPECT_EQ(gSource, ImageSource::Live);
}

TEST_F(Access, AreaPageAfterResampling)
{
    gpWPara->m_IsPswUsed = 0;
    gpWPara->m_AutoGenerateArea = 1;
    // This way into the page comes from resampling. It marks itself in gFromTrain and does not
    // offer the automatic region even though that is switched on.
    w->CheckArea(false);
    EXPECT_EQ(w->m_PageState, PageState::AreaAdjust);
    EXPECT_EQ(gFromTrain, 1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(status->isVisible() || gSource == ImageSource::Template);
    EXPECT_TRUE(asked.isEmpty());   // no automatic region here
    // The fixture does not restore this flag, so the test clears it itself.
    gFromTrain = 0;
}

// A press on the window hides both keypads but leaves the focus in the field. Only the release
// moves the focus to the window.
TEST_F(Access, APressHidesTheKeypadsAndAReleaseTakesTheFocus)
{
    auto* field = new QLineEdit(w);
    field->setGeometry(10, 10, 200, 40);
    field->show();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    gpNumPad->show();
    gpNumCharPad->show();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(gShowW / 2, gShowH / 2));
    EXPECT_FALSE(gpNumPad->isVisible());
    EXPECT_FALSE(gpNumCharPad->isVisible());
    EXPECT_TRUE(field->hasFocus());
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(gShowW / 2, gShowH / 2));
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), w);
    // The window outlives the test and would keep the field as its child.
    delete field;
}

TEST_F(Access, TheLogoutTimerAndHelpChangeNoPage)
{
    w->m_LoginLevel = LoginLevel::Advanced;
    w->m_LogoutTimer->start(10000);
    // The handler is called directly, so the test does not wait out the 10 seconds. It has to end
    // the login and stop the timer while the page stays.
    w->TimerLogout();
    EXPECT_EQ(w->m_LoginLevel, LoginLevel::None);
    EXPECT_FALSE(w->m_LogoutTimer->isActive());
    panel->m_HelpButton->click();
    EXPECT_EQ(w->m_PageState, PageState::Live);
    EXPECT_TRUE(asked.isEmpty());
}

}  // namespace
