// The production statistics and the manual stop record: files, loading and
// their messages (types 7 and 10).
#include "network/cnt_net.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "network/ccjson.h"
#include "network/cnt_bodies.h"
#include "network/netclock.h"

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace CntBody;

namespace {

// cJSON's lookup ignores the case of letters, as the files were always read.
const cJSON* Item(const cJSON* object, const char* key)
{
    return cJSON_GetObjectItem(object, key);
}

// Writes *out only on success, as a copy that outlives cJSON_Delete. A missing key or a value that
// is not a string leaves the earlier content in place.
bool ReadText(const cJSON* object, const char* key, QByteArray* out)
{
    const cJSON* v = Item(object, key);
    if (!cJSON_IsString(v) || !v->valuestring)
        return false;
    *out = QByteArray(v->valuestring);
    return true;
}

// Casting a double outside the range of qint64 is undefined, so NaN becomes 0 and values from
// 9.2e18 outwards, just inside the limit of about 9.223e18, go to the nearest end. 1.9 gives 1 and
// -1.9 gives -1.
qint64 Whole(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);   // fraction dropped
}

// Fails only when the key is missing: a value of another type, such as a text or null, is stored
// as 0 and counts as read. For a T narrower than 64 bits the number is clamped first, so
// 3000000000 read into a qint32 becomes 2147483647.
template <typename T>
bool ReadNumber(const cJSON* object, const char* key, T* out)
{
    const cJSON* v = Item(object, key);
    if (!v)
        return false;
    qint64 n = cJSON_IsNumber(v) ? Whole(v->valuedouble) : 0;
    if (sizeof(T) < sizeof(qint64))
        n = std::clamp<qint64>(n, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    *out = static_cast<T>(n);
    return true;
}

// An instant read from a file, within a span (1970 to some 35000 years on)
// where its difference with the clock cannot overflow.
qint64 Instant(qint64 utcMs)
{
    return std::clamp<qint64>(utcMs, 0, qint64(1) << 50);
}

// The leading decimal number of a text, 0 when it has none.
int LeadingNumber(const QByteArray& text)
{
    int i = 0;
    while (i < text.size() && (text.at(i) == ' ' || text.at(i) == '\t'))
        ++i;
    int sign = 1;
    if (i < text.size() && (text.at(i) == '-' || text.at(i) == '+')) {
        sign = text.at(i) == '-' ? -1 : 1;
        ++i;
    }
    qint64 n = 0;
    while (i < text.size() && text.at(i) >= '0' && text.at(i) <= '9' && n < 1000000000)
        n = n * 10 + (text.at(i++) - '0');
    return static_cast<int>(sign * n);
}

// Cameras and detections are kept under keys 0 to 7, while the messages and files carry the number
// one higher, 1 to 8.
bool InSlots(int key)
{
    return key >= 0 && key < 8;
}

QString HourMinute(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toLocalTime().toString(QStringLiteral("hh:mm"));
}

}  // namespace

// --- statistics ---

void CNT_Net::InitStatistics()
{
    // CNT_SendStatistics and CNT_ResetStatistics call this method while they hold m_StatLock, so
    // the lock has to be recursive. The defaults are set before the file is opened; they stand
    // when it is missing or does not parse.
    QMutexLocker lock(&m_StatLock);
    CNT_Path_Statistics& s = m_Statistics;
    s.product_name = "no set";
    s.product_serial = "1";
    s.products_num = 10000;
    s.start_utc = NowMs();
    s.total_stop_alarm_timelen = 0;
    s.utc_watch_total = NowMs() - s.start_utc;
    s.watch_count_total = s.ng_count_total = s.ng_notification_rate = 0;

    QByteArray text;
    if (!ReadRecordFile(CNT_Path_Statistics::Path(), &text))
        return;
    cJSON* root = cJSON_Parse(text.constData());
    if (!root)
        return;
    // Stays false when a top field is missing, because the method then returns before the last
    // line sets it back.
    s.m_Valid = false;
    // The chain stops at the first missing key: fields before it already hold the file's values,
    // and those after it keep what they had.
    const bool top = ReadText(root, "product_name", &s.product_name) && ReadText(root, "product_serial", &s.product_serial)
        && ReadNumber(root, "products_num", &s.products_num) && ReadNumber(root, "start_utc", &s.start_utc)
        && ReadNumber(root, "real_produce", &s.real_produce) && ReadNumber(root, "utc_watch_total", &s.utc_watch_total)
        && ReadNumber(root, "total_stop_alarm_timelen", &s.total_stop_alarm_timelen)
        && ReadNumber(root, "watch_count_total", &s.watch_count_total) && ReadNumber(root, "ng_count_total", &s.ng_count_total)
        && ReadNumber(root, "ng_notification_rate", &s.ng_notification_rate)
        && ReadNumber(root, "watch_circle", &s.watch_circle);
    // Clamped before the result is looked at, since start_utc may have been read even when a later
    // key was missing.
    s.start_utc = Instant(s.start_utc);
    if (!top) {
        cJSON_Delete(root);
        QFile::remove(CNT_Path_Statistics::Path());
        return;
    }
    // cJSON looks up a key in a null object as null, and the loop over a null array runs zero
    // times. A file without "camera" or "ng" therefore loads no cameras and still counts as valid.
    const cJSON* cameras = Item(Item(root, "camera"), "ng");
    const cJSON* camItem = nullptr;
    cJSON_ArrayForEach(camItem, cameras) {
        CNT_Path_Statistics_Camera cam;
        // An incomplete camera ends the loop: it and those after it are left out, while the
        // cameras stored before it stay.
        if (!(ReadText(camItem, "camera_id", &cam.camera_id) && ReadNumber(camItem, "disalarm_timeout_time", &cam.disalarm_timeout_time)
              && ReadNumber(camItem, "last_monitor_period", &cam.last_monitor_period)
              && ReadNumber(camItem, "now_monitor_period", &cam.now_monitor_period)
              && ReadNumber(camItem, "average_monitor_period", &cam.average_monitor_period)))
            break;
        const cJSON* detItem = nullptr;
        cJSON_ArrayForEach(detItem, Item(camItem, "ng_monitors")) {
            CNT_Path_Statistics_Detect det;
            // An incomplete detection ends only this camera's list; the camera is still stored
            // with the detections read so far.
            if (!(ReadNumber(detItem, "time", &det.time) && ReadNumber(detItem, "ng_sum", &det.ng_sum)
                  && ReadNumber(detItem, "produce", &det.produce) && ReadNumber(detItem, "monitor_times", &det.monitor_times)
                  && ReadNumber(detItem, "ok_num", &det.ok_num) && ReadNumber(detItem, "ok_rate", &det.ok_rate)
                  && ReadNumber(detItem, "not_ok_num", &det.not_ok_num) && ReadNumber(detItem, "not_ok_rate", &det.not_ok_rate)))
                break;
            const cJSON* alarmItem = nullptr;
            cJSON_ArrayForEach(alarmItem, Item(detItem, "alarm")) {
                CNT_Path_Statistics_Alarm alarm;
                if (!(ReadNumber(alarmItem, "alarm_area_num", &alarm.alarm_area_num)
                      && ReadText(alarmItem, "alarm_algorithm_type", &alarm.alarm_algorithm_type)
                      && ReadNumber(alarmItem, "alarm_result", &alarm.alarm_result)))
                    break;
                // Area 1 is kept under key 0. The subtraction runs in 64 bits and is held at the
                // smallest int, so an area number of -2147483648 cannot overflow. Of two alarms
                // with the same area number the later one stays.
                det.m_Alarms[static_cast<int>(qMax<qint64>(alarm.alarm_area_num - 1LL, std::numeric_limits<int>::min()))] = alarm;
            }
            // A detection outside the eight would stop every later message.
            const qint64 detKey = det.time - 1;
            if (detKey >= 0 && detKey < 8)
                cam.m_Detects[static_cast<int>(detKey)] = det;
        }
        // "3" gives key 2. A text without a leading number gives 0 - 1 = -1, which InSlots turns
        // away, so that camera is dropped.
        const int camKey = LeadingNumber(cam.camera_id) - 1;
        if (InSlots(camKey))
            m_Statistics.m_Cameras[camKey] = cam;
    }
    cJSON_Delete(root);
    s.m_Valid = true;
}

// Counts one failure of a region, making the camera, detection and alarm entries on first use. The
// arguments count from 0 and the stored numbers from 1: (0, 2, 1) leads to camera_id "1", time 3
// and alarm_area_num 2, with alarm_result 1 the first time and one more on each later call. Camera
// and detection must lie in 0 to 7, or the next CNT_SendStatistics gives up its message and
// removes the file.
void CNT_Net::ChkandAddStaticticsItem(int camera, int detection, int region)
{
    QMutexLocker lock(&m_StatLock);
    auto cam = m_Statistics.m_Cameras.find(camera);
    if (cam == m_Statistics.m_Cameras.end()) {
        CNT_Path_Statistics_Camera fresh;
        fresh.camera_id = QByteArray::number(camera + 1);
        cam = m_Statistics.m_Cameras.insert(camera, fresh);
    }
    auto det = cam->m_Detects.find(detection);
    if (det == cam->m_Detects.end()) {
        CNT_Path_Statistics_Detect fresh;
        fresh.time = detection + 1;
        det = cam->m_Detects.insert(detection, fresh);
    }
    auto alarm = det->m_Alarms.find(region);
    if (alarm == det->m_Alarms.end()) {
        CNT_Path_Statistics_Alarm fresh;
        fresh.alarm_area_num = region + 1;
        fresh.alarm_result = 1;
        det->m_Alarms.insert(region, fresh);
    } else {
        alarm->alarm_result += 1;
    }
}

// Keeps the alarm's length twice: in the running total, which is saved with the statistics, and in
// the list from which CNT_SendStatistics takes the latest length and the mean.
void CNT_Net::CNT_AddNgTimes(int ms)
{
    QMutexLocker lock(&m_StatLock);
    m_Statistics.total_stop_alarm_timelen += ms;
    m_AlarmDurations.append(ms);
}

// Returns the mean alarm length and also trims the list, by at most one entry a call: 101 lengths
// become 100 before the sum. The division drops the fraction, so 1000 and 2001 give 1500. An empty
// list returns 0 before the division.
int CNT_Net::CNT_AddCycle()
{
    QMutexLocker lock(&m_StatLock);
    if (m_AlarmDurations.size() > 100)
        m_AlarmDurations.removeFirst();
    if (m_AlarmDurations.isEmpty())
        return 0;
    qint64 sum = 0;
    for (int v : m_AlarmDurations)
        sum += v;
    return static_cast<int>(sum / m_AlarmDurations.size());
}

// Recomputes the totals from the live counters, writes them into the stored record, and uses one
// JSON text both for the file and for the queued frame. With sending switched off or no settings
// nothing is computed or saved.
void CNT_Net::CNT_SendStatistics(const QString& ngImage)
{
    if (!SendEnabled(SendType::Statistics) || !gpWPara)
        return;
    QMutexLocker lock(&m_StatLock);
    CNT_Path_Statistics& s = m_Statistics;
    const WizardPara& p = *gpWPara;
    const qint64 now = NowMs();
    s.watch_count_total = 0;
    s.ng_count_total = 0;
    // Manual stops do not count as watched time; their length is in minutes, hence the 60000. One
    // hour since the start with 10 minutes stopped gives 3600000 - 600000 = 3000000 ms. The cast
    // keeps the product in 64 bits.
    s.utc_watch_total = now - s.start_utc - static_cast<qint64>(m_ManualStop.stop_check_timelen) * 60000;
    const int cameras = qBound(0, numCamera, 8);
    for (int i = 0; i < cameras; ++i) {
        // The totals are the highest count of a single camera, not a sum: cameras at 120 and 118
        // give 120. The two maxima may come from different cameras.
        s.watch_count_total = qMax<qint64>(s.watch_count_total, gAllNum[i]);
        s.ng_count_total = qMax<qint64>(s.ng_count_total, gFailNum[i]);
    }
    // The rate is in hundredths of a percent: 3 failures in 200 give 3 * 10000 / 200 = 150, that
    // is 1.50 %. With nothing watched yet it is 0 instead of a division by zero.
    s.ng_notification_rate = s.watch_count_total ? s.ng_count_total * 10000 / s.watch_count_total : 0;
    s.real_produce = (s.watch_count_total - s.ng_count_total) * static_cast<qint64>(p.m_CntNetProCavity);
    s.watch_circle = static_cast<qint64>(CycleTenths()) * 100;
    const int last = m_AlarmDurations.isEmpty() ? 0 : m_AlarmDurations.last();
    const int mean = CNT_AddCycle();
    // The product fields are taken from the settings at each send, so the values InitStatistics
    // loaded last only until the first message.
    s.product_name = Utf8Field(p.m_CntNetProName).toUtf8();
    s.product_serial = QByteArray::number(p.m_CntNetProBatch);
    s.products_num = p.m_CntNetProCapacity;

    cJSON* root = cJSON_CreateObject();
    ccJSON_AddItemToObject(root, "device_id", CNT_DeviceId());
    ccJSON_AddItemToObject(root, "state", static_cast<long>(StateNumber()));
    AddUtf8(root, "product_name", s.product_name);
    AddUtf8(root, "product_serial", s.product_serial);
    ccJSON_AddItemToObject(root, "products_num", static_cast<long>(s.products_num));
    ccJSON_AddItemToObject(root, "start_utc", static_cast<long>(s.start_utc));
    ccJSON_AddItemToObject(root, "real_produce", static_cast<long>(s.real_produce));
    ccJSON_AddItemToObject(root, "utc_watch_total", static_cast<long>(s.utc_watch_total));
    ccJSON_AddItemToObject(root, "total_stop_alarm_timelen", static_cast<long>(s.total_stop_alarm_timelen));
    ccJSON_AddItemToObject(root, "watch_count_total", static_cast<long>(s.watch_count_total));
    ccJSON_AddItemToObject(root, "ng_count_total", static_cast<long>(s.ng_count_total));
    ccJSON_AddItemToObject(root, "ng_notification_rate", static_cast<long>(s.ng_notification_rate));
    ccJSON_AddItemToObject(root, "watch_circle", static_cast<long>(s.watch_circle));
    ccJSON_AddItemToObject(root, "utc", static_cast<long>(now));
    ccJSON_AddItemToObject(root, "ng_image", ngImage);
    cJSON* camera = cJSON_CreateObject();
    cJSON* ng = cJSON_CreateArray();
    // The branches are hung into the tree before they are filled, so that cJSON_Delete(root) frees
    // all of it if a bad key stops the loops below.
    cJSON_AddItemToObject(camera, "ng", ng);
    cJSON_AddItemToObject(root, "camera", camera);

    bool bad = false;
    for (auto cam = s.m_Cameras.begin(); cam != s.m_Cameras.end() && !bad; ++cam) {
        const int k = cam.key();
        if (!InSlots(k)) {
            bad = true;
            break;
        }
        cam->disalarm_timeout_time = 1;
        // The alarm lengths are not kept per camera, so each camera in the message carries the
        // same total, latest and mean values.
        cam->last_monitor_period = s.total_stop_alarm_timelen;
        cam->now_monitor_period = last;
        cam->average_monitor_period = mean;
        cJSON* co = cJSON_CreateObject();
        ccJSON_AddItemToObject(co, "camera_id", QString::number(k + 1));
        ccJSON_AddItemToObject(co, "disalarm_timeout_time", static_cast<long>(cam->disalarm_timeout_time));
        ccJSON_AddItemToObject(co, "last_monitor_period", static_cast<long>(cam->last_monitor_period));
        ccJSON_AddItemToObject(co, "now_monitor_period", static_cast<long>(cam->now_monitor_period));
        ccJSON_AddItemToObject(co, "average_monitor_period", static_cast<long>(cam->average_monitor_period));
        cJSON* monitors = cJSON_CreateArray();
        cJSON_AddItemToObject(co, "ng_monitors", monitors);
        cJSON_AddItemToArray(ng, co);
        // The counters are per camera: its detections share these sums and rates and differ in
        // their time number and alarm list.
        const qint64 a = gAllNum[k];
        const qint64 f = gFailNum[k];
        for (auto det = cam->m_Detects.begin(); det != cam->m_Detects.end(); ++det) {
            if (!InSlots(det.key())) {
                bad = true;
                break;
            }
            det->ng_sum = f;
            det->produce = p.m_CntNetProCapacity;
            det->monitor_times = a;
            det->ok_num = a - f;
            // Both rates are rounded down, so they need not add up to 10000: 1 failure in 3 gives
            // 6666 and 3333.
            det->ok_rate = a ? (a - f) * 10000 / a : 0;
            det->not_ok_num = f;
            det->not_ok_rate = a ? f * 10000 / a : 0;
            cJSON* d = cJSON_CreateObject();
            const struct {
                const char* key;
                qint64 value;
            } fields[] = {{"time", det->time},         {"ng_sum", det->ng_sum},         {"produce", det->produce},
                          {"monitor_times", det->monitor_times}, {"ok_num", det->ok_num}, {"ok_rate", det->ok_rate},
                          {"not_ok_num", det->not_ok_num}, {"not_ok_rate", det->not_ok_rate}};
            for (const auto& fv : fields)
                ccJSON_AddItemToObject(d, fv.key, static_cast<long>(fv.value));
            cJSON* alarms = cJSON_CreateArray();
            for (const CNT_Path_Statistics_Alarm& al : det->m_Alarms) {
                cJSON* ao = cJSON_CreateObject();
                ccJSON_AddItemToObject(ao, "alarm_area_num", static_cast<long>(al.alarm_area_num));
                AddUtf8(ao, "alarm_algorithm_type", al.alarm_algorithm_type);
                ccJSON_AddItemToObject(ao, "alarm_result", static_cast<long>(al.alarm_result));
                cJSON_AddItemToArray(alarms, ao);
            }
            cJSON_AddItemToObject(d, "alarm", alarms);
            cJSON_AddItemToArray(monitors, d);
        }
    }
    // A key outside 0 to 7 means no message goes out. The file has to be removed before
    // InitStatistics runs, or it would be loaded again.
    if (bad) {
        cJSON_Delete(root);
        QFile::remove(CNT_Path_Statistics::Path());
        InitStatistics();
        return;
    }
    const QString body = Print(root);
    // The file gets the same text as the frame, so InitStatistics must read the keys just as they
    // are written above; renaming one here makes the saved file fail to load.
    const QByteArray bytes = body.toUtf8();
    s.SaveToFile(bytes.constData(), bytes.size());
    QueueFrame(SendType::Statistics, body);
}

// --- manual stop ---

void CNT_Net::InitManualStop()
{
    QMutexLocker lock(&m_StatLock);
    CNT_Path_ManualStop& m = m_ManualStop;
    QByteArray text;
    if (!ReadRecordFile(CNT_Path_ManualStop::Path(), &text))
        return;
    cJSON* root = cJSON_Parse(text.constData());
    if (!root)
        return;
    // As with the statistics, m_Valid stays false and the file is removed when a field is missing;
    // the fields read before the gap keep the file's values.
    m.m_Valid = false;
    const bool all = ReadNumber(root, "utc", &m.utc) && ReadText(root, "stop_check_timeslot", &m.stop_check_timeslot)
        && ReadNumber(root, "stop_check_timelen", &m.stop_check_timelen) && ReadNumber(root, "timeout_time", &m.timeout_time)
        && ReadText(root, "operator_id", &m.operator_id) && ReadText(root, "disalarm_operator_id", &m.disalarm_operator_id)
        && ReadText(root, "stop_check_reason", &m.stop_check_reason);
    cJSON_Delete(root);
    m.utc = Instant(m.utc);
    if (!all) {
        QFile::remove(CNT_Path_ManualStop::Path());
        return;
    }
    m.m_Valid = true;
}

void CNT_Net::CNT_SendManualStop()
{
    if (!SendEnabled(SendType::ManualStop) || !gpWPara)
        return;
    QMutexLocker lock(&m_StatLock);
    CNT_Path_ManualStop& m = m_ManualStop;
    const qint64 now = NowMs();
    const int state = StateNumber();
    // State 1 opens a stop, and its slot "13:05---:--" holds the mark "--:--". The first call in
    // another state finds the mark, adds the minutes and writes "13:05-13:47", which no longer
    // holds it, so further calls do not add the same stop again. A repeated call in state 1 moves
    // the start to now.
    if (state == 1) {
        m.utc = now;
        m.stop_check_timeslot = QStringLiteral("%1---:--").arg(HourMinute(now)).toUtf8();
    } else if (m.stop_check_timeslot.contains("--:--")) {
        // Whole minutes, summed in 64 bits.
        const qint64 total = m.stop_check_timelen + (now - m.utc) / 60000;
        // Each stop is cut to whole minutes before it is added, so two stops of 90 seconds add 2
        // minutes, not 3.
        m.stop_check_timelen = static_cast<qint32>(
            std::clamp<qint64>(total, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
        m.stop_check_timeslot = QStringLiteral("%1-%2").arg(HourMinute(m.utc), HourMinute(now)).toUtf8();
    }
    m.operator_id = Utf8Field(gpWPara->m_CntNetOperator).toUtf8();
    m.disalarm_operator_id = m.operator_id;

    cJSON* root = cJSON_CreateObject();
    ccJSON_AddItemToObject(root, "device_id", CNT_DeviceId());
    ccJSON_AddItemToObject(root, "state", static_cast<long>(state));
    ccJSON_AddItemToObject(root, "utc", static_cast<long>(m.utc));
    AddUtf8(root, "stop_check_timeslot", m.stop_check_timeslot);
    ccJSON_AddItemToObject(root, "stop_check_timelen", static_cast<long>(m.stop_check_timelen));
    ccJSON_AddItemToObject(root, "timeout_time", static_cast<long>(m.timeout_time));
    AddUtf8(root, "operator_id", m.operator_id);
    AddUtf8(root, "disalarm_operator_id", m.disalarm_operator_id);
    AddUtf8(root, "stop_check_reason", m.stop_check_reason);
    const QString body = Print(root);
    const QByteArray bytes = body.toUtf8();
    // Saving an open stop lets it outlast a restart: InitManualStop reads back its start and its
    // open slot, and the next call in another state closes it.
    m.SaveToFile(bytes.constData(), bytes.size());
    QueueFrame(SendType::ManualStop, body);
}

void CNT_Net::CNT_ResetStatistics()
{
    QMutexLocker lock(&m_StatLock);
    // Both files go first, since the Init methods below would otherwise load the old records back.
    if (QFile::exists(CNT_Path_Statistics::Path()))
        QFile::remove(CNT_Path_Statistics::Path());
    if (QFile::exists(CNT_Path_ManualStop::Path()))
        QFile::remove(CNT_Path_ManualStop::Path());
    InitStatistics();
    // The stop total went with its file; a stop that is open stays open from now.
    const bool open = m_ManualStop.stop_check_timeslot.contains("--:--");
    // The open slot is looked up before this call, which clears it. The stopped minutes must
    // return to 0 together with start_utc, because CNT_SendStatistics subtracts them from the time
    // since the start.
    m_ManualStop.Reset();
    if (open) {
        m_ManualStop.utc = NowMs();
        m_ManualStop.stop_check_timeslot = QStringLiteral("%1---:--").arg(HourMinute(m_ManualStop.utc)).toUtf8();
    }
    // With its file gone this returns early and leaves the values set above.
    InitManualStop();
}
