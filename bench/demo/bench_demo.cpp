// Demo benchmark. Lays out the demo as run-demo.sh does (a scratch copy of
// the staged installation and the program, reporting on, the kept NG/OK
// image counts, the sandbox's network card, the I/O-board simulator playing
// the 12 s machine cycle of tools/iosim/demo-cycle.txt, 2 simulated cameras
// at 10 frames per second with the mould detection's regions over every
// cavity), runs the program there and, after it has settled, measures for a
// minute from /proc:
//   the GUI thread's busy share of one core (utime + stime of the main
//     thread, whose thread id is the process id);
//   the cores the whole process uses, its resident memory (now and peak);
//   the busiest threads, by name.
// Left out of run-demo.sh: the left-over part it puts in a cavity every 45 s
// (the alarm would hold the machine for the rest of the minute) and the
// virtual display with its VNC server: the program paints on the offscreen
// platform at 1920 x 1080 instead, the same painting without an X server.
// Usage: bench_demo [--short] [--seconds N]   (the short form: 5 s; with
// BENCH_KEEP set the installation folder and its logs stay)
// Fails when the program stops, stops polling the board, or runs no machine
// cycle (no set-outputs frame after a mould-open edge); timings are only
// printed.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool Execute(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    std::printf("%s failed\n", qPrintable(program));
    return false;
}

// The demo's changes to the parameter database (run-demo.sh's sqlite3 lines):
// reporting on, the newest 50 NG and 20 OK images kept.
bool DemoParameters(const QString& db)
{
    bool ok = true;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
        d.setDatabaseName(db);
        if (!d.open())
            return false;
        // Field f (from 1) of a space-separated value set to x.
        auto field = [&](const char* name, int f, const char* x) {
            QSqlQuery q(d);
            q.prepare(QStringLiteral("select value from sysparam where name = ?"));
            q.addBindValue(QString::fromLatin1(name));
            if (!q.exec() || !q.next())
                return false;
            QStringList v = q.value(0).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            while (v.size() < f)
                v << QStringLiteral("0");
            v[f - 1] = QString::fromLatin1(x);
            QSqlQuery u(d);
            u.prepare(QStringLiteral("update sysparam set value = ? where name = ?"));
            u.addBindValue(v.join(QLatin1Char(' ')));
            u.addBindValue(QString::fromLatin1(name));
            return u.exec();
        };
        ok = field("CntNet", 1, "1") && field("system2", 4, "50") && field("system1", 9, "20");
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));
    return ok;
}

// CPU ticks (utime + stime) of a /proc stat file, and the thread's name.
bool ReadStat(const QString& path, long long* ticks, std::string* name = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = f.readAll();
    const int open = s.indexOf('('), close = s.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    if (name)
        *name = s.mid(open + 1, close - open - 1).toStdString();
    const QList<QByteArray> rest = s.mid(close + 2).split(' ');
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    if (rest.size() < 13)
        return false;
    *ticks = rest[11].toLongLong() + rest[12].toLongLong();
    return true;
}

// kB of a /proc/<pid>/status line ("VmRSS", "VmHWM").
long long StatusKb(qint64 pid, const char* key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(key) + ':'))
            return line.mid(static_cast<int>(std::strlen(key)) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

struct Threads {
    std::map<long long, std::pair<std::string, long long>> byTid;   // tid -> name, ticks
};

Threads ReadThreads(qint64 pid)
{
    Threads t;
    const QDir dir(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        long long ticks = 0;
        std::string name;
        if (ReadStat(dir.filePath(tid + QStringLiteral("/stat")), &ticks, &name))
            t.byTid[tid.toLongLong()] = {name, ticks};
    }
    return t;
}

// What the board saw between two times of its clock: status requests, the
// mould-open edges in its status frames, and the set-outputs frames the
// program sent after the first edge.
struct BoardLog {
    int polls = 0, edges = 0, answers = 0;
};

BoardLog ReadBoardLog(const QString& path, double from, double to)
{
    BoardLog b;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return b;
    bool high = false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> p = line.split(' ');
        if (p.size() < 5)
            continue;
        const double t = p[0].toDouble();
        const bool tx = p[1] == "tx", inside = t >= from && t <= to;
        const int kind = p[3].toInt(nullptr, 16);
        if (tx && kind == 0x00) {
            const bool in1 = (p[4].toInt(nullptr, 16) & 1) != 0;
            if (in1 && !high && inside)
                ++b.edges;
            high = in1;
        } else if (!tx && kind == 0x02 && inside) {
            ++b.polls;
        } else if (!tx && kind == 0x01 && inside && b.edges > 0) {
            ++b.answers;
        }
    }
    return b;
}

double Now(const QElapsedTimer& since) { return static_cast<double>(since.nsecsElapsed()) / 1e9; }

int Run(int seconds, bool shortForm)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // BENCH_KEEP set: the folder stays, for its logs.
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("installation folder %s\n", qPrintable(dir.path()));
    }
    const QString demo = dir.path();
    const QString sandbox = demo + QStringLiteral("/sandbox");
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(MM_STAGE_DIR "/."), demo}) != 0
        || !QFile::copy(QStringLiteral(MM_PROGRAM), demo + QStringLiteral("/mouldmonitor"))
        || !QDir().mkpath(sandbox) || !DemoParameters(demo + QStringLiteral("/PARAM.db"))) {
        std::printf("the installation folder could not be laid out\n");
        return 1;
    }
    QFile::setPermissions(demo + QStringLiteral("/mouldmonitor"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString cameras = sandbox + QStringLiteral("/cameras");
    if (!Execute(QStringLiteral(MM_DEMOSETUP), {QStringLiteral("--network"), sandbox, QStringLiteral("4096")})
        || !Execute(QStringLiteral(MM_SIMCAMS), {cameras, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--model"), QStringLiteral("MV-CA013-20GM")})
        || !Execute(QStringLiteral(MM_DEMOSETUP), {demo + QStringLiteral("/PARAM.db"), cameras, QStringLiteral("2")}))
        return 1;

    // The board, playing the machine cycle.
    const QString boardLog = sandbox + QStringLiteral("/iosim.log");
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer simClock;
    simClock.start();
    sim.start(QStringLiteral(MM_IOSIM), {QStringLiteral("--log"), boardLog, QStringLiteral(MM_DEMO_CYCLE)});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::printf("iosim did not start\n");
        return 1;
    }
    const QString port = QString::fromLatin1(sim.readLine().trimmed());

    const QString screen = demo + QStringLiteral("/screen.json");
    {
        QFile f(screen);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":1920,\"height\":1080,\"logicalDpi\":72}]}");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOULD_SANDBOX"), sandbox);
    env.insert(QStringLiteral("MOULD_SERIAL_PORT"), port);
    env.insert(QStringLiteral("MOULD_CAMERAS"), QStringLiteral("mvs:") + cameras);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
    QProcess monitor;
    monitor.setProcessEnvironment(env);
    monitor.setWorkingDirectory(demo);
    monitor.setStandardOutputFile(sandbox + QStringLiteral("/monitor.out"));
    monitor.setStandardErrorFile(sandbox + QStringLiteral("/monitor.err"));
    monitor.start(demo + QStringLiteral("/mouldmonitor"), {});
    if (!monitor.waitForStarted(10000)) {
        std::printf("the program did not start\n");
        return 1;
    }
    const qint64 pid = monitor.processId();
    auto running = [&] { return monitor.state() == QProcess::Running; };

    // Settled: started, cameras streaming, the first view paints done.
    const int settle = shortForm ? 4 : 10;
    for (int i = 0; i < settle * 10 && running(); ++i)
        QThread::msleep(100);
    if (!running()) {
        std::printf("the program ended at start (exit code %d); see %s/monitor.err\n", monitor.exitCode(), qPrintable(sandbox));
        return 1;
    }

    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const QString procDir = QStringLiteral("/proc/%1").arg(pid);
    long long gui0 = 0, all0 = 0, gui1 = 0, all1 = 0;
    std::string guiName;
    const Threads before = ReadThreads(pid);
    ReadStat(procDir + QStringLiteral("/task/%1/stat").arg(pid), &gui0, &guiName);
    ReadStat(procDir + QStringLiteral("/stat"), &all0);
    QElapsedTimer wall;
    wall.start();
    const double from = Now(simClock);
    // The network card's receive counter grows, as run-demo.sh's loop does it.
    long long rx = 4096;
    while (wall.elapsed() < seconds * 1000LL && running()) {
        QThread::msleep(std::min<qint64>(2000, std::max<qint64>(1, seconds * 1000LL - wall.elapsed())));
        rx += 1500 + (rx * 7919) % 3000;
        QProcess::execute(QStringLiteral(MM_DEMOSETUP), {QStringLiteral("--network"), sandbox, QString::number(rx)});
    }
    const double s = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    const bool alive = running() && ReadStat(procDir + QStringLiteral("/task/%1/stat").arg(pid), &gui1)
                       && ReadStat(procDir + QStringLiteral("/stat"), &all1);
    const Threads after = ReadThreads(pid);
    const long long rssKb = StatusKb(pid, "VmRSS"), peakKb = StatusKb(pid, "VmHWM");
    const double to = Now(simClock);
    monitor.terminate();
    if (!monitor.waitForFinished(5000)) {
        monitor.kill();
        monitor.waitForFinished(3000);
    }
    sim.terminate();
    sim.waitForFinished(3000);
    if (!alive) {
        std::printf("the program ended during the measurement; see %s/monitor.err\n", qPrintable(sandbox));
        return 1;
    }

    const double guiShare = 100.0 * static_cast<double>(gui1 - gui0) / static_cast<double>(ticksPerSecond) / s;
    const double cores = static_cast<double>(all1 - all0) / static_cast<double>(ticksPerSecond) / s;
    const BoardLog board = ReadBoardLog(boardLog, from, to);
    const BoardLog whole = ReadBoardLog(boardLog, 0, to);

    std::printf("\nDemo: 2 simulated cameras at 10 frames per second, a machine cycle every 12 s, %.0f s measured\n", s);
    std::printf("| figure | target | demo |\n|---|---|---|\n");
    std::printf("| GUI thread (\"%s\") busy, share of a core | <= 20 %% | %.1f %% |\n", guiName.c_str(), guiShare);
    std::printf("| process, cores used | - | %.2f |\n", cores);
    std::printf("| process, resident memory now / peak | - | %.0f / %.0f MB |\n", rssKb / 1024.0, peakKb / 1024.0);
    std::printf("| machine cycles (mould-open edges), outputs set after the first | - | %d, %d |\n", board.edges, board.answers);
    // The busiest threads over the minute.
    std::vector<std::pair<double, std::string>> busiest;
    for (const auto& [tid, v] : after.byTid) {
        const auto b = before.byTid.find(tid);
        const long long t0 = b == before.byTid.end() ? 0 : b->second.second;
        busiest.push_back({100.0 * static_cast<double>(v.second - t0) / static_cast<double>(ticksPerSecond) / s,
                           v.first + (tid == pid ? " (GUI)" : "")});
    }
    std::sort(busiest.rbegin(), busiest.rend());
    std::printf("busiest threads:");
    for (size_t i = 0; i < busiest.size() && i < 6; ++i)
        std::printf("  %s %.1f %%", busiest[i].second.c_str(), busiest[i].first);
    std::printf("\n");
    std::fflush(stdout);

    // The short form's minute is a few seconds: the cycle it checks may be the
    // one of the start, at 2 s.
    const BoardLog& checked = shortForm ? whole : board;
    if (board.polls == 0 || checked.edges == 0 || checked.answers == 0) {
        std::printf("the program did not run the machine cycle: %d status requests, %d mould-open edges, "
                    "%d set-outputs frames after the first\n", board.polls, checked.edges, checked.answers);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool shortForm = false;
    int seconds = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--short")
            shortForm = true;
        else if (a == "--seconds" && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_demo [--short] [--seconds N]\n");
            return 2;
        }
    }
    if (shortForm)
        seconds = 5;
    if (seconds < 1) {
        std::fprintf(stderr, "bench_demo: at least 1 second\n");
        return 2;
    }
    return Run(seconds, shortForm);
}
