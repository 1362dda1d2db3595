#include "screens/cammerwidget.h"

#include "core/coreglobals.h"
#include "engine/engineglobals.h"
#include "engine/cammerrecongnize.h"
#include "screens/mojuwizard.h"

#include <QSizePolicy>
#include <QTimer>

#include <algorithm>

CammerWidget::CammerWidget(MoJuWizard* parent, int slot)
    : QWidget(parent)
    , CammerData(slot)
    , m_Source(std::make_unique<CameraSource>(slot, m_CaptureSlot, parent && slot >= 0 && slot < 8 ? &parent->m_CammerOpen[slot] : nullptr,
                                              [parent](const QString& text) {
                                                  if (parent)
                                                      parent->InsertRecord(text);
                                              }))
    , m_OpenedAtStart(m_Source->m_OpenedAtStart)
    , m_UEyeCam(m_Source->m_UEyeCam)
    , m_MindCam(m_Source->m_MindCam)
    , m_MvsHandle(m_Source->m_MvsHandle)
    , m_GrabThread(m_Source->m_GrabThread)
    , m_Win(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hide();
    m_LastSelRoi = -1;
    m_SelRoi = -1;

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

    m_CtrlPoint = -1;
    m_RubberBand = false;
    m_EditState = EditState::Idle;
    m_PolyCount = 0;
    m_PolyActive = false;
    m_MouseDown = false;
    m_AlarmShow = AlarmShow::Off;
    for (int d = 0; d < gDNum && d < kRoiDetects; ++d)
        m_ResamplePending[d] = false;

    MakeComplete(parent ? &parent->m_QueryIn : nullptr);

    // 7. The region parameter panel and the cavity boxes, hidden.
    MakePanel();

    // Templates, ignore maps and the recogniser come from the installation the
    // main window opened; without one (engine tests) the caller provides them.
    if (parent)
        LoadTemplates();

    m_RecentNgIndex = 0;
    MakeRecentNg();

    if (parent)
        LoadIgnorePoint();

    if (parent)
        m_Recong = new CammerRecong(m_LiveSet, this, parent);

    CameraStart();

    RegisterNetShare();

    m_BlinkTimer = new QTimer(this);
    connect(m_BlinkTimer, &QTimer::timeout, this, &CammerWidget::TimerShowAlarm);
    m_MoveMode = MoveMode::Normal;
    m_ParaPage2 = false;
}

// Views live as long as the process; only tests take them down.
CammerWidget::~CammerWidget()
{
    if (m_Preparer)
        m_Preparer->Stop();   // it tells this view when a picture is made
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
    // The stores and frames go with CammerData.
}
