#pragma once
// The records the reporting service keeps for the plant across restarts: the
// production statistics and the manual stop. Each is stored as the JSON text
// of its last message; texts are UTF-8 bytes. Guarded by the service's
// statistics lock.

#include <QByteArray>
#include <QMap>
#include <QString>

struct CNT_Path_Statistics_Alarm {
    qint32 alarm_area_num = 0;
    QByteArray alarm_algorithm_type = "----";
    qint32 alarm_result = 0;
};

struct CNT_Path_Statistics_Detect {
    qint64 time = 0;
    qint64 ng_sum = 0;
    qint64 produce = 0;
    qint64 monitor_times = 0;
    qint64 ok_num = 0;
    qint64 ok_rate = 0;
    qint64 not_ok_num = 0;
    qint64 not_ok_rate = 0;
    QMap<int, CNT_Path_Statistics_Alarm> m_Alarms;
};

struct CNT_Path_Statistics_Camera {
    QByteArray camera_id = "1";
    qint32 disalarm_timeout_time = 0;
    qint64 last_monitor_period = 0;   // the whole alarm total
    qint32 now_monitor_period = 0;
    qint32 average_monitor_period = 0;
    QMap<int, CNT_Path_Statistics_Detect> m_Detects;
};

struct CNT_Path_Statistics {
    CNT_Path_Statistics();

    bool m_Valid = true;
    QByteArray product_name = "no set";
    QByteArray product_serial = "1";
    qint32 products_num = 10000;
    qint64 start_utc = 0;
    qint64 real_produce = 0;
    qint64 utc_watch_total = 0;
    qint64 total_stop_alarm_timelen = 0;
    qint64 watch_count_total = 0;
    qint64 ng_count_total = 0;
    qint64 ng_notification_rate = 0;
    qint64 watch_circle = 0;
    QMap<int, CNT_Path_Statistics_Camera> m_Cameras;

    static QString Path() { return QStringLiteral("./cnt_net/data/Statistics"); }
    // Replaces the file whole (written aside, then renamed over); false and a
    // console line when it could not.
    bool SaveToFile(const char* data, int length);
};

struct CNT_Path_ManualStop {
    CNT_Path_ManualStop();
    // Back to the values of construction.
    void Reset();

    bool m_Valid = true;
    qint64 utc = 0;
    QByteArray stop_check_timeslot;
    qint32 stop_check_timelen = 0;   // minutes
    qint32 timeout_time = 0;
    QByteArray operator_id = "--";
    QByteArray disalarm_operator_id = "--";
    QByteArray stop_check_reason = "--";

    static QString Path() { return QStringLiteral("./cnt_net/data/ManualStop"); }
    bool SaveToFile(const char* data, int length);
    // The local time 1970-11-12 13:14:15 in UTC milliseconds.
    static qint64 StartUtc();
};

// A record file read whole; false when it is missing, unreadable or larger
// than kMaxRecordFile.
constexpr qint64 kMaxRecordFile = 4 * 1024 * 1024;
bool ReadRecordFile(const QString& path, QByteArray* text);
