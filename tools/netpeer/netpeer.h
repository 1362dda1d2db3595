#pragma once
// A scripted local client for the reporting service's protocol: cuts frames,
// acknowledges them (or not, or late), beats, asks for a restart, answers
// requests, sends raw bytes, and reads the announced shared frames under
// their semaphores.

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QTcpSocket>

class NetPeer : public QObject {
    Q_OBJECT
public:
    enum class Ack { On, Off, Delayed };
    struct Frame {
        int type = -1;
        QByteArray body;
        qint64 ms = 0;   // since the peer was made
    };

    explicit NetPeer(QObject* parent = nullptr);
    ~NetPeer() override;

    bool connectTo(quint16 port, int timeoutMs = 3000);
    void close();
    bool isConnected() const;

    void setAck(Ack mode, int delayMs = 0) { m_Ack = mode; m_AckDelay = delayMs; }
    // Answers request 14 or 17 with this body after the acknowledgement.
    void setAnswer(int session, const QByteArray& body);

    void sendRaw(const QByteArray& bytes);
    void sendAck();
    void sendHeart();
    void sendReline();
    void sendAnswer(int session, const QByteArray& body);

    const QList<Frame>& frames() const { return m_Frames; }
    // Waits (running the event loop) until `count` frames came in.
    bool waitFrames(int count, int timeoutMs);
    // Bytes that did not make a whole frame (should stay empty).
    QByteArray pending() const { return m_Buffer; }

    // The shares of the last type 9 frame.
    QJsonArray shares() const;
    // Reads share `index` (in announcement order) under its semaphore.
    QByteArray readShare(int index, int waitMs = 100) const;
    // Takes or gives back a share's semaphore (with undo on exit).
    bool holdShare(int index, int waitMs = 100) const;
    void releaseShare(int index) const;

    qint64 now() const { return m_Clock.elapsed(); }

private:
    void onReadyRead();

    QTcpSocket m_Socket;
    QByteArray m_Buffer;
    QList<Frame> m_Frames;
    QElapsedTimer m_Clock;
    Ack m_Ack = Ack::On;
    int m_AckDelay = 0;
    QMap<int, QByteArray> m_Answers;
};

// Semaphore 0 of a set: take with a time-out or give back, with undo on exit.
bool PeerSemTake(int semid, int waitMs);
void PeerSemGive(int semid);
