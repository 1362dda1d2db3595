#pragma once
// The stop-and-wait sender: writes the head of the service's queue, waits for
// the client's acknowledgement (5 s), sends an unacknowledged frame a second
// time and then drops it. The socket itself is only used on the GUI thread:
// the sender hands each frame over and waits for the write to finish.

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

class CNT_Net;
class QTcpSocket;

class CNT_Thread : public QThread {
    Q_OBJECT
public:
    explicit CNT_Thread(CNT_Net* net);
    ~CNT_Thread() override;

    // Guards the queue, the attempt count, the in-flight state and the socket
    // hand-over; never held while a frame is written.
    QMutex m_Mutex;
    QTcpSocket* m_Socket = nullptr;   // compared only; written on the GUI thread
    CNT_Net* m_Net;
    QWaitCondition m_AckCond;

    static constexpr int kWriteMs = 5000;
    static constexpr int kAckMs = 5000;

    // Called with m_Mutex held.
    bool inFlight() const { return m_InFlight; }
    bool written() const { return m_Written; }
    quint64 generation() const { return m_Generation; }

    // GUI thread, with m_Mutex held: the write of the frame in flight ended
    // (`ok` false: there was no socket to write to).
    void writeFinished(bool ok);
    // With m_Mutex held: the head in flight was acknowledged.
    void acknowledged();
    // With m_Mutex held: the socket went away.
    void socketGone();

    // Starts the sender unless it is running (any thread).
    void startIfIdle();
    // Ends the sender and waits for it.
    void stop();

protected:
    void run() override;

private:
    bool m_Running = false;
    bool m_Stop = false;
    bool m_InFlight = false;
    bool m_Written = false;
    bool m_WriteDone = false;
    bool m_WriteOk = false;
    bool m_Acked = false;
    quint64 m_Generation = 0;   // of the frame in flight
};
