/*
 * Sends the queued frames one at a time on its own thread. run() hands the head of the queue to
 * the service's thread by a queued call, then sleeps on m_AckCond until writeFinished,
 * acknowledged, socketGone or stop wakes it. m_Mutex guards the flags they share.
 */
#include "network/cnt_thread.h"

#include "network/cnt_net.h"

#include <QDeadlineTimer>
#include <QMetaObject>

CNT_Thread::CNT_Thread(CNT_Net* net)
    : QThread(nullptr)
    , m_Net(net)
{
}

CNT_Thread::~CNT_Thread()
{
    stop();
}

void CNT_Thread::stop()
{
    {
        QMutexLocker lock(&m_Mutex);
        m_Stop = true;
        m_AckCond.wakeAll();
    }
    // The lock is released first, because run() needs m_Mutex to see m_Stop and return.
    wait();
    QMutexLocker lock(&m_Mutex);
    m_Stop = false;
    m_Running = false;
}

void CNT_Thread::startIfIdle()
{
    {
        QMutexLocker lock(&m_Mutex);
        if (m_Running || m_Stop)
            return;
        // Set before start(), so that a second caller meanwhile returns at the check above.
        m_Running = true;
    }
    // The last run has decided to end; let it finish before the next.
    wait();
    start();
}

void CNT_Thread::writeFinished(bool ok)
{
    m_WriteDone = true;
    m_WriteOk = ok;
    if (ok)
        m_Written = true;
    m_AckCond.wakeAll();
}

void CNT_Thread::acknowledged()
{
    m_Acked = true;
    m_AckCond.wakeAll();
}

void CNT_Thread::socketGone()
{
    m_Socket = nullptr;
    // Ends a pending write as failed, so run() need not sit out kWriteMs.
    if (m_InFlight && !m_WriteDone) {
        m_WriteDone = true;
        m_WriteOk = false;
    }
    m_AckCond.wakeAll();
}

void CNT_Thread::run()
{
    QMutexLocker lock(&m_Mutex);
    m_Net->m_SendAttempts = 0;
    while (m_Net->m_Connected.load() && !m_Stop) {
        if (m_Net->m_SendQueue.isEmpty()) {
            m_Net->m_SendAttempts = 0;
            break;
        }
        if (m_Net->m_SendAttempts >= 2) {
            // Sent twice without acknowledgement.
            m_Net->m_SendQueue.removeFirst();
            m_Net->m_SendAttempts = 0;
            continue;
        }
        if (!m_Socket)
            break;
        const QByteArray bytes = m_Net->m_SendQueue.first().toUtf8();
        m_InFlight = true;
        m_Written = m_WriteDone = m_WriteOk = m_Acked = false;
        const quint64 gen = ++m_Generation;
        CNT_Net* net = m_Net;
        QMetaObject::invokeMethod(net, [net, bytes, gen] { net->WriteFrame(bytes, gen); }, Qt::QueuedConnection);

        QDeadlineTimer writeDeadline(kWriteMs);
        // Waiting releases m_Mutex, which lets the other threads report. An acknowledgement ends
        // this wait too, as it can arrive before the write's own report.
        while (!m_WriteDone && !m_Stop && !m_Acked)
            if (!m_AckCond.wait(&m_Mutex, writeDeadline))
                break;
        if (m_WriteDone && !m_WriteOk) {
            m_InFlight = false;
            break;   // no socket
        }
        // A write that did not finish in time counts as sent.
        m_Written = true;
        QDeadlineTimer ackDeadline(kAckMs);
        while (!m_Acked && !m_Stop && m_Socket)
            if (!m_AckCond.wait(&m_Mutex, ackDeadline))
                break;
        m_InFlight = false;
        m_Net->m_SendAttempts += 1;
    }
    m_Running = false;
}
