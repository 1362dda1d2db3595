#include "core/glogsetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <glog/logging.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Where the crash dump goes, found before any failure: the writer below runs
// inside a signal handler, where only plain system calls are safe.
char gDumpPath[4096] = {};

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// This process's informational file in `dir`, through glog's link to it
// where there is one (the link follows glog to the next file when one fills).
QString DumpFile(const QString& dir)
{
    const QRegularExpression mine(QStringLiteral("\\.log\\.INFO\\.\\d{8}-\\d{6}\\.%1(log)?$")
                                      .arg(QCoreApplication::applicationPid()));
    QString file;
    QDateTime newest;
    const QFileInfoList all = QDir(dir).entryInfoList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QFileInfo& fi : all)
        if (!fi.isSymLink() && mine.match(fi.fileName()).hasMatch() && (file.isEmpty() || fi.lastModified() > newest)) {
            file = fi.absoluteFilePath();
            newest = fi.lastModified();
        }
    if (file.isEmpty())
        return file;
    for (const QFileInfo& fi : all)
        if (fi.isSymLink() && fi.fileName().endsWith(QLatin1String(".INFO")) &&
            QFileInfo(fi.symLinkTarget()).absoluteFilePath() == file)
            return fi.absoluteFilePath();
    return file;
}

}  // namespace

void SignalHandle(const char* data, size_t size)
{
    // No allocation and no lock here: the signal may have landed inside
    // malloc or inside glog itself. errno is the interrupted code's.
    const int saved = errno;
    int fd = gDumpPath[0] ? open(gDumpPath, O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
    WriteAll(fd >= 0 ? fd : STDERR_FILENO, data, size);
    if (fd >= 0)
        close(fd);
    errno = saved;
}

GLog::GLog(const char* dir, char** argv, QObject* parent)
{
    FLAGS_log_dir = dir;
    FLAGS_logbufsecs = 0;
    FLAGS_max_log_size = 100;
    FLAGS_stop_logging_if_full_disk = true;
    FLAGS_logtostderr = false;
    FLAGS_alsologtostderr = false;
    FLAGS_stderrthreshold = google::GLOG_FATAL + 1;
    google::SetLogFilenameExtension("log");
    // glog may be set up once per process; a second GLog only changes the flags.
    if (!google::IsGoogleLoggingInitialized())
        google::InitGoogleLogging(argv && argv[0] ? argv[0] : "mouldmonitor");
    google::InstallFailureSignalHandler();
    google::InstallFailureWriter(&SignalHandle);

    const QString folder = QString::fromLocal8Bit(dir);
    // glog makes its informational file with the first line; the crash dump
    // goes into that file.
    LOG(INFO) << "program log in " << dir;
    const QByteArray dump = DumpFile(folder).toLocal8Bit();
    if (!dump.isEmpty() && static_cast<size_t>(dump.size()) < sizeof gDumpPath)
        std::memcpy(gDumpPath, dump.constData(), static_cast<size_t>(dump.size()) + 1);
    Prune(folder, kKeepDays, kKeepBytes, QDateTime::currentDateTime());
    if (parent) {
        auto* timer = new QTimer(parent);
        QObject::connect(timer, &QTimer::timeout, [folder] {
            Prune(folder, kKeepDays, kKeepBytes, QDateTime::currentDateTime());
        });
        timer->start(kPruneEveryMs);
    }
}

int GLog::Prune(const QString& dir, int keepDays, qint64 keepBytes, const QDateTime& now)
{
    // <program>.<host>.<user>.log.<SEVERITY>.<yyyymmdd-hhmmss>.<pid>, then the extension.
    static const QRegularExpression kName(
        QStringLiteral("\\.log\\.(INFO|WARNING|ERROR|FATAL)\\.\\d{8}-\\d{6}\\.\\d+(log)?$"));
    struct File {
        QFileInfo info;
        QString severity;
    };
    std::vector<File> files;
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QRegularExpressionMatch m = kName.match(fi.fileName());
        if (m.hasMatch())
            files.push_back({fi, m.captured(1)});
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
        return a.info.lastModified() != b.info.lastModified() ? a.info.lastModified() < b.info.lastModified()
                                                              : a.info.fileName() < b.info.fileName();
    });
    // The newest of each severity is the one glog writes to.
    std::vector<bool> spare(files.size(), false);
    QSet<QString> seen;
    for (size_t i = files.size(); i-- > 0;)
        if (!seen.contains(files[i].severity)) {
            seen.insert(files[i].severity);
            spare[i] = true;
        }
    int removed = 0;
    const QDateTime limit = now.addDays(-keepDays);
    std::vector<const File*> kept;
    qint64 total = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (spare[i])
            continue;
        if (files[i].info.lastModified() < limit) {
            removed += QFile::remove(files[i].info.absoluteFilePath()) ? 1 : 0;
            continue;
        }
        kept.push_back(&files[i]);
        total += files[i].info.size();
    }
    for (const File* f : kept) {
        if (total <= keepBytes)
            break;
        if (QFile::remove(f->info.absoluteFilePath())) {
            total -= f->info.size();
            ++removed;
        }
    }
    return removed;
}
