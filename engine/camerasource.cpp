// Opening, capture and closing of a slot's camera.

#include "engine/camerasource.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/cameraglobals.h"
#include "engine/camerathread.h"
#include "engine/engineglobals.h"
#include "engine/frameslot.h"
#include "platform/vision/colorconv.h"

#include <QDebug>

#include <glog/logging.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// Tells whether a stored serial is long enough to be used. With a minimum of 9, one of 8
// characters is taken as not set, and Open falls back to choosing the camera by its position.
bool SerialIn(const char* stored, size_t minLen, size_t maxLen)
{
    const size_t n = std::strlen(stored);
    return n >= minLen && n <= maxLen;
}

void Console(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

// Without a flag from outside the source uses its own, so m_Open is never null. A flag passed in
// is written by Open and Close and must outlive the source, as must `frames`.
CameraSource::CameraSource(int slot, FrameSlot& frames, bool* open, std::function<void(const QString&)> record)
    : m_Slot(slot)
    , m_Frames(frames)
    , m_Open(open ? open : &m_OwnOpen)
    , m_Record(std::move(record))
{
}

// Sources live as long as the process; only tests take them down.
CameraSource::~CameraSource()
{
    // Stop before Close, because Close clears the open flag and Stop would then skip the call that
    // ends the camera's capture.
    Stop();
    Close();
    delete m_GrabThread;   // never started when the camera did not open
}

void CameraSource::Record(const QString& text) const
{
    // Calling an empty std::function throws, and the record callback is optional.
    if (m_Record)
        m_Record(text);
}

// Each camera kind sets the open flag only once its device is ready, and a failure returns before
// the common tail. That tail creates the capture thread and applies the settings from `p`; no
// frame is fetched by the thread until Start.
void CameraSource::Open(const WizardPara* p)
{
    const int s = m_Slot;
    if (s < 0 || s >= 8 || s >= gFindCamera)
        return;
    // A second opening would leave the first handle and capture thread running.
    if (IsOpen())
        Close();
    bool& open = *m_Open;
    open = false;
    // Sized by the image geometry in force at the opening.
    m_IspBuffer.assign(static_cast<size_t>(std::max(gImageLen, 1)) * 4, 0);
    // Left empty in grey mode. ImageCallBack checks the size before it converts into it.
    m_ColorBuffer.assign(gisColor ? static_cast<size_t>(std::max(gColorLen, 1)) : 0u, 0);
    const char* serial = gSerialNB[s];

    switch (gCameraID) {
    case CameraKind::None:
        return;   // no camera: no slot opens, no capture thread
    case CameraKind::UEye: {
        // With a usable serial the slot follows the camera wherever it is plugged in. Without one,
        // slot s takes device number s + 1.
        if (SerialIn(serial, 9, 19)) {
            int n = 0;
            is_GetNumberOfCameras(&n);
            bool found = false;
            // A serial can only be read from an opened camera, so each is opened in turn and
            // closed again if it does not match. Device numbers start at 1, and a camera that
            // cannot be opened is passed over.
            for (int i = 1; i <= n && !found; ++i) {
                HIDS h = i | IS_USE_DEVICE_ID;
                if (is_InitCamera(&h, nullptr) != IS_SUCCESS)
                    continue;
                UEyeCameraInfo info{};
                if (is_GetCameraInfo(h, &info) == IS_SUCCESS && std::strcmp(info.serial, serial) == 0) {
                    m_UEyeCam = h;
                    found = true;
                } else {
                    is_ExitCamera(h);
                }
            }
            if (!found)
                return;
        } else {
            HIDS h = (s + 1) | IS_USE_DEVICE_ID;
            if (is_InitCamera(&h, nullptr) != IS_SUCCESS)
                return;
            m_UEyeCam = h;
        }
        open = true;
        is_GetColorDepth(m_UEyeCam, &m_UEyeBpp, &m_UEyeColorMode);
        // Overrides the depth and mode just read: capture is fixed at one grey byte per pixel, and
        // CapturePass relies on this when it compares and copies gImageLen bytes.
        m_UEyeBpp = 8;
        m_UEyeColorMode = IS_CM_MONO8;
        is_SetColorMode(m_UEyeCam, m_UEyeColorMode);
        is_AllocImageMem(m_UEyeCam, gImageW, gImageH, m_UEyeBpp, &m_UEyeMem, &m_UEyeMemId);
        is_SetImageMem(m_UEyeCam, m_UEyeMem, m_UEyeMemId);
        UEyeSize size{gImageW, gImageH};
        is_AOI(m_UEyeCam, IS_AOI_IMAGE_SET_SIZE, &size, sizeof size);
        double on = 1.0, off = 0.0;
        is_SetAutoParameter(m_UEyeCam, IS_SET_AUTO_PARAMETER_SET, &on, &off);
        unsigned clock = 15;
        is_PixelClock(m_UEyeCam, IS_PIXELCLOCK_CMD_SET, &clock, sizeof clock);
        // Nothing handed over yet (m_IspBuffer is black): the first frame always differs.
        break;
    }
    case CameraKind::MindVision: {
        // Stays -1 when no listed device has the stored serial, so that case ends in the same
        // failure branch as a failed CameraInit and is recorded as -1.
        int status = -1;
        if (SerialIn(serial, 9, 99)) {
            for (int i = 0; i < gFindCamera && i < kMindMaxDevices; ++i) {
                if (std::strcmp(gCList[i].acSn, serial) == 0) {
                    LOG(INFO) << "2 n = " << i << ", acSn = " << serial;
                    Record(QStringLiteral("Mind Open %1 = %2").arg(s + 1).arg(QString::fromLatin1(serial)));
                    status = CameraInit(&gCList[i], -1, -1, &m_MindCam);
                    break;
                }
            }
        } else {
            status = CameraInit(&gCList[s], -1, -1, &m_MindCam);
        }
        LOG(INFO) << "2 CameraInit iStatus =" << status;
        if (status != CAMERA_STATUS_SUCCESS) {
            // Zero stands for no handle; Stop and Close test for a value above zero before they
            // call the SDK.
            m_MindCam = 0;
            Record(QStringLiteral("Mind Fail = %1").arg(status));
            return;
        }
        open = true;
        CameraGetCapability(m_MindCam, &m_MindCap);
        // Needs the open handle, and sets resolution and pixel format before the thread or the
        // settings touch the camera.
        MindFormat(false);
        break;
    }
    case CameraKind::Mvs: {
        const MvsDeviceInfo* dev = nullptr;
        if (SerialIn(serial, 9, 99)) {
            for (unsigned i = 0; i < gDevList.count && static_cast<int>(i) < gFindCamera; ++i) {
                // Serials are compared only for GigE devices. A USB camera can therefore be opened
                // by position only, and a slot with a usable serial never falls back to one. The
                // comparison is bounded by the field size.
                if (gDevList.devices[i]->transportLayer == MV_GIGE_DEVICE
                    && std::strncmp(gDevList.devices[i]->gige.serialNumber, serial, sizeof(MvsGigeInfo::serialNumber)) == 0) {
                    dev = gDevList.devices[i];
                    break;
                }
            }
            if (!dev)
                return;
        } else if (static_cast<unsigned>(s) < gDevList.count) {
            dev = gDevList.devices[s];
        }
        if (!dev || MV_CC_CreateHandle(&m_MvsHandle, dev) != MV_OK) {
            m_MvsHandle = nullptr;
            return;
        }
        // A private copy, because the next enumeration overwrites gDevList while Serial still
        // reads the device information of this source.
        m_MvsDevice = *dev;
        m_MvsDevInfo = &m_MvsDevice;
        if (MV_CC_OpenDevice(m_MvsHandle, MV_ACCESS_Exclusive, 0) != MV_OK) {
            // The handle already exists here and has to be destroyed, unlike after a failed
            // MV_CC_CreateHandle above.
            MV_CC_DestroyHandle(m_MvsHandle);
            m_MvsHandle = nullptr;
            return;
        }
        MV_CC_SetEnumValue(m_MvsHandle, "UserSetSelector", 0);
        // Loading a stored set replaces the camera's current features, so it comes before the
        // individual values below, which would otherwise be lost.
        MV_CC_SetCommandValue(m_MvsHandle, "UserSetLoad");
        MV_CC_SetBoolValue(m_MvsHandle, "SharpnessEnable", true);
        MV_CC_SetBoolValue(m_MvsHandle, "GammaEnable", true);
        // Holds the fields that are the same for each frame. ImageCallBack copies it and adds the
        // pixel types, the pointers and the real source length. The destination size allows three
        // bytes per pixel: a gImageLen of 2073600 gives 6220800.
        m_MvsConvert = MvsConvertParam{};
        m_MvsConvert.width = static_cast<unsigned short>(gImageW);
        m_MvsConvert.height = static_cast<unsigned short>(gImageH);
        m_MvsConvert.srcLen = static_cast<unsigned>(gImageLen);
        m_MvsConvert.dstLen = static_cast<unsigned>(gImageLen);
        m_MvsConvert.dstBufferSize = static_cast<unsigned>(gImageLen) * 3;
        // The library gets `this` as the user pointer, so the source must stay at its address
        // until Close destroys the handle.
        MV_CC_RegisterImageCallBack(m_MvsHandle, &CameraSource::ImageCallBack, this);
        // Raw Bayer data is asked for only when both sensor and program work in colour. Any other
        // combination takes one grey byte per pixel and skips the conversion.
        MV_CC_SetEnumValue(m_MvsHandle, "PixelFormat",
                           gSensorColor && gisColor ? PixelType_Gvsp_BayerRG8 : PixelType_Gvsp_Mono8);
        open = true;
        break;
    }
    case CameraKind::V4l2: {
        const QByteArray path = V4l2DevicePath().toLocal8Bit();
        m_FmtCtx = avformat_alloc_context();
        const AVInputFormat* fmt = av_find_input_format("video4linux2");
        if (path.isEmpty() || !fmt || avformat_open_input(&m_FmtCtx, path.constData(), fmt, nullptr) != 0) {
            avformat_free_context(m_FmtCtx);   // a failed open frees nothing of its own
            m_FmtCtx = nullptr;
            Console("Couldn't open input stream.");
            return;
        }
        qDebug("is OPen!");
        // From here on failures go through CloseV4l2, which frees whatever has been allocated up
        // to that point.
        if (avformat_find_stream_info(m_FmtCtx, nullptr) < 0) {
            Console("Couldn't find stream information.");
            CloseV4l2();
            return;
        }
        m_VideoIndex = -1;
        // Takes the last video stream, as ProbeV4l2 does, so the picture size matches the one
        // stored there.
        for (unsigned i = 0; i < m_FmtCtx->nb_streams; ++i)
            if (m_FmtCtx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                m_VideoIndex = static_cast<int>(i);
        if (m_VideoIndex < 0) {
            Console("Couldn't find a video stream.");
            CloseV4l2();
            return;
        }
        const AVCodecParameters* par = m_FmtCtx->streams[m_VideoIndex]->codecpar;
        m_Codec = avcodec_find_decoder(par->codec_id);
        if (!m_Codec) {
            Console("Codec not found.");
            CloseV4l2();
            return;
        }
        m_CodecCtx = avcodec_alloc_context3(m_Codec);
        // The stream's parameters must be in the context before the decoder is opened, since it
        // takes its setup from them.
        if (!m_CodecCtx || avcodec_parameters_to_context(m_CodecCtx, par) < 0
            || avcodec_open2(m_CodecCtx, m_Codec, nullptr) < 0) {
            Console("Could not open codec.");
            CloseV4l2();
            return;
        }
        // One frame and one packet are reused by each CapturePass and freed in CloseV4l2.
        m_AvFrame = av_frame_alloc();
        m_AvPacket = av_packet_alloc();
        open = true;
        break;
    }
    default:
        break;   // Reserved opens nothing
    }

    // Only created here; Start sets it running. The trigger and picture settings that follow are
    // therefore applied before this thread asks for a frame.
    m_GrabThread = new CameraThread(this);
    ChangeTrig();
    SetAdjustPlus(p);
    SetExposeTime(p);
    SetContrast(p);
    SetSharp(p);
    SetGamma(p);
}

// Applies window, pixel format, mirroring and speed to a MindVision camera. With `restoring` it
// also puts back the automatic exposure setting of the record in force, which Open leaves out
// because it applies its own settings afterwards.
void CameraSource::MindFormat(bool restoring)
{
    // A cut 2592-wide sensor uses the camera preset that ProbeMindVision kept.
    if (gOW == 2592 && gisCut) {
        CameraSetImageResolution(m_MindCam, &gImageResolution);
    } else {
        // A window of the image size centred on the sensor.
        MindResolution r{};
        r.index = kMindCustomResolution;
        // For a 2048-wide sensor with a 1600-wide image the offset is 224, leaving equal margins
        // on both sides. At full size both offsets are 0.
        r.offsetX = (gOW - gImageW) / 2;
        r.offsetY = (gOH - gImageH) / 2;
        r.fovWidth = r.width = gImageW;
        r.fovHeight = r.height = gImageH;
        CameraSetImageResolution(m_MindCam, &r);
    }
    // The order of the cases matters: the sensor type first, then the program's mode, then the
    // width, because 2048-wide sensors are switched between colour and grey by the monochrome
    // setting and the others by media type 0 or 1.
    if (gSensorColor) {
        CameraSetWbMode(m_MindCam, 0);
        if (gisColor) {
            if (gOW == 2048) {
                CameraSetIspOutFormat(m_MindCam, CAMERA_MEDIA_TYPE_RGB8);
                CameraSetMonochrome(m_MindCam, 0);
            } else {
                CameraSetMediaType(m_MindCam, 0);
                CameraSetIspOutFormat(m_MindCam, CAMERA_MEDIA_TYPE_RGB8);
            }
        } else if (gOW == 2048) {
            CameraSetIspOutFormat(m_MindCam, CAMERA_MEDIA_TYPE_MONO8);
            CameraSetMonochrome(m_MindCam, 1);
        } else {
            CameraSetMediaType(m_MindCam, 1);
            CameraSetIspOutFormat(m_MindCam, CAMERA_MEDIA_TYPE_MONO8);
        }
    } else {
        CameraSetIspOutFormat(m_MindCam, CAMERA_MEDIA_TYPE_MONO8);
        CameraSetMonochrome(m_MindCam, 0);
    }
    if (restoring)
        CameraSetAeState(m_MindCam, gpWPara ? gpWPara->m_AutoExposure : 0);
    CameraSetMirror(m_MindCam, 0, 0);
    // The second axis is mirrored only for sensors narrower than 2048 in grey mode: a 1280-wide
    // one is flipped in grey and left as it is in colour.
    CameraSetMirror(m_MindCam, 1, (gOW < 2048 && !gisColor) ? 1 : 0);
    CameraSetFrameSpeed(m_MindCam, 0);
}

// May be called after a partial opening and more than once: each pointer is tested, and the
// freeing functions set it to null. The codec belongs to libavcodec and is only forgotten.
void CameraSource::CloseV4l2()
{
    if (m_CodecCtx)
        avcodec_free_context(&m_CodecCtx);
    if (m_FmtCtx)
        avformat_close_input(&m_FmtCtx);
    if (m_AvFrame)
        av_frame_free(&m_AvFrame);
    if (m_AvPacket)
        av_packet_free(&m_AvPacket);
    m_VideoIndex = -1;
    m_Codec = nullptr;
}

// Starts the camera first and then the thread, so that the first pass meets a running camera. V4L2
// has no start call because reading packets drives it. Returns 1 when started, 0 when the camera
// is not open.
int CameraSource::Start()
{
    if (!IsOpen() || !m_GrabThread)
        return 0;
    switch (gCameraID) {
    case CameraKind::UEye: is_CaptureVideo(m_UEyeCam, 1); break;
    case CameraKind::MindVision: CameraPlay(m_MindCam); break;
    case CameraKind::Mvs: MV_CC_StartGrabbing(m_MvsHandle); break;
    default: break;
    }
    m_GrabThread->wait();   // a stopped pass may still be finishing
    // Set only after the wait. Raised earlier, it could keep the old run going, and the wait might
    // not end.
    m_GrabThread->m_Running = true;
    m_GrabThread->start(QThread::InheritPriority);
    return 1;
}

// Ends the capture but keeps the handle and the buffers, so Start can resume. It does not wait for
// the thread; Start and Close do that.
void CameraSource::Stop()
{
    if (!IsOpen())
        return;
    switch (gCameraID) {
    case CameraKind::UEye: is_StopLiveVideo(m_UEyeCam, IS_FORCE_VIDEO_STOP); break;
    case CameraKind::MindVision:
        if (m_MindCam > 0)
            ::CameraStop(m_MindCam);
        break;
    case CameraKind::Mvs: MV_CC_StopGrabbing(m_MvsHandle); break;
    default: break;
    }
    if (m_GrabThread)
        m_GrabThread->m_Running = false;
}

// The order is what keeps this from crashing: first the flag, then the end of the thread, and only
// then the handles and image memory that a running pass could still be using. A second call finds
// the flag cleared and does nothing.
void CameraSource::Close()
{
    if (!IsOpen())
        return;
    *m_Open = false;
    if (m_GrabThread) {
        m_GrabThread->m_Running = false;
        m_GrabThread->wait();
        delete m_GrabThread;
        m_GrabThread = nullptr;
    }
    // The kind decides which handle is released, so gCameraID must still be the one the camera was
    // opened with.
    switch (gCameraID) {
    case CameraKind::UEye:
        // The image memory belongs to the camera handle and is given back while that handle is
        // still valid.
        is_FreeImageMem(m_UEyeCam, m_UEyeMem, m_UEyeMemId);
        m_UEyeMem = nullptr;
        is_ExitCamera(m_UEyeCam);
        break;
    case CameraKind::MindVision:
        if (m_MindCam > 0)
            CameraUnInit(m_MindCam);
        m_MindCam = 0;
        break;
    case CameraKind::Mvs:
        MV_CC_CloseDevice(m_MvsHandle);
        MV_CC_DestroyHandle(m_MvsHandle);
        m_MvsHandle = nullptr;
        break;
    case CameraKind::V4l2:
        CloseV4l2();
        break;
    default:
        break;
    }
}

// Asks the camera itself for uEye and MindVision, so the answer reflects the device connected now.
// For MVS it comes from the copy made at the opening. USB devices of that family and V4L2 give an
// empty string.
QString CameraSource::Serial() const
{
    if (!IsOpen())
        return QString();
    switch (gCameraID) {
    case CameraKind::UEye: {
        UEyeCameraInfo info{};
        return is_GetCameraInfo(m_UEyeCam, &info) == IS_SUCCESS ? QString::fromLatin1(info.serial) : QString();
    }
    case CameraKind::MindVision: {
        unsigned char sn[32] = {};
        if (m_MindCam <= 0 || CameraReadSN(m_MindCam, sn, 0) != CAMERA_STATUS_SUCCESS)
            return QString();
        // The 32 bytes may be filled without a terminator, so the length is bounded.
        return QString::fromLatin1(reinterpret_cast<const char*>(sn), static_cast<int>(strnlen(reinterpret_cast<const char*>(sn), 32)));
    }
    case CameraKind::Mvs:
        if (m_MvsDevInfo && m_MvsDevInfo->transportLayer == MV_GIGE_DEVICE)
            return QString::fromLatin1(m_MvsDevInfo->gige.serialNumber,
                                       static_cast<int>(strnlen(m_MvsDevInfo->gige.serialNumber, sizeof(MvsGigeInfo::serialNumber))));
        return QString();
    default:
        return QString();
    }
}

// Fetches at most one frame and writes it to m_Frames, as RGBA in colour mode and as one grey byte
// per pixel otherwise. It returns without touching m_Frames when there is no new frame or its size
// does not fit.
void CameraSource::CapturePass()
{
    switch (gCameraID) {
    case CameraKind::UEye: {
        if (!m_UEyeMem)
            return;
        // The library writes into its memory on its own: an unchanged frame
        // is no new frame. The last frame handed over is kept in m_IspBuffer.
        const size_t n = static_cast<size_t>(gImageLen);
        // The size test comes first because it guards the comparison against reading beyond the
        // buffer.
        if (m_IspBuffer.size() < n || std::memcmp(m_UEyeMem, m_IspBuffer.data(), n) == 0)
            return;
        // Copied before it is handed over, and the hand-over reads the copy. The library may
        // overwrite its memory at any moment, and this way the frame passed on and the one kept
        // for the next comparison are the same.
        std::memcpy(m_IspBuffer.data(), m_UEyeMem, n);
        m_Frames.Put([&](unsigned char* frame) {
            if (gisColor)
                Gray2RGBA(frame, m_IspBuffer.data(), gImageW, gImageH);
            else
                std::memcpy(frame, m_IspBuffer.data(), n);
            return true;
        });
        return;
    }
    case CameraKind::MindVision: {
        // The wait is limited to 100 ms, so a pass ends soon even if the camera delivers nothing,
        // and Close is not held up for long.
        if (CameraGetImageBuffer(m_MindCam, &m_MindFrameHead, &m_MindRaw, 100) != CAMERA_STATUS_SUCCESS)
            return;
        const bool rgb = m_MindFrameHead.mediaType == CAMERA_MEDIA_TYPE_RGB8;
        // RGB8 takes three bytes per pixel: with a gImageLen of 1920000 a frame needs 5760000
        // bytes, a grey one 1920000.
        const unsigned need = static_cast<unsigned>(gImageLen) * (rgb ? 3u : 1u);
        // Only a frame of the program's size fits the buffers.
        if (m_MindFrameHead.width == gImageW && m_MindFrameHead.height == gImageH && m_MindFrameHead.bytes >= need) {
            unsigned char* isp = m_IspBuffer.data();
            CameraImageProcess(m_MindCam, m_MindRaw, isp, &m_MindFrameHead);
            if (gisColor) {
                // A colour program can still get grey frames from a mono sensor, so the frame's
                // own type picks the conversion. It runs before Put, whose callback then only has
                // to copy.
                if (rgb)
                    RGB2RGBA(m_ColorBuffer.data(), isp, gImageW, gImageH);
                else
                    Gray2RGBA(m_ColorBuffer.data(), isp, gImageW, gImageH);
            }
            m_Frames.Put([&](unsigned char* frame) {
                if (gisColor)
                    std::memcpy(frame, m_ColorBuffer.data(), static_cast<size_t>(gColorLen));
                else
                    std::memcpy(frame, isp, static_cast<size_t>(gImageLen));
                return true;
            });
        }
        // Reached for frames of the wrong size too. Each buffer obtained above has to go back, or
        // the SDK runs out of them.
        CameraReleaseImageBuffer(m_MindCam, m_MindRaw);
        return;
    }
    case CameraKind::V4l2: {
        if (!m_FmtCtx || !m_CodecCtx)
            return;
        bool got = false;
        // Reads on past packets of other streams and stops after the first one of the video
        // stream, whether or not it gave a picture.
        while (av_read_frame(m_FmtCtx, m_AvPacket) >= 0) {
            const bool ours = m_AvPacket->stream_index == m_VideoIndex;
            if (ours && avcodec_send_packet(m_CodecCtx, m_AvPacket) >= 0)
                got = avcodec_receive_frame(m_CodecCtx, m_AvFrame) == 0;
            // Released in each round, since the next read reuses the same packet and would
            // otherwise leak its data.
            av_packet_unref(m_AvPacket);
            if (ours)
                break;
        }
        // The buffers are sized for the program's image, so a picture of other dimensions is
        // dropped.
        if (!got || m_AvFrame->width != gImageW || m_AvFrame->height != gImageH)
            return;
        cv::Mat picture = avframe_to_cvmat(m_AvFrame);
        if (picture.empty())
            return;
        if (gisColor)
            RGB2RGBA(m_ColorBuffer.data(), picture.data, gImageW, gImageH);
        m_Frames.Put([&](unsigned char* frame) {
            if (gisColor)
                std::memcpy(frame, m_ColorBuffer.data(), static_cast<size_t>(gColorLen));
            else
                std::memcpy(frame, picture.data, static_cast<size_t>(gImageLen));
            return true;
        });
        return;
    }
    default:
        return;   // MVS frames come through the callback
    }
}

// Static, because the library takes a plain function pointer; the source comes back through
// `user`. This is the way frames of an MVS camera reach m_Frames, as CapturePass does nothing for
// that kind.
void CameraSource::ImageCallBack(unsigned char* data, MvsFrameInfo* info, void* user)
{
    auto* source = static_cast<CameraSource*>(user);
    if (!info || !data || !source)
        return;
    // A frame of another size than the program's would overrun the buffers.
    if (info->width != gImageW || info->height != gImageH || info->frameLen < static_cast<unsigned>(gImageLen))
        return;
    // Decided by each frame's own pixel type: a Mono8 frame takes the grey branch even when the
    // program and the sensor are set to colour.
    if (gisColor && gSensorColor && info->pixelType != PixelType_Gvsp_Mono8) {
        // The conversion writes three bytes per pixel, and the buffer is empty if the source was
        // opened in grey mode.
        if (source->m_ColorBuffer.size() < static_cast<size_t>(gImageLen) * 3)
            return;
        // A copy, so the values of this frame do not stay behind in the shared template.
        MvsConvertParam p = source->m_MvsConvert;
        p.srcPixelType = info->pixelType;
        p.src = data;
        // Replaces the template's length by what this frame really holds.
        p.srcLen = info->frameLen;
        p.dstPixelType = PixelType_Gvsp_RGB8_Packed;
        p.dst = source->m_ColorBuffer.data();
        // On failure the frame is dropped before Put is called, so m_Frames is not handed a
        // half-converted picture.
        if (MV_CC_ConvertPixelType(source->m_MvsHandle, &p) != MV_OK)
            return;
        source->m_Frames.Put([&](unsigned char* frame) {
            RGB2RGBA(frame, source->m_ColorBuffer.data(), gImageW, gImageH);
            return true;
        });
    } else {
        source->m_Frames.Put([&](unsigned char* frame) {
            if (gisColor)
                Gray2RGBA(frame, data, gImageW, gImageH);
            else
                std::memcpy(frame, data, static_cast<size_t>(gImageLen));
            return true;
        });
    }
}

// Converts a decoded frame to packed RGB or grey of the same size. An empty Mat means that no
// converter exists for the frame's format, and CapturePass then skips the frame.
cv::Mat CameraSource::avframe_to_cvmat(AVFrame* frame)
{
    const int w = frame->width, h = frame->height;
    // Has three channels in grey mode too, where only the first w * h bytes are filled. Callers
    // must then read `data` as one byte per pixel and not go by the Mat's type.
    cv::Mat out(h, w, CV_8UC3);
    SwsContext* ctx = sws_getContext(w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                     gisColor ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_GRAY8, SWS_FAST_BILINEAR,
                                     nullptr, nullptr, nullptr);
    if (!ctx)
        return cv::Mat();
    uint8_t* dst[4] = {out.data, nullptr, nullptr, nullptr};
    // Rows follow each other without padding, as the copies and RGB2RGBA in CapturePass expect:
    // 1920 pixels take 5760 bytes in colour and 1920 in grey.
    int stride[4] = {gisColor ? w * 3 : w, 0, 0, 0};
    sws_scale(ctx, frame->data, frame->linesize, 0, h, dst, stride);
    // The converter is made anew for each frame, so it has to be freed here or each frame would
    // leak one.
    sws_freeContext(ctx);
    return out;
}
