// Message bodies through the real service and its callers, read by the
// protocol test peer: records, parameters, regions, pictures, requests,
// alarm notices and per-detection results.
#include "msgrig.h"

#include "core/cammersingleton.h"
#include "core/lanstr.h"
#include "engine/engineglobals.h"
#include "screens/cammerwidget.h"

#include <QSqlQuery>

// Puts known values into the globals that the reporting service and its callers read, triggers a
// send, and compares what the test peer receives by type number and by body, either byte for byte
// or as parsed JSON. Tests start the service first, then the main window where callers need it,
// and connect the peer last when the unconnected behaviour matters too. Input goes in before the
// send that describes it, and a replaced clock makes times exact. Counters, serial numbers and the
// language setting are global, so tests that change them put them back at their end.
class Messages : public MsgTest {};

// The form text is joined without any escaping: the "&" and "=" inside the description arrive as
// typed. The body must arrive whole in UTF-8, where the four characters of 高级用户 take 12 bytes, so
// a length counted in characters would cut it short.
TEST_F(Messages, RecordFormKeepsItsTextAndCountsUtf8Bytes)
{
    StartConnected();
    // The expected time is computed from this same value, so the test holds in any time zone
    // although the date is local.
    const QDateTime t(QDate(2024, 3, 5), QTime(8, 15, 10), Qt::LocalTime);
    gpNet->CNT_SendRecord(t, QStringLiteral("高级用户"), QStringLiteral("a&b=c 瓶 café"));
    const NetPeer::Frame f = One(1);
    const QString expect = QStringLiteral("device_id=%1&operater=高级用户&utc=%2&description=a&b=c 瓶 café")
                               .arg(Host())
                               .arg(t.toMSecsSinceEpoch());
    EXPECT_EQ(f.body, expect.toUtf8());
}

// Seven different requests go out back to back and must arrive in call order, each with its own
// type number. Two of them carry no body at all, yet still count as frames.
TEST_F(Messages, FormsAndEmptyRequests)
{
    StartConnected();
    // The field holds Latin-1, so the single byte E9 has to be converted and arrive as the two
    // UTF-8 bytes C3 A9. The "&" here and the "=" in the number below are again passed through
    // unescaped.
    std::strcpy(gpWPara->m_CntNetMsgTechName, "Jos\xe9 & Co");   // Latin-1
    std::strcpy(gpWPara->m_CntNetMsgTechNum, "0171=2");
    {
        // Both texts are shared state guarded by this lock. The inner scope ends before the sends,
        // so none of them runs while this thread still holds it.
        QMutexLocker lock(&gpNet->m_StatLock);
        gpNet->m_ManualStop.operator_id = "王工";
        gpNet->m_Statistics.product_name = "瓶盖";
    }
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC);
    // With the clock fixed, the utc in the delete request can be compared to the millisecond.
    NetClock::setSource([&now] { return now; });

    gpNet->CNT_SendDelTempPic(2, 1, QStringLiteral("template3.bmp&x=1"));
    gpNet->CNT_SendSaveNgVideo(1, 1);
    // The first argument is zero-based and is sent one higher: 0 becomes check_id=1. The camera
    // and detection numbers of the delete request above go out unchanged, 2 and 1.
    gpNet->CNT_SendTelInfo(0, 7);
    gpNet->CNT_SendGetProduct();
    gpNet->CNT_SendGetRemindList();
    gpNet->CNT_SendAlarmPic(QStringLiteral("/x/alarmimage/camera1/detect2/NG/2024-03-05_08.15.10.jpg"));
    gpNet->CNT_SendTempPic(QStringLiteral("/x/cammer12/ignorepoint.bmp"));
    const QList<NetPeer::Frame> f = Frames(7);
    // Stops here if a frame is missing, because the loop below indexes all seven.
    ASSERT_EQ(f.size(), 7);
    // Rows stand in the order of the calls above. Key names are part of the compared bytes, so
    // deviceId in the delete request and device_id in the others must each keep their spelling.
    // The empty strings are the two requests without a body.
    const struct {
        int type;
        QString body;
    } expect[] = {
        {11, QStringLiteral("deviceId=%1&cameraId=2&detectId=1&template=template3.bmp&x=1&utc=1700000000123&operator=王工").arg(Host())},
        {15, QStringLiteral("device_id=%1&camera_id=1&product=瓶盖&isng=1").arg(Host())},
        {16, QStringLiteral("device_id=%1&check_id=1&product_count=7&worker_name=José & Co&mobile=0171=2").arg(Host())},
        {14, QString()},
        {17, QString()},
        {5, QStringLiteral("/x/alarmimage/camera1/detect2/NG/2024-03-05_08.15.10.jpg")},
        {6, QStringLiteral("/x/cammer12/ignorepoint.bmp")},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f[i].type, expect[i].type);
        EXPECT_EQ(f[i].body, expect[i].body.toUtf8()) << i;
    }
}

// Three sources with different encodings end up in JSON: the host name passes through Latin-1, the
// product and operator fields are read as UTF-8, and the camera serial is read as Latin-1. Using
// one decoder for all of them would break at least one expectation.
TEST_F(Messages, JsonTextsAreValidUtf8InTheirOwnEncodings)
{
    StartConnected();
    NetCard card = gpNet->m_NetCard;
    // é exists in Latin-1 and survives, while 瓶 does not and is replaced by a question mark.
    card.m_HostName = QStringLiteral("mould-é-瓶");
    gpNet->CNT_SetNetCard(card);
    std::strcpy(gpWPara->m_CntNetProName, "瓶盖");          // UTF-8
    // The byte FF can never occur in UTF-8. It must become the replacement character U+FFFD
    // instead of making the JSON text invalid.
    std::strcpy(gpWPara->m_CntNetOperator, "李\xff");       // UTF-8 with a bad byte
    // E9 B5 is a truncated sequence when read as UTF-8, but reads as é and µ in Latin-1, so this
    // value tells the two decoders apart.
    std::strcpy(gSerialNB[3], "SN\xe9\xb5");               // Latin-1
    // An empty result list still produces a message, which is enough to check the product and
    // operator texts.
    gpNet->CNT_SendStatistics_Once({}, false, 1);
    gpNet->CNT_SendParam();
    const QList<NetPeer::Frame> f = Frames(2);
    ASSERT_EQ(f.size(), 2);
    JsonDoc once(f[0].body);
    ASSERT_TRUE(once.root);
    EXPECT_EQ(Str(once.root, "device_id"), QStringLiteral("mould-é-?"));   // outside Latin-1: "?"
    EXPECT_EQ(Str(once.root, "product_name"), QStringLiteral("瓶盖"));
    EXPECT_EQ(Str(once.root, "product_operator"), QStringLiteral("李\ufffd"));
    JsonDoc param(f[1].body);
    ASSERT_TRUE(param.root);
    const cJSON* cam = cJSON_GetArrayItem(At(param.root, "camera"), 3);
    EXPECT_EQ(Str(cam, "camera_serial"), QStringLiteral("SNéµ"));
    // The serial table is global, so the slot is cleared for the tests that follow.
    std::memset(gSerialNB[3], 0, sizeof gSerialNB[3]);
}

// Saving the parameter record is what triggers the message. Without a client the save queues
// nothing, and with one it sends a full description of the record in force.
TEST_F(Messages, ParameterSetAfterItsSaveHas69MembersAndEightCameras)
{
    Start();
    StartWindow();
    // Not connected: the save builds nothing.
    gpWPara->SaveDatatoFile(gpWin->m_QueryIn);
    EXPECT_EQ(QueueSize(), 0);

    ConnectPeer();
    // Each slot and each counter gets its own value, for example 102, 1002 and 12 in slot 2, so a
    // mixed-up camera or field shows.
    for (int s = 0; s < 8; ++s) {
        gpWPara->m_ExposeTime[s] = 100 + s;
        gAllNum[s] = 1000 + s;
        gFailNum[s] = 10 + s;
    }
    gpWPara->m_LocalAddr[0] = 192, gpWPara->m_LocalAddr[1] = 168, gpWPara->m_LocalAddr[2] = 1, gpWPara->m_LocalAddr[3] = 20;
    gpWPara->m_MaxOffset = 17;
    gpWPara->m_TwoSameParam = 1;
    // A password is set on purpose: the message must still carry an empty one, as checked below.
    gpWPara->SetPassword(QStringLiteral("1234"));
    WizardPara saved = *gpWPara;
    saved.m_MaxOffset = 99;   // whatever record is saved, the one in force is described
    saved.SaveDatatoFile(gpWin->m_QueryIn);
    const NetPeer::Frame f = One(2);
    JsonDoc doc(f.body);
    ASSERT_TRUE(doc.root);
    // Names are compared as a list, so a member that is added, renamed or moved fails the test.
    // The odd spellings, such as enabe_one_test and location_adge, belong to the format.
    const QStringList keys = QStringLiteral(
        "device_id finished_product_detect cavity_detect neutron_detect fourth_detect is_psw_used password semi_auto "
        "enabe_one_test enabe_two_test enable_correct enable_stop_mold enable_screen_alert front_mold_timelen "
        "front_auto_check_time ok_record_max_num enable_watch_dog mold_cutoff max_mold_num enable_stop_check ng_max_num "
        "thimble_pulse mold_pulse enable_stop_not_alarm is_cut_ontime is_cut_ontime_thimble enable_cutoff_ontime "
        "enable_pass_protect language enable_mold_backup location_adge location_level capture_speed input_timeout_len "
        "enable_output_thimble_pulse enable_disarm_before_open difference_multiplier enable_defect_detect "
        "enable_spot_detect enable_ignore_area enable_manual_edit enable_display_detail auto_cancel_timelen "
        "enable_one_not_mold enable_trigger_safety enable_network local_addr_1 local_addr_2 local_addr_3 local_addr_4 "
        "mask_1 mask_2 mask_3 mask_4 gateway_1 gateway_2 gateway_3 gateway_4 minimum_size minimum_area serial_port "
        "enable_color_camera enable_gray_channel snap_shot min_spot factory_param report_alarm prohibit_optimize camera")
                                  .split(QLatin1Char(' '));
    // Checks the expected list itself: a blank lost where two of the joined strings meet would
    // merge two names into one.
    ASSERT_EQ(keys.size(), 69);
    EXPECT_EQ(Keys(doc.root), keys);
    EXPECT_EQ(Str(doc.root, "password"), QString());
    // 17 comes from the record in force. A 99 would mean that the copy being saved was described.
    EXPECT_EQ(Num(doc.root, "location_adge"), 17);
    EXPECT_EQ(Num(doc.root, "enabe_two_test"), 1);
    EXPECT_EQ(Num(doc.root, "enable_watch_dog"), 1);
    // A single numbered member holds the whole dotted address built from four separate numbers,
    // not one part of it. An unset mask comes out as four zeros.
    EXPECT_EQ(Str(doc.root, "local_addr_1"), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(Str(doc.root, "mask_3"), QStringLiteral("0.0.0.0"));
    const cJSON* cams = At(doc.root, "camera");
    ASSERT_EQ(cJSON_GetArraySize(cams), 8);
    for (int s = 0; s < 8; ++s) {
        const cJSON* c = cJSON_GetArrayItem(cams, s);
        EXPECT_EQ(Keys(c), QStringLiteral("camera_id expose_time adjust_plus num_fail_detect num_all_detect sharp contrast camera_serial")
                               .split(QLatin1Char(' ')));
        // Camera numbers are one-based and sent as text here, so slot 0 is "1". The per-detection
        // result message sends them as a number.
        EXPECT_EQ(Str(c, "camera_id"), QString::number(s + 1));
        EXPECT_EQ(Num(c, "expose_time"), 100 + s);
        EXPECT_EQ(Num(c, "num_all_detect"), 1000 + s);
        EXPECT_EQ(Num(c, "num_fail_detect"), 10 + s);
    }
    for (int s = 0; s < 8; ++s)
        gAllNum[s] = gFailNum[s] = 0;
}

// One region save yields eight messages, one per detection, even for detections without regions.
// Their content is read from the view's live store and not from the object whose save was called.
TEST_F(Messages, RegionSaveQueuesEightRegionMessagesFromTheStoreInForce)
{
    Start();
    StartWindow();
    CammerWidget* view = gpWin->m_CammerWidget[0];
    ASSERT_TRUE(view && view->m_LiveSet);
    CammerSingleton& live = *view->m_LiveSet;
    // All counts are cleared first, so that only detection index 1 reports regions.
    for (int d = 0; d < kRoiDetects; ++d)
        live.m_RoiCount[d] = 0;
    live.m_RoiCount[1] = 5;
    const QPoint tri[3] = {QPoint(1, 2), QPoint(30, 4), QPoint(5, 60)};
    live.m_Shape[1][0] = RoiShape::Rect;
    live.m_Rect[1][0] = ClustomRect(10, 20, 110, 220);
    live.m_Shape[1][1] = RoiShape::Circle;
    // The centre is the only point reported. The third value, 80, is expected as out_r and the
    // fourth, 40, as in_r.
    live.m_Circle[1][1] = Circle(300, 200, 80, 40);
    live.m_Shape[1][2] = RoiShape::Polygon;
    live.m_Polygon[1][2] = RePolygon(3, tri);
    live.m_Shape[1][3] = RoiShape::Polygon;
    // An empty polygon keeps its type 2 but has no points, so its object goes straight from the
    // point count to the radii.
    live.m_Polygon[1][3] = RePolygon();
    live.m_Shape[1][4] = 7;   // no shape this system knows
    for (int r = 0; r < 5; ++r) {
        live.m_ParamA[1][r] = 10 + r;
        live.m_ParamB[1][r] = 20 + r;
        live.m_ParamC[1][r] = 30 + r;
        live.m_Algorithm[1][r] = r % 3;
        // Output points are indexed by region alone, whereas the other settings here are also
        // indexed by detection.
        live.m_OutputPoint[r] = r + 1;
    }

    // Not connected: nothing built.
    CammerSingleton saved = live;
    saved.SaveDatatoFile(gpWin->m_QueryIn);
    EXPECT_EQ(QueueSize(), 0);

    ConnectPeer();
    // Changed only in the copy: min_size of the first region must still arrive as 10.
    saved.m_ParamA[1][0] = 999;   // the store saved is not the one described
    saved.SaveDatatoFile(gpWin->m_QueryIn);
    const QList<NetPeer::Frame> f = Frames(8);
    ASSERT_EQ(f.size(), 8);
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(f[d].type, 8);
        JsonDoc doc(f[d].body);
        ASSERT_TRUE(doc.root);
        EXPECT_EQ(Keys(doc.root), QStringLiteral("device_id camera_id detect count roi").split(QLatin1Char(' ')));
        EXPECT_EQ(Str(doc.root, "camera_id"), QStringLiteral("1"));
        // Sent one-based, so the five regions stored under index 1 appear as detection 2.
        EXPECT_EQ(Num(doc.root, "detect"), d + 1);
        EXPECT_EQ(Num(doc.root, "count"), d == 1 ? 5 : 0);
        EXPECT_EQ(cJSON_GetArraySize(At(doc.root, "roi")), d == 1 ? 5 : 0);
    }
    JsonDoc doc(f[1].body);
    const cJSON* roi = At(doc.root, "roi");
    // One row per region. The number of top_ members follows the point count, and the radii are 0
    // except for the circle. The unknown shape 7 is sent as type -1 without points.
    const struct {
        const char* keys;
        int type;
        int points;
        QList<int> coords;
        int inR;
        int outR;
    } cases[] = {
        {"roi_idx min_size sensibility max_area algorithm output_point roi_type top_point_count top_0_x top_0_y top_1_x top_1_y in_r out_r",
         0, 2, {10, 20, 110, 220}, 0, 0},
        {"roi_idx min_size sensibility max_area algorithm output_point roi_type top_point_count top_0_x top_0_y in_r out_r",
         1, 1, {300, 200}, 40, 80},
        {"roi_idx min_size sensibility max_area algorithm output_point roi_type top_point_count top_0_x top_0_y top_1_x top_1_y top_2_x top_2_y in_r out_r",
         2, 3, {1, 2, 30, 4, 5, 60}, 0, 0},
        {"roi_idx min_size sensibility max_area algorithm output_point roi_type top_point_count in_r out_r", 2, 0, {}, 0, 0},
        {"roi_idx min_size sensibility max_area algorithm output_point roi_type top_point_count in_r out_r", -1, 0, {}, 0, 0},
    };
    for (int r = 0; r < 5; ++r) {
        const cJSON* o = cJSON_GetArrayItem(roi, r);
        const QStringList keys = QString::fromLatin1(cases[r].keys).split(QLatin1Char(' '));
        EXPECT_EQ(Keys(o), keys) << r;
        EXPECT_EQ(Num(o, "roi_idx"), r + 1);
        EXPECT_EQ(Num(o, "min_size"), 10 + r);
        EXPECT_EQ(Num(o, "sensibility"), 20 + r);
        EXPECT_EQ(Num(o, "max_area"), 30 + r);
        EXPECT_EQ(Num(o, "algorithm"), r % 3);
        EXPECT_EQ(Num(o, "output_point"), r + 1);
        EXPECT_EQ(Num(o, "roi_type"), cases[r].type) << r;
        EXPECT_EQ(Num(o, "top_point_count"), cases[r].points) << r;
        // Eight members precede the coordinates, so coordinate i is member 8 + i. For the
        // triangle, i = 3 is member 11, top_1_y, with the value 4.
        for (int i = 0; i < cases[r].coords.size(); ++i)
            EXPECT_EQ(cJSON_GetArrayItem(o, 8 + i)->valueint, cases[r].coords[i]) << r << " " << i;
        EXPECT_EQ(Num(o, "in_r"), cases[r].inR);
        EXPECT_EQ(Num(o, "out_r"), cases[r].outR);
    }

    // A bare view (slot 1 has no camera) has no store: nothing built.
    ASSERT_FALSE(gpWin->m_CammerWidget[1]->m_LiveSet);
    gpNet->CNT_SendROIParam(1, 0);
    // Gives a wrongly sent frame time to arrive before the count is checked.
    Pump(300);
    EXPECT_EQ(m_Peer->frames().size(), 8);
}

// Unlike the parameter and region saves, a log entry is queued without a client and waits for one.
// The message and the database row are independent: either can be absent while the other is made.
TEST_F(Messages, OperationLogQueuesItsRecordBeforeTheRow)
{
    Start();
    StartWindow();
    // Selects the language in which the user level is written. The report is expected to name the
    // operator Primary. It is set back to 0 at the end.
    gLan = 1;
    gpWin->m_LoginLevel = LoginLevel::Primary;
    const auto rows = [] {
        return TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT remarks FROM RECORD"));
    };
    gpWin->ClearRecord();
    // No client: queued all the same.
    gpWin->InsertRecord(QStringLiteral("first & second"));
    EXPECT_EQ(QueueSize(), 1);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("first & second")});

    // Reporting switched off in the record in force: the row only.
    gpWPara->m_UseCntNet = 0;
    gpWin->InsertRecord(QStringLiteral("off"));
    EXPECT_EQ(QueueSize(), 1);
    gpWPara->m_UseCntNet = 1;

    // A row that cannot be written is still reported.
    {
        QSqlQuery q(gpWin->m_DbRecord);
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE RECORD")));
    }
    gpWin->InsertRecord(QStringLiteral("no table"));
    // The two are "first & second" and "no table". The entry made while reporting was off is not
    // among them.
    EXPECT_EQ(QueueSize(), 2);

    ConnectPeer();
    const QList<NetPeer::Frame> f = Frames(2);
    ASSERT_EQ(f.size(), 2);
    // The clock is not replaced here, so only the text before and after the time is compared.
    EXPECT_TRUE(f[0].body.startsWith(QStringLiteral("device_id=%1&operater=Primary&utc=").arg(Host()).toUtf8()));
    EXPECT_TRUE(f[0].body.endsWith("&description=first & second"));
    EXPECT_TRUE(f[1].body.endsWith("&description=no table"));
    gLan = 0;
}

// Type 1 is the record message. Its switch stops the report only, never the local log row.
TEST_F(Messages, RecordSwitchedOffStillWritesTheRow)
{
    // Written before the service starts, so the switches are in place whenever they are read.
    WriteFile(QStringLiteral("./cnt_net/whichsend.config"), "{\"1\": false}");
    Start();
    StartWindow();
    gpWin->ClearRecord();
    gpWin->InsertRecord(QStringLiteral("kept"));
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT remarks FROM RECORD")),
              QStringList{QStringLiteral("kept")});
    EXPECT_EQ(QueueSize(), 0);
}

// A switched-off type must leave no trace: no frame, no file written, and no change to the times
// kept in memory. Alarm counting is separate and goes on.
TEST_F(Messages, EverySwitchedOffTypeBuildsSavesAndQueuesNothing)
{
    QByteArray config = "{";
    // Builds {"0": false, "1": false, ... "20": false}. The comma belongs to every entry but the
    // first.
    for (int t = 0; t <= 20; ++t)
        config += (t ? ", \"" : "\"") + QByteArray::number(t) + "\": false";
    WriteFile(QStringLiteral("./cnt_net/whichsend.config"), config + "}");
    Start();
    StartWindow();
    numCamera = 1;
    gAllNum[0] = 10;
    // Marker content in both files makes any save visible, because it would replace these bytes.
    const QByteArray before = "{\"kept\": 1}";
    WriteFile(CNT_Path_Statistics::Path(), before);
    WriteFile(CNT_Path_ManualStop::Path(), before);
    // These three are noted before the sends and compared afterwards, which shows that a
    // suppressed message did not advance them.
    const qint64 start = gpNet->m_Statistics.start_utc;
    const qint64 bind = gpNet->m_BindUtc;
    const QByteArray slot = gpNet->m_ManualStop.stop_check_timeslot;

    gpNet->CNT_SendRecord(QDateTime::currentDateTime(), QStringLiteral("u"), QStringLiteral("t"));
    gpNet->CNT_SendParam();
    gpNet->CNT_SendAlarmPic(QStringLiteral("/a.jpg"));
    gpNet->CNT_SendTempPic(QStringLiteral("/t.bmp"));
    gpNet->CNT_SendStatistics(QStringLiteral("null"));
    gpNet->CNT_SendROIParam(0, 0);
    gpWin->m_DetectState = DetectState::Stopped;
    gpNet->CNT_SendManualStop();
    gpNet->CNT_SendDelTempPic(1, 1, QStringLiteral("x"));
    gpNet->CNT_SendGetProduct();
    gpNet->CNT_SendSaveNgVideo(1, 1);
    gpNet->CNT_SendTelInfo(0, 1);
    gpNet->CNT_SendGetRemindList();
    gpNet->CNT_SendStatistics_Once({param_roi{0, 0, 0, 0, 5, 1, 9, 1}}, true, 1);
    gpNet->CNT_SendCancle();
    gpNet->ChkandAddStaticticsItem(0, 0, 3);   // still counted

    EXPECT_EQ(QueueSize(), 0);
    // A file that cannot be opened reads as empty, which differs from the marker, so a deleted
    // file fails the check too.
    auto read = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(read(CNT_Path_Statistics::Path()), before);
    EXPECT_EQ(read(CNT_Path_ManualStop::Path()), before);
    QMutexLocker lock(&gpNet->m_StatLock);
    EXPECT_EQ(gpNet->m_Statistics.start_utc, start);
    EXPECT_EQ(gpNet->m_Statistics.watch_count_total, 0);
    EXPECT_EQ(gpNet->m_BindUtc, bind);
    EXPECT_EQ(gpNet->m_ManualStop.stop_check_timeslot, slot);
    // The item added for camera 0, detection 0, code 3 was counted once in memory although its
    // message type is off.
    EXPECT_EQ(gpNet->m_Statistics.m_Cameras.value(0).m_Detects.value(0).m_Alarms.value(3).alarm_result, 1);
    gAllNum[0] = 0;
}

// The flat result list is regrouped into cameras, then detections, then regions. The first message
// of this type also sets the bind time, which later alarm releases refer to.
TEST_F(Messages, ResultPerDetectionGroupsByCameraAndDetection)
{
    Start();
    StartWindow();
    ConnectPeer();
    // Only slots 0 and 1 count as cameras, so entries for slots 2, 3 and -1 must be dropped.
    numCamera = 2;
    gAllNum[0] = 40, gFailNum[0] = 4, gAllNum[1] = 50, gFailNum[1] = 5;
    std::strcpy(gpWPara->m_CntNetProName, "瓶");
    gpWPara->m_CntNetProBatch = 42;
    gpWPara->m_CntNetProCapacity = 3000;
    gpWPara->m_CntNetProCavity = 4;
    std::strcpy(gpWPara->m_CntNetOperator, "op");
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000555LL, Qt::UTC);
    NetClock::setSource([&now] { return now; });
    EXPECT_EQ(gpNet->m_BindUtc, 0);

    // Slot, detection, region, algorithm, result, min, max, camera pass flag.
    const QList<param_roi> list = {
        {1, 0, 0, 1, 11, 1, 99, 1}, {0, 0, 2, 0, 22, 2, 98, 0}, {1, 0, 3, 6, 33, 3, 97, 0},
        {1, 6, 1, 0, 44, 0, 0, 1},  // detection 7: no region object
        {2, 0, 0, 0, 55, 0, 0, 1},  // slot outside the cameras in use
        {-1, 0, 0, 0, 66, 0, 0, 1}, {0, 4, 1, 2, 77, 4, 96, 1}, {0, 5, 1, 2, 88, 4, 96, 1},
        {3, 6, 0, 0, 1, 0, 0, 1},
    };
    gpWin->m_DetectState = DetectState::Resampling;
    gpNet->CNT_SendStatistics_Once(list, true, 1);
    const NetPeer::Frame f = One(18);
    JsonDoc doc(f.body);
    ASSERT_TRUE(doc.root);
    EXPECT_EQ(Keys(doc.root), QStringLiteral("device_id utc state detect_method product_name product_serial product_num "
                                             "product_moldcavity product_operator result array")
                                  .split(QLatin1Char(' ')));
    EXPECT_EQ(Num(doc.root, "utc"), 1700000000555.0);
    // The bind time is the same instant as the utc of the message.
    EXPECT_EQ(gpNet->m_BindUtc, 1700000000555LL);
    EXPECT_EQ(Str(doc.root, "state"), QStringLiteral("模板训练中"));
    EXPECT_EQ(Str(doc.root, "detect_method"), QStringLiteral("开模到位"));
    EXPECT_EQ(Str(doc.root, "product_name"), QStringLiteral("瓶"));
    // The batch number is stored as a number but sent as text, whereas capacity and cavity count
    // stay numbers.
    EXPECT_EQ(Str(doc.root, "product_serial"), QStringLiteral("42"));
    EXPECT_EQ(Num(doc.root, "product_num"), 3000);
    EXPECT_EQ(Num(doc.root, "product_moldcavity"), 4);
    EXPECT_EQ(Num(doc.root, "result"), 1);
    const cJSON* array = At(doc.root, "array");
    ASSERT_EQ(cJSON_GetArraySize(array), 2);
    const cJSON* c2 = cJSON_GetArrayItem(array, 0);
    const cJSON* c1 = cJSON_GetArrayItem(array, 1);
    EXPECT_EQ(Keys(c2), QStringLiteral("camera_id device_ng device_all detect_array").split(QLatin1Char(' ')));
    EXPECT_EQ(Num(c2, "camera_id"), 2);   // a number here
    EXPECT_EQ(Num(c2, "device_ng"), 5);
    EXPECT_EQ(Num(c2, "device_all"), 50);
    const cJSON* d2 = At(c2, "detect_array");
    ASSERT_EQ(cJSON_GetArraySize(d2), 1);
    const cJSON* rois = At(cJSON_GetArrayItem(d2, 0), "roi_array");
    ASSERT_EQ(cJSON_GetArraySize(rois), 2);
    const cJSON* r0 = cJSON_GetArrayItem(rois, 0);
    EXPECT_EQ(Keys(r0), QStringLiteral("roi_id algorithm_type algorithm_result algorithm_premin algorithm_premax is_alarm")
                            .split(QLatin1Char(' ')));
    EXPECT_EQ(Num(r0, "roi_id"), 1);
    // The last value of each entry is passed on as is_alarm: 1 for region 1 and 0 for region 4.
    EXPECT_EQ(Num(r0, "is_alarm"), 1);
    EXPECT_EQ(Num(cJSON_GetArrayItem(rois, 1), "roi_id"), 4);
    EXPECT_EQ(Num(cJSON_GetArrayItem(rois, 1), "is_alarm"), 0);
    const cJSON* d1 = At(c1, "detect_array");
    ASSERT_EQ(cJSON_GetArraySize(d1), 2);   // detections 1 and 5; detection 6 left out
    EXPECT_EQ(Num(cJSON_GetArrayItem(d1, 0), "detect_id"), 1);
    EXPECT_EQ(Num(cJSON_GetArrayItem(d1, 1), "detect_id"), 5);

    // Trigger and state texts.
    const struct {
        int trigger;
        int state;
        const char* method;
        const char* stateText;
    } texts[] = {
        {1, DetectState::Detecting, "开模到位", "正在检测"}, {2, DetectState::Stopped, "安全门", "停止检测"},
        {3, 0, "顶针", ""},         {-2, DetectState::Detecting, "模腔手动抓拍", "正在检测"},
        {-1, DetectState::Detecting, "成品手动抓拍", "正在检测"}, {-3, DetectState::Detecting, "", "正在检测"},
        {4, DetectState::Detecting, "", "正在检测"},
    };
    for (const auto& t : texts) {
        gpWin->m_DetectState = t.state;
        // With an empty list the array member is still present, with no elements, and result
        // follows the second argument.
        gpNet->CNT_SendStatistics_Once({}, false, t.trigger);
        const NetPeer::Frame g = One(18);
        JsonDoc d(g.body);
        ASSERT_TRUE(d.root);
        EXPECT_EQ(Str(d.root, "detect_method"), QString::fromUtf8(t.method)) << t.trigger;
        EXPECT_EQ(Str(d.root, "state"), QString::fromUtf8(t.stateText)) << t.state;
        EXPECT_EQ(Num(d.root, "result"), 0);
        EXPECT_EQ(cJSON_GetArraySize(At(d.root, "array")), 0);
    }
    for (int s = 0; s < 2; ++s)
        gAllNum[s] = gFailNum[s] = 0;
}

// A release message links back to the latest result message through bind_utc and names how the
// alarm was released, judged from the image states of the cameras in use at the current detection.
TEST_F(Messages, AlarmReleaseCarriesTheBindTimeAndTheMethodOfTheCurrentDetection)
{
    Start();
    StartWindow();
    ConnectPeer();
    numCamera = 3;
    std::strcpy(gpWPara->m_CntNetOperator, "张三");
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000001000LL, Qt::UTC);
    NetClock::setSource([&now] { return now; });

    // Before any result message the bind time is 0.
    gpNet->CNT_SendCancle();
    {
        const NetPeer::Frame f = One(20);
        JsonDoc doc(f.body);
        ASSERT_TRUE(doc.root);
        EXPECT_EQ(Keys(doc.root), QStringLiteral("device_id bind_utc utc method product_operator").split(QLatin1Char(' ')));
        EXPECT_EQ(Num(doc.root, "bind_utc"), 0);
        EXPECT_EQ(Num(doc.root, "utc"), 1700000001000.0);
        EXPECT_EQ(Str(doc.root, "product_operator"), QStringLiteral("张三"));
    }
    gpNet->CNT_SendStatistics_Once({}, true, 2);
    // Takes the result frame off before release frames are awaited.
    One(18);
    // Moves the clock by 7 seconds. Releases must then show utc 1700000008000 while bind_utc stays
    // at 1700000001000.
    now = now.addMSecs(7000);

    // States of cameras 0..2 at the current detection, and what names the release.
    const struct {
        int detect;
        int states[3];
        const char* method;
    } cases[] = {
        {0, {0, 0, 0}, ""},
        {1, {0, 5, 0}, "添加为模板解除"},        // camera 2, detection 2: a mould alarm
        {1, {4, 0, 5}, "添加为模板解除"},        // a template added wins
        {0, {0, 4, 7}, "不检测此模解除"},
        {0, {7, 0, 0}, "进行重检检测"},
        {0, {6, 8, 9}, ""},                       // none of 5, 4, 7
        {2, {0, 0, 4}, "不检测此模解除"},
    };
    for (const auto& c : cases) {
        // Clears every state so that nothing from the previous case can name this release.
        std::memset(gpWin->m_FailImageState, 0, sizeof gpWin->m_FailImageState);
        gpWin->m_CurDetect = c.detect;
        for (int cam = 0; cam < 3; ++cam)
            gpWin->m_FailImageState[cam][c.detect] = c.states[cam];
        // Since 5 beats the other states, reading the wrong detection or an unused camera would
        // change the text and fail the case.
        gpWin->m_FailImageState[0][c.detect == 0 ? 1 : 0] = 5;   // another detection never names it
        gpWin->m_FailImageState[3][c.detect] = 5;                 // nor a camera not in use
        gpNet->CNT_SendCancle();
        const NetPeer::Frame f = One(20);
        JsonDoc doc(f.body);
        ASSERT_TRUE(doc.root);
        EXPECT_EQ(Str(doc.root, "method"), QString::fromUtf8(c.method)) << c.detect << c.states[0] << c.states[1] << c.states[2];
        EXPECT_EQ(Num(doc.root, "bind_utc"), 1700000001000.0);
        EXPECT_EQ(Num(doc.root, "utc"), 1700000008000.0);
    }
    // The text function knows more states than the release message uses: 6 and 8 have texts here
    // but leave the method empty above. States without a text give an empty string, not a null
    // pointer.
    const struct {
        int state;
        const char* text;
    } texts[] = {{4, "不检测此模解除"}, {5, "添加为模板解除"}, {6, "重新检测切换到模腔检测"}, {7, "进行重检检测"},
                 {8, "重检检测OK"},   {0, ""},             {9, ""}};
    for (const auto& t : texts)
        EXPECT_STREQ(CNT_ReleaseMethodText(t.state), t.text);
}

// Writing the ignore map of slot 0 with index 0 goes to the directory cammer11 and reports that
// file as a type 6 picture message.
TEST_F(Messages, IgnoreMapWriteReportsItsFileWhenConnected)
{
    Start();
    StartWindow();
    ConnectPeer();
    CammerWidget* view = gpWin->m_CammerWidget[0];
    ASSERT_TRUE(view && view->IsComplete());
    view->SaveIgnorePoint(0);
    const NetPeer::Frame f = One(6);
    // The path is reported in absolute form, so it does not depend on the reader's working
    // directory.
    EXPECT_EQ(f.body, QFileInfo(QStringLiteral("./cammer11/ignorepoint.bmp")).absoluteFilePath().toUtf8());
    // The file must already be on disk once its path has been received.
    EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(f.body)));
}
