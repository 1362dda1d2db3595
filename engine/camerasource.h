#pragma once
// The camera of one slot: the vendor handle and its buffers, opening,
// starting, stopping and closing, the capture thread and its pass, and the
// image settings. New frames go into the slot's FrameSlot; nothing here
// knows of a screen.

#include "platform/camera/mindvision.h"
#include "platform/camera/mvs.h"
#include "platform/camera/ueye.h"

#include <QString>

#include <functional>
#include <vector>

#include <opencv2/core.hpp>

class CameraThread;
class FrameSlot;
class WizardPara;
struct AVFormatContext;
struct AVCodecContext;
struct AVCodec;
struct AVFrame;
struct AVPacket;

class CameraSource
{
public:
    // The camera of slot `slot`, writing into `frames`. `open` is the flag
    // others read to know whether the camera is open (the source's own when
    // null); `record` writes a line of the operation log (may be empty).
    CameraSource(int slot, FrameSlot& frames, bool* open, std::function<void(const QString&)> record);
    ~CameraSource();
    CameraSource(const CameraSource&) = delete;
    CameraSource& operator=(const CameraSource&) = delete;

    int Slot() const { return m_Slot; }
    FrameSlot& Frames() { return m_Frames; }

    // Opens the slot's camera and gives it the settings of `p`.
    void Open(const WizardPara* p);
    int Start();
    void Stop();
    void Close();
    bool IsOpen() const { return *m_Open; }
    // The serial of the open camera; empty when it has none.
    QString Serial() const;
    // One pass of the capture loop (the capture thread's body).
    void CapturePass();

    // Image settings from `p` (nothing without a record or an open camera).
    void SetExposeTime(const WizardPara* p);
    void SetAdjustPlus(const WizardPara* p);
    void SetSharp(const WizardPara* p);
    void SetContrast(const WizardPara* p);
    void SetGamma(const WizardPara* p);
    void SetWB();
    // Trigger mode as the record in force has it.
    void ChangeTrig();
    // The camera's factory settings, read back into the settings screen's copy.
    void RestoreDefaultSettings();
    // The capture speed of the record in force (stops and restarts the capture).
    void SetSpeed();

    static void ImageCallBack(unsigned char* data, MvsFrameInfo* info, void* user);
    cv::Mat avframe_to_cvmat(AVFrame* frame);

    bool m_OpenedAtStart = false;      // the camera opened when the view was made

    HIDS m_UEyeCam = 0;
    char* m_UEyeMem = nullptr;
    int m_UEyeColorMode = IS_CM_MONO8;
    int m_UEyeBpp = 8;
    int m_UEyeMemId = 0;
    CameraHandle m_MindCam = 0;
    unsigned char* m_MindRaw = nullptr;
    MindFrameHead m_MindFrameHead{};
    MindCapability m_MindCap{};
    void* m_MvsHandle = nullptr;
    MvsDeviceInfo* m_MvsDevInfo = nullptr;
    MvsDeviceInfo m_MvsDevice{};       // the opened device, kept past re-enumerations
    MvsConvertParam m_MvsConvert{};
    AVFormatContext* m_FmtCtx = nullptr;
    int m_VideoIndex = -1;
    AVCodecContext* m_CodecCtx = nullptr;
    const AVCodec* m_Codec = nullptr;
    AVFrame* m_AvFrame = nullptr;
    AVPacket* m_AvPacket = nullptr;
    CameraThread* m_GrabThread = nullptr;

private:
    void CloseV4l2();
    // MindVision window, colour, mirror and speed as the opening sets them.
    void MindFormat(bool restoring);
    void Record(const QString& text) const;

    int m_Slot = 0;
    FrameSlot& m_Frames;
    bool m_OwnOpen = false;
    bool* m_Open = nullptr;
    std::function<void(const QString&)> m_Record;
    // Capture-thread scratch: the last uEye frame handed over (gImageLen x 4)
    // and a colour conversion buffer (gColorLen, colour mode only).
    std::vector<unsigned char> m_IspBuffer;
    std::vector<unsigned char> m_ColorBuffer;
};
