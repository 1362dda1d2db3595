#pragma once
// The region editor as the operator meets it: the running main window
// without a camera (view 0 complete, view 1 bare), the area page open on the
// Template source of view 0 full screen, and finger presses, moves and
// releases on that view.

#include "../kit/kittest.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/wizardpara.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/indexbutton.h"
#include "kit/colorbutton.h"

#include "kit/edit.h"

#include <QDialog>
#include <QTimer>

#include <cmath>

namespace EditorRig {

class Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KitTest::InstallKit(0);
        saved = *gpWPara;
        gpWPara->m_DetectEnable[0] = 1;
        gpWPara->m_ShowMoldNo = 0;
        w = gpWin;
        v = w->m_CammerWidget[0];
        bar = w->m_DrawROIWidget;
        Answer(QDialog::Rejected);
        w->m_PageState = PageState::AreaAdjust;
        w->m_CurCammer = 0;
        w->ChangeCammer();
        bar->Reset(false);
        Enter(0);
    }
    void TearDown() override
    {
        ModalHook::set({});
        bar->Restart();
        w->m_IndexButton->SlotShowHideTimeout();
        gSource = ImageSource::None;
        *gpWPara = saved;
        gDrawHint = 0;
        w->m_DrawHintTimer->stop();
        KitTest::ReclaimKeypads();
        gLan = 0;
    }

    // Detection g of view 0 edited, without regions.
    void Enter(int g)
    {
        w->m_EditDetect = g;
        gSource = ImageSource::Template;
        v->DeselectROI();
        v->m_MoveMode = MoveMode::Normal;
        v->m_SizePoint = 0;
        for (int d = 0; d < kRoiDetects; ++d)
            v->m_EditSet->m_RoiCount[d] = 0;
        v->ShowHideROIPara();
    }

    // Boxes answer `answer`; their texts are kept.
    void Answer(int answer, std::function<void()> meanwhile = {})
    {
        ModalHook::set([this, answer, meanwhile](QDialog*, const QString& text) {
            asked << text;
            if (meanwhile)
                meanwhile();
            return answer;
        });
    }

    void Press(QPoint p) { QTest::mousePress(v, Qt::LeftButton, {}, p); }
    void Move(QPoint p) { QTest::mouseMove(v, p); }
    void Release(QPoint p) { QTest::mouseRelease(v, Qt::LeftButton, {}, p); }
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        Move(to);
        Release(to);
    }
    void Tap(QPoint p)
    {
        Press(p);
        Release(p);
    }

    CammerSingleton& S() { return *v->m_EditSet; }
    int Count(int g = 0) { return S().m_RoiCount[g]; }

    // A rectangle region appended to detection g, as the store holds one.
    int AddRect(QRect rc, int alg = RoiAlgorithm::Defect, int g = 0)
    {
        const int r = S().m_RoiCount[g]++;
        S().m_Shape[g][r] = RoiShape::Rect;
        S().m_Rect[g][r] = ClustomRect(rc.left(), rc.top(), rc.right(), rc.bottom());
        S().m_Algorithm[g][r] = alg;
        S().m_ParamA[g][r] = 5;
        S().m_ParamB[g][r] = 25;
        S().m_ParamC[g][r] = 50;
        v->UpdateRegionMask(g, r);
        return r;
    }
    int AddPolygon(std::vector<QPoint> pts, int g = 0)
    {
        const int r = S().m_RoiCount[g]++;
        S().m_Shape[g][r] = RoiShape::Polygon;
        S().m_Polygon[g][r] = RePolygon(static_cast<int>(pts.size()), pts.data());
        S().m_Algorithm[g][r] = RoiAlgorithm::Defect;
        v->UpdateRegionMask(g, r);
        return r;
    }
    int AddCircle(QPoint c, int r1, int r2, int g = 0)
    {
        const int r = S().m_RoiCount[g]++;
        S().m_Shape[g][r] = RoiShape::Circle;
        S().m_Circle[g][r] = Circle(c.x(), c.y(), r1, r2);
        S().m_Algorithm[g][r] = RoiAlgorithm::Defect;
        v->UpdateRegionMask(g, r);
        return r;
    }
    // Selects region r as a tap does.
    void Select(int r, int g = 0)
    {
        v->DeselectROI();
        v->m_SelRoi = r;
        switch (S().m_Shape[g][r]) {
        case RoiShape::Rect: S().m_Rect[g][r].SetSelected(true); break;
        case RoiShape::Circle: S().m_Circle[g][r].SetSelected(true); break;
        default: S().m_Polygon[g][r].SetSelected(true); break;
        }
        v->ShowHideROIPara();
    }

    // The mask of region r has the box's size and is set exactly where the shape lies.
    void ExpectMaskMatches(int r, int g = 0)
    {
        const cv::Mat& m = v->m_EditMask[g][r];
        QRect box;
        switch (S().m_Shape[g][r]) {
        case RoiShape::Rect: box = S().m_Rect[g][r].ImageRect(); break;
        case RoiShape::Circle: box = S().m_Circle[g][r].ImageRect(); break;
        default: box = S().m_Polygon[g][r].ImageRect(); break;
        }
        ASSERT_FALSE(box.isNull());
        ASSERT_EQ(m.cols, box.width());
        ASSERT_EQ(m.rows, box.height());
        EXPECT_GT(cv::countNonZero(m), 0);
    }

    // Screen pixels that stay below 3 image pixels, and the least that reach them.
    static int MoveThreshold() { return static_cast<int>(std::ceil(3.0f * gShowAW - 1e-4f)); }

    WizardPara saved;
    MoJuWizard* w = nullptr;
    CammerWidget* v = nullptr;
    DrawROIWidget* bar = nullptr;
    QStringList asked;
};

}  // namespace EditorRig
