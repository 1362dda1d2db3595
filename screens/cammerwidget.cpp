#include "screens/cammerwidget.h"

#include "core/coreglobals.h"
#include "engine/engineglobals.h"
#include "screens/mojuwizard.h"

#include <QSizePolicy>

CammerWidget::CammerWidget(MoJuWizard* parent, int slot)
    : QWidget(parent)
    , CammerData(slot)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hide();
    m_LastSelRoi = -1;
    m_SelRoi = -1;

    // The camera layer opens the slot's camera before this point; a view whose
    // camera is not open stays bare, except view 0, which always carries the
    // regions so that they can be edited without a camera.
    if (parent && slot >= 0 && slot < 8 && parent->m_CammerOpen[slot])
        ++numCamera;
    else if (slot > 0)
        return;

    m_CtrlPoint = -1;
    m_RubberBand = false;
    m_EditState = EditState::Idle;
    m_PolyCount = 0;
    m_PolyActive = false;
    m_MouseDown = false;
    m_AlarmShow = AlarmShow::Off;

    MakeComplete(parent ? &parent->m_QueryIn : nullptr);

    m_MoveMode = MoveMode::Normal;
    m_ParaPage2 = false;
}

// Views live as long as the process; only tests take them down.
CammerWidget::~CammerWidget() = default;
