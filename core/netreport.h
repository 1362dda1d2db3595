#pragma once
// What the stored data and the screens report to the plant network service.
// The service lives above this layer: it installs these calls when it is made,
// and each call tests the reporting switch and the service's state itself.
// With nothing installed (no service) every call does nothing.

class QDateTime;
class QString;

namespace NetReport {

struct Hooks {
    // An operation-log record (queued also while no client is connected).
    void (*record)(const QDateTime& time, const QString& user, const QString& text);
    // The parameter record in force was saved.
    void (*param)();
    // The regions of one camera slot and detection were saved.
    void (*regions)(int camera, int detection);
    // A template or ignore-map image file was written (absolute path).
    void (*tempPic)(const QString& path);
    // A template file was deleted (1-based camera and detection, file name).
    void (*delTempPic)(int camera, int detection, const QString& name);
    // The archiver wrote a result image: its absolute path and the same path
    // under "." (called on the archiver's thread).
    void (*alarmPic)(const QString& path, const QString& relative);
};

// Null removes the hooks.
void Install(const Hooks* hooks);

void Record(const QDateTime& time, const QString& user, const QString& text);
void Param();
void Regions(int camera, int detection);
void TempPic(const QString& path);
void DelTempPic(int camera, int detection, const QString& name);
void AlarmPic(const QString& path, const QString& relative);

}  // namespace NetReport
