/*
 * Keeps open cameras in a table from handle to Device and copies their frames into image memory
 * the caller has allocated. After is_InitCamera, the caller sets the size with is_AOI, allocates
 * and activates memory, then calls is_CaptureVideo, whose thread runs LiveLoop and overwrites the
 * active memory with each matching frame until StopLive joins it. gLock guards the table, and
 * memLock guards one device's memories against its thread. Exposure, gains and pixel clock are
 * only remembered for reading back.
 */
#include "platform/camera/ueye.h"

#include "platform/camera/simcamera.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Memory {
    std::unique_ptr<char[]> data;
    int width = 0;
    int height = 0;
    int bpp = 0;
};

// The live thread must be joined before this is destroyed, as a joinable std::thread ends the
// program in its destructor.
struct Device {
    explicit Device(const SimCam::Info& info) : cam(info) {}
    SimCam::Camera cam;
    std::map<int, Memory> memories;
    int active = 0;
    std::thread live;
    std::atomic<bool> running{false};
    std::mutex memLock;   // memories against the live thread
    int gains[4] = {0, 0, 0, 0};
    int pixelClock = 0;
    double exposure = 0.0;
};

std::mutex gLock;
std::map<HIDS, std::unique_ptr<Device>> gOpen;
// Starts at 1 because 0 in Device::active means that no memory is active.
int gNextMemId = 1;

// The table keeps ownership, so the pointer is good only until is_ExitCamera for this handle.
Device* Find(HIDS h)
{
    std::lock_guard<std::mutex> lock(gLock);
    auto it = gOpen.find(h);
    return it == gOpen.end() ? nullptr : it->second.get();
}

// The flag goes first, since the join waits for LiveLoop to notice it, which can take about 50 ms
// when no frame comes.
void StopLive(Device* d)
{
    d->running = false;
    if (d->live.joinable())
        d->live.join();
}

void LiveLoop(Device* d)
{
    std::vector<std::uint8_t> frame;
    while (d->running) {
        int w = 0, h = 0;
        // Waiting and rendering happen outside memLock, so memory calls wait only for a copy.
        if (!d->cam.nextFrame(frame, w, h, 50))
            continue;
        std::lock_guard<std::mutex> lock(d->memLock);
        // Looked up for each frame, so a newly activated memory takes effect on the next one and a
        // freed one is not written.
        auto it = d->memories.find(d->active);
        // A frame goes only into memory of its own size.
        if (it != d->memories.end() && it->second.width == w && it->second.height == h && it->second.bpp == 8)
            std::memcpy(it->second.data.get(), frame.data(), frame.size());
    }
}

}  // namespace

int is_GetNumberOfCameras(int* count)
{
    if (!count)
        return IS_NO_SUCCESS;
    *count = SimCam::enumerate("ueye").size();
    return IS_SUCCESS;
}

int is_InitCamera(HIDS* camera, void*)
{
    if (!camera)
        return IS_NO_SUCCESS;
    const QVector<SimCam::Info> list = SimCam::enumerate("ueye");
    // With the flag masked off, 0 asks for the first free camera and another number for that very
    // one: with only camera 1 open, 0 gives 2. A camera asked for by number is refused if already
    // open.
    const long id = *camera & ~IS_USE_DEVICE_ID;
    std::lock_guard<std::mutex> lock(gLock);
    for (int i = 0; i < list.size(); ++i) {
        const HIDS handle = i + 1;   // device IDs count from 1 in list order
        if ((id == 0 && !gOpen.count(handle)) || id == handle) {
            if (gOpen.count(handle))
                return IS_NO_SUCCESS;
            gOpen[handle] = std::make_unique<Device>(list[i]);
            *camera = handle;
            return IS_SUCCESS;
        }
    }
    return IS_NO_SUCCESS;
}

int is_ExitCamera(HIDS camera)
{
    std::unique_ptr<Device> d;
    {
        std::lock_guard<std::mutex> lock(gLock);
        auto it = gOpen.find(camera);
        if (it == gOpen.end())
            return IS_NO_SUCCESS;
        // Taken out of the table under the lock but joined after it, so calls for other cameras
        // are not held up; the memories go with the device on return.
        d = std::move(it->second);
        gOpen.erase(it);
    }
    StopLive(d.get());
    return IS_SUCCESS;
}

int is_GetSensorInfo(HIDS camera, UEyeSensorInfo* info)
{
    Device* d = Find(camera);
    if (!d || !info)
        return IS_NO_SUCCESS;
    std::memset(info, 0, sizeof *info);
    std::strncpy(info->name, "SIM-UEYE", sizeof info->name - 1);
    info->colorMode = 1;   // monochrome
    info->maxWidth = static_cast<unsigned>(d->cam.info().width);
    info->maxHeight = static_cast<unsigned>(d->cam.info().height);
    return IS_SUCCESS;
}

int is_GetCameraInfo(HIDS camera, UEyeCameraInfo* info)
{
    Device* d = Find(camera);
    if (!d || !info)
        return IS_NO_SUCCESS;
    std::memset(info, 0, sizeof *info);
    // Copying at most one byte less than the array keeps a zero from memset as terminator.
    std::strncpy(info->serial, d->cam.info().serial.toLatin1().constData(), sizeof info->serial - 1);
    std::strncpy(info->id, "uEye", sizeof info->id - 1);
    return IS_SUCCESS;
}

int is_GetColorDepth(HIDS camera, int* bitsPerPixel, int* colorMode)
{
    if (!Find(camera))
        return IS_NO_SUCCESS;
    if (bitsPerPixel)
        *bitsPerPixel = 8;
    if (colorMode)
        *colorMode = IS_CM_MONO8;
    return IS_SUCCESS;
}

int is_SetColorMode(HIDS camera, int mode)
{
    Device* d = Find(camera);
    if (!d || mode != IS_CM_MONO8)
        return IS_NO_SUCCESS;
    d->cam.setFormat(SimCam::kMono8);
    return IS_SUCCESS;
}

int is_AllocImageMem(HIDS camera, int width, int height, int bitsPerPixel, char** memory, int* memoryId)
{
    Device* d = Find(camera);
    if (!d || !memory || !memoryId || width <= 0 || height <= 0 || bitsPerPixel != 8)
        return IS_NO_SUCCESS;
    Memory m;
    // The trailing () zeroes the picture. Moving m into the map later leaves the array's address,
    // already given to the caller, unchanged.
    m.data.reset(new char[static_cast<size_t>(width) * height]());
    m.width = width;
    m.height = height;
    m.bpp = bitsPerPixel;
    std::lock_guard<std::mutex> lock(d->memLock);
    *memory = m.data.get();
    *memoryId = gNextMemId++;
    d->memories[*memoryId] = std::move(m);
    return IS_SUCCESS;
}

int is_SetImageMem(HIDS camera, char* memory, int memoryId)
{
    Device* d = Find(camera);
    if (!d)
        return IS_NO_SUCCESS;
    std::lock_guard<std::mutex> lock(d->memLock);
    auto it = d->memories.find(memoryId);
    // Id and address must belong together, else the active memory stays as it was.
    if (it == d->memories.end() || it->second.data.get() != memory)
        return IS_NO_SUCCESS;
    d->active = memoryId;
    return IS_SUCCESS;
}

int is_FreeImageMem(HIDS camera, char* memory, int memoryId)
{
    Device* d = Find(camera);
    if (!d)
        return IS_NO_SUCCESS;
    // Stop before taking memLock: LiveLoop locks it too, and joining while holding it could hang.
    // Capture then stays off until is_CaptureVideo is called again.
    if (d->active == memoryId)
        StopLive(d);
    std::lock_guard<std::mutex> lock(d->memLock);
    auto it = d->memories.find(memoryId);
    if (it == d->memories.end() || it->second.data.get() != memory)
        return IS_NO_SUCCESS;
    d->memories.erase(it);
    if (d->active == memoryId)
        d->active = 0;
    return IS_SUCCESS;
}

int is_AOI(HIDS camera, unsigned command, void* param, unsigned size)
{
    Device* d = Find(camera);
    if (!d || command != IS_AOI_IMAGE_SET_SIZE || !param || size != sizeof(UEyeSize))
        return IS_NO_SUCCESS;
    const auto* s = static_cast<const UEyeSize*>(param);
    // Must agree with the allocated size, as LiveLoop drops frames of other dimensions.
    d->cam.setWindow(0, 0, s->width, s->height);
    return IS_SUCCESS;
}

int is_SetAutoParameter(HIDS camera, int param, double* value1, double*)
{
    Device* d = Find(camera);
    if (!d)
        return IS_NO_SUCCESS;
    // Parameter 5 is kept as "auto5"; a null value1 stores 0.
    d->cam.set("auto" + std::to_string(param), value1 ? *value1 : 0.0);
    return IS_SUCCESS;
}

int is_PixelClock(HIDS camera, unsigned command, void* param, unsigned size)
{
    Device* d = Find(camera);
    // param must point to a 4-byte unsigned, which is read or written depending on the command.
    if (!d || !param || size != 4)
        return IS_NO_SUCCESS;
    auto* v = static_cast<unsigned*>(param);
    if (command == IS_PIXELCLOCK_CMD_SET)
        d->pixelClock = static_cast<int>(*v);
    else if (command == IS_PIXELCLOCK_CMD_GET)
        *v = static_cast<unsigned>(d->pixelClock);
    else
        return IS_NO_SUCCESS;
    return IS_SUCCESS;
}

int is_CaptureVideo(HIDS camera, int)
{
    Device* d = Find(camera);
    if (!d)
        return IS_NO_SUCCESS;
    if (!d->running) {
        if (d->live.joinable())
            d->live.join();
        // Set before the thread starts, or LiveLoop could end at once.
        d->running = true;
        d->live = std::thread(LiveLoop, d);
    }
    return IS_SUCCESS;
}

int is_StopLiveVideo(HIDS camera, int)
{
    Device* d = Find(camera);
    if (!d)
        return IS_NO_SUCCESS;
    StopLive(d);
    return IS_SUCCESS;
}

int is_Exposure(HIDS camera, unsigned command, void* param, unsigned size)
{
    Device* d = Find(camera);
    if (!d || !param || size != sizeof(double))
        return IS_NO_SUCCESS;
    auto* v = static_cast<double*>(param);
    if (command == IS_EXPOSURE_CMD_SET_EXPOSURE)
        d->exposure = *v;
    else if (command == IS_EXPOSURE_CMD_GET_EXPOSURE)
        *v = d->exposure;
    else
        return IS_NO_SUCCESS;
    return IS_SUCCESS;
}

int is_SetHardwareGain(HIDS camera, int master, int red, int green, int blue)
{
    Device* d = Find(camera);
    if (!d)
        return IS_NO_SUCCESS;
    const int g[4] = {master, red, green, blue};
    // Each gain is held to 0..100: 130 becomes 100 and -5 becomes 0.
    for (int i = 0; i < 4; ++i)
        d->gains[i] = std::max(0, std::min(100, g[i]));
    return IS_SUCCESS;
}

int is_GetHardwareGain(HIDS camera, int* gains4)
{
    Device* d = Find(camera);
    if (!d || !gains4)
        return IS_NO_SUCCESS;
    // The caller provides room for four ints, filled in the order master, red, green, blue.
    std::memcpy(gains4, d->gains, sizeof d->gains);
    return IS_SUCCESS;
}
