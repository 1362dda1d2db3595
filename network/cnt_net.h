#pragma once
// The plant network reporting service: serves the local network client on
// the loopback interface, frames and queues the reports, reads the client's
// replies, shares live frames with it and supervises it.

#include "network/cnt_records.h"
#include "network/netcard.h"
#include "network/replycutter.h"
#include "network/sendtype.h"
#include "network/videoshareinfo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QRecursiveMutex>
#include <QSize>
#include <QStringList>
#include <QTcpServer>

#include <atomic>
#include <memory>

#include <cjson/cJSON.h>

struct param_roi;
class CNT_Thread;
class QProcess;
class QSqlQuery;
class QTcpSocket;
class QTimer;
class ShareWriter;

class CNT_Net : public QTcpServer {
    Q_OBJECT
public:
    explicit CNT_Net(QObject* parent = nullptr);
    ~CNT_Net() override;

    NetCard m_NetCard;
    NetCard m_NetCardEdit;
    bool m_Started = false;
    std::atomic<bool> m_Connected{false};   // read by the sender thread
    bool m_MemInfoSent = false;
    bool m_MemInfoReady = false;
    QDateTime m_LastHeart;
    QVector<int> m_AlarmDurations;
    bool m_ServerChanged = false;
    qint64 m_BindUtc = 0;
    CNT_Path_ManualStop m_ManualStop;   // under m_StatLock
    CNT_Path_Statistics m_Statistics;   // under m_StatLock, with m_AlarmDurations
    QMap<int, QString> m_TimerNames;
    QTcpSocket* m_Socket = nullptr;
    QMap<int, void*> m_FrameSources;
    QStringList m_SendQueue;          // guarded by m_SendThread->m_Mutex
    CNT_Thread* m_SendThread = nullptr;
    int m_SendAttempts = 0;           // guarded by m_SendThread->m_Mutex
    QMap<int, VideoShareInfo> m_VideoShares;
    cJSON* m_MemoryInfo = nullptr;
    cJSON* m_MemoryInfoArray = nullptr;
    QMap<SendType, bool> m_SendEnabled;

    static constexpr int kHeartMs = 60000;
    static constexpr int kHeartLimitMs = 59000;
    static constexpr int kMaxQueue = 10000;
    static constexpr int kRestartGapMs = 10000;
    static constexpr int kShareWaitMs = 5;

    // The port listened on: 8890; off the device MOULD_NET_PORT may choose.
    static quint16 Port();

    // Starts (or restarts) the local client; the one we started is ended first.
    void CNT_ReStart();

    // Frames a body, queues it (oldest first, bounded) and starts the sender.
    void QueueFrame(SendType type, const QString& body);
    void StartSend();
    // The client acknowledged the frame in flight.
    void Acknowledge();
    // Send switches from "./cnt_net/whichsend.config".
    void getWhichSend();
    bool SendEnabled(SendType type) const { return m_SendEnabled.value(type, false); }

    // One reply of the client.
    void ParsingBackBuf(const NetReply& reply);
    // The 60 s supervision tick.
    void HeartTick();

    // Shared live frames.
    void CNT_AddUseMemory(int camera, int width, int height, void* frame);
    void CNT_FirstInit();
    void CNT_SendMemoryInfo();
    // Converts one BGRA picture of the share's registered size into share k;
    // false when nothing was written (not connected, not announced, the
    // client holds the semaphore beyond a few milliseconds).
    bool CNT_UpdateMemory(int camera, const void* picture);
    void CNT_FreeShareMemory();
    // The 50 ms frame tick.
    void ShareTick();
    // The files under which the shares' keys are made.
    static QString KeyPath();

    // GUI thread: writes one frame handed over by the sender.
    void WriteFrame(const QByteArray& bytes, quint64 generation);

    // Message builders. Each returns at once, building, saving and queuing
    // nothing, when its type is switched off; callers test the reporting
    // switch and the service's state. Types 5 and 7 may come from the image
    // archiver's thread.
    void CNT_SendRecord(const QDateTime& time, const QString& user, const QString& text);
    void CNT_SendParam();
    void CNT_SendAlarmPic(const QString& path);
    void CNT_SendTempPic(const QString& path);
    void CNT_SendStatistics(const QString& ngImage);
    void CNT_SendROIParam(int camera, int detection);
    void CNT_SendManualStop();
    void CNT_SendDelTempPic(int camera, int detection, const QString& name);
    void CNT_SendGetProduct();
    void CNT_SendSaveNgVideo(int camera, int isng);
    void CNT_SendTelInfo(int detection, int count);
    void CNT_SendGetRemindList();
    void CNT_SendStatistics_Once(const QList<param_roi>& list, bool result, int trigger);
    void CNT_SendCancle();

    // Statistics and the stop record.
    void InitStatistics();
    void ChkandAddStaticticsItem(int camera, int detection, int region);
    void CNT_AddNgTimes(int ms);
    int CNT_AddCycle();
    void InitManualStop();
    // The reset of the service settings box: both files deleted, the stop
    // record back to its start (an open stop stays open from now), both
    // records reloaded; one hold of the statistics lock.
    void CNT_ResetStatistics();

    // The card record is replaced only here, under the statistics lock, since
    // the archiver's thread reads its host name.
    void CNT_SetNetCard(const NetCard& card);
    // The device_id of the messages.
    QString CNT_DeviceId() const;

    // The statistics lock; the queue lock is taken inside it, never around it.
    mutable QRecursiveMutex m_StatLock;

    // The client we started last (null when none).
    QProcess* client() const { return m_Client; }

signals:
    // Answers to requests 14 (products) and 17 (reminders), for the service
    // settings box.
    void AnswerReceived(int session, const QString& body);

public slots:
    void SlotDisConnetced();
    void SlotReadyRead();

protected:
    void timerEvent(QTimerEvent* event) override;
    void incomingConnection(qintptr socketDescriptor) override;

private:
    bool ReadSwitch();
    void DropSocket(QTcpSocket* socket);
    bool PeerIsOurs(QTcpSocket* socket) const;
    void StartClientNow();
    void SetAlive();

    QProcess* m_Client = nullptr;
    QElapsedTimer m_LastStart;
    QTimer* m_RestartTimer = nullptr;
    ReplyCutter m_Replies;
    quint64 m_WriteGen = 0;
    bool m_QueueOverflow = false;
    QMap<int, QSize> m_ShareSource;   // picture size before the cut to even
    std::unique_ptr<ShareWriter> m_Writer;

public:
    // The frame writer (for tests and the benchmark: waits for a round).
    ShareWriter* writer() const { return m_Writer.get(); }
};

// The callers' tests: the reporting switch of the record in force is on and
// the service has started (a null service is not started); and the client is
// connected too.
bool CntNetOn();
bool CntNetConnected();

// The stored data's reports go to the service (installed while one exists).
void InstallNetReportHooks(bool on);

// The "method" of the alarm-release message: the release state found at the
// current detection over the cameras in use (5 first, then 4, then 7; 0 for
// none), and the text of a release state.
int CNT_ReleaseMethodState();
const char* CNT_ReleaseMethodText(int state);
