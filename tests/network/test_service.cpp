// The service with the protocol test peer as its client: stop-and-wait,
// supervision, client starts and connections.
#include "netrig.h"

#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// Drives the running service over real loopback connections, with NetPeer as the client.
// QueueFrame appends to a queue whose head is sent and then stays there until it is acknowledged,
// or is dropped after two sendings without an answer; a lost connection does not remove it.
// Heartbeats and restart requests from the peer steer the other half, the supervision that marks
// the client as gone and starts a new client process. Effects come some time after the call that
// causes them, so the tests wait with WaitFor or Pump before they look.
class Service : public NetTest {};

TEST_F(Service, ListensOnLoopbackAndSendsWithPromptAcks)
{
    Start();
    ASSERT_TRUE(gpNet->m_Started);
    ASSERT_TRUE(gpNet->isListening());
    EXPECT_EQ(gpNet->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(gpNet->serverPort(), Port());
    EXPECT_FALSE(gpNet->m_Connected);

    NetPeer peer;
    ASSERT_TRUE(peer.connectTo(Port()));
    // The kernel completes a TCP connection before the program accepts it, so the peer can be
    // connected while the service does not know of it yet.
    ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 2000));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 5; ++i)
        gpNet->QueueFrame(SendType::Record, QStringLiteral("n=%1").arg(i));
    ASSERT_TRUE(peer.waitFrames(5, 3000));
    // An acknowledgement that failed to wake the sender would cost a wait of about 5 s, so even
    // one such miss breaks this bound.
    EXPECT_LT(t.elapsed(), 2000);   // each ack wakes the sender at once
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(peer.frames().at(i).type, 1);
        EXPECT_EQ(peer.frames().at(i).body, QByteArray("n=") + QByteArray::number(i));
    }
    EXPECT_TRUE(WaitFor([] { return QueueSize() == 0; }, 1000));
    EXPECT_TRUE(peer.pending().isEmpty());
}

TEST_F(Service, UnacknowledgedFrameIsSentTwiceThenDropped)
{
    Start();
    NetPeer peer;
    peer.setAck(NetPeer::Ack::Off);
    ASSERT_TRUE(peer.connectTo(Port()));
    ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 2000));
    gpNet->QueueFrame(SendType::Record, QStringLiteral("a"));
    gpNet->QueueFrame(SendType::Record, QStringLiteral("b"));
    ASSERT_TRUE(peer.waitFrames(2, 8000));
    // Acknowledging starts only after the second copy of a has arrived, so that copy stays
    // unanswered as well. The expected times are a at 0 s, a again at 5 s and b at 10 s, which is
    // why each wait above and below allows 8 s.
    peer.setAck(NetPeer::Ack::On);
    ASSERT_TRUE(peer.waitFrames(3, 8000));
    const auto& f = peer.frames();
    EXPECT_EQ(f[0].body, "a");
    EXPECT_EQ(f[1].body, "a");
    EXPECT_EQ(f[2].body, "b");
    EXPECT_NEAR(f[1].ms - f[0].ms, 5000, 700);
    EXPECT_NEAR(f[2].ms - f[1].ms, 5000, 700);   // the drop, then b at once
    EXPECT_TRUE(WaitFor([] { return QueueSize() == 0; }, 1000));
}

TEST_F(Service, LateAckRemovesNothingAndFramesOutliveTheConnection)
{
    Start();
    // Queued with no client: kept; an acknowledgement with nothing in flight
    // (late, or on an empty queue) removes nothing.
    gpNet->QueueFrame(SendType::Record, QStringLiteral("kept"));
    // With two frames queued, a wrong removal shows in the count and also in which body comes
    // first later.
    gpNet->QueueFrame(SendType::Record, QStringLiteral("next"));
    Pump(100);
    gpNet->Acknowledge();
    EXPECT_EQ(QueueSize(), 2);

    {
        NetPeer first;
        first.setAck(NetPeer::Ack::Off);
        ASSERT_TRUE(first.connectTo(Port()));
        ASSERT_TRUE(first.waitFrames(1, 3000));
        EXPECT_EQ(first.frames().at(0).body, "kept");
        first.close();
    }
    // The service has to notice the end of the first connection before the second one starts, or
    // the wait for m_Connected would tell nothing about the new client.
    ASSERT_TRUE(WaitFor([] { return !gpNet->m_Connected.load(); }, 2000));
    // The first frame went out once without an answer, which is not yet a reason to drop it.
    EXPECT_EQ(QueueSize(), 2);

    NetPeer second;
    ASSERT_TRUE(second.connectTo(Port()));
    // The limit leaves room for what may remain of the 5 s wait begun on the first connection.
    ASSERT_TRUE(second.waitFrames(2, 7000));
    EXPECT_EQ(second.frames().at(0).body, "kept");
    EXPECT_EQ(second.frames().at(1).body, "next");
    EXPECT_TRUE(WaitFor([] { return QueueSize() == 0; }, 1000));
    gpNet->Acknowledge();   // on an empty queue
    EXPECT_EQ(QueueSize(), 0);
}

TEST_F(Service, QueueIsBounded)
{
    Start();
    // No client is connected, so frames can leave only through the bound. The numbers 0 to
    // kMaxQueue + 4 go in and the five oldest, 0 to 4, are pushed out, which leaves 5 at the head.
    for (int i = 0; i < CNT_Net::kMaxQueue + 5; ++i)
        gpNet->QueueFrame(SendType::Record, QString::number(i));
    // This mutex guards the queue shared with the sender; the lock lasts to the end of the test,
    // covering both reads.
    QMutexLocker lock(&gpNet->m_SendThread->m_Mutex);
    ASSERT_EQ(gpNet->m_SendQueue.size(), CNT_Net::kMaxQueue);
    EXPECT_EQ(gpNet->m_SendQueue.first(), FrameMessage(SendType::Record, QStringLiteral("5")));
}

TEST_F(Service, HeartbeatLimitAndTimeOutRestart)
{
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC);
    // The lambda reads now by reference, so adding to now moves the service's clock without any
    // real waiting. HeartTick is then called by hand at the chosen moment.
    NetClock::setSource([&now] { return now; });
    Start();
    NetPeer peer;
    ASSERT_TRUE(peer.connectTo(Port()));
    ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 2000));

    // Exactly 59000 ms without a sign of life is still allowed; the later step of 59001 ms is one
    // too many.
    now = now.addMSecs(59000);
    gpNet->HeartTick();
    EXPECT_TRUE(gpNet->m_Connected);
    EXPECT_TRUE(ClientStarts().isEmpty());

    peer.sendHeart();
    // The heartbeat must be handled before the clock moves on. Otherwise it would be stamped with
    // the later time and the tick below would find a fresh client.
    Pump(200);
    now = now.addMSecs(59001);
    gpNet->HeartTick();
    EXPECT_FALSE(gpNet->m_Connected);
    ASSERT_EQ(ClientStarts().size(), 1);
    EXPECT_TRUE(ClientStarts().at(0) == QLatin1String("python3.4 ./cnt_net/runNetClient.py")
                || ClientStarts().at(0) == QLatin1String("python3 ./cnt_net/runNetClient.py"));
    ASSERT_NE(gpNet->client(), nullptr);

    // A heartbeat revives the client that is still connected, and sending resumes.
    peer.sendHeart();
    ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 2000));
    gpNet->QueueFrame(SendType::Record, QStringLiteral("x"));
    EXPECT_TRUE(peer.waitFrames(1, 3000));

    // A tick finds no sign of life needed to keep a disconnected client alive.
    peer.close();
    ASSERT_TRUE(WaitFor([] { return !gpNet->m_Connected.load(); }, 2000));
    now = now.addMSecs(1000);
    gpNet->HeartTick();
    EXPECT_FALSE(gpNet->m_Connected);
}

TEST_F(Service, RestartRequestsGiveOneClientAtATimeTenSecondsApart)
{
    Start();
    NetPeer peer;
    ASSERT_TRUE(peer.connectTo(Port()));
    ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 2000));
    peer.sendReline();
    ASSERT_TRUE(WaitFor([] { return ClientStarts().size() == 1; }, 3000));
    QElapsedTimer gap;
    gap.start();
    EXPECT_FALSE(gpNet->m_Connected);
    ASSERT_NE(gpNet->client(), nullptr);
    const qint64 firstPid = gpNet->client()->processId();
    // These requests come about 0.3 s apart, well inside the gap after the first start, so they
    // have to be merged into one later start and not dropped.
    for (int i = 0; i < 3; ++i) {
        peer.sendReline();
        Pump(300);
    }
    EXPECT_EQ(ClientStarts().size(), 1);
    ASSERT_TRUE(WaitFor([] { return ClientStarts().size() == 2; }, 12000));
    // The gap is measured from when the first start was seen, which a loaded
    // machine sees late: the bound is loose, the requests above came 0.3 s apart.
    EXPECT_GE(gap.elapsed(), CNT_Net::kRestartGapMs - 2000);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(firstPid)) &&
                 QFile(QStringLiteral("/proc/%1/cmdline").arg(firstPid)).size() > 0)
        << "the first client still runs";
    Pump(1500);
    EXPECT_EQ(ClientStarts().size(), 2);   // the requests in the gap gave one start
}

TEST_F(Service, NewestConnectionWins)
{
    Start();
    NetPeer first;
    NetPeer second;
    ASSERT_TRUE(first.connectTo(Port()));
    ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load(); }, 2000));
    ASSERT_TRUE(second.connectTo(Port()));
    EXPECT_TRUE(WaitFor([&first] { return !first.isConnected(); }, 3000));
    EXPECT_TRUE(second.isConnected());
    // Gives the closing of the old connection time to be handled. That late event must not mark
    // the service as disconnected while the newer client is there.
    Pump(200);
    EXPECT_TRUE(gpNet->m_Connected);
    gpNet->QueueFrame(SendType::Record, QStringLiteral("to-second"));
    ASSERT_TRUE(second.waitFrames(1, 3000));
    EXPECT_EQ(second.frames().at(0).body, "to-second");
    EXPECT_TRUE(first.frames().isEmpty());
}

TEST_F(Service, PeerOfAnotherUserIsClosed)
{
    // Only root may switch the child to another user.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the peer as nobody";
    if (access(NETPEER_BIN, X_OK) != 0)
        GTEST_SKIP();
    Start();
    const QString dir = QStringLiteral("/tmp/mmnetpeer-%1").arg(getpid());
    QDir().mkpath(dir);
    // The mode given to a new folder is cut by the umask, so it is set explicitly; the peer,
    // running as another user, has to create its log here.
    chmod(dir.toLocal8Bit().constData(), 0777);
    const QString log = dir + QStringLiteral("/peer.log");
    QProcess p;
    // Runs in the child between fork and exec. The group goes first, because after setuid the
    // process no longer has the right to change it. _exit leaves at once without running the exit
    // handlers copied from the parent, and code 9 is recognised below.
    p.setChildProcessModifier([] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(9);
    });
    p.start(QStringLiteral(NETPEER_BIN), {QStringLiteral("--port"), QString::number(Port()), QStringLiteral("--log"), log,
                                          QStringLiteral("--seconds"), QStringLiteral("5")});
    if (!p.waitForStarted()) {
        QDir(dir).removeRecursively();
        // A checkout under a private folder (mktemp -d) is closed to that user.
        GTEST_SKIP() << "the peer cannot be started as nobody here";
    }
    // The service lives in this process and has to keep working meanwhile to take the connection
    // and close it. The 8 s outlast the 5 given to the peer.
    ASSERT_TRUE(WaitFor([&p] { return p.state() == QProcess::NotRunning; }, 8000));
    QFile f(log);
    const bool readable = f.open(QIODevice::ReadOnly);
    const QByteArray text = f.readAll();
    // Removed before the checks, since a skip or a failure would leave the folder behind.
    QDir(dir).removeRecursively();
    if (p.exitCode() == 9 || !readable)
        GTEST_SKIP() << "cannot run as nobody here";
    // The connection is made first and closed afterwards, so the peer logs both, while m_Connected
    // never stays set for it.
    EXPECT_TRUE(text.contains("connected")) << text.constData();
    EXPECT_TRUE(text.contains("closed")) << text.constData();
    EXPECT_FALSE(gpNet->m_Connected);
}
