// Message and question boxes, buttons and the combo box, at the screen size of
// this test program, in both languages.

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/kitglobals.h"
#include "kit/modalhook.h"
#include "kit/warnbox.h"
#include "screens/mojuwizard.h"

#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The test parameter is the language index, so each case runs once with gLan 0 and once with 1;
// the same index picks the column in gaLanStr.
class BoxTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // The screen size has to be in the globals before a test makes a box, because the expected
        // geometry is worked out from gShowW and gShowH.
        const QRect s = QGuiApplication::primaryScreen()->geometry();
        gShowW = s.width();
        gShowH = s.height();
        gLan = GetParam();
    }
    void TearDown() override { gLan = 0; }

    // Presses `button` as a finger would once the box's loop runs.
    static void PressSoon(QPushButton* button)
    {
        // exec() blocks its caller, so the click must be queued before it. Passing the button as
        // context drops the click if the button is destroyed first.
        QTimer::singleShot(50, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    }

    static void Shot(QWidget* w, const QString& name)
    {
        // Pictures are saved if MM_SHOT_DIR is set; a name then reads like
        // "warnbox-1920x1080-en.png".
        const QString dir = qEnvironmentVariable("MM_SHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(QStringLiteral("%1/%2-%3x%4-%5.png").arg(dir, name).arg(gShowW).arg(gShowH).arg(gLan ? "en" : "zh"));
    }
};

TEST_P(BoxTest, GeometryFollowsTheScreenClass)
{
    WarnBox warn(nullptr);
    ChooseBox choose(nullptr);
    const bool large = gShowW > 1024;
    // Both boxes are centred on the screen. At 1920 x 1080 the large one starts at 960 - 375 = 585
    // and 540 - 185 = 355.
    const QRect expect = large ? QRect(gShowW / 2 - 375, gShowH / 2 - 185, 750, 370)
                               : QRect(gShowW / 2 - 210, gShowH / 2 - 90, 420, 180);
    EXPECT_EQ(warn.geometry(), expect);
    EXPECT_EQ(choose.geometry(), expect);
    if (large) {
        // The notice's single button is centred: 265 + 220 + 265 = 750, the width of the box.
        EXPECT_EQ(warn.m_Button->geometry(), QRect(265, 220, 220, 100));
        EXPECT_EQ(choose.m_YesButton->geometry(), QRect(100, 220, 220, 100));
        EXPECT_EQ(choose.m_NoButton->geometry(), QRect(430, 220, 220, 100));
    } else {
        EXPECT_EQ(warn.m_Button->geometry(), QRect(140, 105, 140, 60));
        EXPECT_EQ(choose.m_YesButton->geometry(), QRect(30, 105, 140, 60));
        EXPECT_EQ(choose.m_NoButton->geometry(), QRect(240, 105, 140, 60));
    }
    EXPECT_TRUE(warn.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(warn.windowFlags() & Qt::WindowTitleHint);
    EXPECT_TRUE(warn.isWindow());
}

TEST_P(BoxTest, LabelsAreInTheLanguageInForce)
{
    WarnBox warn(nullptr);
    ChooseBox choose(nullptr);
    // Made before the language is known: English until relabelled.
    EXPECT_EQ(warn.m_Button->text(), gaLanStr[121][1]);
    // Unlike the notice, the question takes its labels from the language in force when it is made.
    EXPECT_EQ(choose.m_YesButton->text(), gaLanStr[122][gLan]);
    EXPECT_EQ(choose.m_NoButton->text(), gaLanStr[123][gLan]);
    warn.m_Button->setText(Lan(121));
    warn.setText(Lan(135));
    choose.setText(Lan(134));
    warn.show();
    choose.show();
    Shot(&warn, QStringLiteral("warnbox"));
    Shot(&choose, QStringLiteral("choosebox"));
}

TEST_P(BoxTest, TheBoxesCloseOnlyByTheirButtonsAndTellWhich)
{
    ChooseBox choose(nullptr);
    choose.setText(Lan(134));
    // The same box is run twice, No first, so the second run also shows that an earlier answer
    // does not stick.
    PressSoon(choose.m_NoButton);
    EXPECT_EQ(choose.exec(), QDialog::Rejected);
    PressSoon(choose.m_YesButton);
    EXPECT_EQ(choose.exec(), QDialog::Accepted);
    EXPECT_FALSE(choose.isVisible());

    WarnBox warn(nullptr);
    warn.setText(Lan(160));
    PressSoon(warn.m_Button);
    EXPECT_EQ(warn.exec(), QDialog::Accepted);
    EXPECT_EQ(warn.text(), Lan(160));

    // Escape does not close a box.
    QTimer::singleShot(50, &choose, [&choose] {
        QTest::keyClick(&choose, Qt::Key_Escape);
        QTimer::singleShot(100, choose.m_YesButton, [&choose] { QTest::mouseClick(choose.m_YesButton, Qt::LeftButton); });
    });
    // Had Escape closed the box, exec() would have returned Rejected. The later click on Yes is
    // also what ends the loop.
    EXPECT_EQ(choose.exec(), QDialog::Accepted);
}

TEST_P(BoxTest, ButtonTextSizeFollowsClassLanguageAndScreen)
{
    ColorButton normal(QStringLiteral("x"), nullptr, ColorButtonType::Normal);
    ColorButton panel(QStringLiteral("x"), nullptr, ColorButtonType::Panel);
    const bool en = gLan == 1;
    if (gShowW > 1024) {
        EXPECT_EQ(normal.FontPoints(), en ? 22 : 27);
        EXPECT_EQ(panel.FontPoints(), en ? 30 : 33);
    } else {
        // On a small screen both button classes share one size; the class makes a difference above
        // a width of 1024.
        EXPECT_EQ(normal.FontPoints(), en ? 13 : 16);
        EXPECT_EQ(panel.FontPoints(), en ? 13 : 16);
    }
    EXPECT_EQ(normal.focusPolicy(), Qt::StrongFocus);
}

TEST_P(BoxTest, AHeldButtonRepeats)
{
    ColorButton b(QStringLiteral("+"), nullptr, ColorButtonType::Normal);
    b.SetRepeat();
    b.resize(100, 60);
    b.show();
    QSignalSpy clicks(&b, &QPushButton::clicked);
    QTest::mousePress(&b, Qt::LeftButton);
    // qWait keeps the event loop running, which the repeat timer needs in order to fire.
    QTest::qWait(1000);
    QTest::mouseRelease(&b, Qt::LeftButton);
    // One on the press, then after 300 ms every 50 ms: about 15; loose bounds.
    EXPECT_GE(clicks.count(), 6);
    EXPECT_LE(clicks.count(), 20);
}

TEST_P(BoxTest, TheComboBoxReportsThePressBeforeItsListOpens)
{
    ComboBox combo(nullptr);
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo.resize(200, 50);
    combo.show();
    // Starts as true so that a signal that never arrives fails the test as well.
    bool openAtClick = true;
    QObject::connect(&combo, &ComboBox::clicked, [&] { openAtClick = combo.view()->isVisible(); });
    QSignalSpy clicks(&combo, &ComboBox::clicked);
    QTest::mousePress(&combo, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(openAtClick);
    EXPECT_EQ(combo.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(combo.view(), combo.m_View);
    // The press may have left the list open, so it is closed before the style is checked.
    combo.hidePopup();
    combo.setItemHeight(50);
    EXPECT_EQ(combo.styleSheet(), QStringLiteral("QComboBox QAbstractItemView::item{height:50px;}QComboBox::tab-bar{border-width:0px;}"));
}

TEST_P(BoxTest, ANoticeLightsADarkScreenAQuestionDoesNot)
{
    TestEnv::freshInstall();
    // Answers any dialog raised while the main window is built, which would otherwise wait for a
    // user.
    ModalHook::set([](QDialog*, const QString&) { return QDialog::Rejected; });
    new MoJuWizard(nullptr);
    ModalHook::set({});
    gShowW = QGuiApplication::primaryScreen()->geometry().width();

    for (int saveTime : {0, 40}) {
        gpWPara->m_ScreenSaveTime = saveTime;
        // Each pass starts dark and with the timer stopped, so a running timer afterwards can come
        // only from the notice.
        gpWin->m_LCDTimer->stop();
        LCDOnOff(0);
        gpChooseBox->show();
        EXPECT_EQ(gpWin->m_LCDOff, 1);
        gpChooseBox->hide();
        gpWarnBox->show();
        EXPECT_EQ(gpWin->m_LCDOff, 0);
        // A save time of 0 leaves the timer off; 40 seconds gives an interval of 40000 ms.
        EXPECT_EQ(gpWin->m_LCDTimer->isActive(), saveTime > 0);
        if (saveTime > 0) {
            EXPECT_EQ(gpWin->m_LCDTimer->interval(), saveTime * 1000);
        }
        gpWarnBox->hide();
    }
    TestEnv::resetGlobals();
}

INSTANTIATE_TEST_SUITE_P(Languages, BoxTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param ? "English" : "Chinese"; });

}  // namespace
