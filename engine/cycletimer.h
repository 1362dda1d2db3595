#pragma once
// A timer of the detection cycle that any thread may start, stop and ask:
// it runs on the cycle's thread, and a start or stop from another thread is
// handed to that thread while isActive() tells at once what was asked.

#include <QTimer>

#include <atomic>

class CycleTimer : public QTimer
{
    Q_OBJECT
public:
    explicit CycleTimer(QObject* parent = nullptr);

    void start(int ms);
    void start();
    void stop();
    bool isActive() const { return m_Armed.load(); }
    int interval() const { return m_Interval.load(); }
    // At a timeout: false when it comes from a run since stopped or started
    // anew (the cycle drops it); a single shot is over.
    bool TakeTimeout();

private:
    void Apply(unsigned gen, bool run, int ms);

    std::atomic<bool> m_Armed{false};
    std::atomic<int> m_Interval{0};
    std::atomic<unsigned> m_Gen{0};
    unsigned m_RunGen = 0;   // the request the running timer serves (its own thread)
};
