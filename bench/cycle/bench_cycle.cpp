// Cycle benchmark. Builds the main window in a scratch copy of the staged
// installation with 2 and then 8 simulated cameras (1920x1080 grey, 10 frames
// per second, the views shown and painting), 50 Defect regions per camera
// over the mould, position correction on with a 10 degree range, and prints
// median and p99 over the cycles of:
//   processing: from the start of the mould detection's evaluation in
//     TimerUp to the IOFlashOut that releases the clamp interlock (seen by a
//     watcher of the published output word); the whole TimerUp, which goes on
//     with the OK images and "count.txt", is printed as well;
//   delay: how far after delay x 100 ms the evaluation of a dispatched
//     detection starts (the delay timer's event that evaluates);
//   tick: the period of the cycle tick while the cameras stream.
// Usage: bench_cycle [--short] [--cameras N] [--sequential]
//   --short: 2 cameras, 20 cycles; --sequential: the cameras of a detection
//   recognised one after the other.

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "kit/modalhook.h"
#include "platform/sysaction.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"
#include "tools/common/mouldpicture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void Print(const char* what, int cams, std::vector<double> v)
{
    if (v.empty())
        return;
    std::sort(v.begin(), v.end());
    const double med = v[v.size() / 2];
    const double p99 = v[std::min(v.size() - 1, static_cast<size_t>(v.size() * 0.99))];
    std::printf("%-12s %d cameras  n=%-4zu median %7.2f ms  p99 %7.2f ms\n", what, cams, v.size(), med, p99);
}

bool CopyTree(const QString& from, const QString& to)
{
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from + QStringLiteral("/."), to}) == 0;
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
// before TimerUp runs.
class EvalStartFilter : public QObject
{
public:
    EvalStartFilter(MoJuWizard* w, int d) : m_Win(w), m_D(d) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Timer && static_cast<double>(m_Win->m_DelayLeft[m_D]) <= 0.11 && !m_Seen) {
            m_At = Clock::now();
            m_Seen = true;
        }
        return false;
    }
    MoJuWizard* m_Win;
    int m_D;
    bool m_Seen = false;
    Clock::time_point m_At;
};

int Run(int cams, int cycles, bool parallel)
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
    ModalHook::set([](QDialog*, const QString&) { return int(QDialog::Rejected); });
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
    Pump(1500);

    // Processing: the mould detection evaluated and decided, to its clamp release.
    std::vector<double> proc, whole, delay, tick;
    {
        ReleaseWatch watch;
        // The first cycles load the fonts of the result images: not counted.
        for (int i = -3; i < cycles; ++i) {
            gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
            gpControlIO->IOFlashOut();
            w->m_CamMask[1] = (1 << cams) - 1;
            w->m_DelayLeft[1] = 0;
            watch.Arm();
            const auto t0 = Clock::now();
            {
                CycleLocker lock;
                w->TimerUp(1);   // evaluation, decision and the IOFlashOut of the release
            }
            const auto t1 = Clock::now();
            const auto released = watch.Released();
            if (gpControlIO->IOState(1, OutputIndex::ClampInterlock) != 0 || released.time_since_epoch().count() == 0) {
                std::printf("cycle %d: the clamp was not released\n", i);
                return 1;
            }
            if (i >= 0) {
                proc.push_back(Ms(released - t0));
                whole.push_back(Ms(t1 - t0));
            }
            Pump(60);
        }
    }
    // Delay: a 0.3 s delay dispatched, its evaluation's start against 300 ms.
    const int delays = cycles >= 200 ? 200 : std::max(5, cycles / 4);
    for (int i = 0; i < delays; ++i) {
        EvalStartFilter seen(w, 1);
        seen.moveToThread(w->m_DelayTimer[1]->thread());   // the cycle's thread
        w->m_DelayTimer[1]->installEventFilter(&seen);
        w->m_DelayLeft[1] = 0.3f;
        const auto t0 = Clock::now();
        w->m_DelayTimer[1]->start(100);
        QElapsedTimer t;
        t.start();
        while (w->m_DelayTimer[1]->isActive() && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        w->m_DelayTimer[1]->removeEventFilter(&seen);
        if (!seen.m_Seen) {
            std::printf("delay %d: not evaluated\n", i);
            return 1;
        }
        delay.push_back(Ms(seen.m_At - t0) - 300.0);
        // The next dispatch at another phase of the frames.
        Pump(37 + (i * 13) % 50);
    }
    // Tick period while streaming.
    {
        Clock::time_point last{};
        QMetaObject::Connection c = QObject::connect(w->m_RunTimer, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            if (last.time_since_epoch().count() != 0)
                tick.push_back(Ms(now - last));
            last = now;
        });
        Pump(cycles >= 200 ? 5000 : 1500);
        QObject::disconnect(c);
    }
    Print("processing", cams, proc);
    Print("whole TimerUp", cams, whole);
    Print("delay error", cams, delay);
    Print("tick period", cams, tick);
    gpWin = w;
    delete w;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool shortForm = false, parallel = true;
    int cams = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--short")
            shortForm = true;
        else if (a == "--sequential")
            parallel = false;
        else if (a == "--cameras" && i + 1 < argc)
            cams = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_cycle [--short] [--cameras N] [--sequential]\n");
            return 2;
        }
    }
    if (cams < 1 || cams > 8) {
        std::fprintf(stderr, "bench_cycle: 1 to 8 cameras\n");
        return 2;
    }
    // A 1920 x 1080 screen at 72 dpi, as the device's.
    const QString config = QDir::tempPath() + QStringLiteral("/bench-cycle-screen-%1.json").arg(QCoreApplication::applicationPid());
    {
        QFile f(config);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":1920,\"height\":1080,\"logicalDpi\":72}]}");
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    QApplication app(argc, argv);
    FillLanStr();
    LoadSharedPixmaps();
    SysAction::setEndProcessOnShutdown(false);
    pMutex = new QMutex();
    pMutexIO = new QMutex();
    pMutexSaveFail = new QMutex();
    // One camera count per process: the window's globals are made once.
    std::printf("cameras recognised %s\n", parallel ? "side by side" : "one after the other");
    return Run(shortForm ? 2 : cams, shortForm ? 20 : 200, parallel);
}
