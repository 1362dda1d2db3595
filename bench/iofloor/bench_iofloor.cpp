// I/O floor benchmark. Builds the main window in a scratch copy of the staged
// installation on the I/O-board simulator (a real pseudo-terminal) with one
// simulated camera, no regions, position correction off, no delays, Standard
// mode without the product detection, in pulse mode (so that the OK result of
// a cycle is an output the board sees: the ejector output's pulse). Per cycle
// it raises the mould-open input and takes, from the simulator's log:
//   from the status frame that first carries the edge
//   to the set-outputs frame that first carries the OK pulse,
// then waits for the pulse to end and drops the input. Measured twice, side
// by side: on the quiet screen (the window alone) and on a busy one (8 more
// views painting at 10 frames per second, a 200 ms paint once a second, a
// question box open the whole time; bench/common). Prints median, p99 and
// max, and the GUI thread's time taken by the cycle per cycle (from the
// edge to the input seen low again; bench/common's App). Beneath the floor
// its parts: the tick's dispatch after the edge is in the input word, the
// wait for a fresh frame, the evaluation to the OK pulse in the output word,
// and the rest, the serial link's (the I/O thread reading the edge frame and
// writing the set-outputs frame).
// A detection without delay evaluates a frame the camera took after the
// edge: the simulated camera runs at 200 frames per second (a 640x360
// frame), so that its frame period (5 ms) is not what is measured; the
// frame rate the cycle saw is printed.
// Usage: bench_iofloor [--short]   (the short form: 10 cycles; else 200)
// The short form fails when a cycle brings no OK pulse; timings are only
// printed.

#include "bench/common/benchscreen.h"
#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cycletimer.h"
#include "engine/engineglobals.h"
#include "platform/sysaction.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"
#include "tools/common/mouldpicture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the GUI thread's events until done, with the cycle lock given up: a
// measurement that runs inside an event (the busy screen's) would hold the
// cycle off otherwise.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    CycleUnlocker unlocked;
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(500);
    }
    return true;
}

// One frame of the simulator's log.
struct Frame {
    double t;
    bool tx;                 // status frame sent by the board, else a command it received
    QList<QByteArray> bytes;
};

// Reads the simulator's log as it grows.
class Log
{
public:
    explicit Log(const QString& path) : m_File(path) {}
    // Frames written since the last call.
    std::vector<Frame> Next()
    {
        std::vector<Frame> out;
        if (!m_File.isOpen() && !m_File.open(QIODevice::ReadOnly))
            return out;
        m_Tail += m_File.readAll();
        int nl;
        while ((nl = m_Tail.indexOf('\n')) >= 0) {
            const QByteArray line = m_Tail.left(nl);
            m_Tail.remove(0, nl + 1);
            QList<QByteArray> p = line.split(' ');
            if (p.size() < 3)
                continue;
            Frame f{p[0].toDouble(), p[1] == "tx", p.mid(2)};
            out.push_back(f);
        }
        return out;
    }

private:
    QFile m_File;
    QByteArray m_Tail;
};

int Byte(const Frame& f, int i) { return i < f.bytes.size() ? f.bytes[i].toInt(nullptr, 16) : 0; }
// Status frame 5F 00 inLo inHi outLo outHi sum F5; set-outputs 5F 01 lo hi sum F5.
bool StatusWithInput(const Frame& f, int bit) { return f.tx && Byte(f, 1) == 0x00 && (Byte(f, 2) >> bit & 1); }
bool SetOutputs(const Frame& f, int bit, int level)
{
    return !f.tx && Byte(f, 0) == 0x5F && Byte(f, 1) == 0x01 && ((Byte(f, 2) >> bit) & 1) == level;
}

constexpr int kFps = 200;

// Where the floor's time goes, seen from a thread of its own that spins
// while armed: when the I/O thread latched the edge into the input word,
// when the detection began to wait for a fresh frame (its delay timer
// armed) and when that wait ended (the timer stopped before the
// evaluation), and when the OK pulse was set in the output word.
class PhaseWatch
{
public:
    explicit PhaseWatch(const CycleTimer* wait) : m_Wait(wait), m_Thread([this] { Loop(); }) {}
    ~PhaseWatch()
    {
        m_Stop = true;
        m_Thread.join();
    }
    void Arm()
    {
        for (auto& t : m_At)
            t = 0;
        m_Armed = true;
    }
    void Disarm() { m_Armed = false; }
    enum Phase { Latched, WaitArmed, WaitOver, Flashed, Count };
    // When phase p was seen (steady clock), 0 when not.
    Bench::Clock::rep At(Phase p) const { return m_At[p].load(); }

private:
    void Loop()
    {
        while (!m_Stop) {
            if (!m_Armed) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            int in, out;
            {
                QMutexLocker lock(pMutexIO);
                in = gDataIn;
                out = gDataOut;
            }
            const bool waiting = m_Wait->isActive();
            const Bench::Clock::rep now = Bench::Clock::now().time_since_epoch().count();
            auto mark = [&](Phase p, bool cond) {
                if (cond && m_At[p] == 0)
                    m_At[p] = now;
            };
            mark(Latched, (in & 1) != 0);
            mark(WaitArmed, m_At[Latched] != 0 && waiting);
            mark(WaitOver, m_At[WaitArmed] != 0 && !waiting);
            mark(Flashed, m_At[Latched] != 0 && ((out >> OutputIndex::EjectorInterlock) & 1) != 0);
        }
    }
    const CycleTimer* m_Wait;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Armed{false};
    std::atomic<Bench::Clock::rep> m_At[Count] = {};
    std::thread m_Thread;
};

double Between(Bench::Clock::rep a, Bench::Clock::rep b)
{
    return Bench::Ms(Bench::Clock::duration(b - a));
}

struct Rig {
    MoJuWizard* w;
    Log* log;
    std::function<void(int)> in1;
};

// The cycles on the screen as it is.
int Measure(const Rig& rig, int cycles, bool busy, Bench::Table& table)
{
    const char* col = busy ? "busy" : "quiet";
    const int ejector = OutputIndex::EjectorInterlock;
    std::vector<double> floor;
    std::vector<double> gui;
    // The floor's parts: the edge latched into the input word -> dispatched
    // -> a fresh frame -> OK in the output word, and what is left of the
    // floor: the serial link's part (the edge frame read, the set-outputs
    // frame written). Without a frame wait the dispatch is the evaluation's
    // start.
    std::vector<double> onLink, toDispatch, toFrame, toOk;
    PhaseWatch watch(rig.w->m_DelayTimer[1]);
    auto frames = [&] {
        CycleLocker lock;
        return rig.w->m_FrameCount[0];
    };
    const int frames0 = frames();
    const auto t0 = Bench::Clock::now();
    for (int i = -2; i < cycles; ++i) {
        rig.log->Next();
        Bench::app()->TakeCycleMs();
        watch.Arm();
        rig.in1(1);
        double edgeAt = -1, outAt = -1;
        const bool answered = WaitFor([&] {
            for (const Frame& f : rig.log->Next()) {
                if (edgeAt < 0 && StatusWithInput(f, 0))
                    edgeAt = f.t;
                else if (edgeAt >= 0 && outAt < 0 && SetOutputs(f, ejector, 1))
                    outAt = f.t;
            }
            return outAt >= 0;
        }, 3000);
        watch.Disarm();
        if (!answered) {
            int in, out;
            {
                QMutexLocker lock(pMutexIO);
                in = gDataIn;
                out = gDataOut;
            }
            CycleLocker lock;
            std::printf("%s, cycle %d: no OK pulse (edge seen %d; page %d, detection %d, mask %d, inputs %#x, "
                        "outputs %#x, frames %d)\n", col, i, edgeAt >= 0, rig.w->m_PageState, rig.w->m_DetectState,
                        rig.w->m_CamMask[1], in, out, rig.w->m_FrameCount[0]);
            return 1;
        }
        if (i >= 0) {
            floor.push_back((outAt - edgeAt) * 1000.0);
            using P = PhaseWatch;
            const auto latched = watch.At(P::Latched), flashed = watch.At(P::Flashed);
            const auto armed = watch.At(P::WaitArmed), over = watch.At(P::WaitOver);
            const bool waited = armed != 0 && over != 0 && over <= flashed;
            if (latched != 0 && flashed != 0) {
                onLink.push_back((outAt - edgeAt) * 1000.0 - Between(latched, flashed));
                toDispatch.push_back(Between(latched, waited ? armed : flashed));
                toFrame.push_back(waited ? Between(armed, over) : 0.0);
                toOk.push_back(Between(waited ? over : flashed, flashed));
            }
        }
        // The pulse ends, the input drops and is seen low before the next edge.
        bool ended = false;
        WaitFor([&] {
            for (const Frame& f : rig.log->Next())
                ended = ended || SetOutputs(f, ejector, 0);
            return ended;
        }, 3000);
        rig.in1(0);
        bool low = false;
        WaitFor([&] {
            for (const Frame& f : rig.log->Next())
                low = low || (f.tx && Byte(f, 1) == 0x00 && !(Byte(f, 2) & 1));
            return low;
        }, 3000);
        const double onGui = Bench::app()->TakeCycleMs();
        if (i >= 0)
            gui.push_back(onGui);
        WaitFor([] { return false; }, 30 + (i * 7) % 40);   // another phase of the poll and the tick
    }
    const double fps = (frames() - frames0) / (Bench::Ms(Bench::Clock::now() - t0) / 1000.0);
    table.Add("I/O floor, median / p99 / max", "p99 <= 15 ms", col, floor, true);
    table.Add("  edge in the input word -> the tick's dispatch", "-", col, toDispatch, true);
    table.Add("  dispatch -> a fresh frame (evaluation starts)", "-", col, toFrame, true);
    table.Add("  evaluation -> OK pulse in the output word", "-", col, toOk, true);
    table.Add("  serial link: edge frame read + set-outputs frame written", "-", col, onLink, true);
    table.Add("GUI-thread time per cycle by the cycle, median / p99", "p99 <= 5 ms", col, gui);
    table.AddValue("camera frames taken by the cycle", std::to_string(kFps) + " set", col, fps, "/s");
    return 0;
}

// Standard mode, no delays, pulse mode, no regions, detecting; set as the
// screens set it: under the cycle lock, the cycle ticking on.
void Setup(MoJuWizard* w)
{
    CycleLocker lock;
    WizardPara& p = *gpWPara;
    for (int i = 0; i < 9; ++i) {
        p.m_OutputInitState[i] = 0;
        p.m_InputInvert[i] = 0;
    }
    p.m_Output4Use = 0;
    p.m_Input4Use = 0;
    p.m_DebounceTime = 0;
    p.m_InputTimeoutLen = 0;
    p.m_PreCutTime = 0;
    p.m_FrontAutoCheckTime = 0;
    p.m_EnableTriggerSafety = 0;
    p.m_UseExternalTrigger = 0;
    p.m_EnableScreenAlert = 0;
    p.m_SemiAuto = 0;
    p.m_UseCntNet = 0;
    p.m_EnableCorrect = -1;
    p.m_OkNgPulse = 1;
    p.m_MoldPulse = 1;   // 100 ms
    p.m_SystemFunction = SystemFunction::Standard;
    p.m_EnableProdDetect = 0;
    p.SetupDetections(&w->m_MouldSide);
    for (int d = 0; d < 8; ++d)
        p.m_TrigInDelay[d] = 0;
    w->m_ManualTrigDetect = gDNum;
    w->m_CurDetect = 1;
    w->m_SeqDetect = 0;
    CammerWidget* v = w->m_CammerWidget[0];
    for (int d = 0; d < 8; ++d) {
        v->m_LiveSet->m_RoiCount[d] = 0;
        v->m_EditSet->m_RoiCount[d] = 0;
    }
    w->StartDetect();
}

int Run(int cycles, Bench::Table& table)
{
    QTemporaryDir dir;
    if (!dir.isValid() || QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(MM_STAGE_DIR "/."), dir.path()}) != 0)
        return 1;
    QDir::setCurrent(dir.path());
    qputenv("MOULD_SANDBOX", (dir.path() + QStringLiteral("/sandbox")).toLocal8Bit());

    // The board.
    const QString logPath = dir.path() + QStringLiteral("/iosim.log");
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(MM_IOSIM), {QStringLiteral("--log"), logPath, QStringLiteral("-")});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::printf("iosim did not start\n");
        return 1;
    }
    const QByteArray port = sim.readLine().trimmed();
    qputenv("MOULD_SERIAL_PORT", port);
    auto in1 = [&](int level) {
        sim.write(QStringLiteral("0 in1=%1\n").arg(level).toLatin1());
        sim.waitForBytesWritten(1000);
    };
    in1(0);

    // One small simulated camera.
    const QString root = dir.path() + QStringLiteral("/cams/cam0");
    QDir().mkpath(root);
    {
        QFile s(root + "/serial");
        s.open(QIODevice::WriteOnly);
        s.write("FLOOR0");
        QFile m(root + "/model");
        m.open(QIODevice::WriteOnly);
        m.write("MV-CA013-20GM");
        QFile f(root + "/fps");
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::number(kFps));
    }
    const QImage pic = RenderMouldPicture(640, 360);
    pic.save(root + "/frame.png");
    QDir().mkpath(QStringLiteral("cammer12"));
    ToGreyIndexed8(pic).save(QStringLiteral("cammer12/template0.bmp"));
    qputenv("MOULD_CAMERAS", QByteArray("mvs:") + (dir.path() + QStringLiteral("/cams")).toLocal8Bit());
    Bench::AnswerBoxes();
    for (int i = 0; i < 8; ++i) {
        gCamNO[i] = i;
        std::strcpy(gSerialNB[i], "0");
    }

    auto* w = new MoJuWizard(nullptr);
    if (numCamera != 1) {
        std::printf("cameras: %d of 1 opened\n", numCamera);
        return 1;
    }
    w->show();
    Setup(w);
    if (!WaitFor([&] {
            CycleLocker lock;
            return w->m_FrameCount[0] > 3;
        }, 10000)) {
        std::printf("no frames\n");
        return 1;
    }

    Log log(logPath);
    Bench::App* app = Bench::app();
    app->Watch(w);
    Rig rig{w, &log, in1};
    int rc = Measure(rig, cycles, false, table);
    if (rc == 0)
        rc = Bench::OnBusyScreen([&] { return Measure(rig, cycles, true, table); }, table, "busy");
    app->Watch(nullptr);
    gpWin = w;
    delete w;
    sim.terminate();
    sim.waitForFinished(3000);
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    bool shortForm = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--short") {
            shortForm = true;
        } else {
            std::fprintf(stderr, "usage: bench_iofloor [--short]\n");
            return 2;
        }
    }
    const QString config = Bench::UseDeviceScreen("bench-iofloor");
    Bench::App app(argc, argv);
    FillLanStr();
    LoadSharedPixmaps();
    SysAction::setEndProcessOnShutdown(false);
    pMutexIO = new QMutex();
    pMutexSaveFail = new QMutex();
    Bench::Table table;
    const int rc = Run(shortForm ? 10 : 200, table);
    QFile::remove(config);
    table.Print("I/O floor, 1 camera, quiet and busy screen (status edge to set-outputs frame)");
    return rc;
}
