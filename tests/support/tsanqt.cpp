// Built into every test program (and build-time generator) of the
// ThreadSanitizer build only.
// Qt is not built with the sanitizer: the hand-overs its own locks make (a
// thread's end seen by wait(), a semaphore's count, a wait condition that
// lets go of its mutex while it sleeps, a task handed to a pool thread) are
// invisible to it, and every test would report them as races or as a mutex
// locked twice. These definitions take the place of Qt's for the program's
// calls: each calls Qt's own and tells the sanitizer what it did.
#if defined(__SANITIZE_THREAD__)

#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QVariant>
#include <QWaitCondition>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

extern "C" {
void __tsan_acquire(void* addr);
void __tsan_release(void* addr);
void __tsan_mutex_pre_lock(void* addr, unsigned flags);
void __tsan_mutex_post_lock(void* addr, unsigned flags, int recursion);
int __tsan_mutex_pre_unlock(void* addr, unsigned flags);
void __tsan_mutex_post_unlock(void* addr, unsigned flags);
}

namespace {

template <typename F>
F Real(const char* name)
{
    void* f = dlvsym(RTLD_NEXT, name, "Qt_6");
    if (!f) {
        std::fprintf(stderr, "tsanqt: %s not found in Qt\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

// A QMutex the sanitizer sees as released while Qt sleeps on it.
struct Unlocked {
    explicit Unlocked(QMutex* m) : mutex(m)
    {
        __tsan_mutex_pre_unlock(mutex, 0);
        __tsan_mutex_post_unlock(mutex, 0);
    }
    ~Unlocked()
    {
        __tsan_mutex_pre_lock(mutex, 0);
        __tsan_mutex_post_lock(mutex, 0, 0);
    }
    QMutex* mutex;
};


// Set on the ending thread once Qt is done with it: Qt wakes wait() and only
// then lets go of the thread's own objects, after any point we can hook.
struct EndMark {
    std::shared_ptr<std::atomic<bool>> ended;
    ~EndMark()
    {
        if (ended)
            ended->store(true);
    }
};
thread_local EndMark tEndMark;

std::mutex gEndsLock;
std::unordered_map<const QThread*, std::shared_ptr<std::atomic<bool>>> gEnds;

std::shared_ptr<std::atomic<bool>> EndOf(const QThread* t)
{
    std::lock_guard<std::mutex> lock(gEndsLock);
    auto i = gEnds.find(t);
    return i == gEnds.end() ? nullptr : i->second;
}

// After Qt reported the thread ended: its last steps are a few instructions away.
void AwaitEnd(const QThread* t)
{
    if (auto ended = EndOf(t))
        while (!ended->load())
            std::this_thread::yield();
}

}  // namespace

void QThread::start(Priority priority)
{
    static auto real = Real<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    if (isRunning())
        return real(this, priority);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> lock(gEndsLock);
        const bool first = gEnds.find(this) == gEnds.end();
        gEnds[this] = ended;
        if (first)
            connect(this, &QThread::destroyed, [t = this] {
                std::lock_guard<std::mutex> l(gEndsLock);
                gEnds.erase(t);
            });
    }
    // The first the new thread runs of ours is its run(); started() comes just before.
    connect(this, &QThread::started, this, [ended] { tEndMark.ended = ended; },
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static auto real = Real<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(this, deadline);
    if (ended)
        AwaitEnd(this);
    return ended;
}

bool QThread::isFinished() const
{
    static auto real = Real<bool (*)(const QThread*)>("_ZNK7QThread10isFinishedEv");
    const bool ended = real(this);
    if (ended)
        AwaitEnd(this);
    return ended;
}

void QSemaphore::release(int n)
{
    static auto real = Real<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    real(this, n);
}

void QSemaphore::acquire(int n)
{
    static auto real = Real<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7acquireEi");
    real(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static auto real = Real<bool (*)(QSemaphore*, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool got = real(this, n);
    if (got)
        __tsan_acquire(this);
    return got;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static auto real = Real<bool (*)(QSemaphore*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool got = real(this, n, timeout);
    if (got)
        __tsan_acquire(this);
    return got;
}

bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline)
{
    static auto real = Real<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    bool woken;
    {
        Unlocked u(mutex);
        woken = real(this, mutex, deadline);
    }
    __tsan_acquire(this);
    return woken;
}

bool QWaitCondition::wait(QMutex* mutex, unsigned long time)
{
    static auto real = Real<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    bool woken;
    {
        Unlocked u(mutex);
        woken = real(this, mutex, time);
    }
    __tsan_acquire(this);
    return woken;
}

void QWaitCondition::wakeOne()
{
    static auto real = Real<void (*)(QWaitCondition*)>("_ZN14QWaitCondition7wakeOneEv");
    __tsan_release(this);
    real(this);
}

void QWaitCondition::wakeAll()
{
    static auto real = Real<void (*)(QWaitCondition*)>("_ZN14QWaitCondition7wakeAllEv");
    __tsan_release(this);
    real(this);
}

// start() calls under way; the pool's own hand-over of a task is not seen.
std::atomic<int> gStarting{0};

// Qt's own libraries split image conversions and fills into pool tasks and
// hand their data over under Qt's own locks: run on the calling thread, such
// a task is checked like any other code of that thread.
bool CalledFromQt(void* returnAddress)
{
    Dl_info info;
    return dladdr(returnAddress, &info) && info.dli_fname && std::strstr(info.dli_fname, "/libQt6");
}

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    if (CalledFromQt(__builtin_return_address(0))) {
        functionToRun();
        return;
    }
    static auto real = Real<void (*)(QThreadPool*, std::function<void()>, int)>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    // The pool thread waits until no start() is under way before it touches
    // the task, so what Qt made for it in start() (and frees once it ran) is
    // ordered before. Only a pointer goes into Qt's copy of the function.
    auto* task = new std::function<void()>(std::move(functionToRun));
    ++gStarting;
    real(this, [task] {
        while (gStarting.load() != 0)
            std::this_thread::yield();
        std::unique_ptr<std::function<void()>> run(task);
        (*run)();
    }, priority);
    --gStarting;
}

#endif
