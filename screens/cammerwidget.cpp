#include "screens/cammerwidget.h"

#include "core/coreglobals.h"
#include "engine/engineglobals.h"
#include "screens/mojuwizard.h"

#include <QSizePolicy>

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

    // The camera layer opens the slot's camera before this point; a view whose
    // camera is not open stays bare, except view 0, which always carries the
    // regions so that they can be edited without a camera.
    if (parent && slot >= 0 && slot < 8 && parent->m_CammerOpen[slot])
        ++numCamera;
    else if (slot > 0)
        return;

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

    m_LiveSet = new CammerSingleton(slot);
    if (parent)
        m_LiveSet->LoadDatafromFile(parent->m_QueryIn, m_LiveMask);
    m_EditSet = new CammerSingleton(slot);

    m_MoveMode = MoveMode::Normal;
    m_ParaPage2 = false;
}

// Views live as long as the process; only tests take them down.
CammerWidget::~CammerWidget()
{
    delete m_LiveSet;
    delete m_EditSet;
    for (unsigned char* b : {m_CaptureFrame, m_WorkFrame, m_CorrectedFrame, m_ShowFrame, m_ShowRgb, m_IspBuffer,
                             m_GrayFrame, m_ColorBuffer, m_DefectMap})
        delete[] b;
}
