// The detection cycle's reports through the real service on loopback: the
// window on the board simulator and a simulated camera, the protocol test
// peer as the client.

#include "../engine/cycle_rig.h"
#include "msgrig.h"

#include "network/ccjson.h"

using namespace cycle;

namespace {

class CycleReports : public CycleTest {
protected:
    void StartWithService(bool on)
    {
        WriteFile(QStringLiteral("./cnt_net/runNetClient.py"),
                  "import os, time\np = os.getppid()\nwhile os.getppid() == p:\n    time.sleep(0.2)\n");
        SetCntNetRow(QStringLiteral("1 0 3 0 0 6 1 10000"));
        gpWPara = new WizardPara();
        gpWPara->m_UseCntNet = 1;
        std::strcpy(gpWPara->m_CntNetUseName, "eth0");
        gpNet = new CNT_Net(nullptr);
        delete gpWPara;
        gpWPara = nullptr;
        Start();
        if (HasFatalFailure())
            return;
        gpWPara->m_UseCntNet = on ? 1 : 0;
        gpWPara->m_CntNetNgVideo = 1;
        gpWPara->m_CntNetVideoType = 1;
        gpWPara->m_CntNetAlarmSms = 1;
        m_Peer = std::make_unique<NetPeer>();
        ASSERT_TRUE(m_Peer->connectTo(CNT_Net::Port()));
        ASSERT_TRUE(cycle::WaitFor([] { return gpNet->m_Connected.load(); }, 3000));
        // What the window's start queued is not ours.
        cycle::Pump(300);
        m_Seen = m_Peer->frames().size();
    }
    void TearDown() override
    {
        m_Peer.reset();
        CycleTest::TearDown();
    }
    // The frames since the last call, records (type 1) left out.
    QList<NetPeer::Frame> Since()
    {
        QList<NetPeer::Frame> out;
        const auto& all = m_Peer->frames();
        for (int i = m_Seen; i < all.size(); ++i)
            if (all[i].type != 1)
                out << all[i];
        m_Seen = all.size();
        return out;
    }
    // Waits until n frames other than records came since the last Since().
    bool WaitOthers(int n, int ms)
    {
        return cycle::WaitFor([&] {
            int k = 0;
            const auto& all = m_Peer->frames();
            for (int i = m_Seen; i < all.size(); ++i)
                k += all[i].type != 1;
            return k >= n;
        }, ms);
    }
    static QList<int> Types(const QList<NetPeer::Frame>& f)
    {
        QList<int> t;
        for (const auto& x : f)
            t << x.type;
        return t;
    }
    // A mould NG alarm on the first mould-open edge (no re-detections).
    void RaiseNg()
    {
        gPicNumNG = 2;
        Show(0, true);
        w->StartDetect();
        m_Board.Pulse(1);
        ASSERT_TRUE(cycle::WaitFor([&] { return w->m_PageState == PageState::AlarmStop; }, 3000));
    }
    std::unique_ptr<NetPeer> m_Peer;
    int m_Seen = 0;
};

QByteArray FormValue(const QByteArray& body, const QByteArray& key)
{
    for (const QByteArray& kv : body.split('&'))
        if (kv.startsWith(key + '='))
            return kv.mid(key.size() + 1);
    return "<none>";
}

}  // namespace

TEST_F(CycleReports, NgAlarmAndReleaseSendResultsStatisticsNoticeAndCancelInOrder)
{
    StartWithService(true);
    if (HasFatalFailure())
        return;
    RaiseNg();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitOthers(4, 3000));
    cycle::Pump(300);
    const QList<NetPeer::Frame> ng = Since();
    ASSERT_EQ(Types(ng), (QList<int>{18, 15, 16, 7})) << "result, NG video on, alarm notice, statistics";
    {
        JsonDoc r(ng[0].body);
        ASSERT_NE(r.root, nullptr);
        const cJSON* cams = At(r.root, "array");
        ASSERT_EQ(cJSON_GetArraySize(cams), 1);
        EXPECT_EQ(Num(cJSON_GetArrayItem(cams, 0), "camera_id"), 1) << ng[0].body.constData();
    }
    EXPECT_EQ(FormValue(ng[1].body, "isng"), "1") << ng[1].body.constData();
    EXPECT_EQ(FormValue(ng[2].body, "check_id"), "2") << "the mould detection";
    EXPECT_EQ(FormValue(ng[2].body, "product_count"), "1") << "its one failing region";
    EXPECT_EQ(ng[3].body.left(1), "{");
    // The failing region counted into the statistics file.
    {
        QMutexLocker lock(&gpNet->m_StatLock);
        ASSERT_TRUE(gpNet->m_Statistics.m_Cameras.contains(0));
        ASSERT_TRUE(gpNet->m_Statistics.m_Cameras[0].m_Detects.contains(1));
        EXPECT_EQ(gpNet->m_Statistics.m_Cameras[0].m_Detects[1].m_Alarms.value(0).alarm_area_num, 1);
    }
    QFile f(CNT_Path_Statistics::Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ng[3].body) << "the file holds the last statistics message";

    // Released by a re-detection with the part gone: NG video off, the cancel
    // with its method, the cycle's statistics; then the archiver's NG image.
    Show(0, false);
    w->m_DrawROIWidget->m_ReCheckButton->click();
    ASSERT_EQ(w->m_PageState, PageState::ResultShown);
    ASSERT_TRUE(WaitOthers(5, 6000));
    cycle::Pump(500);
    const QList<NetPeer::Frame> rel = Since();
    const QList<int> t = Types(rel);
    ASSERT_GE(t.size(), 5) << QString::number(t.size()).toStdString();
    EXPECT_EQ(t.mid(0, 2), (QList<int>{15, 20}));
    EXPECT_EQ(FormValue(rel[0].body, "isng"), "0");
    JsonDoc c(rel[1].body);
    EXPECT_EQ(Str(c.root, "method"), QString::fromUtf8(CNT_ReleaseMethodText(FailImageState::Redetecting)));
    EXPECT_TRUE(t.contains(7));
    // The archiver's picture (absolute) with its statistics (under ".").
    const int pic = t.indexOf(5);
    ASSERT_GE(pic, 0);
    ASSERT_LT(pic + 1, rel.size());
    const QString path = QString::fromUtf8(rel[pic].body);
    EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
    EXPECT_TRUE(path.startsWith(QDir::currentPath() + QStringLiteral("/alarmimage/camera1/detect2/NG/"))) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    // The archiver's thread queues its statistics right after the picture, but
    // the cycle's own statistics may come in between.
    const QByteArray relative = QByteArray("./alarmimage/camera1/detect2/NG/") + QFileInfo(path).fileName().toUtf8();
    int stat = -1;
    for (int i = pic + 1; i < rel.size() && stat < 0; ++i)
        if (rel[i].type == 7 && rel[i].body.indexOf(relative) != -1)
            stat = i;
    ASSERT_GE(stat, 0) << "no statistics naming " << relative.toStdString();
    JsonDoc s(rel[stat].body);
    ASSERT_NE(s.root, nullptr);
}

TEST_F(CycleReports, StartStopSendsTheManualStopThenStatistics)
{
    StartWithService(true);
    if (HasFatalFailure())
        return;
    w->SlotStartStop();
    ASSERT_EQ(w->m_DetectState, DetectState::Stopped);
    ASSERT_TRUE(WaitOthers(2, 3000));
    cycle::Pump(200);
    const QList<NetPeer::Frame> f = Since();
    ASSERT_EQ(Types(f), (QList<int>{10, 7}));
    JsonDoc m(f[0].body);
    EXPECT_EQ(Num(m.root, "state"), 1) << "stopped";
    w->SlotStartStop();
    ASSERT_EQ(w->m_DetectState, DetectState::Detecting);
    ASSERT_TRUE(WaitOthers(2, 3000));
    const QList<NetPeer::Frame> g = Since();
    ASSERT_EQ(Types(g), (QList<int>{10, 7}));
    JsonDoc n(g[0].body);
    EXPECT_EQ(Num(n.root, "state"), 0) << "detecting";
}

TEST_F(CycleReports, WithTheSwitchOffNothingIsQueued)
{
    StartWithService(false);
    if (HasFatalFailure())
        return;
    RaiseNg();
    if (HasFatalFailure())
        return;
    w->SlotStartStop();
    w->SlotStartStop();
    Show(0, false);
    cycle::Pump(1500);   // the archiver writes the NG image meanwhile
    EXPECT_EQ(QueueSize(), 0);
    EXPECT_TRUE(m_Peer->frames().mid(m_Seen).isEmpty()) << m_Peer->frames().size() - m_Seen;
    QMutexLocker lock(&gpNet->m_StatLock);
    EXPECT_TRUE(gpNet->m_Statistics.m_Cameras.isEmpty() || !gpNet->m_Statistics.m_Cameras[0].m_Detects.value(1).m_Alarms.contains(0));
}
