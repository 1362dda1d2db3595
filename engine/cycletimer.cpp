/*
 * Each start or stop takes a new generation number and is applied on the timer's own thread,
 * directly or by a queued call; a queued request overtaken by a later one is dropped, and a
 * timeout counts only while its run is the newest.
 */
#include "engine/cycletimer.h"

#include <QThread>

CycleTimer::CycleTimer(QObject* parent)
    : QTimer(parent)
{
}

void CycleTimer::start(int ms)
{
    m_Interval = ms;
    m_Armed = true;
    Apply(++m_Gen, true, ms);
}

void CycleTimer::start()
{
    start(m_Interval.load());
}

void CycleTimer::stop()
{
    m_Armed = false;
    Apply(++m_Gen, false, 0);
}

void CycleTimer::Apply(unsigned gen, bool run, int ms)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, gen, run, ms] {
            // A later request is on its way: this one is already stale.
            if (gen == m_Gen.load())
                Apply(gen, run, ms);
        }, Qt::QueuedConnection);
        return;
    }
    m_RunGen = gen;
    if (run)
        QTimer::start(ms);
    else
        QTimer::stop();
}

bool CycleTimer::TakeTimeout()
{
    if (!m_Armed.load() || m_RunGen != m_Gen.load())
        return false;
    if (isSingleShot())
        m_Armed = false;
    return true;
}
