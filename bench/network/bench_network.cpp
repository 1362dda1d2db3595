// Reporting service benchmark. The real service on loopback with the protocol
// test peer (a process of its own) connected and acknowledging; eight camera
// frame shares of 1920x1080 registered over plain RGB32 canvases; the
// announcement sent and the 50 ms share tick running. On the GUI thread a
// single-shot timer re-armed every 3 ms stands in for the detection cycle's
// Run: each firing repaints a band of one canvas, so every share changes
// between two of its frames. Prints the tick's period (median, p99, max), the
// frames the worker wrote, and per share the frames the peer read, and of them
// the ones whose picture had changed, per second.
// The short form runs a couple of seconds and ends with status 1 only when
// frames were not written, not read or never changed; timings are printed,
// never judged.
// Usage: bench_network [--short] [--seconds S]

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "network/sharewriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kShares = 8, kW = 1920, kH = 1080, kTickMs = 3, kBand = 16;

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

bool SwitchServiceOn()
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(QStringLiteral("PARAM.db"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("update sysparam set value=? where name='CntNet'"));
            q.addBindValue(QStringLiteral("1 0 3 0 0 6 1 10000"));
            ok = q.exec() && q.numRowsAffected() == 1;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return ok;
}

struct PeerShare {
    int cameraid = -1;
    int reads = 0;
    int changed = 0;
    int skipped = 0;
    qint64 ms = 0;
};

std::vector<PeerShare> ReadPeerLog(const QString& path)
{
    std::vector<PeerShare> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    const QRegularExpression re(QStringLiteral("^share (\\d+) (-?\\d+) reads (\\d+) changed (\\d+) skipped (\\d+) ms (\\d+)$"));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = re.match(line);
        if (!m.hasMatch())
            continue;
        PeerShare s;
        s.cameraid = m.captured(2).toInt();
        s.reads = m.captured(3).toInt();
        s.changed = m.captured(4).toInt();
        s.skipped = m.captured(5).toInt();
        s.ms = m.captured(6).toLongLong();
        out.push_back(s);
    }
    return out;
}

// Runs the GUI-thread tick for `seconds` and returns its periods (ms).
std::vector<double> RunTick(std::vector<std::vector<unsigned char>>& canvases, int seconds)
{
    std::vector<double> periods;
    periods.reserve(static_cast<size_t>(seconds) * 1000 / kTickMs + 16);
    QElapsedTimer clock;
    qint64 last = -1;
    unsigned tick = 0;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            periods.push_back(static_cast<double>(now - last) / 1e6);
        last = now;
        // A band of one canvas, in turn: each canvas changes every 8 ticks.
        const int c = static_cast<int>(tick % kShares);
        const int band = static_cast<int>((tick / kShares) % (kH / kBand));
        std::memset(canvases[c].data() + static_cast<size_t>(band) * kBand * kW * 4, static_cast<int>(tick & 0xff),
                    static_cast<size_t>(kBand) * kW * 4);
        ++tick;
        timer.start(kTickMs);
    });
    clock.start();
    timer.start(kTickMs);
    {
        // The GUI thread idles in its event loop as the program's does.
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    timer.stop();
    return periods;
}

void PrintPeriods(const char* what, const std::vector<double>& periods)
{
    std::printf("%s: %zu periods, median %.2f ms, p99 %.2f ms, max %.2f ms\n", what, periods.size(),
                Percentile(periods, 0.5), Percentile(periods, 0.99),
                periods.empty() ? 0.0 : *std::max_element(periods.begin(), periods.end()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);   // the share tick paints its time stamp
    const QStringList args = app.arguments();
    const bool quick = args.contains(QStringLiteral("--short"));
    int seconds = quick ? 2 : 10;
    const int si = args.indexOf(QStringLiteral("--seconds"));
    if (si >= 0 && si + 1 < args.size())
        seconds = std::max(1, args.at(si + 1).toInt());

    TestEnv::freshInstall();
    {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            qputenv("MOULD_NET_PORT", QByteArray::number(probe.serverPort()));
    }
    // No stand-in connects: the client script only waits for its parent.
    {
        QFile s(QStringLiteral("./cnt_net/runNetClient.py"));
        if (s.open(QIODevice::WriteOnly | QIODevice::Truncate))
            s.write("import os, time\np = os.getppid()\nwhile os.getppid() == p:\n    time.sleep(0.2)\n");
    }
    if (!SwitchServiceOn()) {
        std::printf("FAIL: could not switch the service on in PARAM.db\n");
        return 1;
    }
    gpWPara = new WizardPara();
    gpWPara->m_UseCntNet = 1;
    gpWPara->m_CntNetVideoType = CntNetVideoType::CameraImage;
    gpWPara->m_CntNetVideoFps = 3;   // 20 frames a second
    std::strcpy(gpWPara->m_CntNetUseName, "eth0");

    gpNet = new CNT_Net(nullptr);
    if (!gpNet->m_Started || !gpNet->isListening()) {
        std::printf("FAIL: the service did not start\n");
        return 1;
    }
    std::vector<std::vector<unsigned char>> canvases(kShares);
    for (int c = 0; c < kShares; ++c) {
        canvases[c].assign(static_cast<size_t>(kW) * kH * 4, static_cast<unsigned char>(30 * c));
        gpNet->CNT_AddUseMemory(c, kW, kH, canvases[c].data());
    }
    gpNet->CNT_FirstInit();

    // The same tick with no client, so no share written: what the machine
    // itself gives.
    const std::vector<double> baseline = RunTick(canvases, quick ? 1 : seconds);

    const QString peerLog = QDir::currentPath() + QStringLiteral("/netpeer.log");
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedChannels);
    peer.start(QStringLiteral(NETPEER_BIN),
               {QStringLiteral("--port"), QString::number(CNT_Net::Port()), QStringLiteral("--ack"), QStringLiteral("on"),
                QStringLiteral("--read-shares"), QStringLiteral("--seconds"), QString::number(seconds + 30),
                QStringLiteral("--log"), peerLog});
    if (!peer.waitForStarted(5000)) {
        std::printf("FAIL: the peer did not start\n");
        return 1;
    }
    // Connected, and the announcement written and acknowledged.
    const bool announced = WaitFor([] {
        if (!gpNet->m_Connected.load() || !gpNet->m_MemInfoSent)
            return false;
        QFile f(QDir::currentPath() + QStringLiteral("/netpeer.log"));
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(" frame 9 ");
    }, 5000);
    if (!announced) {
        std::printf("FAIL: the peer did not connect or got no announcement\n");
        return 1;
    }

    const int writtenBefore = gpNet->writer()->written();
    QElapsedTimer clock;
    clock.start();
    const std::vector<double> periods = RunTick(canvases, seconds);
    const double ranMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    gpNet->writer()->drain();
    const int written = gpNet->writer()->written() - writtenBefore;

    // Closing the connection ends the peer, which leaves its counts.
    delete gpNet;
    gpNet = nullptr;
    if (!peer.waitForFinished(10000)) {
        peer.kill();
        peer.waitForFinished(2000);
    }
    const std::vector<PeerShare> read = ReadPeerLog(peerLog);

    std::printf("network benchmark (%s): %d shares of %dx%d at 20 fps, %.1f s\n", quick ? "short form" : "full", kShares, kW, kH,
                ranMs / 1000.0);
    PrintPeriods("GUI-thread tick of 3 ms (re-armed single shot), no client (baseline)", baseline);
    PrintPeriods("GUI-thread tick of 3 ms (re-armed single shot), 8 shares served", periods);
    std::printf("share frames written by the worker: %d (%.1f per share per second)\n", written,
                written / (ranMs / 1000.0) / kShares);
    bool ok = written > 0 && static_cast<int>(read.size()) == kShares;
    for (const PeerShare& s : read) {
        const double span = std::max<qint64>(1, s.ms) / 1000.0;
        std::printf("  share of camera %d: peer read %d (%.1f/s), changed %d (%.1f/s), semaphore busy %d\n", s.cameraid, s.reads,
                    s.reads / span, s.changed, s.changed / span, s.skipped);
        ok = ok && s.reads > 0 && s.changed > 0;
    }
    if (read.size() != static_cast<size_t>(kShares))
        std::printf("FAIL: the peer reported %zu shares, not %d\n", read.size(), kShares);
    else if (!ok)
        std::printf("FAIL: frames were not written, or not read, or never changed\n");

    delete gpWPara;
    gpWPara = nullptr;
    TestEnv::removeScratch();
    return ok ? 0 : 1;
}
