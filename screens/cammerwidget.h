#pragma once
// The view of one camera slot: the screen widget of its camera and the
// container of what the engine works on for it (frames, region stores and
// masks, templates, results). Complete views (slot 0 and every slot whose
// camera opened) hold all of it; the others stay bare, with only the capture,
// shown and canvas buffers.

#include "core/cammersingleton.h"
#include "platform/camera/mindvision.h"
#include "platform/camera/mvs.h"
#include "platform/camera/ueye.h"

#include <QImage>
#include <QString>
#include <QPoint>
#include <QWidget>

#include <opencv2/core.hpp>

class MoJuWizard;
class CammerRecong;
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

class CammerWidget : public QWidget
{
    Q_OBJECT
public:
    CammerWidget(MoJuWizard* parent, int slot);
    ~CammerWidget() override;

    // Whether this view holds region stores, work frames and results.
    bool IsComplete() const { return m_LiveSet != nullptr; }

    // Shares this view's canvas with the local network client (network/).
    void RegisterNetShare();

    int m_CamIndex = 0;

    // Region stores: in force (loaded at construction) and the editing copy.
    CammerSingleton* m_LiveSet = nullptr;
    CammerSingleton* m_EditSet = nullptr;
    // Per detection and region the mask of the region's shape, box-sized, in
    // image pixels; copies share pixels, a changed shape gets a new matrix.
    cv::Mat m_LiveMask[kRoiDetects][kMaxRoi];
    cv::Mat m_EditMask[kRoiDetects][kMaxRoi];
    CammerRecong* m_Recong = nullptr;

    // Frames, gColorLen bytes each (m_ShowRgb and m_IspBuffer gImageLen x 4).
    unsigned char* m_CaptureFrame = nullptr;
    unsigned char* m_WorkFrame = nullptr;        // complete
    unsigned char* m_CorrectedFrame = nullptr;   // complete
    unsigned char* m_ShowFrame = nullptr;
    unsigned char* m_ShowRgb = nullptr;
    QImage m_ShowImage;                          // RGB32 over m_ShowRgb
    unsigned char* m_IspBuffer = nullptr;
    unsigned char* m_GrayFrame = nullptr;        // colour mode only, gImageLen
    unsigned char* m_ColorBuffer = nullptr;      // colour mode only

    // Templates per detection: gTempNum buffers in frame format and their flags.
    unsigned char** m_TempImage[kRoiDetects] = {};
    int* m_TempValid[kRoiDetects] = {};
    int m_TempCount[kRoiDetects] = {};
    int m_TempIndex = 0;
    unsigned char* m_IgnorePoint[kRoiDetects] = {};   // gImageLen each; 255 = not inspected

    // Results of the last evaluation.
    bool m_CameraOk = true;
    bool m_RoiOk[kRoiDetects][kMaxRoi] = {};
    int m_RoiValue[kRoiDetects][kMaxRoi] = {};
    // Entry 0's first int is the number n of rectangles; entries 1..n left, top, right, bottom.
    int m_DefectRects[kRoiDetects][kMaxRoi][100][4] = {};
    unsigned char* m_DefectMap = nullptr;        // complete, gImageLen
    int m_Brightness = 0;
    unsigned char* m_RecentNg[kRoiDetects][3] = {};
    int m_RecentNgCount[kRoiDetects] = {};
    int m_RecentNgIndex = 0;
    bool m_SkipDetect[kRoiDetects] = {};
    bool m_ResamplePending[kRoiDetects] = {};
    QTimer* m_BlinkTimer = nullptr;
    int m_AlarmShow = AlarmShow::Off;
    bool m_TestShown = false;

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

private:
    void CloseV4l2();
    // MindVision window, colour, mirror and speed as the opening sets them.
    void MindFormat(bool restoring);
    MoJuWizard* m_Win = nullptr;
};

// Applies the capture speed to every open camera.
void CameraSetSpeed();

// A frame buffer (gImageW x gImageH: grey bytes, or RGB32 when `color`) to and
// from an image file, row by row: the toolkit pads rows to 4 bytes.
bool LoadFrameImage(const QString& path, unsigned char* frame, bool color);
bool SaveFrameImage(const QString& path, const unsigned char* frame, bool color);
