/*
 * Gives the service's two stored records their starting values and moves their text to and from
 * disk. Both SaveToFile methods go through one helper that replaces the whole file at once, and
 * ReadRecordFile refuses anything above kMaxRecordFile.
 */
#include "network/cnt_records.h"

#include "network/netclock.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

bool SaveWhole(const QString& path, const char* data, int length)
{
    // A power cut in the middle leaves the old file or the new one, never a cut one.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "open %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return false;
    }
    if (length > 0 && f.write(data, length) != length) {
        std::fprintf(stderr, "write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        // Discards the temporary file, leaving the one at `path` as it was.
        f.cancelWriting();
        return false;
    }
    // Only commit puts the new content in place; a length of 0 gives an empty file.
    if (!f.commit()) {
        std::fprintf(stderr, "open %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return false;
    }
    return true;
}

}  // namespace

CNT_Path_Statistics::CNT_Path_Statistics()
    : start_utc(NetClock::nowUtc().toMSecsSinceEpoch())
{
}

bool CNT_Path_Statistics::SaveToFile(const char* data, int length)
{
    return SaveWhole(Path(), data, length);
}

CNT_Path_ManualStop::CNT_Path_ManualStop()
{
    Reset();
}

void CNT_Path_ManualStop::Reset()
{
    m_Valid = true;
    utc = StartUtc();
    stop_check_timeslot.clear();
    stop_check_timelen = 0;
    timeout_time = 0;
    operator_id = disalarm_operator_id = stop_check_reason = "--";
}

qint64 CNT_Path_ManualStop::StartUtc()
{
    // The date is local time, so the value depends on the time zone: at UTC+8 it is 05:14:15 UTC.
    return QDateTime(QDate(1970, 11, 12), QTime(13, 14, 15), Qt::LocalTime).toMSecsSinceEpoch();
}

bool CNT_Path_ManualStop::SaveToFile(const char* data, int length)
{
    return SaveWhole(Path(), data, length);
}

bool ReadRecordFile(const QString& path, QByteArray* text)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() > kMaxRecordFile)
        return false;
    *text = f.read(kMaxRecordFile + 1);
    // One byte more than the limit was requested, so a file that grew after the size test is still
    // noticed. `text` is filled even then, and must be ignored on false.
    return text->size() <= kMaxRecordFile;
}
