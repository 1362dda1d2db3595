#pragma once
// The view of one camera slot: the screen widget of its camera over the data
// the engine works on for it (CammerData: frames, region stores and masks,
// templates, results), plus what the screen adds: the alarm blink and the
// region editing.

#include "engine/cameraglobals.h"   // CameraSetSpeed, for the views' callers
#include "engine/cammerdata.h"
#include "engine/camerasource.h"
#include "screens/viewpreparer.h"

#include <QString>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>

class MoJuWizard;
class QTimer;
class QLabel;
class Slider;
class ColorButton;
class ComboBox;
class CheckBox;
class CameraThread;
class QPainter;
class QSqlQuery;
class WizardPara;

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
    // The per-detection buffers and files of every detection below gDNum
    // that has none yet.
    void LoadDetections() override;

    // Shares this view's full-size picture with the local network client (network/).
    void RegisterNetShare();
    // The full-size picture the share reads (RGB32, gImageLen x 4), filled
    // with what the view shows off the GUI thread; empty while not shared.
    std::vector<unsigned char> m_NetCanvas;

    // The picture painted last made for this view's size, and the wait for
    // the one being made (true when none is).
    QImage PreparedImage() const;
    bool WaitPrepared(int ms) const;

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

    // The slot's camera, an engine source; the names below forward to it
    // (cammerwidget_camera.cpp).
    std::unique_ptr<CameraSource> m_Source;
    bool& m_OpenedAtStart;             // the camera opened when the view was made
    HIDS& m_UEyeCam;
    CameraHandle& m_MindCam;
    void*& m_MvsHandle;
    CameraThread*& m_GrabThread;

    void CameraOpen();
    int CameraStart();
    void CameraStop();
    void CameraClose();
    bool CameraIsOpen() const;
    // One pass of the capture loop (the capture thread's body).
    void CapturePass();
    // The serial of the open camera; empty when it has none.
    QString CameraSerial() const;

    // Image settings from the record the settings screen edits while it is
    // shown, else the record in force.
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
    void MakeRecentNg();
    void SaveIgnorePoint(int d);
    void DeleteROI(int r);
    void BackMask();
    void RestorMask();
    // Makes `change` on the region stores and stores the one in force. The
    // stores before stay in force while the file is written with the cycle
    // let go (a slow disk never holds its tick); the changed ones replace
    // them under its lock once stored. False when the file did not take it:
    // the stores are as before.
    bool CommitRegions(QSqlQuery& query, const std::function<void()>& change);

    // Result images and template 0 (cammerwidget_results.cpp).
    void SaveFailImage(int detect, int ok);
    void UpdateFailImage(int detect, int k);
    void SaveReTrainImage(int detect);
    // Grey frame (or colour frame) into the RGB32 canvas m_ShowRgb.
    void FillCanvas(const unsigned char* frame);
    // Hands m_ShowFrame with `overlays` to the preparer when anything of it
    // changed (under the cycle lock: the frame is the cycle's); DrawPicture
    // paints the last picture made at the view's size.
    void PostFrame(std::vector<ViewPreparer::Overlay> overlays);
    void DrawPicture(QPainter& p) const;

    // Region editing (cammerwidget_edit.cpp).
    void DeselectROI();
    void CopyPara();
    void ShowHideROIPara();

    // Region parameter panel (cammerwidget_panel.cpp).
    Slider* m_SliderA = nullptr;
    Slider* m_SliderB = nullptr;
    Slider* m_SliderC = nullptr;
    QLabel* m_FuncLabel = nullptr;
    ColorButton* m_FuncButton = nullptr;
    ColorButton* m_NextParaButton = nullptr;
    ComboBox* m_OutCombo = nullptr;
    ColorButton* m_NextAreaButton = nullptr;
    ColorButton* m_PointButton = nullptr;
    ColorButton* m_StepButton[4] = {};
    ColorButton* m_MoveButton[4] = {};
    ColorButton* m_MoveModeButton = nullptr;
    CheckBox* m_CavityBox[kCavities] = {};
    bool m_PanelFilling = false;     // the panel is being filled: its signals write nothing
    // Creates the panel and the cavity boxes, hidden and wired (a complete view's step 7).
    void MakePanel();
    // The algorithm the panel shows for a stored code (unknown codes as Defect).
    static int PanelAlgorithm(int code);
    // The edited detection, or -1 when this view cannot edit.
    int EditGroup() const;

    // Region editing operations (cammerwidget_regions.cpp).
    bool PtInRegion(QPoint p);
    int PtInRect(QPoint p);
    int PtInRectMove(QPoint p);
    bool GetSelectedRect();
    void SavePolygon();
    void SlotCopyArea(QPoint p);
    void SetCheckBoxState(int row);
    void ShowHideCheckBox(bool show);
    // Whether region r of detection g lies under p (inside or on a control point).
    bool RegionHit(int g, int r, QPoint p) const;
    // A selected region's shape has changed: its box and mask follow.
    void UpdateRegionMask(int g, int r);
    // The parameters of new region n of detection g (the first by the enabled
    // algorithms, the others as the region before).
    void NewRegionParams(int g, int n);

public slots:
    void SlotMinWH(int value);
    void SlotSensitivity(int value);
    void SlotArea(int value);
    void SlotOutN(int index);
    void SlotChangeParaSow();
    void SlotChangeFunc();

    void SlotNextROI();
    void SlotChangeObject();
    void SlotSize(int step);
    void SlotAdd10() { SlotSize(0); }
    void SlotAdd1() { SlotSize(1); }
    void SlotSub1() { SlotSize(2); }
    void SlotSub10() { SlotSize(3); }
    void SlotMove(int dx, int dy);
    void SlotMoveT() { SlotMove(0, -1); }
    void SlotMoveB() { SlotMove(0, 1); }
    void SlotMoveL() { SlotMove(-1, 0); }
    void SlotMoveR() { SlotMove(1, 0); }
    void SlotMoveAll();
    void SlotClickCheckBox(int k);
    void SlotClickCheckBox0() { SlotClickCheckBox(0); }
    void SlotClickCheckBox1() { SlotClickCheckBox(1); }
    void SlotClickCheckBox2() { SlotClickCheckBox(2); }
    void SlotClickCheckBox3() { SlotClickCheckBox(3); }
    void SlotClickCheckBox4() { SlotClickCheckBox(4); }
    void SlotClickCheckBox5() { SlotClickCheckBox(5); }
    void SlotClickCheckBox6() { SlotClickCheckBox(6); }
    void SlotClickCheckBox7() { SlotClickCheckBox(7); }

public:

    // The blink of an NG camera (cammerwidget_paint.cpp).
    void TimerShowAlarm();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Touch handling (cammerwidget_touch.cpp).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MoJuWizard* m_Win = nullptr;
    // The picture's maker and what it was last handed (cammerwidget_paint.cpp).
    std::unique_ptr<ViewPreparer> m_Preparer;
    std::shared_ptr<const std::vector<unsigned char>> m_PostedFrame;
    std::vector<ViewPreparer::Overlay> m_PostedOverlays;
    QSize m_PostedTarget;
    bool m_PostedColour = false;
    const unsigned char* m_PostedCanvas = nullptr;
};

// Name of detection d under the system function in force.
QString DetectName(int d);
// Label of region r of detection d with its value.
QString RoiLabel(const CammerSingleton* set, int d, int r, int value);

// The finger's end point for dragging control point `index` of a rectangle,
// cut where a side would get shorter than a drawn rectangle's least.
QPoint LimitRectResize(const QRect& rect, int index, const QPoint& from, const QPoint& to);

// The record a view's camera settings come from: the settings screen's working
// copy while it is shown, else the record in force.
const WizardPara* CameraSettingsRecord();

// A frame buffer (gImageW x gImageH: grey bytes, or RGB32 when `color`) to and
// from an image file, row by row: the toolkit pads rows to 4 bytes.
bool LoadFrameImage(const QString& path, unsigned char* frame, bool color);
bool SaveFrameImage(const QString& path, const unsigned char* frame, bool color);
// SaveFrameImage on the archive's writer from a copy taken now, then `then`
// there; false when the queue is full (the image is not written).
bool SaveFrameImageLater(const QString& path, const unsigned char* frame, bool color, std::function<void()> then = {});
