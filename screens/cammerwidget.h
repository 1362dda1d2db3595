#pragma once
// The view of one camera slot: the screen widget of its camera over the data
// the engine works on for it (CammerData: frames, region stores and masks,
// templates, results), plus what the screen adds: the alarm blink and the
// region editing.

#include "engine/cammerdata.h"

#include <QPoint>
#include <QWidget>

class MoJuWizard;
class QTimer;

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
};
