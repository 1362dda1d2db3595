/*
 * Answers the camera calls from simulated cameras, keeping the settings of each open one in a
 * Device. CameraInit puts the Device in a map under a new handle, and the later calls look it up
 * there through MIND_DEVICE. Some settings are only stored and read back, others are passed on to
 * the simulated camera. Frames go from nextFrame() into the Device's raw buffer, which is lent to
 * one caller at a time. Two locks are in play: gLock for the map, and the Device's own for format,
 * window, mirror, trigger and the lent buffer.
 */
#include "platform/camera/mindvision.h"

#include "platform/camera/simcamera.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// State of one open camera. gOpen owns it, so it lives from CameraInit to CameraUnInit.
struct Device {
    explicit Device(const SimCam::Info& i) : cam(i) {}
    SimCam::Camera cam;
    std::mutex lock;   // format and window against a waiting frame request
    // Atomic because CameraPlay and CameraStop write it without the lock, which a frame request
    // may be holding for its whole timeout.
    std::atomic<bool> playing{false};
    int trigger = 0;
    int ae = 0;
    int aeTarget = 0;
    double aeMin = 0.0, aeMax = 0.0;
    int antiFlick = 0;
    int speed = 0;
    int sharp = 0, contrast = 0, gamma = 0, gain = 0;
    // In microseconds, so 30 ms.
    double exposure = 30000.0;
    unsigned isp = CAMERA_MEDIA_TYPE_MONO8;
    SimCam::Range gainRange, sharpRange, contrastRange, gammaRange;
    MindResolution resolution{};
    // Backs the pointer given out by CameraGetImageBuffer; refilling it may move the data, hence
    // rawOut.
    std::vector<unsigned char> raw;
    bool rawOut = false;   // raw handed out and not yet released, under lock
};

// Guards gOpen and gNext, not the fields of a Device.
std::mutex gLock;
std::map<CameraHandle, std::unique_ptr<Device>> gOpen;
CameraHandle gNext = 1;

// The lock covers only the lookup. The pointer is good until CameraUnInit erases the handle, so no
// other call on that handle may still be running then.
Device* Find(CameraHandle h)
{
    std::lock_guard<std::mutex> lock(gLock);
    auto it = gOpen.find(h);
    return it == gOpen.end() ? nullptr : it->second.get();
}

// Needs the ranges filled in first, since each value is the middle of its range: 0 to 256 gives
// 128. Window, trigger, mirror and format are not touched.
void FactoryValues(Device* d)
{
    auto mid = [](const SimCam::Range& r) { return r.min + (r.max - r.min) / 2; };
    d->gain = mid(d->gainRange);
    d->sharp = mid(d->sharpRange);
    d->contrast = mid(d->contrastRange);
    d->gamma = mid(d->gammaRange);
    d->exposure = 30000.0;
    d->ae = 0;
}

// Preset i is (24 - i)/24 of the sensor, rounded down to a multiple of 8 and centred. For 1280 x
// 1024 and i = 1, 1226 becomes 1224 and 981 becomes 976, with offsets 28 and 24 and the
// description "1224X976".
MindResolution Preset(int i, int w, int h)
{
    MindResolution r{};
    r.index = i;
    r.width = r.fovWidth = (w * (24 - i) / 24) & ~7;
    r.height = r.fovHeight = (h * (24 - i) / 24) & ~7;
    r.offsetX = (w - r.width) / 2;
    r.offsetY = (h - r.height) / 2;
    std::snprintf(r.description, sizeof r.description, "%dX%d", r.width, r.height);
    return r;
}

// With automatic exposure on, the camera settles on the exposure (us) and
// analog gain of the folder's "ae" file; without the file it keeps its values.
void Settle(Device* d)
{
    if (!d->ae)
        return;
    QFile f(d->cam.info().folder + QStringLiteral("/ae"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    // The file holds the exposure and then the gain, parted by a space: "12000 64" sets 12000 us
    // and gain 64. Each is taken only if it parses, so a missing gain leaves the old one.
    const QStringList w = QString::fromLatin1(f.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool a = false, b = false;
    const double us = w.value(0).toDouble(&a);
    const int gain = w.value(1).trimmed().toInt(&b);
    if (a)
        d->exposure = us;
    if (b)
        d->gain = gain;
}

// Declares `d` and may return from the calling function, so it has to stand as a statement of its
// own at the top of a function that returns a status.
#define MIND_DEVICE(h)        \
    Device* d = Find(h);      \
    if (!d)                   \
        return CAMERA_STATUS_NO_DEVICE

}  // namespace

int CameraSdkInit(int)
{
    return CAMERA_STATUS_SUCCESS;
}

int CameraUSBDeviceInit()
{
    return CAMERA_STATUS_SUCCESS;
}

const char* CameraSdkGetVersionString()
{
    return "SimMind 2.1.0";
}

// On entry `count` is the room in `list`, on return the number filled in. With room for 16 and
// three cameras it becomes 3; with no camera it becomes 0 and the status is
// CAMERA_STATUS_NO_DEVICE.
int CameraEnumerateDevice(MindDevInfo* list, int* count)
{
    if (!list || !count)
        return CAMERA_STATUS_FAILED;
    const QVector<SimCam::Info> cams = SimCam::enumerate("mindvision");
    const int n = std::min<int>(std::min(*count, kMindMaxDevices), cams.size());
    for (int i = 0; i < n; ++i) {
        // Zeroed first, so the bytes behind each text are 0; snprintf cuts a long name or serial
        // to fit and still ends it.
        std::memset(&list[i], 0, sizeof list[i]);
        std::snprintf(list[i].acFriendlyName, sizeof list[i].acFriendlyName, "%s",
                      (cams[i].model.isEmpty() ? QStringLiteral("MV-SIM") : cams[i].model).toUtf8().constData());
        std::snprintf(list[i].acSn, sizeof list[i].acSn, "%s", cams[i].serial.toLatin1().constData());
        list[i].index = cams[i].index;
    }
    *count = n;
    return n > 0 ? CAMERA_STATUS_SUCCESS : CAMERA_STATUS_NO_DEVICE;
}

// Finds the camera by the record's index alone; the load mode and team are ignored.
int CameraInit(MindDevInfo* device, int, int, CameraHandle* handle)
{
    if (!device || !handle)
        return CAMERA_STATUS_FAILED;
    // Listed afresh, so a record whose camera is no longer there ends in CAMERA_STATUS_NO_DEVICE.
    for (const SimCam::Info& info : SimCam::enumerate("mindvision")) {
        if (info.index != device->index)
            continue;
        // Held from the busy check to the insert, so two threads cannot both open the same camera.
        std::lock_guard<std::mutex> lock(gLock);
        for (auto& [h, open] : gOpen)
            if (open->cam.info().index == info.index)
                return CAMERA_STATUS_BUSY;
        auto d = std::make_unique<Device>(info);
        d->gainRange = SimCam::range(info.folder, "gain", {0, 256});
        d->sharpRange = SimCam::range(info.folder, "sharp", {0, 100});
        d->contrastRange = SimCam::range(info.folder, "contrast", {0, 200});
        d->gammaRange = SimCam::range(info.folder, "gamma", {0, 250});
        // Comes after the four ranges, whose middles it takes.
        FactoryValues(d.get());
        d->resolution = Preset(0, info.width, info.height);
        d->resolution.index = 0;
        *handle = gNext++;
        gOpen[*handle] = std::move(d);
        return CAMERA_STATUS_SUCCESS;
    }
    return CAMERA_STATUS_NO_DEVICE;
}

// Erasing destroys the Device with its raw buffer, so a frame pointer still held by the caller
// ends here as well.
int CameraUnInit(CameraHandle handle)
{
    std::lock_guard<std::mutex> lock(gLock);
    return gOpen.erase(handle) ? CAMERA_STATUS_SUCCESS : CAMERA_STATUS_NO_DEVICE;
}

int CameraGetCapability(CameraHandle handle, MindCapability* cap)
{
    MIND_DEVICE(handle);
    if (!cap)
        return CAMERA_STATUS_FAILED;
    std::memset(cap, 0, sizeof *cap);
    const SimCam::Info& info = d->cam.info();
    // The sensor's size as it is, while the presets are rounded: a width of 1300 is listed here,
    // but preset 0 is 1296 wide.
    cap->maxWidth = info.width;
    cap->maxHeight = info.height;
    cap->monoSensor = info.mono ? 1 : 0;
    cap->gain = {d->gainRange.min, d->gainRange.max};
    cap->sharpness = {d->sharpRange.min, d->sharpRange.max};
    cap->contrast = {d->contrastRange.min, d->contrastRange.max};
    cap->gamma = {d->gammaRange.min, d->gammaRange.max};
    cap->presetCount = kMindPresets;
    for (int i = 0; i < kMindPresets; ++i)
        cap->presets[i] = Preset(i, info.width, info.height);
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetImageResolution(CameraHandle handle, const MindResolution* r)
{
    MIND_DEVICE(handle);
    if (!r)
        return CAMERA_STATUS_FAILED;
    // CameraGetImageBuffer holds this lock while it waits for a frame, so a change of window can
    // take as long as that timeout.
    std::lock_guard<std::mutex> lock(d->lock);
    d->resolution = *r;
    d->cam.setWindow(r->offsetX, r->offsetY, r->width, r->height);
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetImageResolution(CameraHandle handle, MindResolution* r)
{
    MIND_DEVICE(handle);
    if (!r)
        return CAMERA_STATUS_FAILED;
    *r = d->resolution;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetWbMode(CameraHandle handle, int automatic)
{
    MIND_DEVICE(handle);
    d->cam.set("wbauto", automatic);
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetIspOutFormat(CameraHandle handle, unsigned format)
{
    MIND_DEVICE(handle);
    if (format != CAMERA_MEDIA_TYPE_MONO8 && format != CAMERA_MEDIA_TYPE_RGB8)
        return CAMERA_STATUS_FAILED;
    // The stored format and the camera's must change together, because the frame head reports the
    // stored one.
    std::lock_guard<std::mutex> lock(d->lock);
    d->isp = format;
    d->cam.setFormat(format == CAMERA_MEDIA_TYPE_RGB8 ? SimCam::kRGB8 : SimCam::kMono8);
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetIspOutFormat(CameraHandle handle, unsigned* format)
{
    // A null pointer is accepted here and the call still succeeds, unlike in
    // CameraGetImageResolution.
    MIND_DEVICE(handle);
    if (format)
        *format = d->isp;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetMonochrome(CameraHandle handle, int on)
{
    MIND_DEVICE(handle);
    d->cam.set("monochrome", on);
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetMediaType(CameraHandle handle, int index)
{
    MIND_DEVICE(handle);
    d->cam.set("mediatype", index);
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetMirror(CameraHandle handle, int direction, int on)
{
    MIND_DEVICE(handle);
    std::lock_guard<std::mutex> lock(d->lock);
    // Any direction other than 0 counts as 1, here and in CameraGetMirror.
    d->cam.setMirror(direction ? 1 : 0, on != 0);
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetMirror(CameraHandle handle, int direction, int* on)
{
    MIND_DEVICE(handle);
    if (on)
        *on = d->cam.mirror(direction ? 1 : 0) ? 1 : 0;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetFrameSpeed(CameraHandle handle, int speed)
{
    MIND_DEVICE(handle);
    d->speed = speed;
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetFrameSpeed(CameraHandle handle, int* speed)
{
    MIND_DEVICE(handle);
    if (speed)
        *speed = d->speed;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetTriggerMode(CameraHandle handle, int mode)
{
    MIND_DEVICE(handle);
    std::lock_guard<std::mutex> lock(d->lock);
    // The mode is kept as given, but the camera learns only on or off: mode 2 reads back as 2 and
    // switches the trigger on.
    d->trigger = mode;
    d->cam.setTrigger(mode != 0);
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetTriggerMode(CameraHandle handle, int* mode)
{
    MIND_DEVICE(handle);
    if (mode)
        *mode = d->trigger;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetAeState(CameraHandle handle, int automatic)
{
    MIND_DEVICE(handle);
    // Switching off keeps what the automatic exposure settled on.
    Settle(d);
    // Set after Settle, which does nothing once ae is 0; the other way round, switching off would
    // lose the settled exposure and gain.
    d->ae = automatic;
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetAeState(CameraHandle handle, int* automatic)
{
    MIND_DEVICE(handle);
    if (automatic)
        *automatic = d->ae;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetAeTarget(CameraHandle handle, int target)
{
    MIND_DEVICE(handle);
    d->aeTarget = target;
    d->cam.set("aetarget", target);
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetAeExposureRange(CameraHandle handle, double minUs, double maxUs)
{
    MIND_DEVICE(handle);
    // Equal limits are accepted; a reversed pair is refused and the old range stays.
    if (maxUs < minUs)
        return CAMERA_STATUS_FAILED;
    d->aeMin = minUs;
    d->aeMax = maxUs;
    d->cam.set("aemin", minUs);
    d->cam.set("aemax", maxUs);
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetAntiFlick(CameraHandle handle, int on)
{
    MIND_DEVICE(handle);
    d->antiFlick = on;
    d->cam.set("antiflick", on);
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetExposureTime(CameraHandle handle, double us)
{
    MIND_DEVICE(handle);
    // With automatic exposure on, the next Settle replaces this value if the "ae" file gives one.
    d->exposure = us;
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetExposureTime(CameraHandle handle, double* us)
{
    MIND_DEVICE(handle);
    // Read here rather than in the background, so the caller sees what the "ae" file says at this
    // moment.
    Settle(d);
    if (us)
        *us = d->exposure;
    return CAMERA_STATUS_SUCCESS;
}

int CameraCommonCall(CameraHandle handle, const char* command, char* result, unsigned resultSize)
{
    MIND_DEVICE(handle);
    if (!command)
        return CAMERA_STATUS_FAILED;
    // Commands are compared as whole strings, so another spacing or spelling gives
    // CAMERA_STATUS_FAILED.
    const std::string c(command);
    if (c == "set_awdr_enable(true)")
        d->cam.set("awdr", 1);
    else if (c == "set_awdr_enable(false)")
        d->cam.set("awdr", 0);
    else if (c == "get_awdr_enable()") {
        // Room is needed for a digit and the closing zero; with less, the call succeeds and
        // `result` is left alone.
        if (result && resultSize > 1)
            std::snprintf(result, resultSize, "%d", static_cast<int>(d->cam.get("awdr")));
    } else
        return CAMERA_STATUS_FAILED;
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetAeAnalogGainRange(CameraHandle handle, int* min, int* max)
{
    MIND_DEVICE(handle);
    if (min)
        *min = d->gainRange.min;
    if (max)
        *max = d->gainRange.max;
    return CAMERA_STATUS_SUCCESS;
}

namespace {
// std::clamp is undefined for a reversed range, so such a range lets the value through. With 0 to
// 100, 130 becomes 100 and -5 becomes 0.
int Clamp(const SimCam::Range& r, int v)
{
    return r.max >= r.min ? std::clamp(v, r.min, r.max) : v;
}
}  // namespace

int CameraSetAnalogGain(CameraHandle handle, int gain)
{
    MIND_DEVICE(handle);
    // A value out of range is limited, not refused, so the caller must read it back to learn what
    // was set.
    d->gain = Clamp(d->gainRange, gain);
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetAnalogGain(CameraHandle handle, int* gain)
{
    MIND_DEVICE(handle);
    Settle(d);
    if (gain)
        *gain = d->gain;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetSharpness(CameraHandle handle, int v)
{
    MIND_DEVICE(handle);
    d->sharp = Clamp(d->sharpRange, v);
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetSharpness(CameraHandle handle, int* v)
{
    MIND_DEVICE(handle);
    if (v)
        *v = d->sharp;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetContrast(CameraHandle handle, int v)
{
    MIND_DEVICE(handle);
    d->contrast = Clamp(d->contrastRange, v);
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetContrast(CameraHandle handle, int* v)
{
    MIND_DEVICE(handle);
    if (v)
        *v = d->contrast;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetGamma(CameraHandle handle, int v)
{
    MIND_DEVICE(handle);
    d->gamma = Clamp(d->gammaRange, v);
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetGamma(CameraHandle handle, int* v)
{
    MIND_DEVICE(handle);
    if (v)
        *v = d->gamma;
    return CAMERA_STATUS_SUCCESS;
}

int CameraSetOnceWB(CameraHandle handle)
{
    MIND_DEVICE(handle);
    // Counts the requests, so that a repeated one still changes the stored value.
    d->cam.set("oncewb", d->cam.get("oncewb") + 1);
    return CAMERA_STATUS_SUCCESS;
}

int CameraLoadParameter(CameraHandle handle, int group)
{
    MIND_DEVICE(handle);
    // Other groups succeed and change nothing.
    if (group == kMindFactoryGroup)
        FactoryValues(d);
    return CAMERA_STATUS_SUCCESS;
}

int CameraReadSN(CameraHandle handle, unsigned char* buffer, int)
{
    MIND_DEVICE(handle);
    if (!buffer || !d->cam.present())
        return CAMERA_STATUS_NO_DEVICE;
    // The serial lives in the camera: read it from the folder each time.
    QFile f(d->cam.info().folder + QStringLiteral("/serial"));
    // If the file can't be opened, the serial known since CameraInit is used.
    QByteArray sn = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed()
                                                 : d->cam.info().serial.toLatin1();
    // The caller's buffer must hold 32 bytes. At most 31 are copied, so a zero is left at the end.
    std::memset(buffer, 0, 32);
    std::memcpy(buffer, sn.constData(), std::min<int>(sn.size(), 31));
    return CAMERA_STATUS_SUCCESS;
}

int CameraGetImageBuffer(CameraHandle handle, MindFrameHead* head, unsigned char** raw, unsigned timeoutMs)
{
    MIND_DEVICE(handle);
    if (!head || !raw)
        return CAMERA_STATUS_FAILED;
    // The buffer is asked for and handed out under one lock: a second thread
    // asking while it is out waits for its release, never refills it.
    std::unique_lock<std::mutex> lock(d->lock);
    // Not playing, or buffer still lent out: the caller gets a time-out and may ask again. The
    // lock is let go first so that a release can get in, and the short sleep keeps a polling loop
    // from spinning; a timeout of 1000 sleeps 20 ms, one of 5 sleeps 5 ms.
    if (!d->playing || d->rawOut) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 20u)));
        return CAMERA_STATUS_TIME_OUT;
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> frame;
    // Waits with the lock held, so format and window cannot change between the request and the
    // head filled in below.
    if (!d->cam.nextFrame(frame, w, h, static_cast<int>(timeoutMs)))
        return CAMERA_STATUS_TIME_OUT;
    d->raw.assign(frame.begin(), frame.end());
    // Set only once a frame has arrived, so a time-out needs no release.
    d->rawOut = true;
    head->width = w;
    head->height = h;
    head->mediaType = d->isp;
    head->bytes = static_cast<unsigned>(d->raw.size());
    *raw = d->raw.data();
    return CAMERA_STATUS_SUCCESS;
}

int CameraImageProcess(CameraHandle handle, unsigned char* raw, unsigned char* out, MindFrameHead* head)
{
    MIND_DEVICE(handle);
    // Only the pointer lent by CameraGetImageBuffer is accepted.
    if (!raw || !out || !head || raw != d->raw.data())
        return CAMERA_STATUS_FAILED;
    // A plain copy, since the camera was already told the output format. `out` needs room for
    // head->bytes.
    std::memcpy(out, raw, std::min<size_t>(head->bytes, d->raw.size()));
    return CAMERA_STATUS_SUCCESS;
}

int CameraReleaseImageBuffer(CameraHandle handle, unsigned char* raw)
{
    MIND_DEVICE(handle);
    std::lock_guard<std::mutex> lock(d->lock);
    // With a wrong pointer the buffer stays lent out, and frame requests go on timing out until
    // the right one comes back.
    if (raw != d->raw.data())
        return CAMERA_STATUS_FAILED;
    d->rawOut = false;
    return CAMERA_STATUS_SUCCESS;
}

int CameraPlay(CameraHandle handle)
{
    MIND_DEVICE(handle);
    d->playing = true;
    return CAMERA_STATUS_SUCCESS;
}

int CameraStop(CameraHandle handle)
{
    MIND_DEVICE(handle);
    // Stops new requests only; one already waiting in nextFrame() runs to its end.
    d->playing = false;
    return CAMERA_STATUS_SUCCESS;
}
