#pragma once
// The view of one camera slot: the screen widget of its camera over the data
// the engine works on for it (CammerData: frames, region stores and masks,
// templates, results), plus what the screen adds: the alarm blink and the
// region editing.

#include "engine/cammerdata.h"
#include "platform/camera/mindvision.h"
#include "platform/camera/mvs.h"
#include "platform/camera/ueye.h"

#include <QString>
#include <QPoint>
#include <QWidget>

class MoJuWizard;
class QTimer;
class CameraThread;
struct AVFormatContext;
struct AVCodecContext;
struct AVCodec;
struct AVFrame;
struct AVPacket;

struct EditState { enum : int { Idle = 0, Drawing = 1, Moving = 2, Resizing = 3, Pressed = 5 }; };
struct MoveMode { enum : int { Normal = 0, HideSet = 1, MoveAll = 2 }; };
struct AlarmShow { enum : int { Off = 0, Defects = 1 }; };

class CammerWidget : public QWidget, public CammerData
{
    Q_OBJECT
public:
    CammerWidget(MoJuWizard* parent, int slot);
    ~CammerWidget() override;

    // A preview changed the results: show them.
    void ResultsChanged() override { update(); }

    // Shares this view's canvas with the local network client (network/).
    void RegisterNetShare();

    QTimer* m_BlinkTimer = nullptr;
    int m_AlarmShow = AlarmShow::Off;

    // Region editing.
    int m_EditState = EditState::Idle;
    int m_CtrlPoint = -1;
    bool m_RubberBand = false;
    ClustomRect m_NewRect;
    Circle m_NewCircle;
    QPoint m_PressPoint;
    QPoint m_CurPoint;
    QPoint m_LastPress;
    QPoint m_PolyPoints[kMaxPolygonPoints];
    int m_PolyCount = 0;
    bool m_PolyActive = false;
    bool m_MouseDown = false;
    bool m_ParaPage2 = false;
    int m_SelRoi = -1;
    int m_LastSelRoi = -1;
    int m_SizePoint = 0;
    int m_MoveMode = MoveMode::Normal;

    // The slot's camera (cammerwidget_camera.cpp, cammerwidget_settings.cpp).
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
    bool m_OpenedAtStart = false;      // the camera opened when the view was made

    void CameraOpen();
    int CameraStart();
    void CameraStop();
    void CameraClose();
    bool CameraIsOpen() const;
    static void ImageCallBack(unsigned char* data, MvsFrameInfo* info, void* user);
    cv::Mat avframe_to_cvmat(AVFrame* frame);
    // One pass of the capture loop (the capture thread's body).
    void CapturePass();
    // The serial of the open camera; empty when it has none.
    QString CameraSerial() const;

    void SetExposeTime();
    void SetAdjustPlus();
    void SetSharp();
    void SetContrast();
    void SetGamma();
    void SetWB();
    void CameraChangeTrig(bool);
    void RestoreDefaultSettings();

    // Templates, ignore maps and masks (cammerwidget_masks.cpp).
    void LoadTemplates();
    void LoadIgnorePoint();
    void SaveIgnorePoint(int d);
    void DeleteROI(int r);
    void BackMask();
    void RestorMask();

    // Result images and template 0 (cammerwidget_results.cpp).
    void SaveFailImage(int detect, int ok);
    void UpdateFailImage(int detect, int k);
    void SaveReTrainImage(int detect);
    // Grey frame (or colour frame) into the RGB32 canvas m_ShowRgb.
    void FillCanvas(const unsigned char* frame);

    // Region editing (cammerwidget_edit.cpp).
    void DeselectROI();
    void CopyPara();
    void ShowHideROIPara();

    // The blink of an NG camera (cammerwidget_paint.cpp).
    void TimerShowAlarm();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void CloseV4l2();
    // MindVision window, colour, mirror and speed as the opening sets them.
    void MindFormat(bool restoring);
    MoJuWizard* m_Win = nullptr;
};

// Name of detection d under the system function in force.
QString DetectName(int d);
// Label of region r of detection d with its value.
QString RoiLabel(const CammerSingleton* set, int d, int r, int value);

// Applies the capture speed to every open camera.
void CameraSetSpeed();

// A frame buffer (gImageW x gImageH: grey bytes, or RGB32 when `color`) to and
// from an image file, row by row: the toolkit pads rows to 4 bytes.
bool LoadFrameImage(const QString& path, unsigned char* frame, bool color);
bool SaveFrameImage(const QString& path, const unsigned char* frame, bool color);
