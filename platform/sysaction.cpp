/*
 * Carries out system actions either on the real machine or, in other builds, as log lines and file
 * changes under a sandbox folder. Each public call branches on isDevice(), and system paths pass
 * through sysPath(), so callers need no branches of their own. In the sandbox, run() imitates
 * mount, umount and shutdown, while query() replays prepared answer files. File replacement goes
 * through writeFileAtomic() in both cases. The log lock and the shutdown flag are the only state
 * shared between calls.
 */
#include "platform/sysaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QTextStream>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <chrono>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace SysAction {
namespace {

// Atomic because one thread may set it while another is inside run().
std::atomic<bool> gEndOnShutdown{true};
QMutex gLogMutex;

QString quoteArg(const QString& a)
{
    if (a.contains(QLatin1Char(' ')))
        return QLatin1Char('"') + a + QLatin1Char('"');
    return a;
}

void appendLine(const QString& file, const QString& line)
{
    // One lock covers opening and both writes, so lines from several threads of this process do
    // not mix. Callers come here only off the device, where sandboxDir() is not empty.
    QMutexLocker lock(&gLogMutex);
    QDir().mkpath(sandboxDir());
    QFile f(sandboxDir() + QLatin1Char('/') + file);
    if (f.open(QIODevice::Append | QIODevice::Text)) {
        f.write(line.toUtf8());
        f.write("\n");
    }
}

bool isShutdown(const QString& program, const QStringList& args)
{
    // "reboot" matches with whatever arguments, "init" only with the single argument "0".
    return program == QLatin1String("reboot")
        || (program == QLatin1String("init") && args == QStringList{QStringLiteral("0")});
}

void endProcessSoon()
{
    if (!gEndOnShutdown.load())
        return;
    // The detached thread lets run() return 0 to its caller first. _exit then ends the process
    // without static destructors or atexit handlers, which could otherwise run while other threads
    // are still working.
    std::thread([] {
        ::sleep(1);
        ::_exit(0);
    }).detach();
}

// The sandbox's stand-in for mount: a device mounts when its node exists under
// the sandbox; the mount table is <sandbox>/proc/mounts.
int sandboxMount(const QStringList& args)
{
    // The type option is taken out first so that just device and mount point remain: "-t vfat
    // /dev/sda1 /mnt/usb" adds the line "/dev/sda1 /mnt/usb vfat rw 0 0". Any other count of words
    // gives 1, a missing device node 32.
    QStringList rest = args;
    QString type;
    int t = rest.indexOf(QStringLiteral("-t"));
    if (t >= 0 && t + 1 < rest.size()) {
        type = rest.at(t + 1);
        rest.remove(t, 2);
    }
    if (rest.size() != 2)
        return 1;
    if (!QFileInfo::exists(sysPath(rest.at(0))))
        return 32;
    QString mounts = sysPath(QStringLiteral("/proc/mounts"));
    QDir().mkpath(QFileInfo(mounts).path());
    QFile f(mounts);
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return 1;
    f.write(QStringLiteral("%1 %2 %3 rw 0 0\n").arg(rest.at(0), rest.at(1), type.isEmpty() ? QStringLiteral("auto") : type).toUtf8());
    QDir().mkpath(sysPath(rest.at(1)));
    return 0;
}

int sandboxUmount(const QStringList& args)
{
    if (args.isEmpty())
        return 1;
    // The last argument may name the device or the mount point; options before it are ignored.
    // Every line that matches is dropped, and without a match the table is not rewritten.
    const QString target = args.last();
    QFile f(sysPath(QStringLiteral("/proc/mounts")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 32;
    QStringList kept;
    bool found = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.size() > 1 && (w.at(1) == target || w.at(0) == target))
            found = true;
        else
            kept << line;
    }
    // The same QFile is opened again for writing below, which needs it closed first.
    f.close();
    if (!found)
        return 32;
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        for (const QString& line : kept)
            f.write((line + QLatin1Char('\n')).toUtf8());
    return 0;
}

}  // namespace

bool isDevice()
{
#ifdef MOULD_DEVICE_BUILD
    return true;
#else
    return false;
#endif
}

QString sandboxDir()
{
    if (isDevice())
        return QString();
    QString dir = qEnvironmentVariable("MOULD_SANDBOX");
    if (dir.isEmpty())
        dir = QStringLiteral("./sandbox");
    return QDir(dir).absolutePath();
}

QString sysPath(const QString& absolutePath)
{
    if (isDevice())
        return absolutePath;
    QString p = absolutePath;
    // Leading slashes go so that the join has exactly one: "/proc/mounts" becomes the sandbox
    // folder plus "/proc/mounts".
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    return sandboxDir() + QLatin1Char('/') + p;
}

void setEndProcessOnShutdown(bool end)
{
    gEndOnShutdown = end;
}

QString formatActionLine(const QString& program, const QStringList& args)
{
    // Quotes only make words with blanks readable, as in cp "a b" /x. query() builds its answer
    // file names from this line, so a change here renames those files too.
    QStringList words{quoteArg(program)};
    for (const QString& a : args)
        words << quoteArg(a);
    return words.join(QLatin1Char(' '));
}

int run(const QString& program, const QStringList& args)
{
    if (isDevice()) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForStarted())
            return -1;
        // Waits without a time limit, so a program that does not end blocks the caller; query() is
        // the call with a timeout.
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit)
            return -1;
        return p.exitCode();
    }

    appendLine(QStringLiteral("actions.log"), formatActionLine(program, args));
    // Programs not recognised here or below are only logged and count as successful.
    if (isShutdown(program, args)) {
        endProcessSoon();
        return 0;
    }
    if (program == QLatin1String("mount"))
        return sandboxMount(args);
    if (program == QLatin1String("umount"))
        return sandboxUmount(args);
    return 0;
}

QProcess* start(const QString& program, const QStringList& args, QObject* parent)
{
    if (!isDevice())
        appendLine(QStringLiteral("actions.log"), formatActionLine(program, args));
    auto* p = new QProcess(parent);
    p->setProgram(program);
    p->setArguments(args);
    // The child's output goes straight to this program's own output channels, so nobody has to
    // read it from the returned object.
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start();
    if (!p->waitForStarted()) {
        delete p;
        return nullptr;
    }
    return p;
}

bool writeFileAtomic(const QString& path, const QByteArray& bytes, int mode)
{
    // A temporary beside the target, made with no access for others from the
    // start (mkstemp gives 0600), renamed over the old file.
    QByteArray tmpl = QFile::encodeName(path) + ".XXXXXX";
    // mkstemp replaces the X's in tmpl with the name it chose, which rename and unlink use later.
    // Being in the target's folder keeps the rename within one file system.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    // The mode is set explicitly, so the process umask has no influence, and before any byte is
    // written.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A short write is normal and the loop goes on with the rest; only an error other than an
        // interruption, or no progress at all, gives up.
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    // The data must reach the disk before the rename, or a power cut could leave the new name on
    // an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even after an
    // earlier failure.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmpl.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        ::unlink(tmpl.constData());
    return ok;
}

bool copy(const QString& source, const QString& target, int mode)
{
    if (!isDevice())
        appendLine(QStringLiteral("actions.log"),
                   formatActionLine(QStringLiteral("cp"), {QStringLiteral("-f"), source, target}));
    QString dest = sysPath(target);
    // The folder form is recognised by the slash: "/etc/" with source "/tmp/a.conf" ends in
    // "/etc/a.conf".
    if (target.endsWith(QLatin1Char('/')))
        dest += QFileInfo(source).fileName();
    if (!isDevice())
        QDir().mkpath(QFileInfo(dest).path());
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // A read that breaks off must stop here, before a truncated copy replaces the target.
    if (in.error() != QFileDevice::NoError)
        return false;
    return writeFileAtomic(dest, bytes, mode);
}

bool setClock(const QDateTime& t)
{
    if (isDevice()) {
        struct timespec ts;
        const qint64 ms = t.toMSecsSinceEpoch();
        // Splits milliseconds into seconds and nanoseconds: 1500 becomes 1 s and 500000000 ns.
        ts.tv_sec = ms / 1000;
        ts.tv_nsec = (ms % 1000) * 1000000;
        return clock_settime(CLOCK_REALTIME, &ts) == 0;
    }
    appendLine(QStringLiteral("actions.log"),
               QStringLiteral("clock ") + t.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")));
    return true;
}

// --- queries ---

QueryResult query(const QString& program, const QStringList& args, int timeoutMs)
{
    QueryResult r;
    if (isDevice()) {
        QProcess p;
        p.start(program, args, QIODevice::ReadOnly);
        if (!p.waitForStarted())
            return r;
        const bool ended = p.waitForFinished(timeoutMs);
        r.output = p.readAllStandardOutput();
        // On a timeout the output read so far is kept while status stays -1. The child is killed
        // and given up to a second to end before its QProcess is destroyed.
        if (!ended) {
            p.kill();
            p.waitForFinished(1000);
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return r;
    }

    const QString line = formatActionLine(program, args);
    appendLine(QStringLiteral("actions.log"), line);
    QString name = line;
    // The log line becomes a flat file name: "cat /etc/hosts" is answered by "cat__etc_hosts".
    name.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString answer = sandboxDir() + QStringLiteral("/answers/") + name;
    QFile delay(answer + QStringLiteral(".delay"));
    if (delay.open(QIODevice::ReadOnly)) {
        const double s = QString::fromUtf8(delay.readAll()).trimmed().toDouble();
        // "0.25" gives 250 ms. With a limit of 100 ms the call sleeps 100 ms and reports -1; a
        // delay equal to the limit still answers. Text that is not a number counts as 0.
        const qint64 ms = static_cast<qint64>(s * 1000.0);
        if (ms > timeoutMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return r;   // did not answer in time
        }
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    QFile f(answer);
    if (!f.open(QIODevice::ReadOnly)) {
        r.status = 1;
        return r;
    }
    r.status = 0;
    r.output = f.readAll();
    return r;
}

bool ipv4Addresses(QMap<QString, QString>& addresses)
{
    // Emptied first, so a failed call leaves no addresses from an earlier one.
    addresses.clear();
    if (!isDevice()) {
        QFile f(sandboxDir() + QStringLiteral("/ifaddrs"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList w = l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (w.size() == 2 && w.at(0) != QLatin1String("lo"))
                addresses[w.at(0)] = w.at(1);
        }
        return true;
    }
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (struct ifaddrs* i = list; i; i = i->ifa_next) {
        // An entry may come without an address, so the pointer is tested before its family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_name)
            continue;
        const QString name = QString::fromLocal8Bit(i->ifa_name);
        if (name == QLatin1String("lo"))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const struct sockaddr_in*>(i->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            addresses[name] = QString::fromLatin1(text);
    }
    freeifaddrs(list);
    return true;
}

}  // namespace SysAction
