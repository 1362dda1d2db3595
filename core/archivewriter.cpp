/*
 * Keeps a first-in, first-out job queue for one writer thread, in file-level variables guarded by
 * one mutex, apart from two atomics. Post and Call append jobs; run() takes them from the front
 * one at a time, runs each outside the lock and then calls Idle(). Post and Call run the work on
 * their caller when this process has no writer. One condition variable serves both directions: it
 * wakes the writer for new jobs and the threads waiting in Call.
 */
#include "core/archivewriter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include <unistd.h>

#include <glog/logging.h>

namespace {

std::mutex gLock;                  // everything below
std::condition_variable gChanged;  // a job queued or done
std::deque<ArchiveWriter::Job> gQueue;
// Sum over the jobs still in gQueue: a job leaves it when taken off, before it runs, while its
// gTagCount entry falls only after the run.
qint64 gBytes = 0;
int gTagCount[ArchiveWriter::kTags] = {};
ArchiveWriter* gRunning = nullptr;
qint64 gMaxBytes = ArchiveWriter::kMaxBytes;
int gMaxJobs = ArchiveWriter::kMaxJobs;
int gDropped = 0;
std::atomic<int> gDelayMs{0};
std::atomic<pid_t> gWriterPid{0};   // a forked child has no writer: it writes itself

bool ValidTag(int tag) { return tag >= 0 && tag < ArchiveWriter::kTags; }

}  // namespace

ArchiveWriter::ArchiveWriter()
    : QThread(nullptr)
{
}

ArchiveWriter::~ArchiveWriter()
{
    // run() acts on the request only in a pass that found no job, so wait() lasts until the queue
    // is drained.
    requestInterruption();
    wait();
}

bool ArchiveWriter::Post(Job job)
{
    if (!job.run)
        return true;
    // A forked child copies gRunning but not the thread behind it. The test comes before gLock,
    // which may have been held at the fork. With no writer the stored id is 0, which also leads
    // here.
    if (gWriterPid.load() != ::getpid()) {
        job.run();
        return true;
    }
    std::unique_lock<std::mutex> lock(gLock);
    // Checked again under the lock, as the writer may have ended since the test above. The lock is
    // released first because the job may itself use the queue, and std::mutex is not recursive.
    if (!gRunning) {
        lock.unlock();
        job.run();
        return true;
    }
    if (job.kind == Kind::Latest) {
        for (Job& queued : gQueue)
            if (queued.kind == Kind::Latest && queued.key == job.key) {
                // Only the function is swapped: the queued job keeps its place, bytes and tag. A
                // job that run() has already taken is not found here, so the new one is queued.
                queued.run = std::move(job.run);
                return true;
            }
    }
    // Control and Latest jobs pass whatever the load. With 190 MiB queued and the limit at 192, an
    // image of 2 MiB still fits and one of 3 MiB is dropped.
    const bool full = (job.kind == Kind::Small && static_cast<int>(gQueue.size()) >= gMaxJobs)
        || (job.kind == Kind::Image && (gBytes + job.bytes > gMaxBytes || static_cast<int>(gQueue.size()) >= gMaxJobs));
    if (full) {
        ++gDropped;
        const qint64 queued = static_cast<qint64>(gQueue.size());
        const qint64 bytes = gBytes;
        lock.unlock();
        LOG(WARNING) << "archive queue full (" << queued << " jobs, " << bytes / (1024 * 1024)
                     << " MiB waiting for the disk): dropped " << job.what.toStdString();
        return false;
    }
    gBytes += job.bytes;
    if (ValidTag(job.tag))
        ++gTagCount[job.tag];
    gQueue.push_back(std::move(job));
    gChanged.notify_all();
    return true;
}

void ArchiveWriter::Call(std::function<void()> fn)
{
    if (!fn)
        return;
    auto done = std::make_shared<bool>(false);
    if (gWriterPid.load() != ::getpid()) {
        fn();
        return;
    }
    {
        std::unique_lock<std::mutex> lock(gLock);
        // On the writer thread a wait would never end, since the queued job could only start after
        // the one that is calling.
        if (!gRunning || gRunning == QThread::currentThread()) {
            lock.unlock();
            fn();
            return;
        }
        Job job;
        job.kind = Kind::Control;
        job.run = [fn = std::move(fn), done] {
            fn();
            // Set under gLock so that the waiter cannot miss it between its test and its sleep;
            // run() notifies after the job returns.
            std::lock_guard<std::mutex> l(gLock);
            *done = true;
        };
        gQueue.push_back(std::move(job));
        gChanged.notify_all();
        gChanged.wait(lock, [&] { return *done; });
    }
}

void ArchiveWriter::Flush()
{
    if (gWriterPid.load() != ::getpid())
        return;
    ArchiveWriter* w = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLock);
        w = gRunning;
    }
    // The requested images are taken in Idle(): one pass after all before.
    if (w && w != QThread::currentThread())
        Call([w] { w->Idle(); });
}

int ArchiveWriter::Pending(int tag)
{
    std::lock_guard<std::mutex> lock(gLock);
    return ValidTag(tag) ? gTagCount[tag] : 0;
}

bool ArchiveWriter::OnWriter()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gRunning && gRunning == QThread::currentThread();
}

bool ArchiveWriter::Running()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gRunning != nullptr && gWriterPid.load() == ::getpid();
}

void ArchiveWriter::SetTestDelay(int ms)
{
    gDelayMs = ms;
}

void ArchiveWriter::SetTestLimits(qint64 maxBytes, int maxJobs)
{
    std::lock_guard<std::mutex> lock(gLock);
    gMaxBytes = maxBytes;
    gMaxJobs = maxJobs;
}

int ArchiveWriter::Dropped()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gDropped;
}

void ArchiveWriter::TestDelay()
{
    const int ms = gDelayMs;
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void ArchiveWriter::run()
{
    bool mine = false;
    {
        std::lock_guard<std::mutex> lock(gLock);
        if (!gRunning) {
            gRunning = this;
            gWriterPid = ::getpid();
            mine = true;
        }
    }
    if (!mine)
        LOG(WARNING) << "a second archive writer only serves the image requests";
    for (;;) {
        Job job;
        bool have = false;
        {
            std::unique_lock<std::mutex> lock(gLock);
            // The 20 ms limit keeps Idle() going and lets an interruption be noticed, as
            // requestInterruption() does not signal gChanged.
            if (mine && gQueue.empty() && !isInterruptionRequested())
                gChanged.wait_for(lock, std::chrono::milliseconds(20), [] { return !gQueue.empty(); });
            if (mine && !gQueue.empty()) {
                job = std::move(gQueue.front());
                gQueue.pop_front();
                gBytes -= job.bytes;
                have = true;
            }
        }
        if (!mine && !isInterruptionRequested())
            QThread::msleep(20);
        if (have) {
            TestDelay();
            job.run();
            job.run = nullptr;   // what it held goes before the next one starts
            std::lock_guard<std::mutex> lock(gLock);
            if (ValidTag(job.tag))
                --gTagCount[job.tag];
            gChanged.notify_all();
        }
        Idle();
        if (!have && isInterruptionRequested()) {
            // Drained: what comes after this runs on its caller.
            std::lock_guard<std::mutex> lock(gLock);
            // A job may have been posted during Idle(), so the queue is tested again. Clearing
            // gRunning under the same lock leaves no gap: a later Post finds no writer and runs
            // its job itself.
            if (!mine || gQueue.empty()) {
                if (mine) {
                    gRunning = nullptr;
                    gWriterPid = 0;
                }
                gChanged.notify_all();
                break;
            }
        }
    }
}
