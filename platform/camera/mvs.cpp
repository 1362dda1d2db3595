/*
 * Serves the MV_CC_ calls from simulated cameras, turning opaque handles into Handle objects that
 * own a SimCam::Camera while open. The usual path is enumerate, create a handle, open, register a
 * callback, start grabbing; GrabLoop then renders frames on its own thread and passes them to the
 * callback until StopGrab joins it. gLock guards the tables shared by the handles, while each
 * handle's own lock keeps format and trigger changes apart from a frame being rendered. Features
 * are kept by name as numbers in the camera.
 */
#include "platform/camera/mvs.h"

#include "platform/camera/simcamera.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lives from MV_CC_CreateHandle to MV_CC_DestroyHandle, but cam is set only between open and
// close, so a handle can be closed and opened again.
struct Handle {
    MvsDeviceInfo device{};
    SimCam::Info info;
    std::unique_ptr<SimCam::Camera> cam;   // while open
    std::mutex lock;                       // format against the grabbing thread
    MvsImageCallBack callback = nullptr;
    void* user = nullptr;
    std::thread grab;
    std::atomic<bool> grabbing{false};
    SimCam::Range gain, sharp, gamma;
    unsigned frameNumber = 0;
};

std::mutex gLock;
std::set<Handle*> gHandles;
std::set<int> gOpenIndex;   // cameras opened exclusively
MvsDeviceInfo gDevices[kMvsMaxDevices];

// Looks the pointer up before anything is read through it, so one that is not in the set gives
// null. The lock ends with the return; the result stays usable only until the handle is destroyed.
Handle* Find(void* h)
{
    std::lock_guard<std::mutex> lock(gLock);
    auto* p = static_cast<Handle*>(h);
    return gHandles.count(p) ? p : nullptr;
}

// Declares d in the calling function and returns from that function when the handle is unknown or
// not open, so it belongs at the start of a body.
#define MVS_OPEN(h)                \
    Handle* d = Find(h);           \
    if (!d || !d->cam)             \
        return MV_E_HANDLE

// Puts three features at the middle of their ranges: with the fallback ranges, Gain is 8.5,
// Sharpness 50 and Gamma 2. Sharpness is halved as an integer, so 0 to 5 gives 2. The pixel format
// stays as it is.
void FactoryUserSet(Handle* d)
{
    SimCam::Camera& c = *d->cam;
    c.set("ExposureTime", 30000.0);
    c.set("Gain", d->gain.min + (d->gain.max - d->gain.min) / 2.0);
    c.set("Sharpness", d->sharp.min + (d->sharp.max - d->sharp.min) / 2);
    c.set("Gamma", d->gamma.min + (d->gamma.max - d->gamma.min) / 2.0);
    c.set("TriggerMode", 0);
    c.setTrigger(false);
}

void GrabLoop(Handle* d)
{
    std::vector<std::uint8_t> frame;
    while (d->grabbing) {
        int w = 0, h = 0;
        bool got;
        {
            // Covers the wait of up to 50 ms and the rendering, but ends before the callback,
            // which can therefore set features without blocking on a lock its own thread holds.
            std::lock_guard<std::mutex> lock(d->lock);
            got = d->cam->nextFrame(frame, w, h, 50);
        }
        if (!got || !d->callback)
            continue;
        MvsFrameInfo info{};
        info.width = static_cast<unsigned short>(w);
        info.height = static_cast<unsigned short>(h);
        info.pixelType = d->cam->format();
        info.frameNumber = ++d->frameNumber;
        info.frameLen = static_cast<unsigned>(frame.size());
        // The data and info belong to this loop and are reused or gone after the callback returns,
        // so a receiver must copy what it keeps.
        d->callback(frame.data(), &info, d->user);
    }
}

// Clears the flag, then waits for the loop to finish its current round, including a running
// callback. The callback must therefore not stop, close or destroy its own handle: the thread
// would join itself.
void StopGrab(Handle* d)
{
    d->grabbing = false;
    if (d->grab.joinable())
        d->grab.join();
}

}  // namespace

int MV_CC_EnumDevices(unsigned layers, MvsDeviceList* list)
{
    if (!list)
        return MV_E_PARAMETER;
    std::memset(list, 0, sizeof *list);
    if (!(layers & MV_GIGE_DEVICE))
        return MV_OK;
    const QVector<SimCam::Info> cams = SimCam::enumerate("mvs");
    std::lock_guard<std::mutex> lock(gLock);
    // i counts the cameras found while index keeps the folder number: with cam0 and cam2 present,
    // entries 0 and 1 carry index 0 and 2.
    for (int i = 0; i < cams.size(); ++i) {
        // The list points into this static table, so the caller frees nothing, and the next
        // enumeration overwrites the entries.
        MvsDeviceInfo& dev = gDevices[i];
        std::memset(&dev, 0, sizeof dev);
        dev.transportLayer = MV_GIGE_DEVICE;
        dev.gige.currentIp = 0xC0A80164u + static_cast<unsigned>(cams[i].index);   // 192.168.1.100 + k
        std::snprintf(dev.gige.modelName, sizeof dev.gige.modelName, "%s",
                      (cams[i].model.isEmpty() ? QStringLiteral("MV-SIM-C") : cams[i].model).toUtf8().constData());
        std::snprintf(dev.gige.serialNumber, sizeof dev.gige.serialNumber, "%s", cams[i].serial.toLatin1().constData());
        dev.index = cams[i].index;
        list->devices[list->count++] = &dev;
    }
    return MV_OK;
}

int MV_CC_CreateHandle(void** handle, const MvsDeviceInfo* device)
{
    if (!handle || !device)
        return MV_E_PARAMETER;
    for (const SimCam::Info& info : SimCam::enumerate("mvs")) {
        if (info.index != device->index)
            continue;
        auto* d = new Handle();
        d->device = *device;
        d->info = info;
        d->gain = SimCam::range(info.folder, "gain", {0, 17});
        d->sharp = SimCam::range(info.folder, "sharp", {0, 100});
        d->gamma = SimCam::range(info.folder, "gamma", {0, 4});
        std::lock_guard<std::mutex> lock(gLock);
        gHandles.insert(d);
        *handle = d;
        return MV_OK;
    }
    return MV_E_NODATA;
}

int MV_CC_DestroyHandle(void* handle)
{
    Handle* d = Find(handle);
    if (!d)
        return MV_E_HANDLE;
    // Close first: it joins the grabbing thread, which still uses d, and it takes gLock itself, so
    // it cannot run under the lock below. Its error for a handle that is not open is ignored.
    MV_CC_CloseDevice(handle);
    std::lock_guard<std::mutex> lock(gLock);
    gHandles.erase(d);
    delete d;
    return MV_OK;
}

int MV_CC_OpenDevice(void* handle, unsigned, unsigned short)
{
    Handle* d = Find(handle);
    if (!d)
        return MV_E_HANDLE;
    if (d->cam)
        return MV_E_ACCESS_DENIED;
    {
        std::lock_guard<std::mutex> lock(gLock);
        // Several handles may exist for one camera, but the first to open reserves the index and
        // the others are refused until it closes.
        if (gOpenIndex.count(d->info.index))
            return MV_E_ACCESS_DENIED;
        gOpenIndex.insert(d->info.index);
    }
    d->cam = std::make_unique<SimCam::Camera>(d->info);
    FactoryUserSet(d);
    return MV_OK;
}

int MV_CC_CloseDevice(void* handle)
{
    Handle* d = Find(handle);
    if (!d || !d->cam)
        return MV_E_HANDLE;
    // The thread uses d->cam, so it must be joined before the camera is released; the index is
    // given back last.
    StopGrab(d);
    d->cam.reset();
    std::lock_guard<std::mutex> lock(gLock);
    gOpenIndex.erase(d->info.index);
    return MV_OK;
}

int MV_CC_SetEnumValue(void* handle, const char* name, unsigned value)
{
    MVS_OPEN(handle);
    const std::string n(name ? name : "");
    // Waits for a frame in progress, so the format cannot change halfway through rendering.
    std::lock_guard<std::mutex> lock(d->lock);
    if (n == "PixelFormat") {
        if (value != PixelType_Gvsp_Mono8 && value != PixelType_Gvsp_BayerRG8)
            return MV_E_SUPPORT;
        d->cam->setFormat(value);
    } else if (n == "TriggerMode") {
        d->cam->setTrigger(value == 1);
    } else if (n != "UserSetSelector" && n != "TriggerSource" && n != "ExposureMode" && n != "ExposureAuto"
               && n != "GainAuto" && n != "BalanceWhiteAuto") {
        return MV_E_SUPPORT;
    }
    d->cam->set(n, value);
    return MV_OK;
}

int MV_CC_GetEnumValue(void* handle, const char* name, MvsEnumValue* value)
{
    MVS_OPEN(handle);
    if (!name || !value)
        return MV_E_PARAMETER;
    const std::string n(name);
    // The format comes from the camera because it has a value before the first set; other names
    // never set read as 0.
    value->cur = n == "PixelFormat" ? d->cam->format() : static_cast<unsigned>(d->cam->get(n));
    return MV_OK;
}

int MV_CC_SetBoolValue(void* handle, const char* name, bool value)
{
    MVS_OPEN(handle);
    if (!name)
        return MV_E_PARAMETER;
    d->cam->set(name, value ? 1 : 0);
    return MV_OK;
}

int MV_CC_GetBoolValue(void* handle, const char* name, bool* value)
{
    MVS_OPEN(handle);
    if (!name || !value)
        return MV_E_PARAMETER;
    *value = d->cam->get(name) != 0.0;
    return MV_OK;
}

int MV_CC_SetFloatValue(void* handle, const char* name, float value)
{
    MVS_OPEN(handle);
    if (!name)
        return MV_E_PARAMETER;
    // Stored as given, whatever the name: ranges are reported by the getter and not applied here.
    d->cam->set(name, value);
    return MV_OK;
}

int MV_CC_GetFloatValue(void* handle, const char* name, MvsFloatValue* value)
{
    MVS_OPEN(handle);
    if (!name || !value)
        return MV_E_PARAMETER;
    const std::string n(name);
    value->cur = static_cast<float>(d->cam->get(n));
    value->min = 0.0f;
    value->max = 1e7f;
    if (n == "Gain") {
        value->min = static_cast<float>(d->gain.min);
        value->max = static_cast<float>(d->gain.max);
    } else if (n == "Gamma") {
        value->min = static_cast<float>(d->gamma.min);
        value->max = static_cast<float>(d->gamma.max);
    }
    return MV_OK;
}

int MV_CC_SetIntValue(void* handle, const char* name, std::int64_t value)
{
    MVS_OPEN(handle);
    if (!name)
        return MV_E_PARAMETER;
    d->cam->set(name, static_cast<double>(value));
    return MV_OK;
}

int MV_CC_GetIntValue(void* handle, const char* name, MvsIntValue* value)
{
    MVS_OPEN(handle);
    if (!name || !value)
        return MV_E_PARAMETER;
    const std::string n(name);
    value->inc = 1;
    value->min = 0;
    value->max = 1 << 20;
    // Sizes date from MV_CC_CreateHandle; a picture of another size put in later does not change
    // them.
    if (n == "WidthMax" || n == "Width")
        value->cur = d->info.width;
    else if (n == "HeightMax" || n == "Height")
        value->cur = d->info.height;
    else if (n == "Sharpness") {
        value->cur = static_cast<std::int64_t>(d->cam->get(n));
        value->min = d->sharp.min;
        value->max = d->sharp.max;
    } else
        value->cur = static_cast<std::int64_t>(d->cam->get(n));
    return MV_OK;
}

int MV_CC_GetStringValue(void* handle, const char* name, MvsStringValue* value)
{
    MVS_OPEN(handle);
    if (!name || !value)
        return MV_E_PARAMETER;
    if (std::string(name) != "DeviceModelName")
        return MV_E_SUPPORT;
    std::memset(value->cur, 0, sizeof value->cur);
    std::snprintf(value->cur, sizeof value->cur, "%s", d->device.gige.modelName);
    return MV_OK;
}

int MV_CC_SetCommandValue(void* handle, const char* name)
{
    MVS_OPEN(handle);
    if (!name || std::string(name) != "UserSetLoad")
        return MV_E_SUPPORT;
    // FactoryUserSet switches the trigger mode, which the grabbing thread reads in frameDue.
    std::lock_guard<std::mutex> lock(d->lock);
    FactoryUserSet(d);
    return MV_OK;
}

int MV_CC_RegisterImageCallBack(void* handle, MvsImageCallBack callback, void* user)
{
    MVS_OPEN(handle);
    // Register before MV_CC_StartGrabbing; starting the thread then makes both fields visible to
    // GrabLoop.
    d->callback = callback;
    d->user = user;
    return MV_OK;
}

int MV_CC_StartGrabbing(void* handle)
{
    MVS_OPEN(handle);
    if (!d->grabbing) {
        if (d->grab.joinable())
            d->grab.join();
        // Must be true before the thread starts, or GrabLoop could end at once.
        d->grabbing = true;
        d->grab = std::thread(GrabLoop, d);
    }
    return MV_OK;
}

int MV_CC_StopGrabbing(void* handle)
{
    MVS_OPEN(handle);
    StopGrab(d);
    return MV_OK;
}

int MV_CC_ConvertPixelType(void* handle, MvsConvertParam* p)
{
    if (!Find(handle) || !p || !p->src || !p->dst)
        return MV_E_PARAMETER;
    const int w = p->width, h = p->height;
    const size_t n = static_cast<size_t>(w) * h;
    // The source needs one byte a pixel and the result three: 1920 x 1080 takes 2073600 bytes in
    // and 6220800 out.
    if (p->dstPixelType != PixelType_Gvsp_RGB8_Packed || p->dstBufferSize < n * 3 || p->srcLen < n)
        return MV_E_PARAMETER;
    unsigned char* o = p->dst;
    if (p->srcPixelType == PixelType_Gvsp_Mono8) {
        for (size_t i = 0; i < n; ++i)
            o[3 * i] = o[3 * i + 1] = o[3 * i + 2] = p->src[i];
    } else if (p->srcPixelType == PixelType_Gvsp_BayerRG8) {
        // Each 2x2 cell R G / G B gives its colour to its four pixels.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Clearing the low bit finds the corner of the cell: in a 4 x 4 picture, pixel (3,
                // 1) belongs to the cell at (2, 0).
                const int cx = std::min(x & ~1, w - 2 < 0 ? 0 : w - 2);
                const int cy = std::min(y & ~1, h - 2 < 0 ? 0 : h - 2);
                auto at = [&](int dx, int dy) {
                    const int xx = std::min(cx + dx, w - 1), yy = std::min(cy + dy, h - 1);
                    return static_cast<int>(p->src[static_cast<size_t>(yy) * w + xx]);
                };
                unsigned char* px = o + (static_cast<size_t>(y) * w + x) * 3;
                px[0] = static_cast<unsigned char>(at(0, 0));
                // The cell has two greens; adding 1 rounds their mean up at a half, so 100 and 101
                // give 101.
                px[1] = static_cast<unsigned char>((at(1, 0) + at(0, 1) + 1) / 2);
                px[2] = static_cast<unsigned char>(at(1, 1));
            }
        }
    } else {
        return MV_E_SUPPORT;
    }
    p->dstLen = static_cast<unsigned>(n * 3);
    return MV_OK;
}

int MV_CC_SetBalanceWhiteAuto(void* handle, unsigned mode)
{
    MVS_OPEN(handle);
    d->cam->set("BalanceWhiteAuto", mode);
    // Each call with mode 2 raises a counter that reads as 0 while unset, so repeated requests
    // show in its value.
    if (mode == 2)
        d->cam->set("BalanceWhiteOnce", d->cam->get("BalanceWhiteOnce") + 1);
    return MV_OK;
}

int MV_CC_GetExposureTime(void* handle, MvsFloatValue* v)
{
    return MV_CC_GetFloatValue(handle, "ExposureTime", v);
}

int MV_CC_GetGain(void* handle, MvsFloatValue* v)
{
    return MV_CC_GetFloatValue(handle, "Gain", v);
}

int MV_CC_GetSharpness(void* handle, MvsIntValue* v)
{
    return MV_CC_GetIntValue(handle, "Sharpness", v);
}

int MV_CC_GetGamma(void* handle, MvsFloatValue* v)
{
    return MV_CC_GetFloatValue(handle, "Gamma", v);
}
