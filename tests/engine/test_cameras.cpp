// Cameras through the simulated camera behind the three vendor stand-ins:
// discovery, slots by serial, capture, loss and recovery, image settings.

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cameraglobals.h"
#include "engine/controlport.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/kitglobals.h"
#include "kit/modalhook.h"
#include "kit/warnbox.h"
#include "platform/sysaction.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Folder of the simulated cameras, one subfolder camN each. MakeCam, CamDir and Family all build
// on it, so it must be set before they are called.
QString gRoot;

// The I/O board on the far end of a real pseudo-terminal, for the whole program
// (the poll thread keeps the port of the first window).
QProcess* gSim = nullptr;
// The simulator's log, which BoardSetOutputs reads to learn what the board received.
QString gSimLog;

// A failed assertion leaves only this function: the test is marked failed but goes on. The same
// holds for the other helpers that assert.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// A picture with a different value at every pixel (but smooth enough to
// survive the Bayer cells in colour).
QImage Picture(int w, int h, bool colour)
{
    QImage img(w, h, QImage::Format_RGB888);
    // In the colour picture red follows the column and green the row, so a shift or a flip shows
    // in either. At 64 x 48 the grey values run from 30 to 30 + 126 + 47 = 203; in larger pictures
    // they wrap round at 256.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, colour ? qRgb(40 + x * 2, 200 - y * 2, 90) : qRgb(30 + x * 2 + y, 30 + x * 2 + y, 30 + x * 2 + y));
    return img;
}

// Camera k of the simulated folder.
void MakeCam(int k, const QString& serial, int w = 64, int h = 48, const QStringList& flags = {},
             bool colour = false)
{
    const QString dir = QStringLiteral("%1/cam%2").arg(gRoot).arg(k);
    QDir().mkpath(dir);
    WriteFile(dir + "/serial", serial.toLatin1());
    ASSERT_TRUE(Picture(w, h, colour).save(dir + "/frame.png"));
    // A flag is a file in the camera's folder: "nonoise" makes an empty file, "fps=50" a file fps
    // that holds 50.
    for (const QString& f : flags) {
        const int eq = f.indexOf('=');
        WriteFile(dir + "/" + f.left(eq), eq < 0 ? QByteArray() : f.mid(eq + 1).toLatin1());
    }
}

QString CamDir(int k)
{
    return QStringLiteral("%1/cam%2").arg(gRoot).arg(k);
}

// Writes all eight entries. Those beyond the list get "0", the mark of a slot without a camera, so
// two serials leave serialNB2 to serialNB7 at "0".
void StoreSerials(const QStringList& serials)
{
    for (int i = 0; i < 8; ++i)
        TestEnv::queryRows(QStringLiteral("SN.db"), QStringLiteral("UPDATE sysparam SET value = '%1' WHERE name = 'serialNB%2'")
                                                        .arg(serials.value(i, QStringLiteral("0")))
                                                        .arg(i));
}

// Only looks at the mark of a new frame and leaves it set, so to wait for a fresh frame call
// ClearFill first. The wait sleeps and handles no events, so the window's timers do not fire
// meanwhile. A view that does not exist counts as no frame.
bool WaitFill(int slot, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (gpWin && gpWin->m_CammerWidget[slot] && gpWin->m_CammerWidget[slot]->m_CaptureSlot.HasNew())
            return true;
        QThread::msleep(5);
    }
    return false;
}

// SetUp calls this before a window exists, hence the check.
void ClearFill()
{
    if (!gpWin)
        return;
    for (CammerWidget* v : gpWin->m_CammerWidget)
        if (v)
            v->m_CaptureSlot.ClearNew();
}

QStringList Records()
{
    return TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT remarks FROM RECORD"));
}

// Compares whole remarks, not parts of them.
bool HasRecord(const QString& text)
{
    return Records().contains(text);
}

// Records of entry 332, whatever loss and camera they name.
int LossRecords()
{
    // Builds the text for each loss number up to 4 and each camera up to 8 and counts its matches,
    // so several losses or repeats add up. Loss numbers above 4 would not be counted.
    int n = 0;
    const QStringList all = Records();
    for (int loss = 1; loss <= 4; ++loss)
        for (int cam = 1; cam <= 8; ++cam)
            n += all.count(Lan(332).arg(loss).arg(cam));
    return n;
}

// One field of a row of PARAM.db's sysparam (fields separated by blanks).
void SetParamField(const char* row, int field, int value)
{
    const QString name = QString::fromLatin1(row);
    QStringList f = TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT value FROM sysparam WHERE name = '%1'").arg(name))
                        .value(0).split(' ');
    // Fields count from 0. A missing row splits into one empty field, so for any higher field the
    // test stops here and not at an index out of range.
    ASSERT_GT(f.size(), field) << row;
    f[field] = QString::number(value);
    TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("UPDATE sysparam SET value = '%1' WHERE name = '%2'").arg(f.join(' '), name));
}

// The board's side of the line, from the simulator's log: the output word of
// the last set-outputs frame it received (5F 01 lo hi sum F5), -1 before the
// first. Counts frames that break that format in `malformed`.
int BoardSetOutputs(int* malformed)
{
    // Kept from call to call and from test to test, since the simulator and its log last for the
    // whole program. Each call reads only what was added, and without a new frame the last known
    // outputs are returned again.
    static qint64 pos = 0;
    static int out = -1;
    static int bad = 0;
    QFile f(gSimLog);
    if (f.open(QIODevice::ReadOnly) && f.seek(pos)) {
        const QByteArray data = f.readAll();
        // Without a line end this is 0 and nothing is consumed; an unfinished line is read again
        // by the next call.
        const int end = data.lastIndexOf('\n') + 1;   // whole lines only
        pos += end;
        for (const QByteArray& line : data.left(end).split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            // Other traffic is skipped and does not count as malformed.
            if (w.size() < 4 || w[1] != "rx" || w[2] != "5F" || w[3] != "01")
                continue;
            // Two leading words and the six bytes of the frame.
            if (w.size() != 8) {
                ++bad;
                continue;
            }
            const int lo = w[4].toInt(nullptr, 16), hi = w[5].toInt(nullptr, 16);
            // The sum keeps the low eight bits: lo 01 and hi 00 give 5F + 01 + 01 + 00 = 61.
            if (w[6].toInt(nullptr, 16) != ((0x5F + 0x01 + lo + hi) & 0xFF) || w[7] != "F5") {
                ++bad;
                continue;
            }
            // Ten outputs: lo carries bits 0 to 7, the two low bits of hi become 8 and 9. So lo 01
            // with hi 02 gives 0x201, outputs 0 and 9.
            out = (hi & 3) << 8 | lo;
        }
    }
    if (malformed)
        *malformed = bad;
    return out;
}

// Waits until the board holds the clamp interlock (output 0, idle Open) at `on`.
bool WaitClamp(bool on)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        // The last frame counts even if it came before the call. To prove a change, first wait for
        // the opposite state.
        const int out = BoardSetOutputs(nullptr);
        if (out >= 0 && (out & 1) == (on ? 1 : 0))
            return true;
        QThread::msleep(5);
    }
    return false;
}

// Builds the real main window on simulated cameras, with the I/O simulator at the serial port. A
// test first creates camera folders and stored settings, then calls Family, then Start; the window
// reads all of that while it is being built.
class CameraTest : public ::testing::Test
{
protected:
    // Started once: the poll thread keeps the port it opened first, also when
    // the suite is repeated.
    static void SetUpTestSuite()
    {
        if (gSim)
            return;
        const QString sim = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/iosim/iosim");
        gSimLog = TestEnv::installDir() + QStringLiteral("/iosim.log");
        gSim = new QProcess();
        gSim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        gSim->start(sim, {QStringLiteral("--log"), gSimLog});
        ASSERT_TRUE(gSim->waitForStarted(5000)) << sim.toStdString();
        // The simulator's first line of output is the name of its terminal, so wait for a whole
        // line.
        QElapsedTimer t;
        t.start();
        while (!gSim->canReadLine() && t.elapsed() < 5000)
            gSim->waitForReadyRead(100);
        const QByteArray port = gSim->readLine().trimmed();
        ASSERT_TRUE(port.startsWith("/dev/")) << port.toStdString();
        // Must be set before the first window is built, because the poll thread opens the port
        // then.
        qputenv("MOULD_SERIAL_PORT", port);
        // The process object is never deleted, so the simulator is ended when the program exits.
        std::atexit([] {
            if (gSim && gSim->processId() > 0)
                ::kill(static_cast<pid_t>(gSim->processId()), SIGTERM);
        });
    }

    void SetUp() override
    {
        // The test's body holds the cycle lock, as the GUI thread does while
        // it handles an event: frames wait for the test, not for the cycle.
        CycleLock::Lock();
        TestEnv::freshInstall();
        // Worked out after freshInstall, as the current folder belongs to the installation. Tests
        // that reinstall midway set it again for the same reason.
        gRoot = QDir::currentPath() + QStringLiteral("/simcams");
        QDir().mkpath(gRoot);
        gLan = 1;
        gisLost = 0;
        gLost = 0;
        for (int i = 0; i < 8; ++i) {
            gCamNO[i] = i;
            std::strcpy(gSerialNB[i], "0");   // the loader keeps only stored serials
        }
        ClearFill();
        // One test lets the program ask for a reboot and must still be running afterwards to check
        // it.
        SysAction::setEndProcessOnShutdown(false);
    }
    void TearDown() override
    {
        // The globals go while the cycle lock is still held; it is released last.
        TestEnv::resetGlobals();
        ModalHook::set({});
        // Without this, the test that expects no camera at all would find the cameras of the one
        // before.
        qunsetenv("MOULD_CAMERAS");
        gisLost = 0;
        CycleLock::ReleaseAll();
    }

    void Family(const char* family)
    {
        // The variable holds the family, a colon and the folder, as in "mvs:" followed by gRoot.
        qputenv("MOULD_CAMERAS", QByteArray(family) + ":" + gRoot.toLocal8Bit());
    }

    // Builds the main window; colour mode and external trigger set in PARAM.db first.
    void Start(bool yes = false, bool colour = false)
    {
        // Colour processing is field 1 of row system7.
        QStringList f = TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT value FROM sysparam WHERE name = 'system7'"))
                            .value(0).split(' ');
        ASSERT_GT(f.size(), 1);
        f[1] = colour ? QStringLiteral("1") : QStringLiteral("0");
        TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("UPDATE sysparam SET value = '%1' WHERE name = 'system7'").arg(f.join(' ')));
        // Answers every modal box at once with the chosen button, since nobody is there to click.
        // The texts are kept for the test to check.
        ModalHook::set([this, yes](QDialog* box, const QString& text) {
            asked << text;
            (void)box;
            return yes ? QDialog::Accepted : QDialog::Rejected;
        });
        // The pointer is not kept: the window is reached through gpWin from here on.
        new MoJuWizard(nullptr);
        ASSERT_NE(gpWin, nullptr);
        ASSERT_EQ(gisColor, colour ? 1 : 0) << "colour switch not taken from PARAM.db";
    }

    // Valid only after Start, as neither the window nor the index is checked.
    CammerWidget* View(int i) { return gpWin->m_CammerWidget[i]; }

    // Texts of the boxes asked so far, in order.
    QStringList asked;
};

TEST_F(CameraTest, DiscoveryByFamily)
{
    struct Row {
        const char* family;
        const char* model;
        int kind;
        int colour;
    };
    const Row rows[] = {
        {"ueye", nullptr, CameraKind::UEye, 0},
        {"mindvision", nullptr, CameraKind::MindVision, 1},
        {"mvs", "MV-CA013-20GC", CameraKind::Mvs, 1},
        {"mvs", "MV-CA013-20GM", CameraKind::Mvs, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.family) + (r.model ? r.model : ""));
        // Each row starts with no camera folders, so none is left from the row before.
        QDir(gRoot).removeRecursively();
        MakeCam(0, "SERIALAAA1", 80, 60, r.model ? QStringList{QStringLiteral("model=") + r.model} : QStringList{});
        MakeCam(1, "SERIALBBB2", 80, 60);
        Family(r.family);
        // Cropping is on, yet 80 x 60 has to come through unchanged.
        gisCut = 1;
        CheckCameraID();
        EXPECT_EQ(gCameraID, r.kind);
        EXPECT_EQ(gFindCamera, 2);
        EXPECT_EQ(gImageW, 80);
        EXPECT_EQ(gImageH, 60);
        // For uEye the colour column is not compared.
        if (r.kind != CameraKind::UEye) {
            EXPECT_EQ(gSensorColor, r.colour);
        }
    }
}

TEST_F(CameraTest, MindVisionCropTableBySensorWidth)
{
    struct Row {
        int w, h, cut, expectW, expectH;
    };
    // Width picks the crop, and only with cropping on: 2048 x 1536 becomes 1600 x 1200 with it and
    // stays whole without. Full HD stays whole even with cropping. -1 marks the width that goes to
    // a preset of the camera.
    const Row rows[] = {
        {1280, 1024, 1, 1120, 840}, {2048, 1536, 1, 1600, 1200}, {3088, 2064, 1, 2592, 1944},
        {1920, 1080, 1, 1920, 1080}, {2048, 1536, 0, 2048, 1536}, {2592, 1944, 0, 2592, 1944},
        {2592, 1944, 1, -1, -1},
    };
    Family("mindvision");
    for (const Row& r : rows) {
        // Width and switch in one number: 20481 is 2048 with cropping on.
        SCOPED_TRACE(r.w * 10 + r.cut);
        QDir(gRoot).removeRecursively();
        MakeCam(0, "SERIALAAA1", r.w, r.h);
        gisCut = r.cut;
        CheckCameraID();
        ASSERT_EQ(gCameraID, CameraKind::MindVision);
        // The sensor's own size is kept beside the cropped image size.
        EXPECT_EQ(gOW, r.w);
        EXPECT_EQ(gOH, r.h);
        if (r.expectW < 0) {
            // Preset 10 of the camera's own list.
            EXPECT_EQ(gImageResolution.index, 10);
            EXPECT_EQ(gImageW, gImageResolution.width);
            EXPECT_EQ(gImageH, gImageResolution.height);
            EXPECT_LT(gImageW, r.w);
        } else {
            EXPECT_EQ(gImageW, r.expectW);
            EXPECT_EQ(gImageH, r.expectH);
        }
    }
}

TEST_F(CameraTest, NoCameraAndNoVideoDevice)
{
    // Takes away the last source of pictures, so discovery ends with no camera kind. Even then the
    // camera count and image width hold usable values.
    qunsetenv("MOULD_V4L2_DEVICE");
    // The message goes to standard output, so it has to be captured around the call.
    testing::internal::CaptureStdout();
    CheckCameraID();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Couldn't open input stream."), std::string::npos) << out;
    EXPECT_EQ(gCameraID, CameraKind::None);
    EXPECT_EQ(gFindCamera, 2);
    EXPECT_EQ(gImageW, 1920);
}

TEST_F(CameraTest, CamerasLandInTheirSlotsBySerialAndSaveSN)
{
    MakeCam(0, "SIMSERIAL0B");
    MakeCam(1, "SIMSERIAL0A");
    // Stored in the opposite order to discovery, so a program that filled its views in the order
    // found would fail.
    StoreSerials({"SIMSERIAL0A", "SIMSERIAL0B"});
    Family("mindvision");
    Start();
    EXPECT_EQ(numCamera, 2);
    // Two cameras found and two serials stored: nothing to ask about.
    EXPECT_TRUE(asked.isEmpty()) << asked.join("|").toStdString();
    EXPECT_EQ(View(0)->CameraSerial(), "SIMSERIAL0A");
    EXPECT_EQ(View(1)->CameraSerial(), "SIMSERIAL0B");
    EXPECT_TRUE(HasRecord("Mind Open 1 = SIMSERIAL0A"));
    EXPECT_TRUE(HasRecord(Lan(150).arg(2)));
    EXPECT_TRUE(HasRecord(QString::fromLatin1(CameraSdkGetVersionString())));

    // Reordered: view 0's camera goes to slot 1 and back.
    gCamNO[0] = 1;
    gCamNO[1] = 0;
    SaveSN(0);
    // View 0 holds 0A and is sent to slot 1, view 1 holds 0B and goes to slot 0; the slot without
    // a camera is stored as "0".
    EXPECT_EQ(TestEnv::queryRows("SN.db", "SELECT value FROM sysparam WHERE name IN ('serialNB0','serialNB1','serialNB2') ORDER BY name"),
              (QStringList{"SIMSERIAL0B", "SIMSERIAL0A", "0"}));
    EXPECT_TRUE(HasRecord("Save SN 1: SIMSERIAL0B"));
    EXPECT_TRUE(HasRecord("Save SN 2: SIMSERIAL0A"));
    // With 1 all stored serials are cleared, so the distinct values shrink to a single "0".
    SaveSN(1);
    EXPECT_EQ(TestEnv::queryRows("SN.db", "SELECT DISTINCT value FROM sysparam"), QStringList{"0"});
    EXPECT_EQ(Records().count("Save SN 1: 0"), 1);
}

TEST_F(CameraTest, CameraCountChangedAsksAndReboots)
{
    MakeCam(0, "SIMSERIAL0A");
    // Two serials are stored but only one camera is there. The difference in number raises the
    // question, which Start(true) accepts.
    StoreSerials({"SIMSERIAL0A", "SIMSERIAL0B"});
    Family("mvs");
    Start(true);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], Lan(360));
    // The action is looked up in the sandbox's log.
    EXPECT_TRUE(TestEnv::sandboxLog("actions.log").contains("reboot"));
    // The stored serials are cleared too, so they no longer name the missing camera.
    EXPECT_EQ(TestEnv::queryRows("SN.db", "SELECT DISTINCT value FROM sysparam"), QStringList{"0"});
}

TEST_F(CameraTest, CamerasOnSlotsZeroAndTwoLeaveViewOneBare)
{
    MakeCam(0, "SIMSERIAL0A");
    MakeCam(1, "SIMSERIAL0B");
    MakeCam(2, "SIMSERIAL0C");
    // Three cameras for three stored serials, so the count raises no question. The serial in the
    // middle matches none of them, and the camera 0B that is left over is not put in its place.
    StoreSerials({"SIMSERIAL0A", "NOSUCHCAMERA", "SIMSERIAL0C"});
    Family("mindvision");
    Start();
    EXPECT_EQ(numCamera, 3);
    EXPECT_TRUE(View(0)->IsComplete());
    EXPECT_FALSE(View(1)->IsComplete());
    EXPECT_TRUE(View(2)->IsComplete());
    // A view without a camera has no grab thread, so code that goes over all views must allow for
    // null.
    EXPECT_EQ(View(1)->m_GrabThread, nullptr);
    // Only the two cameras that opened are counted.
    EXPECT_TRUE(HasRecord(Lan(150).arg(2)));
    EXPECT_TRUE(HasRecord("Mind Fail = -1"));
}

TEST_F(CameraTest, FramesReachTheCaptureBufferForEveryFamily)
{
    struct Row {
        const char* family;
        bool colour;
        bool flipped;   // MindVision grey below 2048 pixels turns the picture over
    };
    const Row rows[] = {{"ueye", false, false}, {"ueye", true, false}, {"mindvision", false, true},
                        {"mindvision", true, false}, {"mvs", false, false}, {"mvs", true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.family) + (r.colour ? " colour" : " grey"));
        // SetUp runs once per test, so each row clears and reinstalls by itself.
        TestEnv::resetGlobals();
        TestEnv::freshInstall();
        gRoot = QDir::currentPath() + QStringLiteral("/simcams");
        MakeCam(0, "SIMSERIAL0A", 64, 48, {"nonoise", "fps=50"}, r.colour);
        Family(r.family);
        ClearFill();
        Start(false, r.colour);
        ASSERT_EQ(numCamera, 1);
        ASSERT_TRUE(WaitFill(0));
        const QImage pic = Picture(64, 48, r.colour);
        // Held while the pixels are compared, so that the grab thread cannot replace the frame
        // halfway.
        const auto lock = View(0)->m_CaptureSlot.Lock();
        const unsigned char* f = View(0)->m_CaptureFrame;
        int worst = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                // In a flipped frame row 0 shows row 47 of the picture.
                const QRgb p = pic.pixel(x, r.flipped ? 47 - y : y);
                if (r.colour && std::strcmp(r.family, "ueye") != 0) {
                    const unsigned char* px = f + (y * 64 + x) * 4;   // B, G, R, -
                    // Bayer cells give each 2x2 block one colour.
                    const int tol = std::strcmp(r.family, "mvs") == 0 ? 4 : 0;
                    worst = std::max({worst, std::abs(px[2] - qRed(p)) - tol, std::abs(px[1] - qGreen(p)) - tol,
                                      std::abs(px[0] - qBlue(p)) - tol});
                } else if (r.colour) {
                    // uEye colour arrives as grey in all channels. The weights add up to 1000 and
                    // 500 rounds to nearest: the first pixel (40, 200, 90) gives 139620 + 500,
                    // over 1000, so 140.
                    const unsigned char* px = f + (y * 64 + x) * 4;
                    const int luma = (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114 + 500) / 1000;
                    worst = std::max({worst, std::abs(px[0] - luma), std::abs(px[2] - px[0])});
                } else {
                    // Grey frames have one byte per pixel; red stands for all channels, which are
                    // equal in the source.
                    worst = std::max(worst, std::abs(f[y * 64 + x] - qRed(p)));
                }
            }
        }
        EXPECT_LE(worst, 1);
    }
}

TEST_F(CameraTest, UnchangedUEyeFrameIsNotHandedOverTwiceAndWrongSizeIsDropped)
{
    MakeCam(0, "SIMSERIAL0A", 64, 48, {"nonoise"});
    Family("ueye");
    Start();
    ASSERT_TRUE(WaitFill(0));
    ClearFill();
    // Without noise each picture is identical to the last, so after the first there is nothing new
    // to hand over.
    EXPECT_FALSE(WaitFill(0, 500));
    TestEnv::resetGlobals();

    // MVS: a picture of another size than at discovery never reaches the buffer.
    TestEnv::freshInstall();
    gRoot = QDir::currentPath() + QStringLiteral("/simcams");
    MakeCam(0, "SIMSERIAL0A", 64, 48, {"fps=50"});
    Family("mvs");
    Start();
    ASSERT_TRUE(WaitFill(0));
    ASSERT_TRUE(Picture(32, 24, false).save(CamDir(0) + "/frame.png"));
    // At 50 pictures a second this covers about five, so none of the old size is still on its way
    // when the mark is cleared.
    QThread::msleep(100);
    ClearFill();
    EXPECT_FALSE(WaitFill(0, 500));
    // The right size delivers again without a restart: only the frames were dropped, the camera
    // was not given up.
    ASSERT_TRUE(Picture(64, 48, false).save(CamDir(0) + "/frame.png"));
    EXPECT_TRUE(WaitFill(0));
}

TEST_F(CameraTest, LossAndRecovery)
{
    MakeCam(0, "SIMSERIAL0A");
    MakeCam(1, "SIMSERIAL0B");
    Family("mvs");
    Start();
    ASSERT_EQ(numCamera, 2);
    // Called directly here: the cycle and its frame watchdog stay out of it.
    gpWin->m_RunTimer->stop();
    gpWin->m_FPSTimer->stop();
    ASSERT_TRUE(WaitFill(1));
    WriteFile(CamDir(1) + "/stall", "");
    // Lets pictures already on their way arrive before the mark is cleared.
    QThread::msleep(200);
    ClearFill();
    EXPECT_FALSE(WaitFill(1, 400));

    // Detecting, mould released: the loss holds the machine by the clamp interlock.
    ASSERT_EQ(gpWin->m_DetectState, DetectState::Detecting);
    // Starting detection released the start-up interlock.
    gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 0);
    gpControlIO->IOFlashOut();
    // The board must have seen the clamp released first; otherwise the later wait for it could be
    // met by an older frame.
    ASSERT_TRUE(WaitClamp(false));
    // Index 1 is camera 2 in the record, and this is loss number 1.
    CameraCheck(1);
    EXPECT_EQ(gisLost, 1);
    EXPECT_EQ(gLost, 1);
    EXPECT_TRUE(HasRecord(Lan(332).arg(1).arg(2)));
    EXPECT_TRUE(WaitClamp(true));
    int malformed = 0;
    BoardSetOutputs(&malformed);
    EXPECT_EQ(malformed, 0);
    // One lost camera closes them all, the healthy one included.
    EXPECT_FALSE(gpWin->m_CammerOpen[0]);
    EXPECT_FALSE(gpWin->m_CammerOpen[1]);
    EXPECT_FALSE(View(0)->m_CameraOk);
    EXPECT_TRUE(gpWarnBox->isVisible());
    EXPECT_EQ(gpWarnBox->text(), Lan(39));
    // While lost a further loss is not reported (nor the interlock touched).
    gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 0);
    // The interlock was just cleared by hand, so it would show if this call set it again.
    CameraCheck(0);
    EXPECT_EQ(gLost, 1);
    EXPECT_EQ(LossRecords(), 1);
    EXPECT_EQ(gpControlIO->IOState(1, OutputIndex::ClampInterlock), 0);
    // Puts back what the first loss had set.
    gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);

    // The camera gone: the count differs, nothing reopens.
    QFile::remove(CamDir(1) + "/stall");
    // Moving the folder away makes discovery find one camera in place of two.
    ASSERT_TRUE(QDir().rename(CamDir(1), gRoot + "/away"));
    CameraRestart();
    EXPECT_EQ(gisLost, 1);
    EXPECT_FALSE(gpWin->m_CammerOpen[0]);
    // Back: both reopen and deliver.
    ASSERT_TRUE(QDir().rename(gRoot + "/away", CamDir(1)));
    CameraRestart();
    EXPECT_EQ(gisLost, 0);
    EXPECT_TRUE(gpWin->m_CammerOpen[0]);
    EXPECT_TRUE(gpWin->m_CammerOpen[1]);
    EXPECT_FALSE(gpWarnBox->isVisible());
    EXPECT_TRUE(HasRecord("Camera Restart"));
    // Marks from before the loss must not pass for frames of the reopened camera.
    ClearFill();
    EXPECT_TRUE(WaitFill(1));
    // The first loss after the recovery is reported again; with detection
    // stopped the mould stays free.
    gpWin->m_DetectState = DetectState::Stopped;
    gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 0);
    gpControlIO->IOFlashOut();
    ASSERT_TRUE(WaitClamp(false));
    CameraCheck(0);
    EXPECT_EQ(gLost, 2);
    EXPECT_TRUE(HasRecord(Lan(332).arg(2).arg(1)));
    // Exactly two records for two reported losses: the check made while already lost left none.
    EXPECT_EQ(LossRecords(), 2);
    EXPECT_EQ(gpControlIO->IOState(1, OutputIndex::ClampInterlock), 0);
    // That nothing is sent cannot be waited for, so allow time for a wrong frame to arrive and
    // then look.
    QThread::msleep(200);
    EXPECT_EQ(BoardSetOutputs(nullptr) & 1, 0);
}

TEST_F(CameraTest, TriggerModeDeliversOneFramePerTriggerFile)
{
    for (const char* family : {"mindvision", "mvs"}) {
        SCOPED_TRACE(family);
        TestEnv::resetGlobals();
        TestEnv::freshInstall();
        gRoot = QDir::currentPath() + QStringLiteral("/simcams");
        MakeCam(0, "SIMSERIAL0A", 64, 48, {"nonoise", "fps=50"});
        // Stored before Start, which reads the setting while building the window.
        SetParamField("system5", 11, 1);   // external trigger
        Family(family);
        ClearFill();
        Start();
        ASSERT_EQ(numCamera, 1);
        ASSERT_EQ(gpWPara->m_UseExternalTrigger, 1);
        EXPECT_FALSE(WaitFill(0, 400)) << "a frame without a trigger";
        for (int k = 0; k < 3; ++k) {
            // Levels 40, 100 and 160, so a frame left from an earlier trigger is recognised by its
            // brightness.
            const int level = 40 + 60 * k;
            QImage img(64, 48, QImage::Format_RGB888);
            img.fill(qRgb(level, level, level));
            ASSERT_TRUE(img.save(CamDir(0) + "/frame.png"));
            // The picture is saved and the mark cleared before the trigger is written, so the
            // frame that follows can only be the new one.
            ClearFill();
            WriteFile(CamDir(0) + "/trigger", "");
            ASSERT_TRUE(WaitFill(0)) << "trigger " << k;
            // The camera removes the file when it takes the trigger, so one file cannot fire
            // twice.
            EXPECT_FALSE(QFile::exists(CamDir(0) + "/trigger"));
            {
                auto lock = View(0)->m_CaptureSlot.Lock();
                const unsigned char* f = View(0)->m_CaptureFrame;
                int wrong = 0;
                for (int i = 0; i < 64 * 48; ++i)
                    wrong += f[i] != level;
                EXPECT_EQ(wrong, 0) << "trigger " << k;
            }
            // Clears the mark of the expected frame, so that a second one would be noticed.
            View(0)->m_CaptureSlot.ClearNew();
            EXPECT_FALSE(WaitFill(0, 300)) << "a second frame for trigger " << k;
        }
    }
}

TEST_F(CameraTest, MindVisionSensorWindowReachesTheCaptureBuffer)
{
    struct Row {
        int w, h;
        int expectW, expectH;   // -1: preset 10 of the camera's list
    };
    const Row rows[] = {{2592, 1944, -1, -1}, {1280, 1024, 1120, 840}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.w);
        TestEnv::resetGlobals();
        TestEnv::freshInstall();
        gRoot = QDir::currentPath() + QStringLiteral("/simcams");
        // These pictures are large, so a low rate is used, and the wait for the first frame is
        // longer to match.
        MakeCam(0, "SIMSERIAL0A", r.w, r.h, {"nonoise", "fps=5"});
        Family("mindvision");
        ClearFill();
        Start();   // grey, cropping on
        ASSERT_EQ(gisCut, 1);
        ASSERT_EQ(numCamera, 1);
        if (r.expectW < 0) {
            EXPECT_EQ(gImageResolution.index, 10);
            EXPECT_EQ(gImageW, gImageResolution.width);
            EXPECT_EQ(gImageH, gImageResolution.height);
            EXPECT_LT(gImageW, r.w);
            EXPECT_LT(gImageH, r.h);
        } else {
            EXPECT_EQ(gImageW, r.expectW);
            EXPECT_EQ(gImageH, r.expectH);
        }
        ASSERT_TRUE(WaitFill(0, 5000));
        // The window centred on the sensor; grey below 2048 pixels is turned over.
        const QImage pic = Picture(r.w, r.h, false);
        // 1280 x 1024 cut to 1120 x 840 leaves a margin of 80 columns and 92 rows on each side.
        const int x0 = (r.w - gImageW) / 2, y0 = (r.h - gImageH) / 2;
        const bool flipped = r.w < 2048;
        const auto lock = View(0)->m_CaptureSlot.Lock();
        const unsigned char* f = View(0)->m_CaptureFrame;
        long wrong = 0;
        for (int y = 0; y < gImageH; ++y) {
            // For that window the first row of the flipped frame is row 92 + 839 = 931 of the
            // picture. The source has three equal bytes per pixel, so comparing the first one is
            // enough.
            const uchar* row = pic.constScanLine(y0 + (flipped ? gImageH - 1 - y : y));
            for (int x = 0; x < gImageW; ++x)
                wrong += f[static_cast<size_t>(y) * gImageW + x] != row[(x0 + x) * 3];
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(CameraTest, MindVisionRecoveryRestartsInterfacesAndChecksSerials)
{
    // The interface list is read from the sandbox. It also names the loopback device, for which no
    // command may appear below.
    QDir().mkpath(TestEnv::sandbox() + "/proc/net");
    WriteFile(TestEnv::sandbox() + "/proc/net/dev",
              "Inter-|   Receive\n face |bytes\n    lo: 0 0 0\n  wlo1: 1 2 3\n  eth1: 4 5 6\n");
    MakeCam(0, "SIMSERIAL0A");
    StoreSerials({"SIMSERIAL0A"});
    Family("mindvision");
    Start();
    ASSERT_EQ(numCamera, 1);
    CameraCheck(0);
    ASSERT_EQ(gisLost, 1);
    // Only the actions of the recovery itself are compared, in their order: per interface flush,
    // down, up.
    const int before = TestEnv::sandboxLog("actions.log").size();
    CameraRestart();
    EXPECT_EQ(gisLost, 0);
    const QStringList log = TestEnv::sandboxLog("actions.log").mid(before);
    EXPECT_EQ(log, (QStringList{"ip addr flush dev wlo1", "ifdown wlo1", "ifup wlo1", "ip addr flush dev eth1",
                                "ifdown eth1", "ifup eth1"}));
    EXPECT_TRUE(gpWin->m_ChecSNTimer->isActive());
    EXPECT_EQ(gpWin->m_ChecSNTimer->interval(), 1000);

    // Five checks, then the timer stops.
    for (int i = 0; i < 4; ++i)
        gpWin->ChecSN();
    EXPECT_TRUE(gpWin->m_ChecSNTimer->isActive());
    gpWin->ChecSN();
    EXPECT_FALSE(gpWin->m_ChecSNTimer->isActive());
    EXPECT_EQ(gisLost, 0);

    // A camera that answers with another serial is a new loss.
    gpWin->m_ChecSNTimer->start(1000);
    // Opens a new round of five checks, as a recovery would.
    gpWin->m_ChecSNCount = 5;
    WriteFile(CamDir(0) + "/serial", "SIMSERIAL0X");
    gpWin->ChecSN();
    EXPECT_TRUE(HasRecord("Mind = 0, Exchange SIMSERIAL0A - SIMSERIAL0X"));
    EXPECT_EQ(gisLost, 1);
    // The recovery had ended the first loss, so this one is counted again, and it stops the checks
    // at once.
    EXPECT_EQ(gLost, 2);
    EXPECT_FALSE(gpWin->m_ChecSNTimer->isActive());
}

TEST_F(CameraTest, ImageSettingsScaleOntoTheCameraRanges)
{
    MakeCam(0, "SIMSERIAL0A", 64, 48, {"gainrange=0 256", "sharprange=0 255", "contrastrange=0 200", "gammarange=0 250"});
    MakeCam(1, "SIMSERIAL0B", 64, 48, {"gainrange=16 80", "sharprange=0 50", "contrastrange=0 100", "gammarange=0 100"});
    Family("mindvision");
    Start(false, true);
    ASSERT_EQ(numCamera, 2);
    struct Row {
        int view, gain, sharp, expectGain, expectSharp;
    };
    // Gain runs over 64 steps from the camera's lower limit: 32 * 256 / 64 = 128, and 16 + 64 * 64
    // / 64 = 80. Sharpness moves in whole steps of a hundredth of the range: 255 / 100 is 2, so
    // 100 gives 200; 50 / 100 is 0, so 40 gives 0.
    for (const Row& r : {Row{0, 32, 100, 128, 200}, Row{1, 64, 40, 80, 0}}) {
        CammerWidget* v = View(r.view);
        gpWPara->m_AdjustPlus[r.view] = r.gain;
        gpWPara->m_Sharp[r.view] = r.sharp;
        v->SetAdjustPlus();
        v->SetSharp();
        int g = 0, s = 0;
        CameraGetAnalogGain(v->m_MindCam, &g);
        CameraGetSharpness(v->m_MindCam, &s);
        EXPECT_EQ(g, r.expectGain);
        EXPECT_EQ(s, r.expectSharp);
    }
    // Setting 1 must come back from the camera as speed 2. The variable starts at -1, so a read
    // that fails is not taken for a speed.
    gpWPara->m_CaptureSpeed = 1;
    CameraSetSpeed();
    int speed = -1;
    CameraGetFrameSpeed(View(0)->m_MindCam, &speed);
    EXPECT_EQ(speed, 2);

    // Restoring: camera 1's sharpness range is narrower than its scale; the setting stays.
    gpWParaBak->m_Sharp[1] = 77;
    View(1)->RestoreDefaultSettings();
    EXPECT_EQ(gpWParaBak->m_Sharp[1], 77);
    EXPECT_EQ(gpWParaBak->m_ExposeTime[1], 30);
    EXPECT_EQ(gpWParaBak->m_AdjustPlus[1], 32);   // factory gain 48 of 16..80
    EXPECT_EQ(gpWParaBak->m_Gamma[1], 0);        // 50 of 0..100 in steps of 0
    View(0)->RestoreDefaultSettings();
    EXPECT_EQ(gpWParaBak->m_Contrast[0], 100);
}

TEST_F(CameraTest, MvsSettingsAndEmptyRangeOnRestore)
{
    // A gain range whose ends are equal has no width to scale over, so restoring must leave the
    // gain setting as it was.
    MakeCam(0, "SIMSERIAL0A", 64, 48, {"gainrange=5 5", "gammarange=0 4"});
    Family("mvs");
    Start();
    CammerWidget* v = View(0);
    gpWPara->m_ExposeTime[0] = 30;
    gpWPara->m_Gamma[0] = 125;
    v->SetExposeTime();
    v->SetGamma();
    MvsFloatValue e{}, gm{};
    MV_CC_GetExposureTime(v->m_MvsHandle, &e);
    MV_CC_GetGamma(v->m_MvsHandle, &gm);
    // The setting is a thousandth of what the camera gets: 30 becomes 30000.
    EXPECT_FLOAT_EQ(e.cur, 30000.0f);
    EXPECT_FLOAT_EQ(gm.cur, 2.0f);
    gpWParaBak->m_AdjustPlus[0] = 21;
    v->RestoreDefaultSettings();
    EXPECT_EQ(gpWParaBak->m_AdjustPlus[0], 21);
    EXPECT_EQ(gpWParaBak->m_ExposeTime[0], 30);
    EXPECT_EQ(gpWParaBak->m_Sharp[0], 50);
    // Restoring must leave the camera open and delivering.
    EXPECT_TRUE(gpWin->m_CammerOpen[0]);
    ClearFill();
    EXPECT_TRUE(WaitFill(0));
}

}  // namespace
