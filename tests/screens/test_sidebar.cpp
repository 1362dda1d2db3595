// The side bar, the view layout, painting and the commit of region edits,
// on the no-camera kind (view 0 complete, view 1 bare).

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/modalhook.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/mojuwizard.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class SideBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        gLan = 1;
        ModalHook::set([this](QDialog*, const QString& text) {
            m_Asked << text;
            return m_Yes ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        w = new MoJuWizard(nullptr);
        w->m_RunTimer->stop();   // the cycle stays out of these tests
        bar = w->m_DrawROIWidget;
        v = w->m_CammerWidget[0];
        gpWPara->m_IsPswUsed = 0;
        w->ClearRecord();
    }
    void TearDown() override
    {
        TestEnv::resetGlobals();
        ModalHook::set({});
        gSource = ImageSource::None;
    }
    // A Defect rectangle of detection d in the editing copy (image pixels = screen / gShowAW).
    void AddEdit(int d, QRect img, int a = 3, int b = 25, int c = 100)
    {
        CammerSingleton* s = v->m_EditSet;
        const int r = s->m_RoiCount[d]++;
        s->m_Algorithm[d][r] = RoiAlgorithm::Defect;
        s->m_ParamA[d][r] = a;
        s->m_ParamB[d][r] = b;
        s->m_ParamC[d][r] = c;
        s->m_Shape[d][r] = RoiShape::Rect;
        s->m_Rect[d][r] = ClustomRect(qRound(img.left() * gShowAW), qRound(img.top() * gShowAH),
                                      qRound(img.right() * gShowAW), qRound(img.bottom() * gShowAH));
        s->m_Rect[d][r].setImageRect(ScreenShapeArea());
        v->m_EditMask[d][r] = s->m_Rect[d][r].UpdateMask();
    }
    QStringList Records() { return TestEnv::queryRows("RECORD.db", "SELECT remarks FROM RECORD"); }
    QStringList Rows() { return TestEnv::queryRows("PARAM.db", "SELECT name, value FROM cammer0 ORDER BY name"); }

    MoJuWizard* w = nullptr;
    DrawROIWidget* bar = nullptr;
    CammerWidget* v = nullptr;
    QStringList m_Asked;
    bool m_Yes = true;
};

}  // namespace

TEST_F(SideBar, ChangeCammerCells)
{
    struct Row {
        int W, H, n;
        QSize cell;
        QPoint last;
    };
    const Row rows[] = {{1024, 768, 3, {512, 384}, {0, 384}},
                        {1024, 768, 6, {342, 384}, {684, 384}},
                        {1920, 1080, 8, {480, 540}, {1440, 540}}};
    const int keepW = gShowW, keepH = gShowH, keepN = numCamera;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        gShowW = r.W;
        gShowH = r.H;
        numCamera = r.n;
        w->m_CurCammer = r.n;
        w->ChangeCammer();
        EXPECT_EQ(w->m_CammerWidget[0]->geometry(), QRect(QPoint(0, 0), r.cell));
        EXPECT_EQ(w->m_CammerWidget[r.n - 1]->geometry(), QRect(r.last, r.cell));
        EXPECT_FLOAT_EQ(w->m_CellRatioX, float(r.cell.width()) / r.W);
        EXPECT_FLOAT_EQ(w->m_ScaleY, float(r.cell.height()) / gImageH);
        w->m_CurCammer = 1;
        w->ChangeCammer();
        EXPECT_TRUE(w->m_CammerWidget[0]->isHidden());
        EXPECT_EQ(w->m_CammerWidget[1]->geometry(), QRect(0, 0, r.W, r.H));
        EXPECT_FLOAT_EQ(w->m_CellRatioX, 1.0f);
    }
    gShowW = keepW;
    gShowH = keepH;
    numCamera = keepN;
}

TEST_F(SideBar, ControlsBySourceAndPageAndTheBarsPlace)
{
    w->m_PageState = PageState::AlarmStop;
    bar->Reset(false);
    EXPECT_EQ(gSource, ImageSource::Live);
    EXPECT_FALSE(bar->m_ReCheckButton->isHidden());
    EXPECT_FALSE(bar->m_NoCheckButton->isHidden());
    EXPECT_TRUE(bar->m_ReturnButton->isHidden());
    EXPECT_EQ(bar->x(), gShowW - 230);
    EXPECT_EQ(bar->width(), 240);
    bar->SlotShowHide();
    EXPECT_EQ(bar->x(), 0);

    w->m_PageState = PageState::AreaAdjust;
    w->m_CurCammer = 0;
    bar->Reset(false);
    EXPECT_EQ(gSource, ImageSource::Template);
    EXPECT_EQ(bar->x(), gShowW - 230) << "each entry puts the bar back";
    EXPECT_FALSE(bar->m_ReturnButton->isHidden());
    EXPECT_TRUE(bar->m_ReCheckButton->isHidden());
    EXPECT_FALSE(bar->m_TempLastButton->isHidden());
    EXPECT_TRUE(bar->m_RectButton->isHidden());
    bar->SlotChangeOp();
    EXPECT_FALSE(bar->m_RectButton->isHidden());
    EXPECT_EQ(bar->m_ChangeOpButton->text(), Lan(52));
    // Entering the area page in Standard with detection 0 off edits detection 1.
    EXPECT_EQ(w->m_EditDetect, 1);
    // Two views: the camera combo holds both and "All Camera".
    EXPECT_EQ(bar->m_CameraCombo->count(), 3);
    EXPECT_EQ(bar->m_CameraCombo->itemText(2), Lan(44));
}

TEST_F(SideBar, DeleteAllAreasInAndOutsideAnAlarm)
{
    AddEdit(1, {100, 100, 50, 40});
    *v->m_LiveSet = *v->m_EditSet;
    v->RestorMask();
    w->m_PageState = PageState::AreaAdjust;
    w->m_CurCammer = 0;
    bar->Reset(false);
    ASSERT_EQ(v->m_EditSet->m_RoiCount[1], 1);
    v->m_IgnorePoint[1][5] = 255;
    bar->SlotDeleteAllROI();
    EXPECT_TRUE(m_Asked.contains(Lan(67)));
    EXPECT_EQ(v->m_EditSet->m_RoiCount[1], 0);
    EXPECT_EQ(v->m_LiveSet->m_RoiCount[1], 1) << "in force until the commit";
    EXPECT_EQ(v->m_IgnorePoint[1][5], 0);
    // "Return" commits: asked, logged, saved.
    m_Asked.clear();
    bar->SlotReturn();
    EXPECT_TRUE(m_Asked.contains(Lan(72)));
    EXPECT_EQ(v->m_LiveSet->m_RoiCount[1], 0);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(w->m_PageState, PageState::Live);
    EXPECT_EQ(gSource, ImageSource::None);
    ASSERT_FALSE(Records().isEmpty());
    EXPECT_TRUE(Records().last().contains(Lan(81).arg(Lan(74)).arg(1).arg(Lan(25))));

    // In an alarm "Return" commits and stays, with the live source.
    w->m_PageState = PageState::AlarmStop;
    bar->Reset(false);
    bar->m_SourceCombo->setCurrentIndex(ImageSource::Template);
    bar->SlotReturn();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(gSource, ImageSource::Live);
}

TEST_F(SideBar, CommitWithYesWritesRowsAndRecordsWithNoLeavesThem)
{
    w->m_PageState = PageState::AreaAdjust;
    w->m_CurCammer = 0;
    bar->Reset(false);
    const QStringList before = Rows();
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        m_Yes = yes;
        bar->Reset(false);
        AddEdit(1, {200, 120, 60, 60}, 3, 25, 100);
        v->m_EditSet->m_Algorithm[1][0] = RoiAlgorithm::SpotDet;
        v->m_EditSet->m_ParamA[1][0] = (200 << 8) | 30;   // maximum grey 200, minimum 30
        bar->SlotSaveData();
        if (!yes) {
            EXPECT_EQ(Rows(), before);
            EXPECT_EQ(v->m_LiveSet->m_RoiCount[1], 0);
            EXPECT_TRUE(Records().isEmpty());
        } else {
            EXPECT_NE(Rows(), before);
            EXPECT_EQ(v->m_LiveSet->m_RoiCount[1], 1);
            ASSERT_EQ(Records().size(), 1);
            EXPECT_TRUE(Records()[0].endsWith(Lan(80).arg(Lan(74)).arg(1).arg(Lan(77).arg(30).arg(200).arg(25).arg(100))));
        }
    }
    // The algorithm alone changed: logged too.
    v->m_EditSet->m_Algorithm[1][0] = RoiAlgorithm::Defect;
    bar->SlotSaveData();
    ASSERT_EQ(Records().size(), 2);
    EXPECT_TRUE(Records()[1].contains(Lan(82) + Lan(15) + Lan(83)));
}

TEST_F(SideBar, TempDeleteAllKeepsTemplateZeroAndForeignFiles)
{
    QDir().mkpath("cammer12");
    for (const char* n : {"template.bmp", "template1.bmp", "template2.bmp", "template12.bmp", "notes.txt"}) {
        QFile f(QStringLiteral("cammer12/") + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile::remove("cammer12/template0.bmp");
    bar->SlotTempDeleteAll();
    const QStringList left = QDir("cammer12").entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{"notes.txt", "template.bmp"}));
    EXPECT_EQ(v->m_TempCount[1], 1);
    EXPECT_TRUE(bar->m_RetrainCam[0]);
    EXPECT_EQ(Records().last(), Lan(71));
}

TEST_F(SideBar, PaintingOutlinesByPageAndResultAndTheDefectOverlay)
{
    AddEdit(1, {100, 100, 80, 60});
    *v->m_LiveSet = *v->m_EditSet;
    v->RestorMask();
    std::memset(v->m_ShowFrame, 128, size_t(gColorLen));
    std::memset(v->m_DefectMap, 0, size_t(gImageLen));
    for (int y = 120; y < 130; ++y)
        for (int x = 120; x < 130; ++x)
            v->m_DefectMap[y * gImageW + x] = 255;
    w->m_CurCammer = 0;
    w->ChangeCammer();
    v->resize(gShowW, gShowH);
    w->m_CurDetect = 1;
    gSource = ImageSource::Live;
    gpWPara->m_ShowRoiRealtime = 0;
    auto grab = [&] { return v->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    auto at = [&](int ix, int iy) { return QPoint(int(ix * gShowAW), int(iy * gShowAH)); };
    struct Row {
        int page;
        bool ok;
        int show;
        QColor outline;   // invalid: no outline drawn
        bool red;         // the defect overlay
    };
    const Row rows[] = {
        {PageState::Live, true, AlarmShow::Off, QColor(), false},
        {PageState::ResultShown, true, AlarmShow::Off, QColor(Qt::green), false},
        {PageState::AlarmStop, false, AlarmShow::Defects, QColor(Qt::red), true},
        {PageState::AlarmStop, false, AlarmShow::Off, QColor(Qt::red), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page * 10 + r.show);
        w->m_PageState = r.page;
        v->m_CameraOk = r.ok;
        v->m_RoiOk[1][0] = r.ok;
        v->m_AlarmShow = r.show;
        const QImage img = grab();
        const QColor edge = img.pixelColor(at(100, 140) + QPoint(0, 0));
        if (r.outline.isValid())
            EXPECT_EQ(edge, r.outline);
        else
            EXPECT_EQ(edge, QColor(128, 128, 128));
        const QColor inside = img.pixelColor(at(125, 125));
        EXPECT_EQ(inside == QColor(Qt::red), r.red) << inside.name().toStdString() << " " << gImageW << "x" << gImageH;
    }
    // The bare view draws nothing of its own.
    CammerWidget* bare = w->m_CammerWidget[1];
    bare->resize(200, 100);
    const QImage b = bare->grab().toImage();
    EXPECT_FALSE(bare->IsComplete());
    EXPECT_EQ(b.size(), QSize(200, 100));
}
