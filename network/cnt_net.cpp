/*
 * Runs the loopback TCP server that one local client program connects to. QueueFrame puts framed
 * reports into a queue shared with the sender thread, the sender hands a frame back to WriteFrame
 * for the actual socket write, and a "/back/" reply makes Acknowledge remove it. The queue is
 * guarded by the sender's mutex, and generation numbers tie the result of a write to the handover
 * it belongs to. A timer judges the client's heartbeats and restarts its process when they stop.
 * The constructor sets this up only when ReadSwitch says so; otherwise m_SendThread stays null,
 * which the queueing methods test for.
 */
#include "network/cnt_net.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "network/cnt_semaphore.h"
#include "network/cnt_thread.h"
#include "network/netclock.h"
#include "network/othernetwidget.h"
#include "network/sharewriter.h"
#include "platform/sysaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>
#include <QTimerEvent>
#include <QVariant>

#include <glog/logging.h>
#include <unistd.h>

namespace {
const QString kClientScript = QStringLiteral("./cnt_net/runNetClient.py");
}  // namespace

// Off the device the variable must parse as a number from 1 to 65535: "9000" is used, while
// "70000" fails the range test and gives 8890. On the device the environment is not consulted.
quint16 CNT_Net::Port()
{
    if (!SysAction::isDevice()) {
        bool ok = false;
        const int p = qEnvironmentVariableIntValue("MOULD_NET_PORT", &ok);
        if (ok && p > 0 && p < 65536)
            return static_cast<quint16>(p);
    }
    return 8890;
}

CNT_Net::CNT_Net(QObject* parent)
    : QTcpServer(parent)
{
    m_NetCard.m_CardInfo = getNewNetCardInfo();
    m_NetCard.m_HostName = getNetHostName();
    m_NetCard.m_Mac = getNetMac();
    m_Started = false;
    InstallNetReportHooks(true);

    // With the switch off nothing listens, m_Started stays false and m_SendEnabled stays empty, so
    // SendEnabled answers false for every type.
    if (!ReadSwitch())
        return;

    QDir().mkpath(QStringLiteral("./cnt_net/data/"));
    QFile::remove(QStringLiteral("./cnt_net/chknettimes"));
    if (!listen(QHostAddress::LocalHost, Port()))
        LOG(ERROR) << "CNT: listen on 127.0.0.1:" << Port() << " failed: " << errorString().toStdString();
    LOG(INFO) << "CNT: server is alread open...";

    m_SendThread = new CNT_Thread(this);
    {
        QMutexLocker lock(&m_SendThread->m_Mutex);
        m_SendQueue.clear();
    }

    // Counted from here, the first HeartTick finds about 60000 ms passed if no client has
    // reported, which is over the limit and leads to CNT_ReStart.
    m_LastHeart = NetClock::nowUtc();
    // timerEvent finds a timer's job through this map from id to name; CNT_FirstInit adds the
    // frame timer the same way.
    m_TimerNames[startTimer(kHeartMs)] = QStringLiteral("heart_timer");

    m_Socket = nullptr;
    m_Connected = false;
    m_MemInfoSent = m_MemInfoReady = false;
    m_VideoShares.clear();
    m_MemoryInfo = cJSON_CreateObject();
    m_MemoryInfoArray = cJSON_CreateArray();
    cJSON_AddItemToObject(m_MemoryInfo, "memoryinfo", m_MemoryInfoArray);
    m_SendAttempts = 0;
    m_ServerChanged = false;

    m_Writer = std::make_unique<ShareWriter>();
    InitManualStop();
    InitStatistics();
    m_Started = true;
    getWhichSend();
}

CNT_Net::~CNT_Net()
{
    InstallNetReportHooks(false);
    // The sender thread works on the queue and reads m_Connected, so it is stopped before anything
    // else is released.
    if (m_SendThread) {
        m_SendThread->stop();
        delete m_SendThread;
        m_SendThread = nullptr;
    }
    // The writer copies into the mappings that CNT_FreeShareMemory detaches, so it has to go
    // first.
    m_Writer.reset();
    CNT_FreeShareMemory();
    if (m_MemoryInfo)
        cJSON_Delete(m_MemoryInfo);
    m_MemoryInfo = m_MemoryInfoArray = nullptr;
    if (m_Client) {
        m_Client->terminate();
        if (!m_Client->waitForFinished(2000)) {
            m_Client->kill();
            m_Client->waitForFinished(2000);
        }
    }
    if (m_Socket) {
        // Without this, the disconnected signal raised by abort would run DropSocket on an object
        // whose sender and shares are already gone.
        m_Socket->disconnect(this);
        m_Socket->abort();
    }
}

bool CNT_Net::ReadSwitch()
{
    const QString name = QStringLiteral("isopen");
    bool on = false;
    bool opened = false;
    {
        // The inner scope ends the query and the database handle before removeDatabase; Qt
        // requires that no handle of a connection is left when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral("PARAM.db"));
        // Read only: a missing file is not made.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        opened = QFile::exists(QStringLiteral("PARAM.db")) && db.open();
        if (opened) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("select value from sysparam where name='CntNet'")) && q.next()) {
                // Only the first word counts: "1 abc" gives 1 and switches on, "0" switches off,
                // and text that is no integer also leaves the service off.
                const QString first = q.value(0).toString().trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
                bool ok = false;
                const int v = first.toInt(&ok);
                on = ok && v != 0;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!opened)
        LOG(INFO) << "ErrorOpen";
    return on;
}

void CNT_Net::getWhichSend()
{
    // Every type starts switched on, so a missing or unparsable file disables nothing.
    m_SendEnabled.clear();
    for (int t = 0; t < kSendTypeCount; ++t)
        m_SendEnabled[static_cast<SendType>(t)] = true;
    QFile f(QStringLiteral("./cnt_net/whichsend.config"));
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    QByteArray data = f.readAll();
    const int zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    cJSON* root = cJSON_Parse(data.constData());
    if (!root)
        return;
    // The keys are the type numbers as text. Only a literal false switches a type off: {"5":
    // false} disables type 5, while a 0 or null there, or no entry at all, leaves it on.
    for (int t = 0; t < kSendTypeCount; ++t) {
        const cJSON* m = cJSON_GetObjectItemCaseSensitive(root, QByteArray::number(t).constData());
        if (m)
            m_SendEnabled[static_cast<SendType>(t)] = !cJSON_IsFalse(m);
    }
    cJSON_Delete(root);
}

// --- the client program ---

void CNT_Net::CNT_ReStart()
{
    if (!QFile::exists(kClientScript))
        return;
    // Starts are kept at least 10 s apart. A request 4000 ms after the last start arms the timer
    // for the remaining 6000 ms, and further requests find it active and add nothing.
    if (m_LastStart.isValid() && m_LastStart.elapsed() < kRestartGapMs) {
        // Requests in the gap give one start at its end.
        if (!m_RestartTimer) {
            m_RestartTimer = new QTimer(this);
            m_RestartTimer->setSingleShot(true);
            connect(m_RestartTimer, &QTimer::timeout, this, [this] { StartClientNow(); });
        }
        if (!m_RestartTimer->isActive())
            m_RestartTimer->start(static_cast<int>(kRestartGapMs - m_LastStart.elapsed()));
        return;
    }
    StartClientNow();
}

void CNT_Net::StartClientNow()
{
    // Tested again because a delayed start can run seconds after CNT_ReStart looked.
    if (!QFile::exists(kClientScript))
        return;
    if (m_Client) {
        if (m_Client->state() != QProcess::NotRunning) {
            // The old process is asked to end and then killed, each with a wait of up to 2 s, so
            // the calling thread can block for about 4 s.
            m_Client->terminate();
            if (!m_Client->waitForFinished(2000)) {
                m_Client->kill();
                m_Client->waitForFinished(2000);
            }
        }
        m_Client->deleteLater();
        m_Client = nullptr;
    }
    QString program = QStringLiteral("python3.4");
    if (QStandardPaths::findExecutable(program).isEmpty())
        program = QStringLiteral("python3");
    // Restarts the clock that CNT_ReStart measures its gap against.
    m_LastStart.start();
    m_Client = SysAction::start(program, {kClientScript}, this);
}

// --- connection ---

bool CNT_Net::PeerIsOurs(QTcpSocket* socket) const
{
    // The kernel's table, never a sandbox file: the client's end of this
    // connection names its owner.
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly))
        return true;
    // The row wanted is the client's end, so its local port is our peer port and its remote port
    // is ours. The table writes ports as four upper-case hex digits: 8890 appears as 22BA.
    const QString local = QStringLiteral("%1").arg(socket->peerPort(), 4, 16, QLatin1Char('0')).toUpper();
    const QString remote = QStringLiteral("%1").arg(socket->localPort(), 4, 16, QLatin1Char('0')).toUpper();
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList w = lines.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.size() < 8)
            continue;
        // Column 1 is the local address, column 2 the remote one and column 7 the numeric user id
        // of the socket's owner, hence the demand for at least 8 columns.
        if (w.at(1).endsWith(QLatin1Char(':') + local) && w.at(2).endsWith(QLatin1Char(':') + remote))
            return w.at(7).toUInt() == static_cast<uint>(geteuid());
    }
    return true;
}

void CNT_Net::incomingConnection(qintptr socketDescriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Checked before the current client is dropped, so a refused connection does not displace it.
    if (!PeerIsOurs(socket)) {
        LOG(INFO) << "CNT: connection of another user closed";
        socket->abort();
        socket->deleteLater();
        return;
    }
    // One client at a time: the newest wins.
    if (m_Socket)
        DropSocket(m_Socket);

    m_Connected = true;
    m_LastHeart = NetClock::nowUtc();
    LOG(INFO) << "CNT: new connected";
    m_Socket = socket;
    connect(socket, &QTcpSocket::disconnected, this, &CNT_Net::SlotDisConnetced);
    connect(socket, &QTcpSocket::readyRead, this, &CNT_Net::SlotReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        // Nothing is reported while bytes remain or when m_WriteGen is 0, meaning no write is
        // pending. The generation is compared under the lock because the sender may have moved on
        // since the write began.
        if (socket != m_Socket || !m_WriteGen || socket->bytesToWrite() > 0)
            return;
        QMutexLocker lock(&m_SendThread->m_Mutex);
        if (m_SendThread->generation() == m_WriteGen)
            m_SendThread->writeFinished(true);
        m_WriteGen = 0;
    });
    // DropSocket cleared m_MemInfoSent, so each new client is told of the shares again.
    if (gpWPara && gpWPara->m_CntNetVideoType != 0)
        CNT_SendMemoryInfo();
    // Hands the new socket to the sender and resumes frames left queued while nobody was
    // connected.
    StartSend();
}

void CNT_Net::DropSocket(QTcpSocket* socket)
{
    LOG(INFO) << "CNT: has disconnect";
    // Cut first, so that abort cannot come back here through SlotDisConnetced.
    socket->disconnect(this);
    socket->abort();
    // This may run inside one of the socket's own signals, where deleting it at once would pull
    // the object from under its caller.
    socket->deleteLater();
    if (socket == m_Socket)
        m_Socket = nullptr;
    // The pending write and any partly received reply belong to the old connection and must not be
    // matched with the next one.
    m_WriteGen = 0;
    m_Replies.clear();
    if (m_SendThread) {
        QMutexLocker lock(&m_SendThread->m_Mutex);
        m_SendThread->socketGone();
    }
    // Both flags fall before the writer is drained, so ShareTick and CNT_UpdateMemory start no
    // further copies for the departed client.
    m_MemInfoSent = false;
    m_Connected = false;
    // A semaphore at 0 is the departed client's only once the writer is out:
    // raised while the writer holds it, it would let two in at once.
    if (m_Writer)
        m_Writer->drain();
    for (int c = 0; c < 8; ++c) {
        auto it = m_VideoShares.constFind(c);
        if (it != m_VideoShares.constEnd() && it->semaphore && it->semaphore->value() == 0)
            it->semaphore->retInitPV();
    }
}

void CNT_Net::SlotDisConnetced()
{
    // sender() is null on a direct call; the current socket is meant then.
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        socket = m_Socket;
    if (socket)
        DropSocket(socket);
}

void CNT_Net::WriteFrame(const QByteArray& bytes, quint64 generation)
{
    if (!m_Socket || m_Socket->state() != QAbstractSocket::ConnectedState) {
        QMutexLocker lock(&m_SendThread->m_Mutex);
        if (m_SendThread->generation() == generation)
            m_SendThread->writeFinished(false);
        return;
    }
    // Set before the write, as bytesWritten may fire during flush and needs it to recognise the
    // frame.
    m_WriteGen = generation;
    QTcpSocket* socket = m_Socket;
    socket->write(bytes);
    // A peer that reset the connection makes the flush emit the disconnection,
    // which drops the socket (deleted later) and ends the write as failed.
    socket->flush();
    if (socket != m_Socket)
        return;
    // If the bytesWritten handler already reported this frame, m_WriteGen is 0 and the result is
    // not given twice. Bytes still buffered leave the report to that handler.
    if (socket->bytesToWrite() == 0 && m_WriteGen == generation) {
        QMutexLocker lock(&m_SendThread->m_Mutex);
        if (m_SendThread->generation() == generation)
            m_SendThread->writeFinished(true);
        m_WriteGen = 0;
    }
}

// --- queue ---

void CNT_Net::QueueFrame(SendType type, const QString& body)
{
    if (!m_SendThread)
        return;
    const QString frame = FrameMessage(type, body);
    {
        QMutexLocker lock(&m_SendThread->m_Mutex);
        if (m_SendQueue.size() >= kMaxQueue) {
            // The oldest frame not on its way goes.
            const int victim = m_SendThread->inFlight() ? 1 : 0;
            // A frame in flight sits at index 0 and must stay there for Acknowledge to remove, so
            // index 1 goes instead. At 10000 entries one is removed and one appended, which keeps
            // the size at 10000.
            if (victim < m_SendQueue.size())
                m_SendQueue.removeAt(victim);
            // Logged once per overflow; the flag clears only when the queue is below half, 5000
            // entries, so a queue hovering at the limit does not flood the log.
            if (!m_QueueOverflow)
                LOG(INFO) << "CNT: send queue full, oldest messages dropped";
            m_QueueOverflow = true;
        } else if (m_SendQueue.size() < kMaxQueue / 2) {
            m_QueueOverflow = false;
        }
        m_SendQueue.append(frame);
    }
    StartSend();
}

void CNT_Net::StartSend()
{
    if (!m_SendThread)
        return;
    bool start = false;
    {
        QMutexLocker lock(&m_SendThread->m_Mutex);
        // The sender's copy of the socket pointer is refreshed under its mutex on every call, even
        // with nothing to send.
        m_SendThread->m_Socket = m_Socket;
        start = !m_SendQueue.isEmpty();
    }
    if (start)
        m_SendThread->startIfIdle();
}

void CNT_Net::Acknowledge()
{
    if (!m_SendThread)
        return;
    QMutexLocker lock(&m_SendThread->m_Mutex);
    // Only the frame written and waiting is acknowledged; a late one only wakes.
    if (m_SendThread->inFlight() && m_SendThread->written() && !m_SendQueue.isEmpty()) {
        // The frame leaves the queue only here or by overflow, so an unacknowledged one stays at
        // the head.
        m_SendQueue.removeFirst();
        m_SendAttempts = -1;
        m_SendThread->acknowledged();
    } else {
        m_SendThread->m_AckCond.wakeAll();
    }
}

// --- replies and supervision ---

void CNT_Net::SlotReadyRead()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || socket != m_Socket)
        return;
    bool dropped = false;
    const QList<NetReply> replies = m_Replies.feed(socket->readAll(), &dropped);
    if (dropped)
        LOG(INFO) << "CNT: reply longer than " << ReplyCutter::kMaxHeld << " bytes dropped";
    for (const NetReply& r : replies)
        ParsingBackBuf(r);
}

void CNT_Net::SetAlive()
{
    // Sending is resumed only on the change from not connected to connected, and a heartbeat
    // counts only while a socket is held.
    const bool was = m_Connected.load();
    m_Connected = m_Socket != nullptr;
    if (!was && m_Connected)
        StartSend();
}

// The first header line selects the branch, tested in the order back, heart, reline; everything
// else is treated as a possible answer to a request.
void CNT_Net::ParsingBackBuf(const NetReply& reply)
{
    const QString first = reply.header.value(0);
    if (first.contains(QLatin1String("/back/"))) {
        Acknowledge();
    } else if (first.contains(QLatin1String("/heart/"))) {
        m_LastHeart = NetClock::nowUtc();
        SetAlive();
    } else if (first.contains(QLatin1String("/reline/"))) {
        m_Connected = false;
        if (gpWPara && gpWPara->m_UseCntNet && m_Started) {
            LOG(INFO) << "(recv info) 'NetClinet' will restart...";
            CNT_ReStart();
        }
        // Gives the restarted client a fresh interval before HeartTick judges it.
        m_LastHeart = NetClock::nowUtc();
    } else {
        int number = 0;
        for (const QString& line : reply.header) {
            if (!line.contains(QLatin1String("SessionId")))
                continue;
            const QStringList parts = line.split(QLatin1Char(':'));
            // "SessionId: 14" splits into two parts and gives 14. A line with a further colon is
            // ignored, and if several lines fit, the last one wins.
            if (parts.size() == 2)
                number = parts.at(1).trimmed().toInt();
        }
        if (number == static_cast<int>(SendType::GetProduct) || number == static_cast<int>(SendType::GetRemindList))
        {
            emit AnswerReceived(number, reply.body);
            OtherNetAnswer(number, reply.body);
        }
    }
}

void CNT_Net::HeartTick()
{
    const QDateTime now = NetClock::nowUtc();
    const qint64 ms = m_LastHeart.msecsTo(now);
    // The limit lies just under the 60 s tick. A heartbeat 20 s after the previous tick is 40000
    // ms old now and passes; with none since that tick the age is 60000 ms, over 59000, and the
    // client is restarted.
    if (ms <= kHeartLimitMs) {
        m_LastHeart = now;
        SetAlive();
        return;
    }
    m_Connected = false;
    if (gpWPara && gpWPara->m_UseCntNet && m_Started) {
        LOG(INFO) << "(hearttimes timeout) 'NetClinet' will restart...";
        CNT_ReStart();
    }
    m_LastHeart = now;
}

void CNT_Net::timerEvent(QTimerEvent* event)
{
    const auto it = m_TimerNames.constFind(event->timerId());
    if (it == m_TimerNames.constEnd())
        return;
    if (*it == QLatin1String("heart_timer"))
        HeartTick();
    else if (*it == QLatin1String("send_timer"))
        ShareTick();
    QTcpServer::timerEvent(event);
}
