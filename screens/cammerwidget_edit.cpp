// Region editing operations of the camera view that the side bar and the
// commit use: deselection, the parameter panel's visibility, and the copy of
// regions onto the paired detections of the store in force.

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

void CammerWidget::DeselectROI()
{
    m_PolyActive = false;
    m_EditState = EditState::Idle;
    if (m_Win)
        m_Win->m_DrawMode = DrawMode::None;
    m_PolyCount = 0;
    if (m_SelRoi == -1 || !m_EditSet)
        return;
    const int g = m_Win ? m_Win->m_EditDetect : 0;
    if (m_SelRoi >= 0 && m_SelRoi < kMaxRoi && g >= 0 && g < kRoiDetects) {
        switch (m_EditSet->m_Shape[g][m_SelRoi]) {
        case RoiShape::Rect: m_EditSet->m_Rect[g][m_SelRoi].SetSelected(false); break;
        case RoiShape::Circle: m_EditSet->m_Circle[g][m_SelRoi].SetSelected(false); break;
        default: m_EditSet->m_Polygon[g][m_SelRoi].SetSelected(false); break;
        }
    }
    m_SelRoi = -1;
}

void CammerWidget::ShowHideROIPara()
{
    // The parameter panel comes with the region editor; without a selection
    // it is hidden, which is all there is to do while it is absent.
}

void CammerWidget::CopyPara()
{
    if (!m_LiveSet)
        return;
    auto copy = [this](int s, int t) {
        CammerSingleton* set = m_LiveSet;
        set->m_RoiCount[t] = set->m_RoiCount[s];
        for (int r = 0; r < set->m_RoiCount[s] && r < kMaxRoi; ++r) {
            switch (set->m_Shape[s][r]) {
            case RoiShape::Rect:
                set->m_Rect[t][r] = set->m_Rect[s][r];
                set->m_Rect[t][r].SetSelected(false);
                break;
            case RoiShape::Circle:
                set->m_Circle[t][r] = set->m_Circle[s][r];
                set->m_Circle[t][r].SetSelected(false);
                break;
            case RoiShape::Polygon:
                set->m_Polygon[t][r] = set->m_Polygon[s][r];
                set->m_Polygon[t][r].SetSelected(false);
                break;
            default:
                break;
            }
            m_LiveMask[t][r] = m_LiveMask[s][r];
            set->m_Shape[t][r] = set->m_Shape[s][r];
            set->m_ParamA[t][r] = set->m_ParamA[s][r];
            set->m_ParamB[t][r] = set->m_ParamB[s][r];
            set->m_ParamC[t][r] = set->m_ParamC[s][r];
            set->m_Algorithm[t][r] = set->m_Algorithm[s][r];
        }
    };
    switch (gpWPara->m_SystemFunction) {
    case SystemFunction::Standard:
    case SystemFunction::AutoParts:
        copy(0, 1);
        break;
    case SystemFunction::TwoColor:
    case SystemFunction::Turntable:
        copy(1, 3);
        copy(0, 2);
        break;
    default:
        break;
    }
}
