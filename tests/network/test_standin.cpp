// The local client stand-in started by the service: it connects, acknowledges
// the announcement, beats and reads the shared frame.
#include "netrig.h"

#include <QFile>
#include <QRegularExpression>

namespace {
// Lets the service start the installed client script and follows the whole exchange: connection,
// announcement of the share, a product request with its answer, and heartbeats. The script runs as
// a separate process, so what it did is read from its log and from the database it leaves.
// ClientLog reads the file anew on each call, which lets WaitFor poll it, and gives an empty
// string while the file cannot be opened.
QString ClientLog()
{
    QFile f(QStringLiteral("./cnt_net/netclient.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

class StandIn : public NetTest {};

TEST_F(StandIn, ConnectsAcksBeatsAndReadsTheShare)
{
    // The installation's own stand-in, not the waiting script of the rig.
    QFile::remove(QStringLiteral("./cnt_net/runNetClient.py"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MM_STAGE_DIR "/cnt_net/runNetClient.py"), QStringLiteral("./cnt_net/runNetClient.py")));
    gpWPara->m_CntNetVideoType = 2;
    Start();
    std::vector<unsigned char> canvas(320 * 240 * 4, 200);
    // The share is registered before the client is started, so the announcement on connection
    // already has something to list.
    gpNet->CNT_AddUseMemory(0, 320, 240, canvas.data());
    gpNet->CNT_FirstInit();
    gpNet->CNT_ReStart();
    ASSERT_EQ(ClientStarts().size(), 1);

    ASSERT_TRUE(WaitFor([] { return gpNet->m_Connected.load() && gpNet->m_MemInfoSent; }, 10000)) << ClientLog().toStdString();
    EXPECT_TRUE(WaitFor([] { return QueueSize() == 0; }, 3000));   // type 9 acknowledged
    gpNet->QueueFrame(SendType::GetProduct, QString());
    QString body;
    QObject::connect(gpNet, &CNT_Net::AnswerReceived, [&body](int s, const QString& b) {
        // GetProduct is sent as type 14, and its answer carries the same number as the session.
        if (s == 14)
            body = b;
    });
    ASSERT_TRUE(WaitFor([&body] { return !body.isEmpty(); }, 5000));
    EXPECT_TRUE(body.startsWith(QLatin1String("{\"result\": [")));
    // The count has to begin with 1 to 9, so a line reporting 0 frames read does not match.
    EXPECT_TRUE(WaitFor([] { return ClientLog().contains(QRegularExpression(QStringLiteral("share 0: [1-9][0-9]* frames, Y mean"))); }, 5000))
        << ClientLog().toStdString();
    EXPECT_TRUE(ClientLog().contains(QLatin1String("frame 9 ")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("./cnt_net/sysconf.db")));
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("./cnt_net/sysconf.db"), QStringLiteral("select count(*) from info_sysconf")),
              QStringList{QStringLiteral("4")});
    // A heartbeat within its 20 s.
    EXPECT_TRUE(WaitFor([] { return ClientLog().contains(QLatin1String(" heart")); }, 25000));
}
