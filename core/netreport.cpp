/*
 * Passes reports from the lower layers to whichever hook table is installed, on the caller's own
 * thread. A missing table or a null member drops the report without queuing it.
 */
#include "core/netreport.h"

#include <atomic>

namespace NetReport {
namespace {
// Only the pointer is kept, so the table must outlive its use. Atomic because AlarmPic comes from
// the archiver's thread.
std::atomic<const Hooks*> gHooks{nullptr};
}  // namespace

void Install(const Hooks* hooks)
{
    gHooks.store(hooks);
}

void Record(const QDateTime& time, const QString& user, const QString& text)
{
    // Loaded once, so a concurrent Install(nullptr) cannot fall between test and call.
    const Hooks* h = gHooks.load();
    if (h && h->record)
        h->record(time, user, text);
}

void Param()
{
    const Hooks* h = gHooks.load();
    if (h && h->param)
        h->param();
}

void Regions(int camera, int detection)
{
    const Hooks* h = gHooks.load();
    if (h && h->regions)
        h->regions(camera, detection);
}

void TempPic(const QString& path)
{
    const Hooks* h = gHooks.load();
    if (h && h->tempPic)
        h->tempPic(path);
}

void DelTempPic(int camera, int detection, const QString& name)
{
    const Hooks* h = gHooks.load();
    if (h && h->delTempPic)
        h->delTempPic(camera, detection, name);
}

void AlarmPic(const QString& path, const QString& relative)
{
    const Hooks* h = gHooks.load();
    if (h && h->alarmPic)
        h->alarmPic(path, relative);
}

}  // namespace NetReport
