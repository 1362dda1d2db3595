#pragma once
// The one writer of the archive: result images, "count.txt" and the operation
// log's rows are written here, in the order they were handed over, so that
// no caller (the detection cycle above all) waits for the disk. Callable from
// any thread; with no writer running, a job runs at once on the caller.
//
// The queue is bounded: a slow or full disk costs the newest images and
// rows (each one logged), never memory without end. A crash loses at most
// what is still queued: every job is on disk once it has run.

#include <QString>
#include <QThread>

#include <functional>

class ArchiveWriter : public QThread
{
public:
    enum class Kind {
        Control,   // never dropped (clearing the log, the day's roll-over, flushes)
        Small,     // a row, a stamp: dropped when kMaxJobs are queued
        Image,     // dropped when its bytes would pass kMaxBytes, or at kMaxJobs
        Latest     // only the newest counts: replaces a queued job of the same key
    };
    struct Job {
        Kind kind = Kind::Control;
        QString what;          // what was lost, for the log, when it is dropped
        qint64 bytes = 0;      // memory the job holds while queued
        int tag = -1;          // 0..kTags-1: Pending(tag) counts it until it has run
        QString key;           // Kind::Latest
        std::function<void()> run;
    };

    static constexpr qint64 kMaxBytes = 192ll * 1024 * 1024;
    static constexpr int kMaxJobs = 4096;
    static constexpr int kTags = 64;

    ArchiveWriter();
    ~ArchiveWriter() override;

    // Queues `job` (or runs it here when no writer runs). False when dropped.
    static bool Post(Job job);
    // Returns once everything handed over before it is on disk (images whose
    // save was requested included). At once on the writer itself.
    static void Flush();
    // Runs `fn` on the writer after everything queued before it, and waits.
    static void Call(std::function<void()> fn);
    // Jobs with `tag` queued or running.
    static int Pending(int tag);
    // Whether the calling thread is the running writer.
    static bool OnWriter();
    // Whether a writer runs (jobs are queued, not run by their callers).
    static bool Running();

    // Test hooks: every job waits `ms` first (a slow disk); other limits.
    static void SetTestDelay(int ms);
    static void SetTestLimits(qint64 maxBytes, int maxJobs);
    static int Dropped();   // jobs dropped since the start

protected:
    void run() override;
    // Between jobs, after every job and every 20 ms when idle, and once more
    // before the thread ends: work the writer looks for by itself.
    virtual void Idle() {}
    // Sleeps the test delay, if any (for work done in Idle()).
    static void TestDelay();
};
