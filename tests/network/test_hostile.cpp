// Local programs that misuse the reporting port: rapid connects, resets,
// junk, replies that never end or stop half way. The service must keep
// serving, and the GUI thread (where the detection cycle ticks) keep going.
#include "netrig.h"

#include <QTimer>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A plain socket, so the test decides between an orderly close and a reset.
class RawClient {
public:
    explicit RawClient(quint16 port)
    {
        m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_Fd >= 0 && ::connect(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(m_Fd);
            m_Fd = -1;
        }
    }
    ~RawClient() { close(); }
    bool ok() const { return m_Fd >= 0; }
    void send(const QByteArray& b)
    {
        if (m_Fd >= 0)
            (void)::send(m_Fd, b.constData(), static_cast<size_t>(b.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // Closes with a reset instead of the orderly end.
    void reset()
    {
        if (m_Fd < 0)
            return;
        linger l {1, 0};
        setsockopt(m_Fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        close();
    }
    void close()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
        m_Fd = -1;
    }

private:
    int m_Fd = -1;
};

// Counts the longest pause of a 3 ms GUI-thread timer, as the cycle's tick is.
class TickWatch {
public:
    TickWatch()
    {
        m_Timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            if (m_Last.isValid())
                m_Worst = std::max(m_Worst, m_Last.restart());
            else
                m_Last.start();
            ++m_Ticks;
        });
        m_Timer.start(3);
    }
    qint64 worst() const { return m_Worst; }
    int ticks() const { return m_Ticks; }

private:
    QTimer m_Timer;
    QElapsedTimer m_Last;
    qint64 m_Worst = 0;
    int m_Ticks = 0;
};

// The next well-behaved client gets the frames and acknowledges them.
void ExpectServed(const char* after)
{
    NetPeer peer;
    ASSERT_TRUE(peer.connectTo(CNT_Net::Port())) << after;
    ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 3000)) << after;
    const QByteArray body = QByteArray("after=") + after;
    gpNet->QueueFrame(SendType::Record, QString::fromLatin1(body));
    // Frames still waiting from before go first, each acknowledged.
    ASSERT_TRUE(WaitFor([&peer, &body] { return !peer.frames().isEmpty() && peer.frames().last().body == body; }, 15000))
        << after << ": " << peer.frames().size() << " frames";
    EXPECT_TRUE(WaitFor([] { return QueueSize() == 0; }, 15000)) << after;
    EXPECT_TRUE(peer.pending().isEmpty()) << after;
}

}  // namespace

class Hostile : public NetTest {};

TEST_F(Hostile, RapidConnectsAndResetsWhileFramesAreWaiting)
{
    // Shares announced on each connection give every client a frame to be written.
    gpWPara->m_CntNetVideoType = 2;
    Start();
    std::vector<unsigned char> canvas(64 * 48 * 4, 7);
    gpNet->CNT_AddUseMemory(0, 64, 48, canvas.data());
    for (int i = 0; i < 20; ++i)
        gpNet->QueueFrame(SendType::Record, QStringLiteral("waiting=%1").arg(i));
    TickWatch ticks;
    for (int i = 0; i < 1000; ++i) {
        RawClient c(Port());
        ASSERT_TRUE(c.ok()) << i;
        // Accepted and written to, then gone with or without a reset.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (i % 2)
            c.reset();
        else
            c.close();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    Pump(300);
    EXPECT_FALSE(gpNet->m_Connected);
    EXPECT_TRUE(gpNet->isListening());
    ExpectServed("resets");
    EXPECT_GT(ticks.ticks(), 10);
    EXPECT_LT(ticks.worst(), 1000);
}

TEST_F(Hostile, JunkEndlessAndHalfRepliesLeaveTheServiceServing)
{
    Start();
    TickWatch ticks;
    struct Case {
        const char* name;
        QList<QByteArray> chunks;   // sent one after another, then the client goes
        bool reset;
    } cases[] = {
        {"junk", {QByteArray(70000, '\xff'), QByteArray("\r\n\r\n\r\n\0\0\0", 9), "GET /nothing/\r\n\r\n{{{{"}, false},
        {"half ack", {"GET /ba"}, false},
        {"half answer", {"HTTP/1.1 200 OK\r\nSessionId: 14\r\n\r\n{\"result\": [1, 2"}, true},
        {"endless value", {"HTTP/1.1 200 OK\r\nSessionId: 17\r\n\r\n{\"a\": \"", QByteArray(600000, 'x'),
                           QByteArray(600000, 'y'), QByteArray(600000, 'z')}, false},
        {"endless header", {QByteArray(1500000, 'h')}, true},
        {"deep value", {"HTTP/1.1 200 OK\r\nSessionId: 14\r\n\r\n" + QByteArray(900000, '[')}, true},
        {"many separators", {QByteArray(200000, '\n').replace("\n", "\r\n\r\n")}, false},
    };
    for (const Case& c : cases) {
        {
            RawClient client(Port());
            ASSERT_TRUE(client.ok()) << c.name;
            ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 3000)) << c.name;
            for (const QByteArray& b : c.chunks) {
                client.send(b);
                Pump(20);
            }
            Pump(200);
            EXPECT_TRUE(gpNet->isListening()) << c.name;
            if (c.reset)
                client.reset();
        }
        ASSERT_TRUE(WaitFor([] { return !gpNet->m_Connected.load(); }, 3000)) << c.name;
        // A half reply is not finished by the next client's bytes.
        ExpectServed(c.name);
    }
    EXPECT_LT(ticks.worst(), 1000);
}

// A client that stops reading while frames pile up: the writes stall, the GUI
// thread does not.
TEST_F(Hostile, AClientThatNeverReadsStallsNothing)
{
    Start();
    TickWatch ticks;
    {
        RawClient client(Port());
        ASSERT_TRUE(client.ok());
        ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 3000));
        const QString big(200000, QLatin1Char('b'));
        for (int i = 0; i < 40; ++i) {
            gpNet->QueueFrame(SendType::Record, big);
            client.send("GET /back/ HTTP/1.1\r\n\r\n");
            Pump(25);
        }
        client.reset();
    }
    ASSERT_TRUE(WaitFor([] { return !gpNet->m_Connected.load(); }, 3000));
    ExpectServed("never reads");
    EXPECT_LT(ticks.worst(), 1000);
}
