// Production statistics and the manual stop record: their messages, their
// files (written whole, read whole) and the statistics reset.
#include "msgrig.h"

#include "engine/engineglobals.h"

#include <QThread>

#include <atomic>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as an empty array, so a missing file and an empty one look
// alike here. Comparing the result with a message body still fails in both cases, because a body
// is never empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each pair is one camera's total and failed count, in camera order, and the length of the list
// becomes numCamera. All eight slots are cleared first, so a shorter list leaves nothing behind
// from the case before it. An empty list means no cameras. The list has to fit the eight slots.
void SetCounts(std::initializer_list<std::pair<unsigned, unsigned>> counts)
{
    for (int i = 0; i < 8; ++i)
        gAllNum[i] = gFailNum[i] = 0;
    int i = 0;
    for (const auto& c : counts) {
        gAllNum[i] = c.first;
        gFailNum[i] = c.second;
        ++i;
    }
    numCamera = i;
}

}  // namespace

class Statistics : public MsgTest {
protected:
    // The counts and numCamera are globals that outlive the test, so they go back to zero here and
    // the next test does not start with this one's cameras.
    void TearDown() override
    {
        SetCounts({});
        MsgTest::TearDown();
    }
};

// The message totals take the largest count among the cameras, not the sum, while the figures
// inside a camera come from that camera's own pair. Rates are in hundredths of a percent and cut
// off, not rounded. In the first case the watch count is 150 and the failed count 5, so the rate
// is 5 * 10000 / 150 = 333 and the produce is (150 - 5) * 4 cavities = 580. Camera 0 alone gives
// 95 of 100, which is 9500.
TEST_F(Statistics, TotalsAndRatesIn64Bits)
{
    StartConnected();
    // The second case has a count of zero, where each rate must come out as 0 instead of dividing
    // by it. The last one needs more than 32 bits at two places: 3000000000 * 10000 while the rate
    // is worked out, and 1000000000 good cycles * 10 cavities for the produce.
    const struct {
        std::initializer_list<std::pair<unsigned, unsigned>> counts;
        int cavity;
        double watch, ng, rate, produce, okRate, notOkRate;
    } cases[] = {
        {{{100, 5}, {150, 3}}, 4, 150, 5, 333, 580, 9500, 500},
        {{{0, 0}}, 4, 0, 0, 0, 0, 0, 0},
        {{{300000, 1000}}, 2, 300000, 1000, 33, 598000, 9966, 33},
        {{{4000000000u, 3000000000u}}, 10, 4000000000.0, 3000000000.0, 7500, 10000000000.0, 2500, 7500},
    };
    for (const auto& c : cases) {
        SetCounts(c.counts);
        gpWPara->m_CntNetProCavity = c.cavity;
        // A camera and detection are listed in the body once a region of theirs has been counted.
        // This call makes the entry for camera 0 and detection 1 that the checks below look into.
        gpNet->ChkandAddStaticticsItem(0, 1, 2);
        gpNet->CNT_SendStatistics(QStringLiteral("null"));
        const NetPeer::Frame f = One(7);
        JsonDoc doc(f.body);
        ASSERT_TRUE(doc.root);
        EXPECT_EQ(Num(doc.root, "watch_count_total"), c.watch);
        EXPECT_EQ(Num(doc.root, "ng_count_total"), c.ng);
        EXPECT_EQ(Num(doc.root, "ng_notification_rate"), c.rate);
        EXPECT_EQ(Num(doc.root, "real_produce"), c.produce);
        // The path runs through the first camera entry to its first detection, which is the one
        // counted above, since no other camera or detection is counted in this test.
        const cJSON* det = cJSON_GetArrayItem(At(cJSON_GetArrayItem(At(At(doc.root, "camera"), "ng"), 0), "ng_monitors"), 0);
        EXPECT_EQ(Num(det, "ok_rate"), c.okRate);
        EXPECT_EQ(Num(det, "not_ok_rate"), c.notOkRate);
        EXPECT_EQ(Num(det, "monitor_times"), c.counts.begin()->first);
        EXPECT_EQ(Num(det, "ok_num"), double(c.counts.begin()->first) - double(c.counts.begin()->second));
        // The file is the body, whole.
        EXPECT_EQ(ReadAll(CNT_Path_Statistics::Path()), f.body);
    }
}

// The lists of names are compared in the order in which they stand in the body, so a member that
// is added, dropped or moved fails the test. The second half then checks how alarms and stop
// durations build up between two messages.
TEST_F(Statistics, BodyMembersAlarmsAndDurations)
{
    Start();
    StartWindow();
    ConnectPeer();
    SetCounts({{10, 2}});
    gpWin->m_CycleTime = 123;
    gpWin->m_DetectState = DetectState::Stopped;
    std::strcpy(gpWPara->m_CntNetProName, "瓶盖");
    gpWPara->m_CntNetProBatch = 77;
    gpWPara->m_CntNetProCapacity = 5000;

    // No alarm yet: both periods 0.
    gpNet->ChkandAddStaticticsItem(0, 0, 4);
    // The path is passed through unchanged as ng_image. The text null, used elsewhere, stands for
    // a message without a picture and is sent as an ordinary string.
    gpNet->CNT_SendStatistics(QStringLiteral("./alarmimage/camera1/detect1/NG/a.jpg"));
    {
        const NetPeer::Frame f = One(7);
        JsonDoc doc(f.body);
        ASSERT_TRUE(doc.root);
        EXPECT_EQ(Keys(doc.root), QStringLiteral("device_id state product_name product_serial products_num start_utc real_produce "
                                                 "utc_watch_total total_stop_alarm_timelen watch_count_total ng_count_total "
                                                 "ng_notification_rate watch_circle utc ng_image camera")
                                      .split(QLatin1Char(' ')));
        // A stopped detection is sent as state 1. The manual stop tests below show the other two
        // values, 0 while detecting and 2 for a state that is neither.
        EXPECT_EQ(Num(doc.root, "state"), 1);
        EXPECT_EQ(Str(doc.root, "product_name"), QStringLiteral("瓶盖"));
        EXPECT_EQ(Str(doc.root, "product_serial"), QStringLiteral("77"));
        EXPECT_EQ(Num(doc.root, "products_num"), 5000);
        // The cycle time is multiplied by 100 on its way into the message: 123 becomes 12300.
        EXPECT_EQ(Num(doc.root, "watch_circle"), 12300);
        EXPECT_EQ(Str(doc.root, "ng_image"), QStringLiteral("./alarmimage/camera1/detect1/NG/a.jpg"));
        const cJSON* cam = cJSON_GetArrayItem(At(At(doc.root, "camera"), "ng"), 0);
        EXPECT_EQ(Keys(cam), QStringLiteral("camera_id disalarm_timeout_time last_monitor_period now_monitor_period "
                                            "average_monitor_period ng_monitors")
                                 .split(QLatin1Char(' ')));
        // Cameras are counted from 0 in the program and from 1 in the messages, and the id is sent
        // as a string. Camera 0 is therefore "1".
        EXPECT_EQ(Str(cam, "camera_id"), QStringLiteral("1"));
        EXPECT_EQ(Num(cam, "disalarm_timeout_time"), 1);
        EXPECT_EQ(Num(cam, "now_monitor_period"), 0);
        EXPECT_EQ(Num(cam, "average_monitor_period"), 0);
        const cJSON* det = cJSON_GetArrayItem(At(cam, "ng_monitors"), 0);
        EXPECT_EQ(Keys(det), QStringLiteral("time ng_sum produce monitor_times ok_num ok_rate not_ok_num not_ok_rate alarm")
                                 .split(QLatin1Char(' ')));
        EXPECT_EQ(Num(det, "produce"), 5000);
    }

    // The same region in three alarms; 101 durations: the oldest goes, and the
    // total is sent whole beyond 32 bits.
    gpNet->ChkandAddStaticticsItem(0, 0, 4);
    // Together with the call before the first message this is the third alarm of region 4.
    // Repeated alarms of a region raise its alarm_result and add no second entry.
    gpNet->ChkandAddStaticticsItem(0, 0, 4);
    // Each of these three values fits a signed 32-bit number, but their sum does not. With the 98
    // values of 1000 that follow, 101 durations are added, one more than the average keeps.
    gpNet->CNT_AddNgTimes(2000000000);
    gpNet->CNT_AddNgTimes(2000000000);
    gpNet->CNT_AddNgTimes(2000000000);
    for (int i = 0; i < 98; ++i)
        gpNet->CNT_AddNgTimes(1000);
    gpNet->CNT_SendStatistics(QStringLiteral("null"));
    const NetPeer::Frame f = One(7);
    JsonDoc doc(f.body);
    ASSERT_TRUE(doc.root);
    // The total counts each duration, including the one that has dropped out of the average: 3 *
    // 2000000000 + 98 * 1000 = 6000098000.
    EXPECT_EQ(Num(doc.root, "total_stop_alarm_timelen"), 6000098000.0);
    const cJSON* cam = cJSON_GetArrayItem(At(At(doc.root, "camera"), "ng"), 0);
    // last_monitor_period carries the running total, the same number as total_stop_alarm_timelen,
    // while now_monitor_period is the newest duration alone.
    EXPECT_EQ(Num(cam, "last_monitor_period"), 6000098000.0);
    EXPECT_EQ(Num(cam, "now_monitor_period"), 1000);
    // The average covers the latest 100 durations. The first 2000000000 has gone, so two large
    // values and 98 small ones remain: 4000098000 / 100 = 40000980.
    EXPECT_EQ(Num(cam, "average_monitor_period"), (4000000000.0 + 98000) / 100);
    const cJSON* alarm = cJSON_GetArrayItem(At(cJSON_GetArrayItem(At(cam, "ng_monitors"), 0), "alarm"), 0);
    EXPECT_EQ(Keys(alarm), QStringLiteral("alarm_area_num alarm_algorithm_type alarm_result").split(QLatin1Char(' ')));
    // Regions are also sent counted from 1, so region 4 appears as 5.
    EXPECT_EQ(Num(alarm, "alarm_area_num"), 5);
    EXPECT_EQ(Str(alarm, "alarm_algorithm_type"), QStringLiteral("----"));
    EXPECT_EQ(Num(alarm, "alarm_result"), 3);
}

// The watched time is the time since start_utc less the closed stops. A stop that is still open is
// not taken off until a start closes it. If a reset moved start_utc forward but kept the old stop
// total, the difference could fall below zero, which is why both have to go together.
TEST_F(Statistics, WatchedTimeLessTheStopsAndNeverNegativeAfterAReset)
{
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0), Qt::LocalTime);
    // The clock reads the local variable through a reference, so assigning to now moves the
    // program's time. It is set before Start because start_utc is taken from the clock there.
    NetClock::setSource([&now] { return now; });
    Start();
    StartWindow();
    ConnectPeer();
    SetCounts({{1, 0}});
    const qint64 start = gpNet->m_Statistics.start_utc;
    EXPECT_EQ(start, now.toMSecsSinceEpoch());
    gpWin->m_DetectState = DetectState::Stopped;
    // The first message opens a stop at 08:00 and the second closes it at 08:03. The state has to
    // be set before each send, because the send reads it to decide whether a stop opens or ends.
    gpNet->CNT_SendManualStop();
    One(10);
    now = now.addSecs(180);
    gpWin->m_DetectState = DetectState::Detecting;
    gpNet->CNT_SendManualStop();
    One(10);
    now = now.addSecs(600);
    gpNet->CNT_SendStatistics(QStringLiteral("null"));
    {
        JsonDoc doc(One(7).body);
        ASSERT_TRUE(doc.root);
        // 180 s of stop and 600 s of running make 780000 ms since the start, and the closed stop
        // of 180000 ms is taken off.
        EXPECT_EQ(Num(doc.root, "utc_watch_total"), 780000.0 - 180000.0);
    }

    // The reset takes the stop total with its file; an open stop stays open from the reset.
    gpWin->m_DetectState = DetectState::Stopped;
    gpNet->CNT_SendManualStop();
    One(10);
    now = now.addSecs(60);
    // The clock stands at 08:14 here: 3 minutes of stop, 10 of running and 1 of the new stop. The
    // minute before the reset is lost, since the open stop now begins at the reset.
    gpNet->CNT_ResetStatistics();
    EXPECT_FALSE(QFileInfo::exists(CNT_Path_Statistics::Path()));
    EXPECT_FALSE(QFileInfo::exists(CNT_Path_ManualStop::Path()));
    {
        // The record can be changed from other threads, so it is read under its lock. The block
        // ends the lock before the next send is made.
        QMutexLocker lock(&gpNet->m_StatLock);
        EXPECT_EQ(gpNet->m_ManualStop.stop_check_timelen, 0);
        EXPECT_EQ(gpNet->m_ManualStop.utc, now.toMSecsSinceEpoch());
        EXPECT_EQ(gpNet->m_ManualStop.stop_check_timeslot, "08:14---:--");
        EXPECT_EQ(gpNet->m_ManualStop.operator_id, "--");
        EXPECT_EQ(gpNet->m_Statistics.start_utc, now.toMSecsSinceEpoch());
    }
    now = now.addSecs(120);
    gpNet->CNT_SendStatistics(QStringLiteral("null"));
    {
        JsonDoc doc(One(7).body);
        ASSERT_TRUE(doc.root);
        // The stop has been open for the whole two minutes, yet the full 120000 ms are sent as
        // watched, because only closed stops are taken off.
        EXPECT_EQ(Num(doc.root, "utc_watch_total"), 120000.0);
    }
    gpWin->m_DetectState = DetectState::Detecting;
    gpNet->CNT_SendManualStop();
    JsonDoc doc(One(10).body);
    ASSERT_TRUE(doc.root);
    // The length runs from the reset at 08:14 to 08:16 and not from the actual stop at 08:13, so
    // it is 2 minutes.
    EXPECT_EQ(Num(doc.root, "stop_check_timelen"), 2);
    EXPECT_EQ(Str(doc.root, "stop_check_timeslot"), QStringLiteral("08:14-08:16"));
}

// The first part takes a large record through saving and loading. The second loads files written
// by hand, to show which gaps are tolerated and which make the loader give up the file.
TEST_F(Statistics, LoadingTakesWhatTheFileHolds)
{
    // A file above 8191 bytes: two cameras, two detections, 17 regions each.
    Start();
    SetCounts({{20, 3}, {30, 4}});
    // Two cameras with two detections of 17 regions make 68 alarm entries, enough to pass the size
    // that is asserted below.
    for (int c = 0; c < 2; ++c)
        for (int d = 0; d < 2; ++d)
            for (int r = 0; r < 17; ++r)
                gpNet->ChkandAddStaticticsItem(c, d, r);
    gpNet->CNT_AddNgTimes(1500);
    gpNet->CNT_SendStatistics(QStringLiteral("null"));
    const QByteArray big = ReadAll(CNT_Path_Statistics::Path());
    ASSERT_GT(big.size(), 8191);
    const qint64 start = gpNet->m_Statistics.start_utc;
    // The reset stands for a restart of the program. The settings record has to be made anew and
    // CntNet switched on in it before Start, and the statistics then come from the file alone.
    TestEnv::resetGlobals();
    gpWPara = new WizardPara();
    gpWPara->m_UseCntNet = 1;
    Start();
    {
        QMutexLocker lock(&gpNet->m_StatLock);
        const CNT_Path_Statistics& s = gpNet->m_Statistics;
        EXPECT_TRUE(s.m_Valid);
        EXPECT_EQ(s.start_utc, start);
        EXPECT_EQ(s.total_stop_alarm_timelen, 1500);
        // The larger of the two camera counts, 20 and 30, was saved. The records are keyed from 0,
        // while alarm_area_num keeps the number counted from 1, so key 16 holds 17.
        EXPECT_EQ(s.watch_count_total, 30);
        ASSERT_EQ(s.m_Cameras.keys(), (QList<int>{0, 1}));
        EXPECT_EQ(s.m_Cameras[1].m_Detects.keys(), (QList<int>{0, 1}));
        EXPECT_EQ(s.m_Cameras[1].m_Detects[1].m_Alarms.size(), 17);
        EXPECT_EQ(s.m_Cameras[1].m_Detects[1].m_Alarms[16].alarm_area_num, 17);
        EXPECT_EQ(s.m_Cameras[1].m_Detects[1].ng_sum, 4);
    }
    // Loading a complete file must not rewrite it.
    EXPECT_EQ(ReadAll(CNT_Path_Statistics::Path()), big);
    TestEnv::resetGlobals();

    // A missing key deletes the file and keeps what came before it; a camera
    // or detection outside the eight slots is not taken.
    const QByteArray head = "{\"device_id\":\"x\",\"PRODUCT_NAME\":\"\xe7\x93\xb6\",\"product_serial\":\"9\",\"products_num\":12,"
                            "\"start_utc\":1700000000000.7,\"real_produce\":5,\"utc_watch_total\":6,"
                            "\"total_stop_alarm_timelen\":7,\"watch_count_total\":8,\"ng_count_total\":9,"
                            "\"ng_notification_rate\":10";
    // Only one path through this list is complete and in range. Camera id 9 would be slot 8 and is
    // left out, and so is detection 9 under camera 2. Detection 2 has one whole alarm and one that
    // lacks its type and result. Camera 3 has nothing but its id. What remains is camera 1,
    // detection 1 and region 2, counted from 0.
    const QByteArray cams = ",\"camera\":{\"ng\":["
                            "{\"camera_id\":\"9\",\"disalarm_timeout_time\":1,\"last_monitor_period\":2,\"now_monitor_period\":3,"
                            "\"average_monitor_period\":4,\"ng_monitors\":[]},"
                            "{\"camera_id\":\"2\",\"disalarm_timeout_time\":1,\"last_monitor_period\":2,\"now_monitor_period\":3,"
                            "\"average_monitor_period\":4,\"ng_monitors\":["
                            "{\"time\":9,\"ng_sum\":0,\"produce\":0,\"monitor_times\":0,\"ok_num\":0,\"ok_rate\":0,\"not_ok_num\":0,\"not_ok_rate\":0},"
                            "{\"time\":2,\"ng_sum\":0,\"produce\":0,\"monitor_times\":0,\"ok_num\":0,\"ok_rate\":0,\"not_ok_num\":0,\"not_ok_rate\":0,"
                            "\"alarm\":[{\"alarm_area_num\":3,\"alarm_algorithm_type\":\"Defect\",\"alarm_result\":6},{\"alarm_area_num\":4}]}]},"
                            "{\"camera_id\":\"3\"}]}}";
    // In the first case watch_circle is missing, so the file is deleted and the record is not
    // valid. A missing camera list is no such gap. Text that does not parse leaves the file where
    // it is and the record at its defaults, still marked valid.
    const struct {
        QByteArray file;
        bool kept;
        bool valid;
    } cases[] = {
        {head + "}", false, false},
        {head + ",\"watch_circle\":11" + cams, true, true},
        {head + ",\"watch_circle\":11}", true, true},
        {"{not json", true, true},
    };
    for (const auto& c : cases) {
        WriteFile(CNT_Path_Statistics::Path(), c.file);
        gpWPara = new WizardPara();
        gpWPara->m_UseCntNet = 1;
        Start();
        QMutexLocker lock(&gpNet->m_StatLock);
        const CNT_Path_Statistics& s = gpNet->m_Statistics;
        EXPECT_EQ(QFileInfo::exists(CNT_Path_Statistics::Path()), c.kept) << c.file.constData();
        EXPECT_EQ(s.m_Valid, c.valid) << c.file.constData();
        if (c.file.startsWith("{\"device_id")) {
            // The file spells this key in capitals, and it is still found: the lookup does not
            // depend on case.
            EXPECT_EQ(s.product_name, "\xe7\x93\xb6") << c.file.constData();
            // The file holds 1700000000000.7, and the fraction is cut off on loading.
            EXPECT_EQ(s.start_utc, 1700000000000LL);
            EXPECT_EQ(s.ng_notification_rate, 10);
        } else {
            EXPECT_EQ(s.product_name, "no set");
        }
        if (c.file.contains("camera_id")) {
            ASSERT_EQ(s.m_Cameras.keys(), QList<int>{1});
            EXPECT_EQ(s.m_Cameras[1].m_Detects.keys(), QList<int>{1});
            EXPECT_EQ(s.m_Cameras[1].m_Detects[1].m_Alarms.keys(), QList<int>{2});
            EXPECT_EQ(s.m_Cameras[1].m_Detects[1].m_Alarms[2].alarm_algorithm_type, "Defect");
            EXPECT_EQ(s.m_Cameras[1].m_Detects[1].m_Alarms[2].alarm_result, 6);
        }
        // The lock belongs to gpNet, one of the globals that are about to be reset, so it must be
        // let go first and not at the end of the loop body.
        lock.unlock();
        TestEnv::resetGlobals();
    }
    // With the camera of id 9 left out, the next message goes out.
    WriteFile(CNT_Path_Statistics::Path(), head + ",\"watch_circle\":11" + cams);
    gpWPara = new WizardPara();
    gpWPara->m_UseCntNet = 1;
    StartConnected();
    // The loaded camera has index 1, so two cameras are set up to give it counts of its own.
    SetCounts({{1, 0}, {2, 1}});
    gpNet->CNT_SendStatistics(QStringLiteral("null"));
    JsonDoc doc(One(7).body);
    ASSERT_TRUE(doc.root);
    EXPECT_EQ(Str(cJSON_GetArrayItem(At(At(doc.root, "camera"), "ng"), 0), "camera_id"), QStringLiteral("2"));
}

// Type 7 is the statistics message. With it switched off a send neither works out totals nor
// writes the file, but alarms are still counted per region, since that happens in
// ChkandAddStaticticsItem and not in the send.
TEST_F(Statistics, SwitchedOffCountsRegionsButChangesNoFileOrTotal)
{
    // The switches have to be on disk before Start for this run to follow them.
    WriteFile(QStringLiteral("./cnt_net/whichsend.config"), "{\"7\": false, \"18\": 0}");
    Start();
    SetCounts({{5, 1}});
    gpNet->ChkandAddStaticticsItem(0, 0, 1);
    gpNet->ChkandAddStaticticsItem(0, 0, 1);
    gpNet->CNT_SendStatistics(QStringLiteral("null"));
    EXPECT_FALSE(QFileInfo::exists(CNT_Path_Statistics::Path()));
    EXPECT_EQ(QueueSize(), 0);
    QMutexLocker lock(&gpNet->m_StatLock);
    // The camera count is 5, so a 0 here shows that the send stopped before it took the totals
    // over.
    EXPECT_EQ(gpNet->m_Statistics.watch_count_total, 0);
    EXPECT_EQ(gpNet->m_Statistics.m_Cameras[0].m_Detects[0].m_Alarms[1].alarm_result, 2);
}

// A child process saves two contents in turn without end and is killed at a moment that differs
// from round to round. The two differ in length and in each byte, so a cut or mixed file equals
// neither of them.
TEST_F(Statistics, AWriterKilledMidWriteLeavesTheOldOrTheNewFile)
{
    Start();
    const QByteArray a(300000, 'a');
    const QByteArray b(500000, 'b');
    CNT_Path_Statistics rec;
    // The first save gives the readers a whole file even if the child is killed before its first
    // save is complete.
    ASSERT_TRUE(rec.SaveToFile(a.constData(), a.size()));
    for (int round = 0; round < 5; ++round) {
        // The child reports through the pipe that it is about to write. Without this the kill
        // could come before the child had started, and the round would show nothing.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            CNT_Path_Statistics child;
            const char one = 1;
            // If the report fails the child leaves through _exit, which skips the exit handlers
            // and buffers it has inherited from the test program.
            if (write(ready[1], &one, 1) != 1)
                _exit(2);
            // The loop has no end on purpose: the child must never return into the test framework,
            // where it would run the remaining tests a second time. It begins with b, the content
            // that is not yet in the file.
            for (int i = 0;; ++i) {
                const QByteArray& t = (i % 2) ? a : b;
                child.SaveToFile(t.constData(), t.size());
            }
        }
        // With the parent's own write end closed, the read below returns 0 if the child dies
        // early. Otherwise it would wait for ever.
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // The delays are 2, 5, 8, 11 and 14 ms, so the kill meets the save loop at different
        // points.
        usleep(2000 + round * 3000);
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting reaps the child and makes sure that it has stopped writing before the file is
        // read.
        waitpid(pid, &status, 0);
        const QByteArray now = ReadAll(CNT_Path_Statistics::Path());
        EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
}

// Two threads send at the same time while one of them also changes what the messages are built
// from. Each frame has to parse with all its members, none may be lost, and the file must hold one
// whole body in the end.
TEST_F(Statistics, ArchiverAndGuiThreadsAtOnceGiveWholeFramesAndFiles)
{
    StartConnected();
    SetCounts({{100, 7}, {90, 3}});
    for (int r = 0; r < 10; ++r)
        gpNet->ChkandAddStaticticsItem(r % 2, 0, r);
    constexpr int kEach = 60;
    std::atomic<bool> go{false};
    // The thread spins until the flag is set, so that both loops start close together and overlap.
    // Without it one side could be done before the other begins.
    QThread* archiver = QThread::create([&go] {
        while (!go.load())
            QThread::yieldCurrentThread();
        for (int i = 0; i < kEach; ++i)
            gpNet->CNT_SendStatistics(QStringLiteral("./alarmimage/camera1/detect1/OK/%1.jpg").arg(i));
    });
    archiver->start();
    go = true;
    for (int i = 0; i < kEach; ++i) {
        gpNet->CNT_SendStatistics(QStringLiteral("null"));
        gpNet->ChkandAddStaticticsItem(0, 1, i % 5);
        gpNet->CNT_AddNgTimes(10 + i);
        // The network card is replaced in six of the 60 rounds, while the other thread may be
        // building a message.
        if (i % 10 == 0) {
            NetCard card = gpNet->m_NetCard;
            card.m_HostName = QStringLiteral("host-%1").arg(i);
            gpNet->CNT_SetNetCard(card);
        }
        // This loop keeps the main thread busy, so its pending events are handled here between the
        // sends.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(WaitFor([archiver] { return archiver->isFinished(); }, 20000));
    delete archiver;
    const QList<NetPeer::Frame> f = Frames(2 * kEach, 30000);
    ASSERT_EQ(f.size(), 2 * kEach);
    int fromArchiver = 0;
    for (const auto& fr : f) {
        EXPECT_EQ(fr.type, 7);
        JsonDoc doc(fr.body);
        ASSERT_TRUE(doc.root) << fr.body.left(200).constData();
        EXPECT_EQ(Keys(doc.root).size(), 16);
        // Only the archiver thread passes a picture path, so ng_image tells who sent a frame.
        // Counting them shows that neither thread's messages replaced the other's.
        if (Str(doc.root, "ng_image") != QLatin1String("null"))
            ++fromArchiver;
    }
    EXPECT_EQ(fromArchiver, kEach);
    // Which send came last is open, so the file is only checked for being complete JSON.
    JsonDoc file(ReadAll(CNT_Path_Statistics::Path()));
    EXPECT_TRUE(file.root);
}

// --- manual stop ---

TEST_F(Statistics, ManualStopSlotsThroughTheClock)
{
    QDateTime now;
    NetClock::setSource([&now] { return now; });
    Start();
    StartWindow();
    ConnectPeer();
    std::strcpy(gpWPara->m_CntNetOperator, "李四");
    const QDate day(2024, 3, 5);
    // 08:15:10 to 08:20:50 is 5 minutes and 40 seconds, which counts as 5. The second stop runs
    // over midnight, so its start lies on the next day. Taken from the times of day alone its
    // length would be negative.
    const struct {
        QTime stop;
        QTime start;
        int addDays;
        const char* open;
        const char* closed;
        int minutes;
    } cases[] = {
        {QTime(8, 15, 10), QTime(8, 20, 50), 0, "08:15---:--", "08:15-08:20", 5},
        {QTime(23, 58, 0), QTime(0, 3, 0), 1, "23:58---:--", "23:58-00:03", 5},
    };
    int total = 0;
    for (const auto& c : cases) {
        now = QDateTime(day, c.stop, Qt::LocalTime);
        gpWin->m_DetectState = DetectState::Stopped;
        gpNet->CNT_SendManualStop();
        const NetPeer::Frame stop = One(10);
        JsonDoc s(stop.body);
        ASSERT_TRUE(s.root);
        EXPECT_EQ(Keys(s.root), QStringLiteral("device_id state utc stop_check_timeslot stop_check_timelen timeout_time "
                                               "operator_id disalarm_operator_id stop_check_reason")
                                    .split(QLatin1Char(' ')));
        EXPECT_EQ(Num(s.root, "state"), 1);
        EXPECT_EQ(Str(s.root, "stop_check_timeslot"), QString::fromLatin1(c.open));
        EXPECT_EQ(Num(s.root, "utc"), double(now.toMSecsSinceEpoch()));
        // The message that opens a stop still carries the total of the earlier ones: 0 in the
        // first case and 5 in the second.
        EXPECT_EQ(Num(s.root, "stop_check_timelen"), total);
        EXPECT_EQ(ReadAll(CNT_Path_ManualStop::Path()), stop.body);

        now = QDateTime(day.addDays(c.addDays), c.start, Qt::LocalTime);
        gpWin->m_DetectState = DetectState::Detecting;
        gpNet->CNT_SendManualStop();
        total += c.minutes;
        JsonDoc g(One(10).body);
        ASSERT_TRUE(g.root);
        EXPECT_EQ(Num(g.root, "state"), 0);
        EXPECT_EQ(Str(g.root, "stop_check_timeslot"), QString::fromLatin1(c.closed));
        EXPECT_EQ(Num(g.root, "stop_check_timelen"), total);
        EXPECT_EQ(Str(g.root, "operator_id"), QStringLiteral("李四"));
        EXPECT_EQ(Str(g.root, "disalarm_operator_id"), QStringLiteral("李四"));
        EXPECT_EQ(Str(g.root, "stop_check_reason"), QStringLiteral("--"));
    }
    // A start with no open stop changes neither slot nor total.
    std::strcpy(gpWPara->m_CntNetOperator, "op2");
    gpWin->m_DetectState = DetectState::Resampling;   // neither: state 2
    // An hour passes with no stop open, and the total must stay at 10. Only the state and the
    // operator in the message are new.
    now = now.addSecs(3600);
    gpNet->CNT_SendManualStop();
    JsonDoc g(One(10).body);
    ASSERT_TRUE(g.root);
    EXPECT_EQ(Num(g.root, "state"), 2);
    EXPECT_EQ(Str(g.root, "stop_check_timeslot"), QStringLiteral("23:58-00:03"));
    EXPECT_EQ(Num(g.root, "stop_check_timelen"), 10);
    EXPECT_EQ(Str(g.root, "operator_id"), QStringLiteral("op2"));
}

// With type 10 switched off a send leaves the file, the slot and the total alone, even where it
// would otherwise close the open stop. The end of the test loads an incomplete file into the
// record that is already filled.
TEST_F(Statistics, ManualStopSwitchedOffAndLoading)
{
    WriteFile(QStringLiteral("./cnt_net/whichsend.config"), "{\"10\": false}");
    // The record lacks stop_check_reason, its last key. It can then be completed for the first
    // load and closed as it is for the second.
    const QByteArray all = "{\"device_id\":\"h\",\"state\":1,\"utc\":1700000000000,\"stop_check_timeslot\":\"07:00---:--\","
                           "\"stop_check_timelen\":12,\"timeout_time\":3,\"operator_id\":\"a\",\"disalarm_operator_id\":\"b\"";
    WriteFile(CNT_Path_ManualStop::Path(), all + ",\"stop_check_reason\":\"r\"}");
    Start();
    StartWindow();
    {
        QMutexLocker lock(&gpNet->m_StatLock);
        EXPECT_TRUE(gpNet->m_ManualStop.m_Valid);
        EXPECT_EQ(gpNet->m_ManualStop.stop_check_timelen, 12);
        EXPECT_EQ(gpNet->m_ManualStop.stop_check_reason, "r");
    }
    const QByteArray before = ReadAll(CNT_Path_ManualStop::Path());
    gpWin->m_DetectState = DetectState::Detecting;
    // The loaded slot is still open, so with the message switched on this start would have closed
    // it.
    gpNet->CNT_SendManualStop();
    EXPECT_EQ(ReadAll(CNT_Path_ManualStop::Path()), before);
    EXPECT_EQ(QueueSize(), 0);
    {
        QMutexLocker lock(&gpNet->m_StatLock);
        EXPECT_EQ(gpNet->m_ManualStop.stop_check_timeslot, "07:00---:--");
        EXPECT_EQ(gpNet->m_ManualStop.stop_check_timelen, 12);
    }

    // Without its last key: the six before it are taken and the file goes.
    WriteFile(CNT_Path_ManualStop::Path(), all + "}");
    // The file is loaded again into the same object. Keys found before the gap overwrite their
    // members, and the missing one keeps the value of the first load.
    gpNet->InitManualStop();
    EXPECT_FALSE(QFileInfo::exists(CNT_Path_ManualStop::Path()));
    QMutexLocker lock(&gpNet->m_StatLock);
    EXPECT_FALSE(gpNet->m_ManualStop.m_Valid);
    EXPECT_EQ(gpNet->m_ManualStop.disalarm_operator_id, "b");
    EXPECT_EQ(gpNet->m_ManualStop.timeout_time, 3);
    EXPECT_EQ(gpNet->m_ManualStop.stop_check_reason, "r");   // from before
}

// Instants far outside the clock's range: the watched time and the stop's
// length are taken from the clock without overflowing (the sanitizer build
// stopped on them).
TEST_F(Statistics, StartTimesFarOutOfRangeAreBoundedWhereTheyAreLoaded)
{
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0), Qt::LocalTime);
    NetClock::setSource([&now] { return now; });
    // Apart from start_utc the file is complete, so the record loads as valid and only the
    // handling of the instant is tested.
    const QByteArray stats = "{\"device_id\":\"x\",\"product_name\":\"p\",\"product_serial\":\"9\",\"products_num\":12,"
                             "\"start_utc\":%1,\"real_produce\":5,\"utc_watch_total\":6,"
                             "\"total_stop_alarm_timelen\":7,\"watch_count_total\":8,\"ng_count_total\":9,"
                             "\"ng_notification_rate\":10,\"watch_circle\":11}";
    const QByteArray stop = "{\"device_id\":\"h\",\"state\":1,\"utc\":%1,\"stop_check_timeslot\":\"07:00---:--\","
                            "\"stop_check_timelen\":12,\"timeout_time\":3,\"operator_id\":\"a\",\"disalarm_operator_id\":\"b\","
                            "\"stop_check_reason\":\"r\"}";
    // The lower bound is 0 and the upper one is 2 to the power of 50 ms, some 35,700 years after
    // 1970. Differences between such values and the present stay far inside 64 bits, and a double
    // holds them exactly.
    const struct {
        const char* instant;
        qint64 loaded;
    } cases[] = {
        {"-1e300", 0},
        {"1e300", qint64(1) << 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instant);
        // The replacement changes the array it is called on, so each case works on a copy and the
        // pattern keeps its %1.
        WriteFile(CNT_Path_Statistics::Path(), QByteArray(stats).replace("%1", c.instant));
        WriteFile(CNT_Path_ManualStop::Path(), QByteArray(stop).replace("%1", c.instant));
        if (!gpWPara)   // the rig's record, or none after a reset
            gpWPara = new WizardPara();
        gpWPara->m_UseCntNet = 1;
        Start();
        StartWindow();
        ConnectPeer();
        {
            QMutexLocker lock(&gpNet->m_StatLock);
            EXPECT_TRUE(gpNet->m_Statistics.m_Valid);
            EXPECT_EQ(gpNet->m_Statistics.start_utc, c.loaded);
            EXPECT_TRUE(gpNet->m_ManualStop.m_Valid);
            EXPECT_EQ(gpNet->m_ManualStop.utc, c.loaded);
        }
        // Only an instant in the past gives times the messages carry.
        if (c.loaded != 0) {
            TestEnv::resetGlobals();
            continue;
        }
        SetCounts({{1, 0}});
        gpNet->CNT_SendStatistics(QStringLiteral("null"));
        {
            JsonDoc doc(One(7).body);
            ASSERT_TRUE(doc.root);
            EXPECT_EQ(Num(doc.root, "start_utc"), double(c.loaded));
            // The 12 minutes come from the manual stop file and are taken off as 720000 ms. The
            // stop that is open since instant 0 does not count yet.
            EXPECT_EQ(Num(doc.root, "utc_watch_total"), double(now.toMSecsSinceEpoch() - c.loaded - 12 * 60000));
        }
        // A stop open since the loaded instant ends now.
        gpWin->m_DetectState = DetectState::Detecting;
        gpNet->CNT_SendManualStop();
        {
            JsonDoc doc(One(10).body);
            ASSERT_TRUE(doc.root);
            // The start closes the stop that has been open since 1970. Its length in whole minutes
            // is added to the 12 loaded from the file.
            EXPECT_EQ(Num(doc.root, "stop_check_timelen"), double(12 + (now.toMSecsSinceEpoch() - c.loaded) / 60000));
        }
        // The counts are not left for the next case, which loads its files with no cameras set, as
        // this one did.
        SetCounts({});
        TestEnv::resetGlobals();
    }
}
