#pragma once
// Converts BGRA pictures to I420 and copies them into their shares off the
// GUI thread, one round of shares at a time.

#include "network/videoshareinfo.h"

#include <QImage>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Converts `picture` (info.height rows of `stride` bytes, BGRA) into the
// share under its semaphore, waiting at most waitMs for it. False when the
// semaphore stayed taken.
bool WriteShare(const VideoShareInfo& info, const void* picture, int stride, int waitMs);

class ShareWriter {
public:
    struct Item {
        VideoShareInfo info;
        const void* picture = nullptr;
        int stride = 0;
        QImage keep;   // holds the picture when it is a copy
    };

    ShareWriter();
    ~ShareWriter();

    // Hands over one round; false (and nothing done) while the last one runs.
    bool post(std::vector<Item> round, int waitMs);
    // Waits until the round handed over is written.
    void drain();
    int written() const;

private:
    void loop();

    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::vector<Item> m_Round;
    bool m_Busy = false;
    bool m_Quit = false;
    int m_WaitMs = 5;
    int m_Written = 0;
    std::thread m_Thread;
};
