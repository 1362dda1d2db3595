#pragma once
// The detection cycle end to end: the main window on the I/O-board simulator
// (fed through its stdin, read in its log) with simulated cameras showing
// rendered mould pictures, regions over the cavities and templates from the
// same pictures.

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/modalhook.h"
#include "platform/sysaction.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/mojuwizard.h"
#include "tools/common/mouldpicture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace cycle {

constexpr int kW = 320;
constexpr int kH = 180;

inline QImage Picture(bool foreign, double shiftX = 0)
{
    MouldPictureOptions o;
    o.noiseSigma = 0;
    o.foreignPart = foreign;
    o.shiftX = shiftX * 1920.0 / kW;
    return RenderMouldPicture(kW, kH, o);
}

// The test's body holds the cycle lock, as the GUI thread does while it
// handles an event: the cycle's thread runs while the test waits.
// Pumps the event loop until `done` holds or `ms` pass.
inline bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    CycleUnlocker waiting;
    // Under the lock the cycle is between two pieces of work: what the last
    // one handed to the screens is posted and shown here.
    auto holds = [&] {
        CycleLocker lock;
        const bool held = done();
        QCoreApplication::processEvents();
        return held;
    };
    while (!holds()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

inline void Pump(int ms)
{
    WaitFor([] { return false; }, ms);
}

// One set-outputs frame the board received: when (simulator seconds) and the word.
struct OutFrame {
    double t;
    int word;
};

class Board
{
public:
    bool Start(const QString& log)
    {
        m_Log = log;
        QFile::remove(log);
        m_Sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_Sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/iosim/iosim"),
                    {QStringLiteral("--log"), log, QStringLiteral("--duration"), QStringLiteral("280"), QStringLiteral("-")});
        if (!m_Sim.waitForStarted(5000) || !m_Sim.waitForReadyRead(5000))
            return false;
        m_Port = m_Sim.readLine().trimmed();
        return m_Port.startsWith("/dev/");
    }
    ~Board()
    {
        if (m_Sim.state() != QProcess::NotRunning) {
            m_Sim.terminate();
            if (!m_Sim.waitForFinished(3000)) {
                m_Sim.kill();
                m_Sim.waitForFinished(3000);
            }
        }
    }
    // Physical input n (1..10) to level, at once.
    void In(int n, int level)
    {
        m_Sim.write(QStringLiteral("0 in%1=%2\n").arg(n).arg(level).toLatin1());
        m_Sim.waitForBytesWritten(1000);
    }
    // A script line for the simulator, at once ("0 silent=1").
    void Send(const QString& line)
    {
        m_Sim.write(line.toLatin1() + '\n');
        m_Sim.waitForBytesWritten(1000);
    }
    // A rising edge that stays long enough for the program's polls.
    void Pulse(int n, int ms = 150)
    {
        In(n, 1);
        Pump(ms);
        In(n, 0);
    }
    std::vector<OutFrame> Outputs() const
    {
        std::vector<OutFrame> out;
        QFile f(m_Log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& l : f.readAll().split('\n')) {
            const QList<QByteArray> p = l.split(' ');
            if (p.size() >= 6 && p[1] == "rx" && p[2] == "5F" && p[3] == "01")
                out.push_back({p[0].toDouble(), p[4].toInt(nullptr, 16) | (p[5].toInt(nullptr, 16) << 8)});
        }
        return out;
    }
    // The word the board drives now (-1 before any frame).
    int Word() const
    {
        const auto o = Outputs();
        return o.empty() ? -1 : o.back().word;
    }
    // Until the board drives exactly `word`.
    bool WaitWord(int word, int ms) const
    {
        return WaitFor([&] { return Word() == word; }, ms);
    }
    bool WaitBit(int output, int level, int ms) const
    {
        return WaitFor([&] { const int w = Word(); return w >= 0 && ((w >> output) & 1) == level; }, ms);
    }
    QByteArray m_Port;
    QString m_Log;
    QProcess m_Sim;
};

// Whether output `output` is on in a board word (none before any frame).
inline bool Bit(int word, int output) { return word >= 0 && ((word >> output) & 1); }

// Simulator time of the first frame after `from` with output `o` at `level`.
inline double FirstAt(const std::vector<OutFrame>& f, double from, int o, int level)
{
    for (const OutFrame& x : f)
        if (x.t >= from && ((x.word >> o) & 1) == level)
            return x.t;
    return -1;
}

// The board of this test program: its port stays open from the first window
// to the last, as the I/O thread does.
inline Board* gBoard = nullptr;
inline Board& TheBoard()
{
    if (!gBoard) {
        gBoard = new Board;
        if (!gBoard->Start(QDir::tempPath() + QStringLiteral("/mm-iosim-%1.log").arg(QCoreApplication::applicationPid())))
            gBoard->m_Port.clear();
        // Ended with the application, before the statics go.
        qAddPostRoutine([] {
            delete gBoard;
            gBoard = nullptr;
        });
    }
    return *gBoard;
}

inline QStringList Records()
{
    return TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT remarks FROM RECORD"));
}

class CycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CycleLock::Lock();
        TestEnv::freshInstall();
        gLan = 1;
        gisLost = 0;
        gLost = 0;
        for (int i = 0; i < 8; ++i) {
            gCamNO[i] = i;
            std::strcpy(gSerialNB[i], "0");
        }
        SysAction::setEndProcessOnShutdown(false);
        m_Root = QDir::currentPath() + QStringLiteral("/simcams");
        ModalHook::set([this](QDialog*, const QString& text) {
            m_Asked << text;
            return m_Answer(text);
        });
        m_Answer = [](const QString&) { return int(QDialog::Accepted); };
    }
    void TearDown() override
    {
        TestEnv::resetGlobals();
        ModalHook::set({});
        qunsetenv("MOULD_CAMERAS");
        qunsetenv("MOULD_SERIAL_PORT");
        gisLost = 0;
        gSource = ImageSource::None;
        CycleLock::ReleaseAll();
    }

    void Camera(int k, bool foreign, double shiftX = 0)
    {
        const QString dir = QStringLiteral("%1/cam%2").arg(m_Root).arg(k);
        QDir().mkpath(dir);
        QFile s(dir + "/serial");
        if (s.open(QIODevice::WriteOnly | QIODevice::Truncate))
            s.write(QStringLiteral("SIMCYCLE%1").arg(k).toLatin1());
        QFile n(dir + "/nonoise");
        if (n.open(QIODevice::WriteOnly))
            n.close();
        QFile m(dir + "/model");
        if (m.open(QIODevice::WriteOnly | QIODevice::Truncate))
            m.write("MV-CA013-20GM");
        // Replaced in one step: the camera never reads half a picture.
        Picture(foreign, shiftX).save(dir + "/frame.tmp.png");
        QFile::remove(dir + "/frame.png");
        QFile::rename(dir + "/frame.tmp.png", dir + "/frame.png");
    }

    // Builds the window with `cams` cameras, templates from the clean picture.
    // A `bare` slot keeps its camera folder but is stored for a camera that is
    // not there, so its view stays bare inside the camera count. No camera:
    // the no-camera kind with its demonstration frames.
    void Start(int cams = 1, int bare = -1)
    {
        ASSERT_FALSE(m_Board.m_Port.isEmpty());
        for (int n = 1; n <= 10; ++n)
            m_Board.In(n, 0);
        qputenv("MOULD_SERIAL_PORT", m_Board.m_Port);
        QDir(m_Root).removeRecursively();
        for (int k = 0; k < cams; ++k)
            Camera(k, false);
        if (bare >= 0)
            for (int k = 0; k < 8; ++k)
                TestEnv::queryRows(QStringLiteral("SN.db"), QStringLiteral("UPDATE sysparam SET value = '%1' WHERE name = 'serialNB%2'")
                                                                .arg(k >= cams ? QStringLiteral("0")
                                                                     : k == bare ? QStringLiteral("NOSUCHCAMERA")
                                                                                 : QStringLiteral("SIMCYCLE%1").arg(k))
                                                                .arg(k));
        if (cams > 0)
            qputenv("MOULD_CAMERAS", QByteArray("mvs:") + m_Root.toLocal8Bit());
        else
            qunsetenv("MOULD_CAMERAS");
        const QImage t = ToGreyIndexed8(Picture(false));
        for (int c = 1; c <= cams; ++c)
            for (int d = 1; d <= 8; ++d) {
                QDir().mkpath(QStringLiteral("cammer%1%2").arg(c).arg(d));
                for (int s = 0; s < 5; ++s)
                    QFile::remove(QStringLiteral("cammer%1%2/template%3.bmp").arg(c).arg(d).arg(s));
                ASSERT_TRUE(t.save(QStringLiteral("cammer%1%2/template0.bmp").arg(c).arg(d)));
            }
        // Each window's views hand frames over in slots of their own: a frame
        // the last window's cameras left is none of this one's.
        new MoJuWizard(nullptr);
        ASSERT_NE(gpWin, nullptr);
        ASSERT_EQ(numCamera, cams > 0 ? cams : 2);
        if (cams > 0) {
            ASSERT_EQ(gImageW, kW);
        }
        w = gpWin;
        WizardPara& p = *gpWPara;
        for (int i = 0; i < 9; ++i) {
            p.m_OutputInitState[i] = 0;
            p.m_InputInvert[i] = 0;
        }
        p.m_Output4Use = 0;
        p.m_Input4Use = 0;
        p.m_IsPswUsed = 0;
        p.m_DebounceTime = 0;
        p.m_InputTimeoutLen = 0;
        p.m_PreCutTime = 0;
        p.m_OkNgPulse = 0;
        p.m_FrontAutoCheckTime = 0;
        p.m_EnableTriggerSafety = 0;
        p.m_UseExternalTrigger = 0;
        p.m_EnableScreenAlert = 0;
        p.m_IsCutOnTime = 0;
        p.m_IsCutOnTimeThimble = 0;
        p.m_MoldCutoff = 0;
        p.m_NoThimbleCtrlInProd = 0;
        p.m_ThimblePulseNoAlarm = 0;
        p.m_CutThimbleOnProdAlarm = 0;
        p.m_TemplateAutoUpdate = 0;
        p.m_SemiAuto = 0;
        p.m_EnableDisarmBeforeOpen = 0;
        p.m_PswProtectNoCheck = 0;
        p.m_UseCntNet = 0;
        w->StartDetect();   // outputs idle under these settings
        for (int d = 0; d < 8; ++d)
            p.m_TrigInDelay[d] = 0;
        Mode(SystemFunction::Standard, false);
        // Let the outputs of the start settle and the frames flow.
        if (cams == 0)
            return;
        ASSERT_TRUE(WaitFor([] { return gpWin->m_FrameCount[0] > 3; }, 10000))
            << "run timer " << w->m_RunTimer->isActive() << " lost " << gisLost << " fill " << gpWin->m_CammerWidget[0]->m_CaptureSlot.HasNew()
            << " page " << w->m_PageState << " state " << w->m_DetectState << " word " << m_Board.Word();
    }

    // The system function with the product detection on or off; regions over
    // cavity 0 for every detection, trained.
    void Mode(int f, bool product)
    {
        WizardPara& p = *gpWPara;
        p.m_SystemFunction = f;
        p.m_EnableProdDetect = product ? 1 : 0;
        p.SetupDetections(&w->m_MouldSide);
        w->m_ManualTrigDetect = gDNum;
        w->m_CurDetect = f == SystemFunction::MultiDetect ? gDNum - 1 : (product ? 0 : 1);
        w->m_SeqDetect = f == SystemFunction::MultiDetect ? gDNum - 1 : 0;
        for (int c = 0; c < numCamera; ++c)
            for (int d = 0; d < gDNum; ++d)
                if (w->m_CammerWidget[c]->IsComplete())
                    Region(c, d);
    }

    void Region(int c, int d)
    {
        CammerWidget* v = w->m_CammerWidget[c];
        const QRectF cav = MouldCavityRects(kW, kH)[0];
        const QRect b = cav.toRect().adjusted(-2, -2, 2, 2);
        for (CammerSingleton* s : {v->m_LiveSet, v->m_EditSet}) {
            s->m_RoiCount[d] = 1;
            s->m_Algorithm[d][0] = RoiAlgorithm::Defect;
            s->m_ParamA[d][0] = 3;
            s->m_ParamB[d][0] = 25;
            s->m_ParamC[d][0] = 30;
            s->m_Shape[d][0] = RoiShape::Rect;
            s->m_Rect[d][0] = ClustomRect(qRound(b.left() * gShowAW), qRound(b.top() * gShowAH),
                                          qRound(b.right() * gShowAW), qRound(b.bottom() * gShowAH));
            s->m_Rect[d][0].setImageRect(ScreenShapeArea());
            (s == v->m_LiveSet ? v->m_LiveMask : v->m_EditMask)[d][0] = s->m_Rect[d][0].UpdateMask();
        }
        v->m_Recong->CreateShape(d);
        v->m_Recong->VarTrain(d);
    }

    // Puts a picture into camera k and waits until the cycle has taken it.
    void Show(int k, bool foreign, double shiftX = 0)
    {
        Camera(k, foreign, shiftX);
        const int n = w->m_FrameCount[k];
        Pump(300);
        ASSERT_TRUE(WaitFor([&] { return w->m_FrameCount[k] > n + 3; }, 5000));
    }

    QString m_Root;
    Board& m_Board = TheBoard();
    MoJuWizard* w = nullptr;
    QStringList m_Asked;
    std::function<int(const QString&)> m_Answer;
};

}  // namespace cycle
