/*
 * Finds which camera family is attached and leaves its kind, the camera count and the image size
 * in globals for the later opening. CheckCameraID repairs network addresses, starts the SDKs and
 * then tries the families in a fixed order, and the first probe to succeed ends the search. A
 * probe opens one device just to read its properties and closes it again, so that the real opening
 * can take it. When no probe succeeds, a default size with two views is set.
 */
#include "engine/cameraglobals.h"
#include "engine/cameraip.h"
#include "engine/engineglobals.h"

#include "core/coreglobals.h"
#include "platform/camera/ueye.h"
#include "platform/sysaction.h"

#include <QThread>

#include <glog/logging.h>

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

MindDevInfo gCList[kMindMaxDevices] = {};
// Filled by ProbeMvs and again by CameraRestart's enumeration. Code that needs an entry for longer
// has to copy it, as CameraSource::Open does.
MvsDeviceList gDevList = {};
MindResolution gImageResolution = {};

QString V4l2DevicePath()
{
    if (SysAction::isDevice())
        return QStringLiteral("/dev/video0");
    return QString::fromLocal8Bit(qgetenv("MOULD_V4L2_DEVICE"));
}

namespace {

void Wait(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

bool ProbeUEye()
{
    int n = 0;
    if (is_GetNumberOfCameras(&n) != IS_SUCCESS || n == 0)
        return false;
    // Only the flag is passed, with device number 0. CameraSource::Open adds the numbers from 1 up
    // when it wants a particular camera.
    HIDS h = IS_USE_DEVICE_ID;
    if (is_InitCamera(&h, nullptr) != IS_SUCCESS)
        return false;
    UEyeSensorInfo info{};
    if (is_GetSensorInfo(h, &info) != IS_SUCCESS) {
        is_ExitCamera(h);
        return false;
    }
    gCameraID = CameraKind::UEye;
    gImageW = static_cast<int>(info.maxWidth);
    gImageH = static_cast<int>(info.maxHeight);
    // The other cameras may still be starting up.
    Wait(3000);
    // Counted again after the wait, so cameras that came up during those three seconds are
    // included in gFindCamera.
    is_GetNumberOfCameras(&n);
    gFindCamera = n;
    is_ExitCamera(h);
    return true;
}

bool ProbeMindVision()
{
    // Goes in as the capacity of gCList and comes back as the number found. The status is only
    // logged; the number decides.
    int n = kMindMaxDevices;
    int status = CameraEnumerateDevice(gCList, &n);
    LOG(INFO) << "1 CameraEnumerateDevice iStatus =" << status << ", iCameraCounts = " << n;
    if (n <= 0)
        return false;
    CameraHandle h = 0;
    status = CameraInit(&gCList[0], -1, -1, &h);
    LOG(INFO) << "1 CameraInit iStatus = " << status;
    if (status != CAMERA_STATUS_SUCCESS)
        return false;
    MindCapability cap{};
    status = CameraGetCapability(h, &cap);
    LOG(INFO) << "1 CameraGetCapability iStatus = " << status;
    // gOW and gOH keep the full sensor size, gImageW and gImageH the size in use. MindFormat later
    // derives the window offsets from the difference.
    gOH = cap.maxHeight;
    gOW = cap.maxWidth;
    gSensorColor = cap.monoSensor ? 0 : 1;
    gImageW = gOW;
    gImageH = gOH;
    if (gisCut) {
        // The cut size depends on the sensor width: 2048 gives 1600x1200, which MindFormat centres
        // with a horizontal offset of (2048 - 1600) / 2 = 224. A width not listed keeps the full
        // size.
        switch (gOW) {
        case 1280: gImageW = 1120; gImageH = 840; break;
        case 2048: gImageW = 1600; gImageH = 1200; break;
        case 3088: gImageW = 2592; gImageH = 1944; break;
        case 2592:
            // The count guards the index. With ten presets or fewer the image keeps the full
            // sensor size.
            if (cap.presetCount > 10) {
                gImageResolution = cap.presets[10];
                gImageW = gImageResolution.width;
                gImageH = gImageResolution.height;
            }
            break;
        default: break;
        }
    }
    gCameraID = CameraKind::MindVision;
    gFindCamera = n;
    status = CameraUnInit(h);
    LOG(INFO) << "1 CameraUnInit iStatus = " << status;
    // This second pass refills gCList after the handle is closed. Its count is only logged, and
    // gFindCamera keeps the first one.
    int again = kMindMaxDevices;
    status = CameraEnumerateDevice(gCList, &again);
    LOG(INFO) << "2 CameraEnumerateDevice iStatus = " << status << ", iCameraCounts = " << again;
    return true;
}

bool ProbeMvs()
{
    if (MV_CC_EnumDevices(MV_GIGE_DEVICE | MV_USB_DEVICE, &gDevList) != MV_OK || gDevList.count == 0)
        return false;
    void* h = nullptr;
    if (MV_CC_CreateHandle(&h, gDevList.devices[0]) != MV_OK)
        return false;
    if (MV_CC_OpenDevice(h, MV_ACCESS_Exclusive, 0) != MV_OK) {
        MV_CC_DestroyHandle(h);
        return false;
    }
    MvsStringValue model{};
    MV_CC_GetStringValue(h, "DeviceModelName", &model);
    // The length is bounded because the field might lack a terminator. Only the last letter
    // counts: a name ending in "GM" means a mono sensor, one ending in "GC" colour, and an empty
    // name also counts as colour.
    const size_t len = strnlen(model.cur, sizeof model.cur);
    gSensorColor = !(len > 0 && model.cur[len - 1] == 'M');
    MvsIntValue v{};
    MV_CC_GetIntValue(h, "WidthMax", &v);
    gOW = static_cast<int>(v.cur);
    MV_CC_GetIntValue(h, "HeightMax", &v);
    gOH = static_cast<int>(v.cur);
    MV_CC_GetIntValue(h, "Width", &v);
    gImageW = static_cast<int>(v.cur);
    MV_CC_GetIntValue(h, "Height", &v);
    gImageH = static_cast<int>(v.cur);
    MV_CC_CloseDevice(h);
    MV_CC_DestroyHandle(h);
    gCameraID = CameraKind::Mvs;
    gFindCamera = static_cast<int>(gDevList.count);
    return true;
}

void Console(const char* line)
{
    std::printf("%s\n", line);
    // Flushed at once so that the line shows up even when stdout is a pipe or a file and therefore
    // fully buffered.
    std::fflush(stdout);
}

bool ProbeV4l2()
{
    const QByteArray path = V4l2DevicePath().toLocal8Bit();
    AVFormatContext* ctx = avformat_alloc_context();
    const AVInputFormat* fmt = av_find_input_format("video4linux2");
    // When the open itself fails, the library frees the context and nulls ctx, so the free below
    // does nothing. When the path or format is missing, the context is still ours and is freed
    // there.
    if (path.isEmpty() || !fmt || avformat_open_input(&ctx, path.constData(), fmt, nullptr) != 0) {
        avformat_free_context(ctx);
        Console("Couldn't open input stream.");
        return false;
    }
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        avformat_close_input(&ctx);
        Console("Couldn't find stream information.");
        return false;
    }
    int index = -1;
    // The loop does not stop at a match, so the last video stream wins. CameraSource::Open picks
    // the same way, which keeps the size read here valid for it.
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            index = static_cast<int>(i);
    if (index < 0) {
        avformat_close_input(&ctx);
        Console("Couldn't find a video stream.");
        return false;
    }
    gImageW = ctx->streams[index]->codecpar->width;
    gImageH = ctx->streams[index]->codecpar->height;
    avformat_close_input(&ctx);
    gCameraID = CameraKind::V4l2;
    gFindCamera = 1;
    return true;
}

}  // namespace

void CheckCameraID()
{
    // Not every probe sets these three: the uEye and V4L2 ones leave them alone, so they must not
    // carry values from an earlier call.
    gOW = 0;
    gOH = 0;
    gSensorColor = 0;
    // Cameras given a new address need a while to come back on the network.
    if (RepairAllCameraIP() > 0)
        QThread::msleep(6000);

    CameraSdkInit(0);
    CameraUSBDeviceInit();

    // Each probe runs only if the ones before it failed. A failed probe returns before it sets the
    // camera kind or any size.
    if (ProbeUEye() || ProbeMindVision() || ProbeMvs() || ProbeV4l2())
        return;
    gOW = gOH = gSensorColor = 0;
    // Without any camera family answering: two views of 1920x1080 without capture.
    gCameraID = CameraKind::None;
    // Two views although nothing can be opened: CameraSource::Open returns early for
    // CameraKind::None.
    gFindCamera = 2;
    gImageW = 1920;
    gImageH = 1080;
}
