// The settings screen keeps what the operator did and only that: stored
// values brought into their boxes' ranges are no edit, and a visit to the
// I/O-name page or a declined power-off after the camera reordering leaves
// the screen's pending edits in place.

#include "settingsrig.h"

#include "core/lanstr.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/cslider.h"
#include "kit/editbox.h"
#include "settings/customionamewidget.h"
#include "settings/widgetchangecamera.h"

namespace {

// The pointer itself is not used again. Its initialiser is what counts: it registers the window
// environment during static initialisation, before the tests run. GoogleTest takes ownership of
// the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kWindow =
    ::testing::AddGlobalTestEnvironment(new SettingsTest::CameraWindow());

// Reads the log straight from the database, not through the viewer. The query has no ORDER BY, so
// last() in the tests relies on the rows coming back in the order they were inserted.
QStringList Records()
{
    return TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT remarks FROM RECORD"));
}

class PendingWork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first test relies on this: two taps on the camera switch must end at index 2, and
        // cameras 0 to 2 are checked afterwards.
        ASSERT_EQ(numCamera, 3);
        saved = *gpWPara;
        login.answer = SettingsTest::Login::Granted;
        login.yes = QDialog::Accepted;
        login.Install();
        // Cleared after the record is saved and before the rebuild, so the screen is built from a
        // record without the factory flag and TearDown still restores the old value.
        gpWPara->m_FactoryParam = 0;
        s = SettingsTest::Rebuild(1);
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test with either page still open, so both are hidden here
        // together with the settings screen.
        gpWin->m_CustomIONameWidget->hide();
        gpWin->m_WidgetChangeCamera->hide();
        gpWin->HideSystemPara();
        // Emptied while login still exists, since the fixture's members are destroyed only after
        // TearDown.
        ModalHook::set({});
        *gpWPara = saved;
        *gpWParaBak = saved;
        gpWin->m_CurCammer = numCamera;
        gpWin->ChangeCammer();
    }
    WizardParaWidget* s = nullptr;
    WizardPara saved;
    SettingsTest::LoginCounter login;
};

TEST_F(PendingWork, StoredValuesOutsideTheBoxesAreNoChangeOfTheOperators)
{
    // As a fresh installation stores them: below the exposure box (1..100)
    // and the volume slider (50..85).
    for (int c = 0; c < 8; ++c)
        gpWPara->m_ExposeTime[c] = 0;
    gpWPara->m_Volume = 0;
    SettingsTest::Open();
    KitTest::Tap(s->m_BtnPageCamera);
    EXPECT_EQ(s->m_EditExposeTime->value(), 1);
    EXPECT_EQ(s->m_SliderVolume->value(), 50);
    // The other cameras' values come into range when they are shown.
    KitTest::Tap(s->m_BtnSwitchCamera);
    // The second tap goes from camera 1 to camera 2, so each of the three cameras has been shown
    // once and its stored 0 raised to 1.
    KitTest::Tap(s->m_BtnSwitchCamera);
    ASSERT_EQ(s->m_CurCamera, 2);
    const QStringList before = Records();

    // Confirm asks nothing and logs nothing, yet it does store the corrected values: exposure 0
    // becomes 1 and volume 0 becomes 50.
    s->accept();
    EXPECT_TRUE(login.texts.isEmpty()) << "asked " << login.texts.join(", ").toStdString();
    EXPECT_EQ(Records(), before) << "nothing logged";
    EXPECT_FALSE(s->isVisible());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(gpWPara->m_ExposeTime[c], 1) << "camera " << c;
    EXPECT_EQ(gpWPara->m_Volume, 50);

    // What the operator changes is still asked about and logged.
    SettingsTest::Open();
    KitTest::Tap(s->m_BtnPageCamera);
    KitTest::Tap(s->m_EditExposeTime->m_BtnAdd1);
    s->accept();
    EXPECT_EQ(login.texts, QStringList{::Lan(234)});
    ASSERT_EQ(Records().size(), before.size() + 1);
    // The old value in the log text is 1, not the 0 first stored, because the earlier Confirm had
    // already written the corrected value. One tap then makes it 2.
    EXPECT_TRUE(Records().last().contains(::Lan(237).arg(1).arg(1).arg(2))) << Records().last().toStdString();
    EXPECT_EQ(gpWPara->m_ExposeTime[0], 2);
}

TEST_F(PendingWork, TheIONamePageLeavesTheScreensEditsAsTheyWere)
{
    gpWPara->m_NewSystemFunction = SystemFunction::Standard;
    for (bool closedMeanwhile : {false, true}) {
        SCOPED_TRACE(closedMeanwhile ? "screen closed meanwhile" : "visit");
        SettingsTest::Open();
        KitTest::Tap(s->m_BtnPageIO);
        ASSERT_EQ(s->m_Page, SettingsPage::InputOutput);
        // Chosen but not confirmed, so the record still says Standard. If the screen were refilled
        // from the record on the way back, the box would show Standard and the check below would
        // fail.
        s->m_ComboSystemFunction->setCurrentIndex(SystemFunction::TwoColor);

        s->SlotShowCustomIONameWidget();
        CustomIONameWidget* names = gpWin->m_CustomIONameWidget;
        EXPECT_FALSE(s->isVisible());
        EXPECT_TRUE(names->isVisible());
        if (closedMeanwhile)
            gpWin->HideSystemPara();   // as an alarm does
        // OK on the name page brings the settings screen back only if that page had been opened
        // from a screen still in use. After HideSystemPara it must stay hidden.
        KitTest::Tap(names->m_OkButton);
        EXPECT_FALSE(names->isVisible());

        if (closedMeanwhile) {
            EXPECT_FALSE(s->isVisible()) << "a closed screen stays closed";
        } else {
            EXPECT_TRUE(s->isVisible());
            EXPECT_EQ(s->m_Page, SettingsPage::InputOutput);
            EXPECT_EQ(s->m_ComboSystemFunction->currentIndex(), SystemFunction::TwoColor);
        }
        gpWin->HideSystemPara();
    }
}

TEST_F(PendingWork, NoToThePowerOffAfterReorderingKeepsTheScreenAndItsEdits)
{
    SettingsTest::Open();
    KitTest::Tap(s->m_BtnPageAdvanced);
    ASSERT_EQ(s->m_Page, SettingsPage::AdvancedParam);
    s->m_EditNewPassword->setText(QStringLiteral("4321"));
    s->m_EditCheckPassword->setText(QStringLiteral("4321"));
    KitTest::Tap(s->m_BtnChangePassword);
    // The password change goes into the working copy at once, while gpWPara keeps the old password
    // until Confirm.
    ASSERT_TRUE(gpWParaBak->PasswordMatches(QStringLiteral("4321")));
    s->m_EditMaxOffset->setValue(s->m_EditMaxOffset->value() - 5);
    const int offset = s->m_EditMaxOffset->value();

    s->SlotTuneCamera();
    WidgetChangeCamera* order = gpWin->m_WidgetChangeCamera;
    EXPECT_FALSE(s->isVisible());
    ASSERT_TRUE(order->isVisible());
    // Drops the texts collected during the password change, so that the next comparison sees the
    // power-off question alone.
    login.texts.clear();
    login.yes = QDialog::Rejected;
    KitTest::Tap(order->m_OkButton);
    EXPECT_EQ(login.texts, QStringList{::Lan(291)});
    EXPECT_FALSE(order->isVisible());

    // Back on the screen with everything pending; Confirm then stores it.
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->m_Page, SettingsPage::AdvancedParam);
    EXPECT_EQ(s->m_EditMaxOffset->value(), offset);
    // The pending password lives in gpWParaBak and not in a box, so the boxes keeping their values
    // would not prove that it survived.
    EXPECT_TRUE(gpWParaBak->PasswordMatches(QStringLiteral("4321")));
    login.texts.clear();
    login.yes = QDialog::Accepted;
    s->accept();
    EXPECT_EQ(login.texts, QStringList{::Lan(234)});
    EXPECT_TRUE(gpWPara->PasswordMatches(QStringLiteral("4321")));
    EXPECT_EQ(gpWPara->m_MaxOffset, offset);
}

}  // namespace
