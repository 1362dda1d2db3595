/*
 * Talks to a server on the loopback address, cutting the incoming stream into typed frames and
 * replying as scripted. Incoming bytes collect in m_Buffer until onReadyRead can cut whole frames
 * into m_Frames, where waitFrames and shares look for them. Receiving and delayed replies depend
 * on a running event loop, so connectTo and waitFrames pump it themselves. The share methods need
 * a type 9 frame to have arrived first, since they take their System V ids from its JSON.
 */
#include "netpeer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <ctime>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

// Returns false when the time-out passes or the call fails. The wait is split because tv_nsec must
// stay below one second: 1500 ms becomes 1 s and 500000000 ns.
bool PeerSemTake(int semid, int waitMs)
{
    struct sembuf op {0, -1, SEM_UNDO};
    struct timespec ts;
    ts.tv_sec = waitMs / 1000;
    ts.tv_nsec = static_cast<long>(waitMs % 1000) * 1000000L;
    return semtimedop(semid, &op, 1, &ts) == 0;
}

void PeerSemGive(int semid)
{
    // SEM_UNDO here cancels the adjustment recorded by the take, so a balanced pair leaves nothing
    // to undo at process exit.
    struct sembuf op {0, 1, SEM_UNDO};
    semop(semid, &op, 1);
}

NetPeer::NetPeer(QObject* parent)
    : QObject(parent)
{
    m_Clock.start();
    connect(&m_Socket, &QTcpSocket::readyRead, this, &NetPeer::onReadyRead);
}

NetPeer::~NetPeer()
{
    // The socket is declared first and so destroyed last; aborting here closes it while the buffer
    // and frames used by onReadyRead still exist.
    m_Socket.abort();
}

bool NetPeer::connectTo(quint16 port, int timeoutMs)
{
    m_Socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    QElapsedTimer t;
    t.start();
    while (m_Socket.state() != QAbstractSocket::ConnectedState && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Falling back to unconnected means the attempt failed, so there is no point in using up
        // the time-out.
        if (m_Socket.state() == QAbstractSocket::UnconnectedState)
            return false;
    }
    return m_Socket.state() == QAbstractSocket::ConnectedState;
}

void NetPeer::close()
{
    m_Socket.disconnectFromHost();
    if (m_Socket.state() != QAbstractSocket::UnconnectedState)
        m_Socket.waitForDisconnected(1000);
}

bool NetPeer::isConnected() const
{
    return m_Socket.state() == QAbstractSocket::ConnectedState;
}

void NetPeer::setAnswer(int session, const QByteArray& body)
{
    m_Answers[session] = body;
}

void NetPeer::sendRaw(const QByteArray& bytes)
{
    m_Socket.write(bytes);
    m_Socket.flush();
}

void NetPeer::sendAck()
{
    sendRaw("GET /back/ HTTP/1.1\r\n\r\n");
}

void NetPeer::sendHeart()
{
    sendRaw("GET /heart/ HTTP/1.1\r\n\r\n");
}

void NetPeer::sendReline()
{
    sendRaw("GET /reline/ HTTP/1.1\r\n\r\n");
}

void NetPeer::sendAnswer(int session, const QByteArray& body)
{
    sendRaw("HTTP/1.1 200 OK\r\nSessionId: " + QByteArray::number(session) + "\r\n\r\n" + body);
}

void NetPeer::onReadyRead()
{
    m_Buffer += m_Socket.readAll();
    for (;;) {
        const int end = m_Buffer.indexOf(":..!");
        if (end < 0)
            return;
        // For "9:12:..!" the marker is at 4, the body starts at 8 and 20 bytes are consumed; one
        // read may hold several frames or only part of one.
        const QList<QByteArray> head = m_Buffer.left(end).split(':');
        bool okType = false;
        bool okLen = false;
        const int type = head.size() == 2 ? head.at(0).toInt(&okType) : -1;
        const int len = head.size() == 2 ? head.at(1).toInt(&okLen) : -1;
        if (!okType || !okLen || len < 0)
            return;   // not a frame: left in pending() for the test to see
        if (m_Buffer.size() < end + 4 + len)
            return;
        Frame f;
        f.type = type;
        f.body = m_Buffer.mid(end + 4, len);
        f.ms = m_Clock.elapsed();
        m_Buffer.remove(0, end + 4 + len);
        m_Frames << f;
        // Looked up now, so a later setAnswer does not change a delayed reply. With Ack::Off the
        // answer is held back too.
        const QByteArray answer = m_Answers.value(type);
        const bool answers = m_Answers.contains(type);
        if (m_Ack == Ack::On) {
            sendAck();
            if (answers)
                sendAnswer(type, answer);
        } else if (m_Ack == Ack::Delayed) {
            // Passing this as context drops the pending reply if the peer is destroyed first.
            QTimer::singleShot(m_AckDelay, this, [this, type, answer, answers] {
                sendAck();
                if (answers)
                    sendAnswer(type, answer);
            });
        }
    }
}

// Counts frames since construction, not since the call: with 3 already held, waiting for one more
// takes a count of 4.
bool NetPeer::waitFrames(int count, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (m_Frames.size() < count && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return m_Frames.size() >= count;
}

QJsonArray NetPeer::shares() const
{
    for (int i = m_Frames.size() - 1; i >= 0; --i)
        if (m_Frames.at(i).type == 9)
            return QJsonDocument::fromJson(m_Frames.at(i).body).object().value(QStringLiteral("memoryinfo")).toArray();
    return {};
}

QByteArray NetPeer::readShare(int index, int waitMs) const
{
    // An index out of range gives an empty object, so the ids fall to -1 and the result is empty.
    const QJsonObject s = shares().at(index).toObject();
    const int shmid = s.value(QStringLiteral("shmid")).toInt(-1);
    const int semid = s.value(QStringLiteral("semid")).toInt(-1);
    const int size = s.value(QStringLiteral("size")).toInt(0);
    if (shmid < 0 || semid < 0 || size <= 0)
        return {};
    void* addr = shmat(shmid, nullptr, SHM_RDONLY);
    if (addr == reinterpret_cast<void*>(-1))
        return {};
    QByteArray out;
    if (PeerSemTake(semid, waitMs)) {
        // Deep copy, made while the semaphore is held, so it outlives the detach below.
        out = QByteArray(static_cast<const char*>(addr), size);
        PeerSemGive(semid);
    }
    shmdt(addr);
    return out;
}

bool NetPeer::holdShare(int index, int waitMs) const
{
    const int semid = shares().at(index).toObject().value(QStringLiteral("semid")).toInt(-1);
    return semid >= 0 && PeerSemTake(semid, waitMs);
}

void NetPeer::releaseShare(int index) const
{
    // The index is looked up again in the latest type 9 frame, so it matches holdShare only while
    // the announced order stays the same.
    const int semid = shares().at(index).toObject().value(QStringLiteral("semid")).toInt(-1);
    if (semid >= 0)
        PeerSemGive(semid);
}
