#pragma once
// Program log set-up: glog files in the log folder, unbuffered, crash dumps
// routed into the log itself, older files pruned.

#include <QDateTime>
#include <QString>

#include <cstddef>

class QObject;

class GLog
{
public:
    // Days and bytes of earlier log files kept beside the ones being written;
    // a client that connects and leaves all day adds lines without end.
    static constexpr int kKeepDays = 30;
    static constexpr qint64 kKeepBytes = 100LL * 1024 * 1024;
    static constexpr int kPruneEveryMs = 60 * 60 * 1000;

    // Sets glog up and prunes the folder now and every hour (timer on `parent`).
    GLog(const char* dir, char** argv, QObject* parent);

    // Removes glog's files in `dir` last written more than `keepDays` before
    // `now`, then the oldest until the others left take at most `keepBytes`.
    // The newest file of each severity (the one written to) stays, as do
    // links and anything not named as glog names its files. Returns the count
    // removed.
    static int Prune(const QString& dir, int keepDays, qint64 keepBytes, const QDateTime& now);
};

// glog's failure writer: the crash dump goes into this process's informational
// log file as it stands (stderr before there is one). Safe in a signal
// handler: write(2) only, no allocation, no lock.
void SignalHandle(const char* data, size_t size);
