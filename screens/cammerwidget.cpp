#include "screens/cammerwidget.h"

#include "core/coreglobals.h"
#include "engine/engineglobals.h"
#include "engine/cammerrecongnize.h"
#include "engine/camerathread.h"
#include "screens/mojuwizard.h"

#include <QSizePolicy>
#include <QTimer>

#include <algorithm>

#include <cstring>

namespace {

unsigned char* Buffer(int bytes, bool cleared)
{
    const size_t n = bytes > 0 ? static_cast<size_t>(bytes) : 0;
    return cleared ? new unsigned char[n]() : new unsigned char[n];
}

}  // namespace

CammerWidget::CammerWidget(MoJuWizard* parent, int slot)
    : QWidget(parent)
    , m_CamIndex(slot)
    , m_Win(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hide();

    // What every view has, bare or complete.
    m_CaptureFrame = Buffer(gColorLen, false);
    m_IspBuffer = Buffer(gImageLen * 4, false);
    if (gisColor) {
        m_GrayFrame = Buffer(gImageLen, false);
        m_ColorBuffer = Buffer(gColorLen, false);
    }
    m_ShowFrame = Buffer(gColorLen, true);
    m_ShowRgb = Buffer(gImageLen * 4, false);
    if (gImageW > 0 && gImageH > 0)
        m_ShowImage = QImage(m_ShowRgb, gImageW, gImageH, gImageW * 4, QImage::Format_RGB32);
    m_LastSelRoi = -1;
    m_SelRoi = -1;
    m_Brightness = 0;

    // A view whose camera is not open stays bare, except view 0, which always
    // carries the regions so that they can be edited without a camera. The
    // views in use reach up to the highest open slot.
    CameraOpen();
    if (CameraIsOpen()) {
        m_OpenedAtStart = true;
        numCamera = std::max(numCamera, slot + 1);
    } else if (slot > 0) {
        return;
    }

    m_WorkFrame = Buffer(gColorLen, false);
    m_CorrectedFrame = Buffer(gColorLen, false);
    m_CtrlPoint = -1;
    m_RubberBand = false;
    m_EditState = EditState::Idle;
    m_PolyCount = 0;
    m_PolyActive = false;
    m_MouseDown = false;

    m_DefectMap = Buffer(gImageLen, false);
    m_CameraOk = true;
    m_AlarmShow = AlarmShow::Off;
    for (int d = 0; d < gDNum && d < kRoiDetects; ++d)
        m_ResamplePending[d] = false;

    // Templates, ignore maps and the recogniser come from the installation the
    // main window opened; without one (engine tests) the caller provides them.
    if (parent)
        LoadTemplates();

    m_RecentNgIndex = 0;
    for (int d = 0; d < gDNum && d < kRoiDetects; ++d) {
        m_RecentNgCount[d] = 0;
        m_SkipDetect[d] = false;
        for (auto*& b : m_RecentNg[d])
            b = Buffer(gColorLen, true);
    }

    if (parent)
        LoadIgnorePoint();

    m_LiveSet = new CammerSingleton(slot);
    if (parent)
        m_LiveSet->LoadDatafromFile(parent->m_QueryIn, m_LiveMask);
    m_EditSet = new CammerSingleton(slot);

    if (parent)
        m_Recong = new CammerRecong(m_LiveSet, this);

    CameraStart();

    RegisterNetShare();

    m_BlinkTimer = new QTimer(this);
    m_MoveMode = MoveMode::Normal;
    m_ParaPage2 = false;
}

// Views live as long as the process; only tests take them down.
CammerWidget::~CammerWidget()
{
    CameraStop();
    CameraClose();
    delete m_Recong;
    for (int d = 0; d < kRoiDetects; ++d) {
        if (m_TempImage[d])
            for (int t = 0; t < gTempNum; ++t)
                delete[] m_TempImage[d][t];
        delete[] m_TempImage[d];
        delete[] m_TempValid[d];
        delete[] m_IgnorePoint[d];
        for (auto* b : m_RecentNg[d])
            delete[] b;
    }
    delete m_LiveSet;
    delete m_EditSet;
    for (unsigned char* b : {m_CaptureFrame, m_WorkFrame, m_CorrectedFrame, m_ShowFrame, m_ShowRgb, m_IspBuffer,
                             m_GrayFrame, m_ColorBuffer, m_DefectMap})
        delete[] b;
}
