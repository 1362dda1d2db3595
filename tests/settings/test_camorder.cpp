// Camera reordering on a window with simulated cameras: a number given twice
// is refused, the serials land in "SN.db" in the new order, then the shut-down
// question follows; the widget's layout in each screen class.

#include "testenv.h"
#include "../kit/kittest.h"

#include "kit/edit.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "screens/cammerwidget.h"
#include "settings/widgetchangecamera.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <cstring>

namespace {

// Drives the camera-order widget of a real main window built on simulated cameras. Start writes
// one folder per serial, stores the serials in SN.db, sets MOULD_CAMERAS to the folders' root and
// then builds the window, which has to come last because its camera count is checked straight
// after. The tests then set the number boxes, tap OK and compare the dialog texts gathered in
// asked, the serial rows read back from SN.db and the number of SigShutDown signals.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

class CameraOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        root = QDir::currentPath() + QStringLiteral("/simcams");
        // Slot i starts with number i, and "0" is the text Start also stores for a slot without a
        // camera.
        for (int i = 0; i < 8; ++i) {
            gCamNO[i] = i;
            std::strcpy(gSerialNB[i], "0");
        }
    }
    void TearDown() override
    {
        TestEnv::resetGlobals();
        // The hook set by Start captures this fixture, so it is replaced before the fixture is
        // destroyed.
        ModalHook::set({});
        qunsetenv("MOULD_CAMERAS");
        gLan = 0;
    }
    // Simulated MindVision cameras with these serials, stored in these slots.
    void Start(const QStringList& serials)
    {
        for (int k = 0; k < serials.size(); ++k) {
            const QString dir = QStringLiteral("%1/cam%2").arg(root).arg(k);
            QDir().mkpath(dir);
            WriteFile(dir + "/serial", serials[k].toLatin1());
            QImage img(64, 48, QImage::Format_RGB888);
            img.fill(QColor(90, 90, 90));
            ASSERT_TRUE(img.save(dir + "/frame.png"));
        }
        // Eight rows are written whatever the number of cameras: with three serials, slots 3 to 7
        // get "0", so no serial of an earlier set-up stays behind.
        for (int i = 0; i < 8; ++i)
            TestEnv::queryRows(QStringLiteral("SN.db"), QStringLiteral("UPDATE sysparam SET value = '%1' WHERE name = 'serialNB%2'")
                                                            .arg(serials.value(i, QStringLiteral("0")))
                                                            .arg(i));
        qputenv("MOULD_CAMERAS", "mindvision:" + root.toLocal8Bit());
        ModalHook::set([this](QDialog*, const QString& text) {
            asked << text;
            return QDialog::Rejected;
        });
        new MoJuWizard(nullptr);
        // A fatal assertion in a helper ends the helper alone; the calling test goes on.
        ASSERT_NE(gpWin, nullptr);
        ASSERT_EQ(numCamera, serials.size());
        // Texts of dialogs shown while the window was being built do not count for the tests.
        asked.clear();
        gpWin->show();
    }
    static QStringList StoredSerials()
    {
        // The slot number at the end of the name has one digit, so ordering by name is ordering by
        // slot.
        return TestEnv::queryRows(QStringLiteral("SN.db"),
                                  QStringLiteral("SELECT value FROM sysparam WHERE name LIKE 'serialNB%' ORDER BY name"));
    }
    QString root;
    QStringList asked;
};

TEST_F(CameraOrderTest, ANumberGivenTwiceIsRefusedAndNothingStored)
{
    Start({"SIMSERIAL0A", "SIMSERIAL0B", "SIMSERIAL0C"});
    WidgetChangeCamera* w = gpWin->m_WidgetChangeCamera;
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    const QStringList before = StoredSerials();
    QSignalSpy shutDown(w, &WidgetChangeCamera::SigShutDown);
    w->show();
    // NO.2, NO.1, NO.2
    w->m_NumberCombo[0]->setCurrentIndex(1);
    w->m_NumberCombo[1]->setCurrentIndex(0);
    w->m_NumberCombo[2]->setCurrentIndex(1);
    // The boxes write gCamNO at once, before OK is tapped, and it counts from zero: NO.2 is stored
    // as 1.
    EXPECT_EQ(gCamNO[0], 1);
    EXPECT_EQ(gCamNO[1], 0);
    EXPECT_EQ(gCamNO[2], 1);
    KitTest::Tap(w->m_OkButton);
    // The message names the repeated number as the operator sees it, so the repeated index 1 gives
    // 2.
    EXPECT_EQ(asked, QStringList{Lan(361).arg(2)});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(StoredSerials(), before);
    EXPECT_EQ(shutDown.count(), 0);
}

TEST_F(CameraOrderTest, TheSerialsGoToTheirNewSlotsThenTheShutDownQuestion)
{
    Start({"SIMSERIAL0A", "SIMSERIAL0B", "SIMSERIAL0C"});
    WidgetChangeCamera* w = gpWin->m_WidgetChangeCamera;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(w->m_NumberCombo[i], nullptr);
        EXPECT_EQ(w->m_NumberCombo[i]->count(), 3);
        EXPECT_EQ(w->m_NumberCombo[i]->currentIndex(), i);
        EXPECT_EQ(w->m_NumberCombo[i]->itemData(2).toInt(), 2);
    }
    // Boxes exist for the cameras present; the pointer of the fourth stays null.
    EXPECT_EQ(w->m_NumberCombo[3], nullptr);
    // The settings screen's camera page hides itself and opens the page.
    QWidget settings(gpWin);
    settings.show();
    w->Open(&settings);
    EXPECT_FALSE(settings.isVisible());
    EXPECT_TRUE(w->isVisible());

    QSignalSpy shutDown(w, &WidgetChangeCamera::SigShutDown);
    // The expected serials come from the camera widgets, not from the list given to Start, so the
    // check holds whichever simulated camera a widget was given.
    const QString serial[3] = {gpWin->m_CammerWidget[0]->CameraSerial(), gpWin->m_CammerWidget[1]->CameraSerial(),
                               gpWin->m_CammerWidget[2]->CameraSerial()};
    // NO.3, NO.1, NO.2
    w->m_NumberCombo[0]->setCurrentIndex(2);
    w->m_NumberCombo[1]->setCurrentIndex(0);
    w->m_NumberCombo[2]->setCurrentIndex(1);
    KitTest::Tap(w->m_OkButton);
    // The settings screen's shut-down question follows (answered no here).
    EXPECT_EQ(asked, QStringList{Lan(291)});
    EXPECT_FALSE(w->isVisible());
    // Camera 0 took NO.3, camera 1 NO.1 and camera 2 NO.2, so slot 0 holds serial[1], slot 1
    // serial[2] and slot 2 serial[0]; the five slots without a camera keep "0".
    EXPECT_EQ(StoredSerials(), (QStringList{serial[1], serial[2], serial[0], "0", "0", "0", "0", "0"}));
    EXPECT_EQ(shutDown.count(), 1);
}

TEST_F(CameraOrderTest, OneCameraHasOneNumberAndAlwaysProceeds)
{
    Start({"SIMSERIAL0A"});
    WidgetChangeCamera* w = gpWin->m_WidgetChangeCamera;
    ASSERT_NE(w->m_NumberCombo[0], nullptr);
    EXPECT_EQ(w->m_NumberCombo[0]->count(), 1);
    EXPECT_EQ(w->m_NumberCombo[0]->itemText(0), Lan(394).arg(1));
    EXPECT_EQ(w->m_NumberCombo[1], nullptr);
    QSignalSpy shutDown(w, &WidgetChangeCamera::SigShutDown);
    w->show();
    KitTest::Tap(w->m_OkButton);
    EXPECT_EQ(shutDown.count(), 1);
    EXPECT_EQ(StoredSerials().value(0), QStringLiteral("SIMSERIAL0A"));
}

TEST_F(CameraOrderTest, LayoutOfTheScreenClassInBothLanguages)
{
    Start({"SIMSERIAL0A", "SIMSERIAL0B", "SIMSERIAL0C"});
    const bool small = gShowW <= 1024;
    const int rowH = small ? 30 : 50, pitch = small ? 35 : 60;
    for (int lan : {0, 1}) {
        gLan = lan;
        // Built anew for each language, after gLan is set, because the item texts checked below
        // depend on it.
        WidgetChangeCamera w(gpWin);
        EXPECT_EQ(w.geometry(), small ? QRect(gShowW / 2 - 200, gShowH / 2 - 165, 400, 330)
                                      : QRect(gShowW / 2 - 275, gShowH / 2 - 280, 550, 560));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.m_NumberCombo[i]->geometry(), QRect(small ? 245 : 360, 10 + i * pitch, small ? 100 : 160, rowH));
        EXPECT_EQ(w.m_NumberCombo[0]->itemText(2), lan ? QStringLiteral("NO.3") : QStringLiteral("3号"));
        // Where a ninth row would start, whatever the number of cameras.
        EXPECT_EQ(w.m_OkButton->geometry(), QRect(30, 10 + 8 * pitch, w.width() - 60, rowH));
        // The small class ends its button at 10 + 8 * 35 + 30 = 320 of 330, the large one at 10 +
        // 8 * 60 + 50 = 540 of 560.
        EXPECT_TRUE(QRect(QPoint(0, 0), w.size()).contains(w.m_OkButton->geometry()));
        EXPECT_TRUE(QRect(0, 0, gShowW, gShowH).contains(w.geometry()));
        w.show();
        KitTest::Shot(&w, QStringLiteral("camera-order"));
    }
}

}  // namespace
