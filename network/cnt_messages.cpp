// The bodies of the records, parameters, regions, pictures, requests, alarm
// notices and per-detection results, and the stored data's calls into them.
#include "network/cnt_net.h"

#include "core/cammersingleton.h"
#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/netreport.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "network/ccjson.h"
#include "network/cnt_bodies.h"
#include "network/networkglobals.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"
#include "screens/screensglobals.h"

#include <QMutexLocker>

using namespace CntBody;

bool CntNetOn()
{
    // Both globals are tested before they are read, so a missing one counts as off. Being on needs
    // the setting and a started client, but not a connection.
    return gpNet && gpWPara && gpWPara->m_UseCntNet && gpNet->m_Started;
}

bool CntNetConnected()
{
    return CntNetOn() && gpNet->m_Connected.load();
}

namespace {

void HookRecord(const QDateTime& time, const QString& user, const QString& text)
{
    // A record is handed over while the link is down as well, since this asks for a started client
    // and not for a connection as the other hooks do.
    if (CntNetOn())
        gpNet->CNT_SendRecord(time, user, text);
}

void HookParam()
{
    if (CntNetConnected())
        gpNet->CNT_SendParam();
}

void HookRegions(int camera, int detection)
{
    if (CntNetConnected())
        gpNet->CNT_SendROIParam(camera, detection);
}

void HookTempPic(const QString& path)
{
    if (CntNetConnected())
        gpNet->CNT_SendTempPic(path);
}

void HookDelTempPic(int camera, int detection, const QString& name)
{
    if (CntNetConnected())
        gpNet->CNT_SendDelTempPic(camera, detection, name);
}

// Archiver thread: the statistics lock inside the builders keeps it apart
// from the GUI thread's messages.
void HookAlarmPic(const QString& path, const QString& relative)
{
    if (!CntNetConnected())
        return;
    // The picture message takes the full path and the statistics take the relative one; the
    // picture is handed over first.
    gpNet->CNT_SendAlarmPic(path);
    gpNet->CNT_SendStatistics(relative);
}

// The entries are positional, so their order must follow the members of NetReport::Hooks. The
// table has static storage, so the address given to NetReport::Install stays valid until the
// program ends.
const NetReport::Hooks kHooks{&HookRecord, &HookParam, &HookRegions, &HookTempPic, &HookDelTempPic, &HookAlarmPic};

QString Dotted(const int32_t (&a)[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

}  // namespace

void InstallNetReportHooks(bool on)
{
    // Switching off installs a null table instead of an empty one.
    NetReport::Install(on ? &kHooks : nullptr);
}

QString CNT_Net::CNT_DeviceId() const
{
    // The name is copied while the lock is held, so CNT_SetNetCard on another thread cannot change
    // it halfway through. This method takes m_StatLock itself, so a caller should let go of that
    // lock first.
    QMutexLocker lock(&m_StatLock);
    return m_NetCard.m_HostName;
}

void CNT_Net::CNT_SetNetCard(const NetCard& card)
{
    QMutexLocker lock(&m_StatLock);
    m_NetCard = card;
}

// --- type 1 ---

void CNT_Net::CNT_SendRecord(const QDateTime& time, const QString& user, const QString& text)
{
    if (!SendEnabled(SendType::Record))
        return;
    // This body is key=value text, not JSON. toMSecsSinceEpoch counts from the UTC epoch whatever
    // time zone the record's time was given in, so no conversion is needed here.
    const QString body = QStringLiteral("device_id=") + CNT_DeviceId() + QStringLiteral("&operater=") + user
        + QStringLiteral("&utc=") + QString::number(time.toMSecsSinceEpoch()) + QStringLiteral("&description=") + text;
    QueueFrame(SendType::Record, body);
}

// --- type 2 ---

void CNT_Net::CNT_SendParam()
{
    if (!SendEnabled(SendType::Param) || !gpWPara)
        return;
    const WizardPara& p = *gpWPara;
    cJSON* root = cJSON_CreateObject();
    ccJSON_AddItemToObject(root, "device_id", CNT_DeviceId());
    // cJSON keeps members in the order they are added. The parameters are split into head, body
    // and tail so that the password and the addresses land between them; moving a row moves it in
    // the printed message.
    const struct {
        const char* key;
        long value;
    } head[] = {
        {"finished_product_detect", p.m_TrigInDelay[0]},
        {"cavity_detect", p.m_TrigInDelay[1]},
        {"neutron_detect", p.m_TrigInDelay[2]},
        {"fourth_detect", p.m_TrigInDelay[3]},
        {"is_psw_used", p.m_IsPswUsed},
    };
    for (const auto& m : head)
        ccJSON_AddItemToObject(root, m.key, m.value);
    // The password is kept as a salted hash: it does not leave the machine.
    ccJSON_AddItemToObject(root, "password", "");
    // The keys are the names used in the message and often differ from the fields behind them:
    // "location_level" carries m_ScreenSaveTime and "enable_mold_backup" carries m_Output4Use.
    // "enable_watch_dog" is the constant 1 and "language" comes from the global gLan. Go by this
    // table, not by the key, when tracing a value.
    const struct {
        const char* key;
        long value;
    } body[] = {
        {"semi_auto", p.m_SemiAuto},
        {"enabe_one_test", p.m_DetectEnable[0]},
        {"enabe_two_test", p.m_TwoSameParam},
        {"enable_correct", p.m_EnableCorrect},
        {"enable_stop_mold", p.m_EnableStopMold},
        {"enable_screen_alert", p.m_EnableScreenAlert},
        {"front_mold_timelen", p.m_FrontMoldTimeLen},
        {"front_auto_check_time", p.m_FrontAutoCheckTime},
        {"ok_record_max_num", p.m_OkRecordMaxNum},
        {"enable_watch_dog", 1},
        {"mold_cutoff", p.m_MoldCutoff},
        {"max_mold_num", p.m_MaxMoldNum},
        {"enable_stop_check", p.m_MinSpot},
        {"ng_max_num", p.m_NgMaxNum},
        {"thimble_pulse", p.m_ThimblePulse},
        {"mold_pulse", p.m_MoldPulse},
        {"enable_stop_not_alarm", p.m_ThimblePulseNoAlarm},
        {"is_cut_ontime", p.m_IsCutOnTime},
        {"is_cut_ontime_thimble", p.m_IsCutOnTimeThimble},
        {"enable_cutoff_ontime", p.m_NoThimbleCtrlInProd},
        {"enable_pass_protect", p.m_PswProtectNoCheck},
        {"language", gLan},
        {"enable_mold_backup", p.m_Output4Use},
        {"location_adge", p.m_MaxOffset},
        {"location_level", p.m_ScreenSaveTime},
        {"capture_speed", p.m_CaptureSpeed},
        {"input_timeout_len", p.m_InputTimeoutLen},
        {"enable_output_thimble_pulse", p.m_Input4Use},
        {"enable_disarm_before_open", p.m_EnableDisarmBeforeOpen},
        {"difference_multiplier", p.m_DifferenceMultiplier},
        {"enable_defect_detect", p.m_EnableDefectDetect},
        {"enable_spot_detect", p.m_EnableSpotDetect},
        {"enable_ignore_area", p.m_EnableIgnoreArea},
        {"enable_manual_edit", p.m_EnableManualEdit},
        {"enable_display_detail", p.m_EnableDisplayDetail},
        {"auto_cancel_timelen", p.m_AutoCancelTimeLen},
        {"enable_one_not_mold", p.m_EnableOneNotMold},
        {"enable_trigger_safety", p.m_EnableTriggerSafety},
        {"enable_network", p.m_EnableNetwork},
    };
    for (const auto& m : body)
        ccJSON_AddItemToObject(root, m.key, m.value);
    const QString none = QStringLiteral("0.0.0.0");
    // The array is held by reference because Dotted needs the real four-element type, which a
    // plain pointer would lose.
    const struct {
        const char* first;
        const int32_t (&value)[4];
        const char* rest[3];
    } addresses[] = {
        {"local_addr_1", p.m_LocalAddr, {"local_addr_2", "local_addr_3", "local_addr_4"}},
        {"mask_1", p.m_NetMask, {"mask_2", "mask_3", "mask_4"}},
        {"gateway_1", p.m_Gateway, {"gateway_2", "gateway_3", "gateway_4"}},
    };
    for (const auto& a : addresses) {
        ccJSON_AddItemToObject(root, a.first, Dotted(a.value));
        for (const char* key : a.rest)
            ccJSON_AddItemToObject(root, key, none);
    }
    const struct {
        const char* key;
        long value;
    } tail[] = {
        {"minimum_size", p.m_MinimumSize},
        {"minimum_area", p.m_MinimumArea},
        {"serial_port", p.m_SerialPort},
        {"enable_color_camera", p.m_EnableColorCamera},
        {"enable_gray_channel", p.m_EnableGrayChannel},
        {"snap_shot", p.m_SnapShot},
        {"min_spot", p.m_MinSpot},
        {"factory_param", p.m_FactoryParam},
        {"report_alarm", p.m_OutputInitState[2]},
        {"prohibit_optimize", p.m_ProhibitOptimize},
    };
    for (const auto& m : tail)
        ccJSON_AddItemToObject(root, m.key, m.value);

    cJSON* cameras = cJSON_CreateArray();
    // Eight entries are written whatever numCamera says, so unused cameras appear too. The id
    // counts from one and is a string here ("1" to "8"), while the per-detection result sends it
    // as a number.
    for (int s = 0; s < 8; ++s) {
        cJSON* c = cJSON_CreateObject();
        ccJSON_AddItemToObject(c, "camera_id", QString::number(s + 1));
        ccJSON_AddItemToObject(c, "expose_time", static_cast<long>(p.m_ExposeTime[s]));
        ccJSON_AddItemToObject(c, "adjust_plus", static_cast<long>(p.m_AdjustPlus[s]));
        ccJSON_AddItemToObject(c, "num_fail_detect", static_cast<long>(gFailNum[s]));
        ccJSON_AddItemToObject(c, "num_all_detect", static_cast<long>(gAllNum[s]));
        ccJSON_AddItemToObject(c, "sharp", static_cast<long>(p.m_Sharp[s]));
        ccJSON_AddItemToObject(c, "contrast", static_cast<long>(p.m_Contrast[s]));
        // Latin1Field looks at up to 100 bytes unless it meets a NUL earlier, so a serial field
        // must either be that long or end in a NUL.
        AddUtf8(c, "camera_serial", Latin1Field(gSerialNB[s]));
        cJSON_AddItemToArray(cameras, c);
    }
    // Adding hands ownership over: the camera objects belong to the array and the array now
    // belongs to root. Print deletes root and everything below it, so none of these pointers may
    // be used afterwards.
    cJSON_AddItemToObject(root, "camera", cameras);
    QueueFrame(SendType::Param, Print(root));
}

// --- types 5 and 6 ---

void CNT_Net::CNT_SendAlarmPic(const QString& path)
{
    if (!SendEnabled(SendType::AlarmPic))
        return;
    // What is queued is the path text itself, not the bytes of the picture.
    QueueFrame(SendType::AlarmPic, path);
}

void CNT_Net::CNT_SendTempPic(const QString& path)
{
    if (!SendEnabled(SendType::TempPic))
        return;
    QueueFrame(SendType::TempPic, path);
}

// --- type 8 ---

void CNT_Net::CNT_SendROIParam(int camera, int detection)
{
    if (!SendEnabled(SendType::ROIParam))
        return;
    // Both numbers count from zero and are checked before they index the window's views and the
    // per-detection arrays. A call outside the ranges sends nothing.
    if (!gpWin || camera < 0 || camera >= 8 || detection < 0 || detection >= kRoiDetects)
        return;
    const CammerWidget* view = gpWin->m_CammerWidget[camera];
    if (!view || !view->m_LiveSet)
        return;   // a bare view has no regions
    const CammerSingleton& set = *view->m_LiveSet;
    const int d = detection;
    cJSON* root = cJSON_CreateObject();
    ccJSON_AddItemToObject(root, "device_id", CNT_DeviceId());
    ccJSON_AddItemToObject(root, "camera_id", QString::number(set.m_Camera + 1));
    ccJSON_AddItemToObject(root, "detect", static_cast<long>(d + 1));
    // This is the stored count as it stands. The array below is built from the bounded one, so its
    // length never exceeds kMaxRoi.
    ccJSON_AddItemToObject(root, "count", static_cast<long>(set.m_RoiCount[d]));
    cJSON* rois = cJSON_CreateArray();
    // A count beyond the store's slots never reads past them.
    const int count = qBound(0, set.m_RoiCount[d], kMaxRoi);
    for (int r = 0; r < count; ++r) {
        cJSON* o = cJSON_CreateObject();
        ccJSON_AddItemToObject(o, "roi_idx", static_cast<long>(r + 1));
        ccJSON_AddItemToObject(o, "min_size", static_cast<long>(set.m_ParamA[d][r]));
        ccJSON_AddItemToObject(o, "sensibility", static_cast<long>(set.m_ParamB[d][r]));
        ccJSON_AddItemToObject(o, "max_area", static_cast<long>(set.m_ParamC[d][r]));
        ccJSON_AddItemToObject(o, "algorithm", static_cast<long>(set.m_Algorithm[d][r]));
        // The output point is indexed by region alone, so region 1 reports the same point
        // whichever detection is being sent.
        ccJSON_AddItemToObject(o, "output_point", static_cast<long>(set.m_OutputPoint[r]));
        const int shape = set.m_Shape[d][r];
        QVector<QPoint> points;
        // These defaults stand for a shape that is none of the three below: type -1, no points and
        // zero radii. Such a region is still added, so "roi_idx" keeps matching the slot number
        // plus one.
        long type = -1;
        long pointCount = 0;
        long inR = 0;
        long outR = 0;
        if (shape == RoiShape::Rect) {
            type = 0;
            const QRect& q = set.m_Rect[d][r].m_Rect;
            // Two opposite corners describe the rectangle. QRect's right and bottom are the last
            // pixels inside, so a rectangle at (10, 20) sized 30 by 40 gives (10, 20) and (39,
            // 59).
            points = {QPoint(q.left(), q.top()), QPoint(q.right(), q.bottom())};
            pointCount = 2;
        } else if (shape == RoiShape::Circle) {
            type = 1;
            const Circle& c = set.m_Circle[d][r];
            points = {c.m_Center};
            pointCount = 1;
            // The radii as stored: the second is the inner one, the first the outer.
            inR = c.m_Radius2;
            outR = c.m_Radius1;
        } else if (shape == RoiShape::Polygon) {
            type = 2;
            const RePolygon& poly = set.m_Polygon[d][r];
            pointCount = poly.Count();
            points = QVector<QPoint>(poly.m_Points.begin(), poly.m_Points.end());
        }
        ccJSON_AddItemToObject(o, "roi_type", type);
        ccJSON_AddItemToObject(o, "top_point_count", pointCount);
        for (int i = 0; i < points.size(); ++i) {
            // Point numbers start at zero, unlike "roi_idx": a rectangle yields "top_0_x",
            // "top_0_y", "top_1_x" and "top_1_y". The temporary key lives until the call returns,
            // which is enough because cJSON copies the member name.
            ccJSON_AddItemToObject(o, QByteArray("top_%1_x").replace("%1", QByteArray::number(i)).constData(),
                                   static_cast<long>(points.at(i).x()));
            ccJSON_AddItemToObject(o, QByteArray("top_%1_y").replace("%1", QByteArray::number(i)).constData(),
                                   static_cast<long>(points.at(i).y()));
        }
        ccJSON_AddItemToObject(o, "in_r", inR);
        ccJSON_AddItemToObject(o, "out_r", outR);
        cJSON_AddItemToArray(rois, o);
    }
    cJSON_AddItemToObject(root, "roi", rois);
    QueueFrame(SendType::ROIParam, Print(root));
}

// --- types 11, 14, 15, 16, 17 ---

void CNT_Net::CNT_SendDelTempPic(int camera, int detection, const QString& name)
{
    if (!SendEnabled(SendType::DelTempPic))
        return;
    QString op;
    {
        // The block ends the lock before CNT_DeviceId takes the same one below. With a
        // non-recursive mutex, holding it any longer would deadlock.
        QMutexLocker lock(&m_StatLock);
        op = QString::fromUtf8(m_ManualStop.operator_id);
    }
    // Camera and detection go out exactly as the caller passed them, without the one that the
    // region message adds.
    const QString body = QStringLiteral("deviceId=") + CNT_DeviceId() + QStringLiteral("&cameraId=") + QString::number(camera)
        + QStringLiteral("&detectId=") + QString::number(detection) + QStringLiteral("&template=") + name
        + QStringLiteral("&utc=") + QString::number(NowMs()) + QStringLiteral("&operator=") + op;
    QueueFrame(SendType::DelTempPic, body);
}

void CNT_Net::CNT_SendGetProduct()
{
    if (!SendEnabled(SendType::GetProduct))
        return;
    // The request has no parameters, so the body is empty and the message type alone tells what is
    // wanted.
    QueueFrame(SendType::GetProduct, QString());
}

void CNT_Net::CNT_SendGetRemindList()
{
    if (!SendEnabled(SendType::GetRemindList))
        return;
    QueueFrame(SendType::GetRemindList, QString());
}

void CNT_Net::CNT_SendSaveNgVideo(int camera, int isng)
{
    if (!SendEnabled(SendType::SaveNgVideo))
        return;
    QString product;
    {
        // The product name is copied out under the lock in its own block, because building the
        // body calls CNT_DeviceId, which locks m_StatLock again.
        QMutexLocker lock(&m_StatLock);
        product = QString::fromUtf8(m_Statistics.product_name);
    }
    const QString body = QStringLiteral("device_id=") + CNT_DeviceId() + QStringLiteral("&camera_id=") + QString::number(camera)
        + QStringLiteral("&product=") + product + QStringLiteral("&isng=") + QString::number(isng);
    QueueFrame(SendType::SaveNgVideo, body);
}

void CNT_Net::CNT_SendTelInfo(int detection, int count)
{
    if (!SendEnabled(SendType::TelInfo) || !gpWPara)
        return;
    // The detection is sent counting from one, so detection 0 goes out as check_id 1.
    const QString body = QStringLiteral("device_id=") + CNT_DeviceId() + QStringLiteral("&check_id=") + QString::number(detection + 1)
        + QStringLiteral("&product_count=") + QString::number(count) + QStringLiteral("&worker_name=")
        + Latin1Field(gpWPara->m_CntNetMsgTechName) + QStringLiteral("&mobile=") + Latin1Field(gpWPara->m_CntNetMsgTechNum);
    QueueFrame(SendType::TelInfo, body);
}

// --- type 18 ---

namespace {

const char* TriggerText(int trigger)
{
    // Positive triggers stand for machine signals: mould fully open, safety door and ejector pin.
    // Negative ones are manual snapshots, -2 of the cavity and -1 of the finished product. Other
    // values give an empty text.
    switch (trigger) {
    case 1: return "开模到位";
    case 2: return "安全门";
    case 3: return "顶针";
    case -2: return "模腔手动抓拍";
    case -1: return "成品手动抓拍";
    default: return "";
    }
}

// Searches the array from the front for the object whose key holds this number. An id stored as a
// string does not match, so the ids must be added through the long overload. The result still
// belongs to the array; null tells the caller to create the entry.
cJSON* FindById(cJSON* array, const char* key, int id)
{
    cJSON* item = nullptr;
    cJSON_ArrayForEach(item, array) {
        const cJSON* v = cJSON_GetObjectItemCaseSensitive(item, key);
        if (cJSON_IsNumber(v) && v->valueint == id)
            return item;
    }
    return nullptr;
}

}  // namespace

// Turns the flat list of region results into a tree of cameras, their detections and their
// regions. Three entries given as (camera, detection, region), namely (0, 0, 0), (0, 0, 1) and (0,
// 1, 0), become one camera with two detections, the first holding two regions. Groups are created
// when first met, so they follow the order of the list.
void CNT_Net::CNT_SendStatistics_Once(const QList<param_roi>& list, bool result, int trigger)
{
    if (!SendEnabled(SendType::Statistics_Once) || !gpWPara)
        return;
    const WizardPara& p = *gpWPara;
    const qint64 utc = NowMs();
    // Kept so that CNT_SendCancle can name the result it releases: its "bind_utc" repeats this
    // "utc". It is set after the checks above, so a result that is not sent leaves the earlier
    // time in place.
    m_BindUtc = utc;
    cJSON* root = cJSON_CreateObject();
    ccJSON_AddItemToObject(root, "device_id", CNT_DeviceId());
    ccJSON_AddItemToObject(root, "utc", static_cast<long>(utc));
    ccJSON_AddItemToObject(root, "state", StateText());
    // The const char* overload passes the bytes through unchanged. The QString overload goes
    // through Latin-1 and would turn this Chinese text into question marks, which is also why the
    // product name and the operator use AddUtf8.
    ccJSON_AddItemToObject(root, "detect_method", TriggerText(trigger));
    AddUtf8(root, "product_name", Utf8Field(p.m_CntNetProName));
    ccJSON_AddItemToObject(root, "product_serial", QString::number(p.m_CntNetProBatch));
    ccJSON_AddItemToObject(root, "product_num", static_cast<long>(p.m_CntNetProCapacity));
    ccJSON_AddItemToObject(root, "product_moldcavity", static_cast<long>(p.m_CntNetProCavity));
    AddUtf8(root, "product_operator", Utf8Field(p.m_CntNetOperator));
    ccJSON_AddItemToObject(root, "result", static_cast<long>(result ? 1 : 0));
    cJSON* array = cJSON_CreateArray();
    // Bounded to eight like the camera loops elsewhere, so the range check below also protects the
    // indexing of gFailNum and gAllNum.
    const int cameras = qBound(0, numCamera, 8);
    for (const param_roi& r : list) {
        if (r.m_Camera < 0 || r.m_Camera >= cameras)
            continue;
        cJSON* cam = FindById(array, "camera_id", r.m_Camera + 1);
        if (!cam) {
            cam = cJSON_CreateObject();
            ccJSON_AddItemToObject(cam, "camera_id", static_cast<long>(r.m_Camera + 1));
            ccJSON_AddItemToObject(cam, "device_ng", static_cast<long>(gFailNum[r.m_Camera]));
            ccJSON_AddItemToObject(cam, "device_all", static_cast<long>(gAllNum[r.m_Camera]));
            cJSON_AddItemToObject(cam, "detect_array", cJSON_CreateArray());
            cJSON_AddItemToArray(array, cam);
        }
        // Tested after the camera entry is made, so a result with a detection outside 0 to 4 still
        // makes its camera and counters appear but adds no region.
        if (r.m_Detect < 0 || r.m_Detect > 4)
            continue;
        // Looked up by name because cam may be new or found from an earlier entry; both kinds
        // already hold the array.
        cJSON* detects = cJSON_GetObjectItemCaseSensitive(cam, "detect_array");
        cJSON* det = FindById(detects, "detect_id", r.m_Detect + 1);
        if (!det) {
            det = cJSON_CreateObject();
            ccJSON_AddItemToObject(det, "detect_id", static_cast<long>(r.m_Detect + 1));
            cJSON_AddItemToObject(det, "roi_array", cJSON_CreateArray());
            cJSON_AddItemToArray(detects, det);
        }
        cJSON* roi = cJSON_CreateObject();
        ccJSON_AddItemToObject(roi, "roi_id", static_cast<long>(r.m_Roi + 1));
        ccJSON_AddItemToObject(roi, "algorithm_type", static_cast<long>(r.m_AlgorithmType));
        ccJSON_AddItemToObject(roi, "algorithm_result", static_cast<long>(r.m_AlgorithmResult));
        ccJSON_AddItemToObject(roi, "algorithm_premin", static_cast<long>(r.m_PreMin));
        ccJSON_AddItemToObject(roi, "algorithm_premax", static_cast<long>(r.m_PreMax));
        ccJSON_AddItemToObject(roi, "is_alarm", static_cast<long>(r.m_CameraOk));
        cJSON_AddItemToArray(cJSON_GetObjectItemCaseSensitive(det, "roi_array"), roi);
    }
    // Attached even when no entry passed the checks, so the message then carries an empty array.
    cJSON_AddItemToObject(root, "array", array);
    QueueFrame(SendType::Statistics_Once, Print(root));
}

// --- type 20 ---

const char* CNT_ReleaseMethodText(int state)
{
    // CNT_SendCancle passes in what CNT_ReleaseMethodState returns, which is 5, 4, 7 or 0; the 0
    // ends in the empty default text.
    switch (state) {
    case 4: return "不检测此模解除";
    case 5: return "添加为模板解除";
    case 6: return "重新检测切换到模腔检测";
    case 7: return "进行重检检测";
    case 8: return "重检检测OK";
    default: return "";
    }
}

// Searches all cameras for one state before trying the next, so the state's rank decides and not
// the camera's position. With camera 0 at 7 and camera 1 at 4, the search for 5 finds nothing and
// the search for 4 returns 4. The result is 0 without a window, with a current detection outside 0
// to 7, or when no camera holds one of the three states.
int CNT_ReleaseMethodState()
{
    if (!gpWin)
        return 0;
    const int d = gpWin->m_CurDetect;
    if (d < 0 || d >= 8)
        return 0;
    const int cameras = qBound(0, numCamera, 8);
    // A template-added camera names the release first, then a waived one,
    // then a re-detection; cameras without a kept NG image have none.
    for (int wanted : {5, 4, 7})
        for (int c = 0; c < cameras; ++c)
            if (gpWin->m_FailImageState[c][d] == wanted)
                return wanted;
    return 0;
}

void CNT_Net::CNT_SendCancle()
{
    if (!SendEnabled(SendType::Cancle) || !gpWPara)
        return;
    cJSON* root = cJSON_CreateObject();
    ccJSON_AddItemToObject(root, "device_id", CNT_DeviceId());
    // The time of the last per-detection result that was built for sending, which ties this
    // release to it; "utc" below is the time of the release itself.
    ccJSON_AddItemToObject(root, "bind_utc", static_cast<long>(m_BindUtc));
    ccJSON_AddItemToObject(root, "utc", static_cast<long>(NowMs()));
    ccJSON_AddItemToObject(root, "method", CNT_ReleaseMethodText(CNT_ReleaseMethodState()));
    AddUtf8(root, "product_operator", Utf8Field(gpWPara->m_CntNetOperator));
    QueueFrame(SendType::Cancle, Print(root));
}
