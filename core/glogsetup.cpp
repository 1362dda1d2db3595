#include "core/glogsetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <glog/logging.h>

#include <algorithm>
#include <string>

void SignalHandle(const char* data, size_t size)
{
    LOG(INFO) << std::string(data, size);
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
