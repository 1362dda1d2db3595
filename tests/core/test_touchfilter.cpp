// The application's touch filter on a running main window without cameras,
// and the front panel through the sandboxed LED driver.

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/kitglobals.h"
#include "kit/modalhook.h"
#include "kit/warnbox.h"
#include "platform/leddevice.h"
#include "screens/mojuwizard.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class TouchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        ModalHook::set([](QDialog*, const QString&) { return QDialog::Rejected; });
        new MoJuWizard(nullptr);
        gpWin->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gpWin));
        // Fetched after show, since a widget has no window handle until its native window exists.
        window = gpWin->windowHandle();
        button = new QPushButton(QStringLiteral("target"), gpWin);
        button->setGeometry(100, 100, 200, 100);
        button->show();
    }
    void TearDown() override
    {
        ModalHook::set({});
        // One test pretends that cameras are present; the kind is put back so that later tests
        // start without them.
        gCameraID = CameraKind::None;
        TestEnv::resetGlobals();
        if (gfLED > 0)
            ::close(gfLED);
        gfLED = -1;
    }

    // (200, 150) is the centre of the button, which covers x 100 to 300 and y 100 to 200. The
    // event goes to the window and not to the button, so Qt has to route it past the filter first.
    void Press() { QTest::mousePress(window, Qt::LeftButton, {}, QPoint(200, 150)); }
    void Release() { QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(200, 150)); }
    bool Logged(const QString& action) { return TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(action); }

    QWindow* window = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(TouchTest, AWakingTouchLightsTheScreenAndReachesNoWidget)
{
    gpWPara->m_AutoCancelTimeLen = 5;
    gpWPara->m_ScreenSaveTime = 30;
    QSignalSpy clicked(button, &QPushButton::clicked);
    LCDOnOff(0);
    ASSERT_EQ(gpWin->m_LCDOff, 1);

    Press();
    Release();
    EXPECT_EQ(gpWin->m_LCDOff, 0);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(gpWin->m_LogoutTimer->isActive());
    // The parameters are in seconds and the timers in milliseconds: 5 becomes 5000 and 30 becomes
    // 30000.
    EXPECT_EQ(gpWin->m_LogoutTimer->interval(), 5000);
    EXPECT_TRUE(gpWin->m_LCDTimer->isActive());
    EXPECT_EQ(gpWin->m_LCDTimer->interval(), 30000);

    // The next touch is an ordinary one.
    Press();
    Release();
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(TouchTest, ZeroTimesRestartNothing)
{
    gpWPara->m_AutoCancelTimeLen = 0;
    gpWPara->m_ScreenSaveTime = 0;
    // Both timers are stopped beforehand, so one found active afterwards can only have been
    // started by the touch.
    gpWin->m_LCDTimer->stop();
    gpWin->m_LogoutTimer->stop();
    Press();
    Release();
    EXPECT_FALSE(gpWin->m_LCDTimer->isActive());
    EXPECT_FALSE(gpWin->m_LogoutTimer->isActive());
}

TEST_F(TouchTest, AHoldShorterThanThreeSecondsDoesNothing)
{
    // A hold of a second, with the event loop running: two seconds from the
    // timer's end, whatever else the machine is doing.
    Press();
    ASSERT_TRUE(gpWin->m_TSCTimer->isActive());
    EXPECT_EQ(gpWin->m_TSCTimer->interval(), 3000);
    QTest::qWait(1000);
    ASSERT_TRUE(gpWin->m_TSCTimer->isActive());
    Release();
    EXPECT_EQ(gpWin->m_TSCalibrate, 0);
    EXPECT_FALSE(gpWin->m_TSCTimer->isActive());
    // Past the time the timer would have ended.
    QTest::qWait(2500);
    EXPECT_EQ(gpWin->m_TSCalibrate, 0);
    EXPECT_FALSE(gpWarnBox->isVisible());
    EXPECT_FALSE(Logged(QStringLiteral("./tsc")));
}

TEST_F(TouchTest, AThreeSecondHoldArmsTheCalibrationAndTheLiftRunsIt)
{
    Press();
    // 300 ms more than the timer's 3000, so that it has fired while the finger is still down.
    QTest::qWait(3300);
    EXPECT_EQ(gpWin->m_TSCalibrate, 1);
    EXPECT_TRUE(gpWarnBox->isVisible());
    EXPECT_EQ(gpWarnBox->text(), Lan(370));
    Release();
    const QStringList actions = TestEnv::sandboxLog(QStringLiteral("actions.log"));
    const int tsc = actions.indexOf(QStringLiteral("./tsc"));
    ASSERT_GE(tsc, 0);
    // indexOf gives -1 for a missing entry, so this proves both that a reboot was requested and
    // that it came after the calibration.
    EXPECT_GT(actions.indexOf(QStringLiteral("reboot")), tsc);
    EXPECT_EQ(gpWin->m_TSCalibrate, 0);
    EXPECT_FALSE(gpWin->m_DbIn.isOpen());   // closed before the reboot
}

TEST_F(TouchTest, WithCamerasALongPressIsAnOrdinaryTouch)
{
    gCameraID = CameraKind::UEye;
    Press();
    EXPECT_FALSE(gpWin->m_TSCTimer->isActive());
    Release();
    // Called directly, as if the timer had fired: with a camera kind set, even that must not arm
    // the calibration.
    gpWin->TSClibrate();
    EXPECT_EQ(gpWin->m_TSCalibrate, 0);
}

TEST_F(TouchTest, LampsAndBacklightGoToTheDriverWhenItExists)
{
    // Without the driver the state is kept and nothing is sent.
    EXPECT_LT(LedDevice::open(), 0);
    LCDOnOff(0);
    EXPECT_EQ(gpWin->m_LCDOff, 1);
    LCDOnOff(1);
    EXPECT_TRUE(TestEnv::sandboxLog(QStringLiteral("led.log")).isEmpty());

    QDir().mkpath(TestEnv::sandbox() + QStringLiteral("/dev"));
    // An ordinary file is enough for the open below to succeed. The temporary QFile creates it and
    // closes it again at the end of the statement.
    QFile(TestEnv::sandbox() + QStringLiteral("/dev/led")).open(QIODevice::WriteOnly);
    gfLED = LedDevice::open();
    ASSERT_GT(gfLED, 0);
    LEDOnOff(7, 1);
    // Clearing bit 6 (0x40) turns the low byte from 0xFF into 0xBF, as in the second word expected
    // below; setting it again later brings back 0xFF.
    LEDOnOff(6, 0);
    LCDOnOff(0);
    LCDOnOff(1);
    EXPECT_EQ(TestEnv::sandboxLog(QStringLiteral("led.log")),
              (QStringList{QStringLiteral("0x5A0180FF"), QStringLiteral("0x5A0180BF"), QStringLiteral("0x5A018A00"), QStringLiteral("0x5A018B00")}));
    LEDOnOff(6, 1);
    EXPECT_EQ(LampByte(), 0xFF);
}

}  // namespace
