// Cycle benchmark. Builds the main window in a scratch copy of the staged
// installation with simulated cameras (1920x1080 grey, 10 frames per second,
// the views shown and painting), 50 Defect regions per camera over the mould,
// position correction on with a 10 degree range, and measures it twice, side
// by side: on the quiet screen (the window alone), and on a busy one (8 more
// views painting at 10 frames per second, a 200 ms paint once a second, and
// a question box open the whole time; bench/common). The cycle runs on its
// own thread as in the monitor: the benchmark hands each measured step to
// that thread and goes on with the GUI thread's events meanwhile. It prints
// median and p99 over the cycles of:
//   processing: from the start of the mould detection's evaluation
//     (TimerUp on the cycle's thread, under the cycle lock) to the release
//     of the clamp interlock (seen by a watcher of the published output
//     word); the whole TimerUp call, which goes on with the OK images and
//     "count.txt", is printed as well;
//   GUI-thread time per cycle: what the GUI thread spends on the cycle from
//     the evaluation's start until 60 ms after its end (every timer event and
//     queued call the GUI thread delivers to the window's objects meanwhile:
//     the views' repaints and status updates the cycle queues, the tick's
//     included; bench/common's App), and apart from it how long the GUI
//     thread waited for the cycle lock before its events in that time;
//   delay error: how far after delay x 100 ms the evaluation of a dispatched
//     detection starts (the delay timer's event that evaluates);
//   tick period: the period of the cycle tick while the cameras stream, and
//     the share of the GUI thread the cycle takes meanwhile.
// Usage: bench_cycle [--short] [--cameras N] [--cycles N] [--sequential]
//   without --cameras: 2 and then 8 cameras (one process each, the window's
//   globals are made once per process), one table; --short: 2 cameras, 20
//   cycles; --sequential: the cameras of a detection recognised one after
//   the other. The short form fails when a cycle does not release the clamp
//   or a dispatched detection is not evaluated; timings are only printed.

#include "bench/common/benchscreen.h"
#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "platform/sysaction.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"
#include "tools/common/mouldpicture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Ms;

bool CopyTree(const QString& from, const QString& to)
{
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from + QStringLiteral("/."), to}) == 0;
}

// Runs f on the cycle's thread under the cycle lock, as the cycle's own
// timers do, without blocking the GUI thread: it goes on with its events
// (with the lock given up, as its event loop does) until f is done.
template <typename F>
void OnCycle(MoJuWizard* w, F f)
{
    std::atomic<bool> done{false};
    QMetaObject::invokeMethod(w->m_RunTimer, [&] {
        {
            CycleLocker lock;
            f();
        }
        done = true;
        // Wakes the GUI thread's wait.
        QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    CycleUnlocker unlocked;
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// Runs the GUI thread's events for ms milliseconds with the cycle lock given
// up: a measurement that runs inside an event (the busy screen's) would hold
// the cycle off otherwise.
void Pump(int ms)
{
    CycleUnlocker unlocked;
    Bench::Pump(ms);
}

// Watches the output word the cycle publishes: the first time the clamp
// interlock is seen released after Arm. Spins only while armed.
class ReleaseWatch
{
public:
    ReleaseWatch() : m_Thread([this] { Loop(); }) {}
    ~ReleaseWatch()
    {
        m_Stop = true;
        m_Thread.join();
    }
    void Arm()
    {
        m_At = 0;
        m_Armed = true;
    }
    // When the watcher saw the release, or 0. Waits for two rounds of the
    // watcher first: a watcher the machine kept off its core reports late,
    // never not at all.
    Clock::time_point Released()
    {
        const unsigned g = m_Rounds;
        while (m_Rounds < g + 2)
            std::this_thread::yield();
        m_Armed = false;
        return Clock::time_point(Clock::duration(m_At.load()));
    }

private:
    void Loop()
    {
        while (!m_Stop) {
            ++m_Rounds;
            if (!m_Armed) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            int word;
            {
                QMutexLocker lock(pMutexIO);
                word = gDataOut;
            }
            if ((word & (1 << OutputIndex::ClampInterlock)) == 0 && m_At == 0)
                m_At = Clock::now().time_since_epoch().count();
        }
    }
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Armed{false};
    std::atomic<Clock::rep> m_At{0};
    std::atomic<unsigned> m_Rounds{0};
    std::thread m_Thread;
};

// Sees the delay timer's event that will evaluate (the countdown used up),
// before its slot runs; lives in the timer's thread.
class EvalStartFilter : public QObject
{
public:
    EvalStartFilter(MoJuWizard* w, int d) : m_Win(w), m_D(d) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Timer && static_cast<double>(m_Win->m_DelayLeft[m_D]) <= 0.11 && !m_Seen) {
            m_At = Clock::now().time_since_epoch().count();
            m_Seen = true;
        }
        return false;
    }
    MoJuWizard* m_Win;
    int m_D;
    std::atomic<bool> m_Seen{false};
    std::atomic<Clock::rep> m_At{0};
};

std::string Column(int cams, bool busy)
{
    return std::to_string(cams) + (cams == 1 ? " camera " : " cameras ") + (busy ? "busy" : "quiet");
}

// One measurement of every figure on the screen as it is.
int Measure(MoJuWizard* w, int cams, int cycles, bool busy, Bench::Table& table)
{
    const std::string col = Column(cams, busy);
    Bench::App* app = Bench::app();
    // Processing: the mould detection evaluated and decided, to its clamp release.
    std::vector<double> proc, whole, gui, wait, delay, tick;
    {
        ReleaseWatch watch;
        // The first cycles load the fonts of the result images: not counted.
        for (int i = -3; i < cycles; ++i) {
            Clock::time_point t0, t1;
            bool held = true;
            app->TakeCycleMs();
            app->TakeLockWaitMs();
            OnCycle(w, [&] {
                gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
                gpControlIO->IOFlashOut();
                w->m_CamMask[1] = (1 << cams) - 1;
                w->m_DelayLeft[1] = 0;
                watch.Arm();
                t0 = Clock::now();
                w->TimerUp(1);   // evaluation, decision and the IOFlashOut of the release
                t1 = Clock::now();
                held = gpControlIO->IOState(1, OutputIndex::ClampInterlock) != 0;
            });
            const auto released = watch.Released();
            if (held || released.time_since_epoch().count() == 0) {
                std::printf("%s, cycle %d: the clamp was not released\n", col.c_str(), i);
                return 1;
            }
            Pump(60);
            const double onGui = app->TakeCycleMs();
            const double waited = app->TakeLockWaitMs();
            if (i >= 0) {
                proc.push_back(Ms(released - t0));
                whole.push_back(Ms(t1 - t0));
                gui.push_back(onGui);
                wait.push_back(waited);
            }
        }
    }
    // Delay: a 0.3 s delay dispatched, its evaluation's start against 300 ms.
    const int delays = cycles >= 200 ? 200 : std::max(5, cycles / 4);
    {
        QTimer* timer = w->m_DelayTimer[1];
        EvalStartFilter seen(w, 1);
        if (timer->thread() != seen.thread())
            seen.moveToThread(timer->thread());
        OnCycle(w, [&] { timer->installEventFilter(&seen); });
        for (int i = 0; i < delays; ++i) {
            Clock::time_point t0;
            OnCycle(w, [&] {
                seen.m_Seen = false;
                w->m_DelayLeft[1] = 0.3f;
                t0 = Clock::now();
                w->m_DelayTimer[1]->start(100);
            });
            QElapsedTimer t;
            t.start();
            while (w->m_DelayTimer[1]->isActive() && t.elapsed() < 2000)
                Pump(5);
            if (!seen.m_Seen) {
                std::printf("%s, delay %d: not evaluated\n", col.c_str(), i);
                OnCycle(w, [&] { timer->removeEventFilter(&seen); });
                return 1;
            }
            delay.push_back(Ms(Clock::time_point(Clock::duration(seen.m_At.load())) - t0) - 300.0);
            // The next dispatch at another phase of the frames.
            Pump(37 + (i * 13) % 50);
        }
        OnCycle(w, [&] { timer->removeEventFilter(&seen); });
    }
    // Tick period while streaming, and the GUI thread's share taken by the cycle meanwhile.
    double share = 0;
    {
        QMutex lock;
        Clock::time_point last{};
        QMetaObject::Connection c = QObject::connect(w->m_RunTimer, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            QMutexLocker l(&lock);
            if (last.time_since_epoch().count() != 0)
                tick.push_back(Ms(now - last));
            last = now;
        });
        app->TakeCycleMs();
        const auto t0 = Clock::now();
        Pump(cycles >= 200 ? 5000 : 1500);
        share = 100.0 * app->TakeCycleMs() / Ms(Clock::now() - t0);
        QObject::disconnect(c);
        QMutexLocker l(&lock);
    }
    table.Add("processing, median / p99", "p99 <= 30 ms (2 cameras), <= 60 ms (8)", col, proc);
    table.Add("whole TimerUp call on the cycle's thread, median / p99", "-", col, whole);
    table.Add("GUI-thread time per cycle by the cycle, median / p99", "p99 <= 5 ms", col, gui);
    table.Add("GUI thread waiting for the cycle lock per cycle, median / p99", "-", col, wait);
    table.Add("delay error, median / p99", "p99 <= 5 ms", col, delay);
    table.Add("tick period, median / p99", "p99 <= 5 ms", col, tick);
    table.AddValue("GUI-thread share taken by the cycle while streaming", "-", col, share, "%");
    return 0;
}

int Run(int cams, int cycles, bool parallel, Bench::Table& table)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !CopyTree(QStringLiteral(MM_STAGE_DIR), dir.path()))
        return 1;
    QDir::setCurrent(dir.path());
    qputenv("MOULD_SANDBOX", (dir.path() + QStringLiteral("/sandbox")).toLocal8Bit());
    const QString root = dir.path() + QStringLiteral("/cams");
    const QImage pic = RenderMouldPicture(1920, 1080);
    for (int k = 0; k < cams; ++k) {
        const QString c = QStringLiteral("%1/cam%2").arg(root).arg(k);
        QDir().mkpath(c);
        QFile s(c + "/serial");
        s.open(QIODevice::WriteOnly);
        s.write(QStringLiteral("BENCH%1").arg(k).toLatin1());
        s.close();
        QFile m(c + "/model");
        m.open(QIODevice::WriteOnly);
        m.write("MV-CA013-20GM");
        m.close();
        pic.save(c + "/frame.png");
        QDir().mkpath(QStringLiteral("cammer%1%2").arg(k + 1).arg(2));
        ToGreyIndexed8(pic).save(QStringLiteral("cammer%1%2/template0.bmp").arg(k + 1).arg(2));
    }
    qputenv("MOULD_CAMERAS", QByteArray("mvs:") + root.toLocal8Bit());
    Bench::AnswerBoxes();
    for (int i = 0; i < 8; ++i) {
        gCamNO[i] = i;
        std::strcpy(gSerialNB[i], "0");
    }
    auto* w = new MoJuWizard(nullptr);
    if (numCamera != cams) {
        std::printf("cameras: %d of %d opened\n", numCamera, cams);
        return 1;
    }
    w->show();
    {
        // The set-up as the screens make it: under the cycle lock, the cycle ticking on.
        CycleLocker lock;
        w->m_ParallelEval = parallel;
        WizardPara& p = *gpWPara;
        p.m_EnableCorrect = 1;
        p.m_RotateAngle = 10;
        p.m_MaxOffset = 50;
        p.m_FrontAutoCheckTime = 0;
        p.m_ShowRoiRealtime = 1;
        const QVector<QRectF> cav = MouldCavityRects(1920, 1080);
        for (int c = 0; c < cams; ++c) {
            CammerWidget* v = w->m_CammerWidget[c];
            CammerSingleton* s = v->m_LiveSet;
            s->m_RoiCount[1] = 50;
            for (int r = 0; r < 50; ++r) {
                const QRectF& q = cav[r % cav.size()];
                const int gx = (r / cav.size()) % 4, gy = (r / cav.size()) / 4;
                const int x = static_cast<int>(q.left()) + 10 + gx * 60, y = static_cast<int>(q.top()) + 10 + gy * 60;
                s->m_Algorithm[1][r] = RoiAlgorithm::Defect;
                s->m_ParamA[1][r] = 3;
                s->m_ParamB[1][r] = 25;
                s->m_ParamC[1][r] = 100;
                s->m_Shape[1][r] = RoiShape::Rect;
                s->m_Rect[1][r] = ClustomRect(x, y, x + 55, y + 55);
                s->m_Rect[1][r].setImageRect(ScreenShapeArea());
                v->m_LiveMask[1][r] = s->m_Rect[1][r].UpdateMask();
            }
            v->m_Recong->CreateShape(1);
            v->m_Recong->VarTrain(1);
        }
    }
    Pump(1500);

    Bench::App* app = Bench::app();
    app->Watch(w);
    int rc = Measure(w, cams, cycles, false, table);
    if (rc == 0)
        rc = Bench::OnBusyScreen([&] { return Measure(w, cams, cycles, true, table); }, table, Column(cams, true));
    app->Watch(nullptr);
    gpWin = w;
    delete w;
    return rc;
}

// Runs this benchmark once per camera count and prints one table.
int RunEach(const char* self, const std::vector<int>& counts, const QStringList& extra)
{
    Bench::Table table;
    for (int n : counts) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromLocal8Bit(self), QStringList{QStringLiteral("--cameras"), QString::number(n), QStringLiteral("--emit")} + extra);
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) {
            std::printf("%d cameras: the run did not end\n", n);
            return 1;
        }
        const QByteArray out = p.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n'))
            if (!line.startsWith("@cell\t") && !line.isEmpty())
                std::printf("%s\n", line.constData());
        if (p.exitCode() != 0)
            return 1;
        table.Merge(out);
    }
    table.Print("Cycle timing, quiet and busy screen (median / p99 over the cycles)");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool shortForm = false, parallel = true, emitCells = false;
    int cams = 0, cycles = 200;
    QStringList extra;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--short")
            shortForm = true;
        else if (a == "--sequential") {
            parallel = false;
            extra << QStringLiteral("--sequential");
        } else if (a == "--emit")
            emitCells = true;
        else if (a == "--cameras" && i + 1 < argc)
            cams = std::atoi(argv[++i]);
        else if (a == "--cycles" && i + 1 < argc) {
            cycles = std::atoi(argv[++i]);
            extra << QStringLiteral("--cycles") << QString::number(cycles);
        } else {
            std::fprintf(stderr, "usage: bench_cycle [--short] [--cameras N] [--cycles N] [--sequential]\n");
            return 2;
        }
    }
    if (!shortForm && cams == 0) {
        QCoreApplication app(argc, argv);
        return RunEach(argv[0], {2, 8}, extra);
    }
    if (shortForm) {
        cams = 2;
        cycles = 20;
    }
    if (cams < 1 || cams > 8 || cycles < 1) {
        std::fprintf(stderr, "bench_cycle: 1 to 8 cameras, at least 1 cycle\n");
        return 2;
    }
    const QString config = Bench::UseDeviceScreen("bench-cycle");
    Bench::App app(argc, argv);
    FillLanStr();
    LoadSharedPixmaps();
    SysAction::setEndProcessOnShutdown(false);
    pMutexIO = new QMutex();
    pMutexSaveFail = new QMutex();
    std::printf("%d cameras, %d cycles, recognised %s\n", cams, cycles, parallel ? "side by side" : "one after the other");
    Bench::Table table;
    const int rc = Run(cams, cycles, parallel, table);
    QFile::remove(config);
    if (emitCells)
        table.Emit();
    else
        table.Print("Cycle timing, quiet and busy screen (median / p99 over the cycles)");
    return rc;
}
