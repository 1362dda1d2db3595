// The side bar, the view layout, painting and the commit of region edits,
// on the no-camera kind (view 0 complete, view 1 bare).

#include "testenv.h"
#include "viewgrab.h"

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
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Fixture that builds a whole wizard on a fresh install for each test and drives the side bar
// against view 0, the complete one. Tests put regions into the editing copy with AddEdit, call the
// bar's slots directly, then compare the set in force (m_LiveSet), the parameter rows and the log.
// Dialogs never wait for a user: the hook answers them with m_Yes and keeps their texts in
// m_Asked.
class SideBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        gLan = 1;
        // The hook reads m_Yes when a dialog comes up, not when it is installed, so a test can
        // change the answer between two commits. A refused question still leaves its text in
        // m_Asked.
        ModalHook::set([this](QDialog*, const QString& text) {
            m_Asked << text;
            return m_Yes ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        w = new MoJuWizard(nullptr);
        w->m_RunTimer->stop();   // the cycle stays out of these tests
        bar = w->m_DrawROIWidget;
        v = w->m_CammerWidget[0];
        gpWPara->m_IsPswUsed = 0;
        // The log starts empty, so tests can count Records() and index it from 0.
        w->ClearRecord();
    }
    void TearDown() override
    {
        TestEnv::resetGlobals();
        // The hook captured this fixture, which is destroyed after the test, so it must not stay
        // installed.
        ModalHook::set({});
        gSource = ImageSource::None;
    }
    // A Defect rectangle of detection d in the editing copy (image pixels = screen / gShowAW).
    void AddEdit(int d, QRect img, int a = 3, int b = 25, int c = 100)
    {
        // The new region takes the old count as its index: on an empty detection it is region 0
        // and the count becomes 1. Only the editing copy is touched, so nothing is in force until
        // a commit or until the test copies the set itself.
        CammerSingleton* s = v->m_EditSet;
        const int r = s->m_RoiCount[d]++;
        s->m_Algorithm[d][r] = RoiAlgorithm::Defect;
        s->m_ParamA[d][r] = a;
        s->m_ParamB[d][r] = b;
        s->m_ParamC[d][r] = c;
        s->m_Shape[d][r] = RoiShape::Rect;
        // QRect::right() and bottom() are the last pixels inside, so {100, 100, 50, 40} spans
        // image pixels 100..149 by 100..139. Those corners are scaled to screen coordinates before
        // rounding.
        s->m_Rect[d][r] = ClustomRect(qRound(img.left() * gShowAW), qRound(img.top() * gShowAH),
                                      qRound(img.right() * gShowAW), qRound(img.bottom() * gShowAH));
        s->m_Rect[d][r].setImageRect(ScreenShapeArea());
        // The mask is taken last, when the rectangle has both its corners and its image area. It
        // belongs to the view and not to the set.
        v->m_EditMask[d][r] = s->m_Rect[d][r].UpdateMask();
    }
    QStringList Records() { return TestEnv::queryRows("RECORD.db", "SELECT remarks FROM RECORD"); }
    // Sorted by name so that two snapshots can be compared as whole lists.
    QStringList Rows() { return TestEnv::queryRows("PARAM.db", "SELECT name, value FROM cammer0 ORDER BY name"); }

    MoJuWizard* w = nullptr;
    DrawROIWidget* bar = nullptr;
    CammerWidget* v = nullptr;
    QStringList m_Asked;
    bool m_Yes = true;
};

}  // namespace

// m_CurCammer selects the layout: a value equal to numCamera, one past the last view, tiles all
// the views, while a smaller index gives that view the whole screen.
TEST_F(SideBar, ChangeCammerCells)
{
    struct Row {
        int W, H, n;
        QSize cell;
        QPoint last;
    };
    // Each layout has two rows. Three views use 2 columns, so the third wraps to (0, 384). Six use
    // 3 columns: 1024 / 3 is rounded up to 342 and the last cell starts at 2 * 342 = 684. Eight
    // use 4 columns of 480, the last at 3 * 480 = 1440.
    const Row rows[] = {{1024, 768, 3, {512, 384}, {0, 384}},
                        {1024, 768, 6, {342, 384}, {684, 384}},
                        {1920, 1080, 8, {480, 540}, {1440, 540}}};
    // The screen size and the camera count are globals shared with other tests, so they are put
    // back at the end.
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
        // The X ratio is cell width to screen width (512 / 1024 = 0.5 in the first row), whereas
        // m_ScaleY is cell height to image height.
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

// Reset derives the image source and the visible buttons from the page: the alarm page gets the
// live image and the check buttons, the area page gets the template image and the return button.
TEST_F(SideBar, ControlsBySourceAndPageAndTheBarsPlace)
{
    w->m_PageState = PageState::AlarmStop;
    bar->Reset(false);
    EXPECT_EQ(gSource, ImageSource::Live);
    EXPECT_FALSE(bar->m_ReCheckButton->isHidden());
    EXPECT_FALSE(bar->m_NoCheckButton->isHidden());
    EXPECT_TRUE(bar->m_ReturnButton->isHidden());
    EXPECT_EQ(bar->x(), gShowW - 230);
    // At x = gShowW - 230 a width of 240 leaves 10 pixels of the bar beyond the right screen edge.
    EXPECT_EQ(bar->width(), 240);
    // The bar jumps to the left edge here, which gives the next Reset a displaced bar to put back.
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
    // The area page opens on the template buttons; this slot swaps in the drawing buttons and
    // changes its own caption.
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
    // The masks are arrays of the view, so copying the set above does not carry them over.
    v->RestorMask();
    w->m_PageState = PageState::AreaAdjust;
    w->m_CurCammer = 0;
    bar->Reset(false);
    // The region must have survived Reset, otherwise the deletion below would have nothing to
    // delete.
    ASSERT_EQ(v->m_EditSet->m_RoiCount[1], 1);
    // Index 5 is pixel (5, 0), far outside the region at (100, 100). Its clearing shows that the
    // deletion reaches ignored pixels beyond the region itself.
    v->m_IgnorePoint[1][5] = 255;
    bar->SlotDeleteAllROI();
    EXPECT_TRUE(m_Asked.contains(Lan(67)));
    EXPECT_EQ(v->m_EditSet->m_RoiCount[1], 0);
    EXPECT_EQ(v->m_LiveSet->m_RoiCount[1], 1) << "in force until the commit";
    EXPECT_EQ(v->m_IgnorePoint[1][5], 0);
    // "Return" commits: asked, logged, saved.
    m_Asked.clear();
    // m_Asked was emptied just before, so the question found next comes from this commit and not
    // from the deletion.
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
    // Reset had already chosen the live source. Moving the combo to the template makes the final
    // check depend on what SlotReturn does.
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
    // The refusal runs first because it must change nothing: the accepted pass then starts from
    // the same rows, the same empty log and no region in force.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        m_Yes = yes;
        // The edit refused in the first pass must be gone by now. Otherwise AddEdit would append
        // region 1, the lines below would alter region 0, and the count in force would end at 2
        // instead of 1.
        bar->Reset(false);
        AddEdit(1, {200, 120, 60, 60}, 3, 25, 100);
        v->m_EditSet->m_Algorithm[1][0] = RoiAlgorithm::SpotDet;
        // Two greys share one integer: 200 * 256 + 30 = 51230, with the maximum in the high byte.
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
            // The log text shows the packed value taken apart again, minimum before maximum: 30,
            // 200, then parameter B (25) and parameter C (100).
            EXPECT_TRUE(Records()[0].endsWith(Lan(80).arg(Lan(74)).arg(1).arg(Lan(77).arg(30).arg(200).arg(25).arg(100))));
        }
    }
    // The algorithm alone changed: logged too.
    v->m_EditSet->m_Algorithm[1][0] = RoiAlgorithm::Defect;
    // m_Yes is still true from the second pass, and the editing copy still holds the committed
    // region, so the algorithm is the only difference this commit can find.
    bar->SlotSaveData();
    ASSERT_EQ(Records().size(), 2);
    EXPECT_TRUE(Records()[1].contains(Lan(82) + Lan(15) + Lan(83)));
}

// A commit whose save the file does not take (read-only here: the tests run
// as root, for whom mode bits take no writes away): told, the regions in
// force and the rows stay, nothing is logged, and the edits wait in the
// editing copy for the next commit.
TEST_F(SideBar, ACommitTheFileDoesNotTakeIsToldAndChangesNothing)
{
    // Connect options take effect only when a connection is opened, so it has to be closed first.
    // The query is dropped before that because it holds on to the connection, and is rebuilt on
    // the reopened one. A failed ASSERT in here leaves only the lambda, not the test.
    auto reopen = [this](bool readOnly) {
        w->m_QueryIn = QSqlQuery();
        w->m_DbIn.close();
        w->m_DbIn.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
        ASSERT_TRUE(w->m_DbIn.open());
        w->m_QueryIn = QSqlQuery(w->m_DbIn);
    };
    w->m_PageState = PageState::AreaAdjust;
    w->m_CurCammer = 0;
    bar->Reset(false);
    const QStringList before = Rows();
    AddEdit(1, {200, 120, 60, 60});
    reopen(true);
    bar->SlotSaveData();
    EXPECT_TRUE(m_Asked.contains(Lan(72)));
    // Both texts pass through the same hook: first the question, answered yes, then the message
    // that the save failed.
    EXPECT_TRUE(m_Asked.contains(Lan(553)));
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(v->m_LiveSet->m_RoiCount[1], 0);
    EXPECT_TRUE(v->m_LiveMask[1][0].empty());
    EXPECT_EQ(v->m_EditSet->m_RoiCount[1], 1);
    EXPECT_FALSE(bar->m_RetrainCam[0]);
    // The log is kept in RECORD.db and the parameters in PARAM.db, so unchanged parameter rows
    // alone would not prove that nothing was logged.
    EXPECT_TRUE(Records().isEmpty());

    reopen(false);
    m_Asked.clear();
    // There is no AddEdit or Reset since the failure, so what gets committed here is the edit that
    // was left waiting.
    bar->SlotSaveData();
    EXPECT_FALSE(m_Asked.contains(Lan(553)));
    EXPECT_NE(Rows(), before);
    EXPECT_EQ(v->m_LiveSet->m_RoiCount[1], 1);
    EXPECT_FALSE(v->m_LiveMask[1][0].empty());
    EXPECT_EQ(Records().size(), 1);
}

TEST_F(SideBar, TempDeleteAllKeepsTemplateZeroAndForeignFiles)
{
    QDir().mkpath("cammer12");
    // The numbered names, including the two-digit template12.bmp, are the ones to be deleted. The
    // plain template.bmp is template zero, and notes.txt stands for a file the program did not
    // write.
    for (const char* n : {"template.bmp", "template1.bmp", "template2.bmp", "template12.bmp", "notes.txt"}) {
        QFile f(QStringLiteral("cammer12/") + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Removed beforehand so that a file of this name already in the folder cannot affect the
    // listing below.
    QFile::remove("cammer12/template0.bmp");
    bar->SlotTempDeleteAll();
    const QStringList left = QDir("cammer12").entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{"notes.txt", "template.bmp"}));
    // Template zero is still counted, so deleting everything leaves 1 and not 0.
    EXPECT_EQ(v->m_TempCount[1], 1);
    EXPECT_TRUE(bar->m_RetrainCam[0]);
    EXPECT_EQ(Records().last(), Lan(71));
}

TEST_F(SideBar, PaintingOutlinesByPageAndResultAndTheDefectOverlay)
{
    AddEdit(1, {100, 100, 80, 60});
    *v->m_LiveSet = *v->m_EditSet;
    v->RestorMask();
    // Every byte at 128 makes the frame a uniform grey, so any pixel that is not (128, 128, 128)
    // was painted on top of it.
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
    auto grab = [&] { return ViewGrab(v).convertToFormat(QImage::Format_RGB32); };
    // Converts image pixels to view pixels; this holds because the view was resized to the full
    // screen, which is what gShowAW and gShowAH scale to.
    auto at = [&](int ix, int iy) { return QPoint(int(ix * gShowAW), int(iy * gShowAH)); };
    struct Row {
        int page;
        bool ok;
        int show;
        QColor outline;   // invalid: no outline drawn
        bool red;         // the defect overlay
    };
    // The outline follows the result, green for good and red for bad, and is absent on the live
    // page. The last two rows differ only in m_AlarmShow, which ties the overlay to that setting.
    // The defect map is filled in all the rows, so the first two also show that it stays hidden
    // there.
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
        // Image point (100, 140) lies on the left side of the region, away from its corners.
        const QColor edge = img.pixelColor(at(100, 140) + QPoint(0, 0));
        if (r.outline.isValid())
            EXPECT_EQ(edge, r.outline);
        else
            EXPECT_EQ(edge, QColor(128, 128, 128));
        // The defect block covers image pixels 120..129 both ways, so (125, 125) is well inside it
        // and clear of the red outline, which cannot be mistaken for the overlay.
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

namespace {

// The box of the pixels of one colour in an RGB32 grab; empty when there is none.
QRect ColourBox(const QImage& img, QColor c)
{
    // QColor::rgb() sets alpha to 255, and RGB32 pixels are stored with the same alpha byte, so
    // whole values can be compared.
    const QRgb want = c.rgb();
    // The box starts inside out, so the first match sets all four sides. x2 still at -1 afterwards
    // means that no pixel matched.
    int x1 = img.width(), y1 = img.height(), x2 = -1, y2 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (row[x] == want) {
                x1 = std::min(x1, x), x2 = std::max(x2, x);
                y1 = std::min(y1, y), y2 = std::max(y2, y);
            }
    }
    // Both corners are inclusive: a single matching pixel gives a box of 1 by 1.
    return x2 < 0 ? QRect() : QRect(QPoint(x1, y1), QPoint(x2, y2));
}

}  // namespace

TEST_F(SideBar, PaintingIgnoredPixelsCyanOnTemplatesInsideTheRegionBoxes)
{
    // Region box of detection 1: image pixels 100..179 by 100..159.
    AddEdit(1, {100, 100, 80, 60});
    *v->m_LiveSet = *v->m_EditSet;
    v->RestorMask();
    std::memset(v->m_ShowFrame, 128, size_t(gColorLen));
    auto ignore = [&](int d, QRect r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                v->m_IgnorePoint[d][y * gImageW + x] = 255;
    };
    // Covers image pixels 110..121 by 140..147, inside the region box.
    const QRect inside(110, 140, 12, 8);   // clear of the outline, label and legend
    ignore(1, inside);
    ignore(1, {20, 20, 10, 10});           // outside every region box
    // This patch lies within the region box of detection 1, so only its belonging to detection 0
    // can keep it from being painted.
    ignore(0, {150, 105, 10, 10});         // another detection's map
    w->m_CurCammer = 0;
    w->ChangeCammer();
    v->resize(gShowW, gShowH);
    w->m_EditDetect = 1;
    w->m_CurDetect = 1;
    gpWPara->m_ShowRoiRealtime = 0;
    // Nearest-pixel stretching: image pixel x covers view pixels from ceil(x * scale).
    auto edge = [](int i, float s) { return int(std::ceil(i * s - 1e-4)); };
    // The far side is the first view pixel of the next image pixel, less one. At a scale of 0.5,
    // columns 110..121 would give 55 to edge(122) - 1 = 60.
    const QRect expected(QPoint(edge(inside.left(), gShowAW), edge(inside.top(), gShowAH)),
                         QPoint(edge(inside.right() + 1, gShowAW) - 1, edge(inside.bottom() + 1, gShowAH) - 1));
    struct Row {
        int source, page;
        bool cyan;
    };
    // The page varies within each source while the expectation does not: the cyan depends on the
    // source alone.
    const Row rows[] = {
        {ImageSource::Template, PageState::Live, true},
        {ImageSource::Template, PageState::AreaAdjust, true},
        {ImageSource::Template, PageState::AlarmStop, true},
        {ImageSource::Live, PageState::Live, false},
        {ImageSource::Live, PageState::ResultShown, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source * 10 + r.page);
        gSource = r.source;
        w->m_PageState = r.page;
        const QImage img = ViewGrab(v).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(img.size(), QSize(gShowW, gShowH));
        // The box encloses all the cyan in the view, so a stray painted patch elsewhere would
        // stretch it past the tolerance of one pixel below.
        const QRect cyan = ColourBox(img, QColor(Qt::cyan));
        if (r.cyan) {
            EXPECT_LE(std::abs(cyan.left() - expected.left()), 1) << cyan.left() << " " << expected.left();
            EXPECT_LE(std::abs(cyan.top() - expected.top()), 1);
            EXPECT_LE(std::abs(cyan.right() - expected.right()), 1);
            EXPECT_LE(std::abs(cyan.bottom() - expected.bottom()), 1);
        } else {
            EXPECT_TRUE(cyan.isEmpty()) << cyan.x() << "," << cyan.y() << " " << cyan.width() << "x" << cyan.height();
        }
        // The ignored pixels outside the box and those of detection 0 show the frame.
        EXPECT_EQ(img.pixelColor(int(25.5 * gShowAW), int(25.5 * gShowAH)), QColor(128, 128, 128));
        // Adding 0.5 aims at the middle of an image pixel, so truncation cannot slip into a
        // neighbouring one.
        EXPECT_EQ(img.pixelColor(int(155.5 * gShowAW), int(110.5 * gShowAH)), QColor(128, 128, 128));
    }
}

TEST_F(SideBar, PaintingABareViewDrawsNothingButTheRecentNgView)
{
    CammerWidget* bare = w->m_CammerWidget[1];
    ASSERT_FALSE(bare->IsComplete());
    // The camera index is a valid one, so a blank view cannot be put down to a camera out of
    // range.
    ASSERT_LT(bare->m_CamIndex, numCamera);
    // The view does have a frame to show, which makes an untouched background meaningful.
    std::memset(bare->m_ShowFrame, 128, size_t(gColorLen));
    bare->resize(200, 100);
    // What the widget's background alone gives.
    QWidget plain(w);
    // The same parent and the same size as the bare view, so the two grabs can be compared pixel
    // by pixel.
    plain.resize(bare->size());
    const QImage background = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
    struct Row {
        int source, page;
        bool draws;
    };
    const Row rows[] = {
        {ImageSource::Live, PageState::Live, false},
        {ImageSource::Live, PageState::ResultShown, false},
        {ImageSource::Live, PageState::AlarmStop, false},
        {ImageSource::Template, PageState::AreaAdjust, false},
        {ImageSource::RecentNG, PageState::Live, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source * 10 + r.page);
        gSource = r.source;
        w->m_PageState = r.page;
        // Switched on here, unlike in the other painting tests, so a bare view has to stay blank
        // even with this setting active.
        gpWPara->m_ShowRoiRealtime = 1;
        const QImage img = ViewGrab(bare).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(img.size(), background.size());
        if (r.draws) {
            // The frame under the status texts.
            EXPECT_EQ(img.pixelColor(100, 90), QColor(128, 128, 128));
        } else {
            EXPECT_EQ(img, background);
        }
    }
}
