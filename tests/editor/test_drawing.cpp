// Regions drawn, selected, moved, stepped and copied by touch on the
// full-screen Template view.

#include "editorrig.h"

#include "kit/checkbox.h"
#include "kit/slider.h"

#include <QSqlQuery>

namespace {

using EditorRig::Editor;

KIT_WINDOW();

// One drag of the rectangle tool: dx and dy lead from the press to the release, and made says
// whether a region must result.
struct RectRow {
    const char* name;
    int dx, dy;
    bool made;
};
KIT_ROW_PRINTER(RectRow)

class DrawRect : public Editor, public ::testing::WithParamInterface<RectRow>
{
};

// Draws with a press, two moves and a release at the last point. The tool, the edit state and the
// rubber band must be reset whether or not a region results, so those checks come before the early
// return; the checks after it read slot 0 and make sense for a made region alone.
TEST_P(DrawRect, MadeOnlyWhenDraggedTenRightAndDownAndTheToolIsReleased)
{
    const RectRow& row = GetParam();
    bar->SlotDrawRect();
    ASSERT_EQ(w->m_DrawMode, DrawMode::Rect);
    const QPoint a(200, 150);
    Press(a);
    // Goes halfway first, so the rubber band has to follow more than one move. The Large row
    // passes (260, 190) on its way to (320, 230).
    Move(a + QPoint(row.dx / 2, row.dy / 2));
    Move(a + QPoint(row.dx, row.dy));
    Release(a + QPoint(row.dx, row.dy));
    EXPECT_EQ(w->m_DrawMode, DrawMode::None);
    EXPECT_EQ(v->m_EditState, EditState::Idle);
    EXPECT_FALSE(v->m_RubberBand);
    ASSERT_EQ(Count(), row.made ? 1 : 0);
    if (!row.made)
        return;
    EXPECT_EQ(S().m_Shape[0][0], RoiShape::Rect);
    // The two-point QRect constructor counts both corners as inside, so the ten by ten drag gives
    // corners ten apart but a width and height of 11.
    EXPECT_EQ(S().m_Rect[0][0].m_Rect, QRect(a, a + QPoint(row.dx, row.dy)));
    EXPECT_EQ(v->m_SelRoi, 0);
    EXPECT_TRUE(S().m_Rect[0][0].IsSelected());
    EXPECT_EQ(S().m_OutputPoint[0], 0);
    ExpectMaskMatches(0);
    // A rectangle fills its whole mask, so the count of set pixels must equal rows times columns;
    // a circle's mask would have empty corners.
    EXPECT_EQ(cv::countNonZero(v->m_EditMask[0][0]), v->m_EditMask[0][0].rows * v->m_EditMask[0][0].cols);
    // m_Rect stays in screen pixels while ImageRect is in image pixels. The expected box converts
    // the same two screen corners, so a mistake in the scaling shows up here and not in the check
    // of m_Rect.
    EXPECT_EQ(S().m_Rect[0][0].ImageRect(),
              ShapeGeom::ImageBox(a.x(), a.y(), a.x() + row.dx, a.y() + row.dy, ScreenShapeArea()));
    EXPECT_TRUE(v->m_SliderB->isVisible());
}

// The rows sit around the limit: ten by ten is just enough, and one pixel less in height alone is
// refused. UpLeft travels forty pixels on both axes and is still refused, because the direction
// counts and not just the distance.
const RectRow kRectRows[] = {
    {"TenByTen", 10, 10, true},
    {"TenByNine", 10, 9, false},
    {"UpLeft", -40, -40, false},
    {"Large", 120, 80, true},
};
KIT_TABLE(DrawRect, kRectRows);

// A tap is a drag of no length, so it falls below the ten-pixel limit. The tool is still released,
// which means the user has to choose it again for the next attempt.
TEST_F(Editor, TapWithTheRectangleToolReleasesItAndMakesNothing)
{
    bar->SlotDrawRect();
    Tap(QPoint(100, 100));
    EXPECT_EQ(w->m_DrawMode, DrawMode::None);
    EXPECT_EQ(Count(), 0);
}

// The circle is fitted into the dragged square: from (100, 100) to (160, 160) the centre is the
// midpoint (130, 130) and the outer radius half the side, 30.
TEST_F(Editor, CircleIsDrawnWithItsMask)
{
    bar->SlotDrawCircle();
    Drag(QPoint(100, 100), QPoint(160, 160));
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(S().m_Shape[0][0], RoiShape::Circle);
    EXPECT_EQ(S().m_Circle[0][0].m_Center, QPoint(130, 130));
    EXPECT_EQ(S().m_Circle[0][0].m_Radius1, 30);
    ExpectMaskMatches(0);
    const cv::Mat& m = v->m_EditMask[0][0];
    EXPECT_EQ(m.at<uchar>(0, 0), 0);                    // a corner of the box is outside the ring
    EXPECT_NE(m.at<uchar>(m.rows / 2, m.cols / 2), 0);  // a full disc at the centre
    EXPECT_EQ(w->m_DrawMode, DrawMode::None);
}

// The same kind of tap near the first vertex has two outcomes, depending on how many vertices are
// held: with one it is ignored, with three it closes the outline. The vertex count is checked
// between the taps to tell an ignored tap from an added vertex.
TEST_F(Editor, ClickPolygonClosesWithinNinePixelsOnlyWithThreeVertices)
{
    bar->SlotDrawPloygn();
    ASSERT_EQ(w->m_DrawMode, DrawMode::Polygon);
    Tap(QPoint(100, 100));
    Tap(QPoint(105, 108));   // near the first vertex with one held: stays open, adds nothing
    EXPECT_EQ(v->m_PolyCount, 1);
    EXPECT_EQ(Count(), 0);
    Tap(QPoint(110, 100));   // ten pixels off: a vertex
    Tap(QPoint(200, 200));
    EXPECT_EQ(v->m_PolyCount, 3);
    EXPECT_EQ(Count(), 0);
    // Nine pixels off on both axes, which is about 12.7 in a straight line, so the limit is
    // measured per axis. The closing tap is not stored as a vertex: the region keeps the three
    // that were there.
    Tap(QPoint(91, 109));
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(S().m_Shape[0][0], RoiShape::Polygon);
    EXPECT_EQ(S().m_Polygon[0][0].Count(), 3);
    EXPECT_EQ(w->m_DrawMode, DrawMode::None);
    EXPECT_EQ(v->m_SelRoi, 0);
    ExpectMaskMatches(0);
}

// The notice opens inside the tap, so its answer has to be set up beforehand. Afterwards the
// outline is one point shorter than the maximum, which leaves room to go on or to close it.
TEST_F(Editor, ClickWithAllPointsHeldGivesTheNoticeAndDropsOne)
{
    Answer(QDialog::Accepted);
    bar->SlotDrawPloygn();
    // Fills the point store directly instead of tapping that often. The points run in rows of 200,
    // so index 205 becomes (105, 101).
    for (int i = 0; i < kMaxPolygonPoints; ++i)
        v->m_PolyPoints[i] = QPoint(100 + i % 200, 100 + (i / 200) % 50);
    v->m_PolyCount = kMaxPolygonPoints;
    // Far from the first point at (100, 100), so this counts as a further vertex and not as the
    // tap that closes the outline.
    Tap(QPoint(400, 300));
    EXPECT_EQ(v->m_PolyCount, kMaxPolygonPoints - 1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], Lan(35));
}

// One free-hand stroke. moves is the number of path points visited between press and release; it
// must lie from 1 to 7, since the path has seven entries and the release uses entry moves - 1.
struct HandRow {
    const char* name;
    int moves;
    bool made;
};
KIT_ROW_PRINTER(HandRow)
class FreeHand : public Editor, public ::testing::WithParamInterface<HandRow>
{
};

// Five moves are too few and six are enough. The region ends up with as many points as there were
// moves, so six moves give six points: the press and the release, which repeats the last move's
// position, do not raise that number.
TEST_P(FreeHand, SixPointsMakeARegion)
{
    bar->SlotDrawHand();
    const QPoint a(150, 150);
    Press(a);
    const QPoint path[] = {{200, 150}, {250, 170}, {260, 220}, {230, 260}, {180, 250}, {150, 200}, {140, 170}};
    for (int i = 0; i < GetParam().moves; ++i)
        Move(path[i]);
    Release(path[GetParam().moves - 1]);
    ASSERT_EQ(Count(), GetParam().made ? 1 : 0);
    EXPECT_EQ(w->m_DrawMode, DrawMode::None);
    // The collected points are cleared for a refused stroke too, so that its remains cannot run
    // into the next outline.
    EXPECT_EQ(v->m_PolyCount, 0);
    if (GetParam().made) {
        EXPECT_EQ(S().m_Polygon[0][0].Count(), GetParam().moves);
        ExpectMaskMatches(0);
    }
}

const HandRow kHandRows[] = {{"FivePoints", 5, false}, {"SixPoints", 6, true}, {"SevenPoints", 7, true}};
KIT_TABLE(FreeHand, kHandRows);

// The five enable flags to set, followed by the algorithm and parameters that the first region
// must receive.
struct FirstRow {
    const char* name;
    int spot, black, white, similar, count;
    int alg, a, b, c;   // a or c -1: the slot's value stays
};
KIT_ROW_PRINTER(FirstRow)
class FirstRegion : public Editor, public ::testing::WithParamInterface<FirstRow>
{
};

// The first region gets its algorithm from the enable flags and its parameters from that
// algorithm's defaults. The second is drawn with another shape under the same flags and must match
// the first in all four values.
TEST_P(FirstRegion, TakesTheFirstEnabledAlgorithmAndTheSecondCopiesIt)
{
    const FirstRow& row = GetParam();
    gpWPara->m_EnableSpotDetect = row.spot;
    gpWPara->m_EnableBlackSpotArea = row.black;
    gpWPara->m_EnableWhiteSpotArea = row.white;
    gpWPara->m_EnableSimilarity = row.similar;
    gpWPara->m_EnableWhiteSpotNum = row.count;
    // These two settings come back in the None row, where Defect is the fallback: A must be 4 and
    // C must be 77.
    gpWPara->m_MinimumSize = 4;
    gpWPara->m_MinimumArea = 77;
    // Marker values put into the slot before a region exists. A row with -1 for a or c expects its
    // marker to survive, which proves that the algorithm's defaults leave that parameter alone.
    S().m_ParamA[0][0] = 1234;
    S().m_ParamC[0][0] = 4321;
    bar->SlotDrawRect();
    Drag(QPoint(50, 50), QPoint(150, 120));
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(S().m_Algorithm[0][0], row.alg);
    EXPECT_EQ(S().m_ParamA[0][0], row.a < 0 ? 1234 : row.a);
    EXPECT_EQ(S().m_ParamB[0][0], row.b);
    EXPECT_EQ(S().m_ParamC[0][0], row.c < 0 ? 4321 : row.c);
    bar->SlotDrawCircle();
    Drag(QPoint(250, 250), QPoint(300, 300));
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(S().m_Algorithm[0][1], S().m_Algorithm[0][0]);
    EXPECT_EQ(S().m_ParamA[0][1], S().m_ParamA[0][0]);
    EXPECT_EQ(S().m_ParamB[0][1], S().m_ParamB[0][0]);
    EXPECT_EQ(S().m_ParamC[0][1], S().m_ParamC[0][0]);
}

// The Spot row has all five flags on, and SpotDet still wins; with both WhiteSpotArea and
// Similarity on, the former wins. With no flag set the result is Defect. The A value 0x3200 of
// SpotDet holds 50 in its second byte and 0 in its low byte.
const FirstRow kFirstRows[] = {
    {"Spot", 1, 1, 1, 1, 1, RoiAlgorithm::SpotDet, 0x3200, 80, 500},
    {"Black", 0, 1, 0, 0, 0, RoiAlgorithm::BlackSpotArea, -1, 50, 100},
    {"WhiteAndSimilarity", 0, 0, 1, 1, 0, RoiAlgorithm::WhiteSpotArea, -1, 200, 100},
    {"Similarity", 0, 0, 0, 1, 0, RoiAlgorithm::Similarity, -1, 80, -1},
    {"WhiteCount", 0, 0, 0, 0, 1, RoiAlgorithm::WhiteSpotCount, 5, 128, 1},
    {"None", 0, 0, 0, 0, 0, RoiAlgorithm::Defect, 4, 25, 77},
};
KIT_TABLE(FirstRegion, kFirstRows);

// Fills the detection to kMaxRoi and then draws once more. Unlike a drag that is too small, a
// refusal for lack of room leaves the rectangle tool chosen.
TEST_F(Editor, FiftyFirstRegionGivesTheNoticeAndKeepsTheTool)
{
    for (int i = 0; i < kMaxRoi; ++i)
        AddRect(QRect(10 + i, 10, 20, 20));
    Answer(QDialog::Accepted);
    bar->SlotDrawRect();
    Drag(QPoint(100, 100), QPoint(150, 150));
    EXPECT_EQ(Count(), kMaxRoi);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], Lan(36));
    EXPECT_EQ(w->m_DrawMode, DrawMode::Rect);
    // The polygon's end and the copy refuse the same way.
    asked.clear();
    // The three taps are too far apart to close the outline by nearness, so it is the second call
    // of the slot that ends it and runs into the limit.
    bar->SlotDrawPloygn();
    for (QPoint p : {QPoint(300, 100), QPoint(400, 100), QPoint(350, 200)})
        Tap(p);
    bar->SlotDrawPloygn();
    EXPECT_EQ(Count(), kMaxRoi);
    // value(0) gives an empty string if no notice came, so a missing notice fails the comparison
    // instead of reading past the end of the list.
    EXPECT_EQ(asked.value(0), Lan(36));
}

// Selection.

TEST_F(Editor, OverlapSearchBeginsAtTheSelectedRegion)
{
    // The first region covers 100 to 199 on both axes and the second 150 to 249, so (175, 175)
    // lies in both.
    AddRect(QRect(100, 100, 100, 100));
    AddRect(QRect(150, 150, 100, 100));
    const QPoint both(175, 175);
    // The result is a hit flag and not an index: it is 1 here although region 0 was found. The
    // region itself is reported through m_SelRoi.
    EXPECT_EQ(v->PtInRect(both), 1);
    EXPECT_EQ(v->m_SelRoi, 0);
    v->m_SelRoi = 1;
    // With region 1 already selected the search starts there, so a press on the overlap keeps the
    // selection instead of falling back to region 0.
    EXPECT_EQ(v->PtInRect(both), 1);
    EXPECT_EQ(v->m_SelRoi, 1);
    EXPECT_EQ(v->m_LastPress, both);
    // A miss returns 0 and leaves m_SelRoi as it was; the caller has to act on the return value to
    // deselect.
    EXPECT_EQ(v->PtInRect(QPoint(600, 500)), 0);
    EXPECT_EQ(v->m_SelRoi, 1);
}

// The point of the last press is set by hand and lies in regions 0 and 1 but not in 2. From region
// 1 the step therefore passes over 2 and wraps to 0, and the next one, made through the button,
// returns to 1.
TEST_F(Editor, NextAreaStepsThroughTheRegionsUnderTheLastPress)
{
    AddRect(QRect(100, 100, 100, 100));
    AddRect(QRect(150, 150, 100, 100));
    AddRect(QRect(400, 100, 50, 50));
    v->m_LastPress = QPoint(175, 175);
    Select(1);
    v->SlotNextROI();
    EXPECT_EQ(v->m_SelRoi, 0);
    EXPECT_TRUE(S().m_Rect[0][0].IsSelected());
    EXPECT_FALSE(S().m_Rect[0][1].IsSelected());
    KitTest::Tap(v->m_NextAreaButton);
    EXPECT_EQ(v->m_SelRoi, 1);
    // No region lies under this point, so there is nothing to step to and the selection must
    // survive.
    v->m_LastPress = QPoint(700, 500);
    v->SlotNextROI();
    EXPECT_EQ(v->m_SelRoi, 1);
    EXPECT_TRUE(S().m_Rect[0][1].IsSelected());
}

// Changing from one region to another takes two touches. The first merely drops the old selection,
// remembers it in m_LastSelRoi and hides the panel; the second selects the region under the
// finger.
TEST_F(Editor, TapOnAnotherRegionFirstOnlyDeselects)
{
    // Regions 50 wide at a pitch of 70 leave gaps of 20, so the tap can hit just one of them.
    // Region 5 begins at x = 370, which puts the tap at (395, 125).
    for (int i = 0; i < 6; ++i)
        AddRect(QRect(20 + 70 * i, 100, 50, 50));
    Select(2);
    const QPoint five(20 + 70 * 5 + 25, 125);
    Tap(five);
    EXPECT_EQ(v->m_SelRoi, -1);
    EXPECT_EQ(v->m_LastSelRoi, 2);
    EXPECT_FALSE(S().m_Rect[0][2].IsSelected());
    EXPECT_FALSE(S().m_Rect[0][5].IsSelected());
    EXPECT_FALSE(v->m_SliderB->isVisible());
    // The press alone already selects the region and starts a move. The slider is checked after
    // the release, when the panel must be back.
    Press(five);
    EXPECT_EQ(v->m_SelRoi, 5);
    EXPECT_EQ(v->m_EditState, EditState::Moving);
    EXPECT_TRUE(S().m_Rect[0][5].IsSelected());
    Release(five);
    EXPECT_TRUE(v->m_SliderB->isVisible());
}

// MoveThreshold gives the limit in screen pixels. One pixel short of it the rectangle stays put;
// at the limit it moves by the full distance from the press and not by the one pixel that passed
// the limit.
TEST_F(Editor, FingerMovesARegionOnlyFromThreeImagePixels)
{
    const QRect start(200, 200, 100, 80);
    AddRect(start);
    const int t = MoveThreshold();
    const QPoint a(250, 240);
    Press(a);
    Move(a + QPoint(t - 1, 0));
    EXPECT_EQ(S().m_Rect[0][0].m_Rect, start);
    Move(a + QPoint(t, 0));
    EXPECT_EQ(S().m_Rect[0][0].m_Rect, start.translated(t, 0));
    Release(a + QPoint(t, 0));
    // After the release the image box must match the moved screen corners, and the mask must match
    // the region again.
    EXPECT_EQ(S().m_Rect[0][0].ImageRect(),
              ShapeGeom::ImageBox(start.left() + t, start.top(), start.right() + t, start.bottom(), ScreenShapeArea()));
    ExpectMaskMatches(0);
    EXPECT_EQ(v->m_EditState, EditState::Idle);
}

// The finger asks for ten steps of 5 pixels, but the leftmost vertex goes 20, 15, 10, 5 and then
// stays. The other vertices stop with it, so the second goes from 80 to 65 and the polygon keeps
// its form.
TEST_F(Editor, DraggedPolygonStopsAtTheEdge)
{
    AddPolygon({{20, 100}, {80, 100}, {60, 160}});
    Select(0);
    QPoint f(50, 120);
    Press(f);
    for (int i = 0; i < 10; ++i) {
        f -= QPoint(5, 0);
        Move(f);
    }
    Release(f);
    const RePolygon& p = S().m_Polygon[0][0];
    EXPECT_EQ(p.m_Points[0].x(), 5);   // the next 5-pixel step would cross x = 3
    EXPECT_EQ(p.m_Points[1].x(), 65);
    ExpectMaskMatches(0);
}

// The second move takes the finger to x = 100, beyond the left edge at 200. The right edge must
// stop at 210, ten pixels from the left one, rather than turn the rectangle inside out; top and
// bottom do not change.
TEST_F(Editor, CornerDraggedTowardsTheOppositeStopsAtTenPixels)
{
    AddRect(QRect(QPoint(200, 200), QPoint(300, 260)));
    Select(0);
    // Right middle control point dragged far to the left.
    const QPoint h(300, 230);
    Press(h);
    ASSERT_EQ(v->m_EditState, EditState::Resizing);
    Move(h - QPoint(60, 0));
    Move(h - QPoint(200, 0));
    Release(h - QPoint(200, 0));
    EXPECT_EQ(S().m_Rect[0][0].m_Rect, QRect(QPoint(200, 200), QPoint(210, 260)));
}

// The circle is resized through the corner of its bounding square, here (340, 290), with the
// opposite corner (260, 210) held. A finger at x = 260 leaves no width, and that move must change
// neither radius nor centre.
TEST_F(Editor, CircleDraggedFlatKeepsItsRadius)
{
    AddCircle(QPoint(300, 250), 40, 20);
    Select(0);
    const Circle before = S().m_Circle[0][0];
    Press(QPoint(340, 290));   // bottom-right control point
    ASSERT_EQ(v->m_EditState, EditState::Resizing);
    Move(QPoint(260, 250));    // no width left
    Release(QPoint(260, 250));
    EXPECT_EQ(S().m_Circle[0][0].m_Radius1, before.m_Radius1);
    EXPECT_EQ(S().m_Circle[0][0].m_Center, before.m_Center);
    // The control point is still where it was, because the flat drag changed nothing. Dragging it
    // to (360, 310) makes the square 100 wide, hence the radius of 50.
    Press(QPoint(340, 290));
    Move(QPoint(360, 310));
    Release(QPoint(360, 310));
    EXPECT_EQ(S().m_Circle[0][0].m_Radius1, 50);
    ExpectMaskMatches(0);
}

// A press on a vertex of the selected polygon starts a resize and not a move of the whole shape.
// The vertex ends exactly at the finger's position.
TEST_F(Editor, PolygonVertexFollowsTheFinger)
{
    AddPolygon({{200, 200}, {300, 200}, {250, 280}});
    Select(0);
    Press(QPoint(300, 200));
    ASSERT_EQ(v->m_EditState, EditState::Resizing);
    Move(QPoint(320, 190));
    Release(QPoint(320, 190));
    EXPECT_EQ(S().m_Polygon[0][0].m_Points[1], QPoint(320, 190));
    EXPECT_EQ(v->m_EditState, EditState::Idle);
    ExpectMaskMatches(0);
}

// A hover position and the cursor expected there.
struct HoverRow {
    const char* name;
    QPoint at;
    Qt::CursorShape cursor;
};
KIT_ROW_PRINTER(HoverRow)
class Hover : public Editor, public ::testing::WithParamInterface<HoverRow>
{
};

// Moves the pointer without a press, with region 0 selected and region 1 not. The cursor changes,
// but the rectangle must stay as it was even when the pointer is on one of its control points.
TEST_P(Hover, CursorShowsWhatAPressWouldDo)
{
    AddRect(QRect(QPoint(200, 200), QPoint(300, 260)));
    AddRect(QRect(QPoint(400, 200), QPoint(450, 260)));
    Select(0);
    Move(GetParam().at);
    EXPECT_EQ(v->cursor().shape(), GetParam().cursor);
    EXPECT_TRUE(S().m_Rect[0][0].m_Rect == QRect(QPoint(200, 200), QPoint(300, 260)));
}

// The first four positions are control points of the selected rectangle, with the middle ones at x
// = 250 and y = 230. Inside and OtherRegion give the same cursor, since a press would move either
// region.
const HoverRow kHoverRows[] = {
    {"Top", {250, 200}, Qt::SizeVerCursor},      {"Left", {200, 230}, Qt::SizeHorCursor},
    {"TopRight", {300, 200}, Qt::SizeBDiagCursor}, {"BottomRight", {300, 260}, Qt::SizeFDiagCursor},
    {"Inside", {230, 240}, Qt::SizeAllCursor},    {"OtherRegion", {425, 230}, Qt::SizeAllCursor},
    {"Nothing", {600, 400}, Qt::ArrowCursor},
};
KIT_TABLE(Hover, kHoverRows);

// A touch on the view sets the panel's timer to 120000 ms, two minutes. The panel is then shown by
// hand, so that its disappearance can be put down to the timeout.
TEST_F(Editor, PressRestartsThePanelTimerAndItsTimeoutHidesThePanel)
{
    IndexButton* panel = w->m_IndexButton;
    ASSERT_NE(panel, nullptr);
    Tap(QPoint(300, 300));
    EXPECT_TRUE(panel->m_HideTimer->isActive());
    EXPECT_EQ(panel->m_HideTimer->interval(), 120000);
    panel->SetShowFlag(true);
    panel->ShowHide(1);
    EXPECT_TRUE(panel->isVisible());
    // Starting the timer again with 1 ms replaces the long interval, so the real timeout runs
    // without the wait. It must also clear the show flag and stop the timer.
    panel->m_HideTimer->start(1);
    QTRY_VERIFY(!panel->isVisible());
    EXPECT_FALSE(panel->GetShowFlag());
    EXPECT_FALSE(panel->m_HideTimer->isActive());
}

// With the panel hidden, the first tap on the grid is used up by showing it, and m_CurCammer stays
// at numCamera. The second tap at the same place chooses camera 0, whose view then fills the whole
// area.
TEST_F(Editor, GridTapWithThePanelHiddenOnlyShowsThePanel)
{
    bar->Restart();
    gSource = ImageSource::None;
    IndexButton* panel = w->m_IndexButton;
    // Calls the timeout's slot directly to hide the panel; this has to come before the first tap,
    // which is meant to find it hidden.
    panel->SlotShowHideTimeout();
    w->m_CurCammer = numCamera;
    w->ChangeCammer();
    ASSERT_EQ(w->m_PageState, PageState::Live);
    Tap(QPoint(20, 20));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(w->m_CurCammer, numCamera);
    Tap(QPoint(20, 20));
    EXPECT_EQ(w->m_CurCammer, 0);
    EXPECT_EQ(v->geometry(), QRect(0, 0, gShowW, gShowH));
}

// Runs a drag and the editing slots on a view that was not completed and so has no sliders or
// check boxes. They must return without touching the controls, the settings or the tool, and
// without opening a question.
TEST_F(Editor, BareViewStaysUntouched)
{
    CammerWidget* bare = w->m_CammerWidget[1];
    ASSERT_FALSE(bare->IsComplete());
    AddRect(QRect(100, 100, 50, 50));
    // A copy of the whole settings, so one comparison at the end catches a change to any value
    // that takes part in it.
    const CammerSingleton before = S();
    // With the tool chosen, the following drag of 70 by 70 pixels would be large enough for a
    // region on a complete view.
    bar->SlotDrawRect();
    QTest::mousePress(bare, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(bare, QPoint(80, 80));
    QTest::mouseRelease(bare, Qt::LeftButton, {}, QPoint(80, 80));
    bare->ShowHideROIPara();
    bare->DeselectROI();
    bare->SlotSize(0);
    bare->SlotMove(1, 0);
    bare->SlotMoveAll();
    bare->SlotNextROI();
    bare->SlotChangeFunc();
    bare->SavePolygon();
    bare->SlotCopyArea(QPoint(50, 50));
    bare->SetCheckBoxState(1);
    bare->ShowHideCheckBox(true);
    // The point lies inside the region added above, so a complete view would report a hit here.
    EXPECT_FALSE(bare->PtInRect(QPoint(120, 120)));
    EXPECT_TRUE(bare->findChildren<Slider*>().isEmpty());
    EXPECT_TRUE(bare->findChildren<CheckBox*>().isEmpty());
    EXPECT_EQ(bare->m_SelRoi, -1);
    EXPECT_TRUE(S() == before);
    EXPECT_EQ(w->m_DrawMode, DrawMode::Rect);
    EXPECT_TRUE(asked.isEmpty());
}

// Steps and limits.

struct SizeRow {
    const char* name;
    // point is both the index of the control point and the number of taps that lead to it; step is
    // the index of the step button. A row fills in the results of its own shape and leaves the
    // others at zero.
    int shape, point, step;
    QRect rect;         // rectangle after the step
    QPoint centre;      // circle after the step
    int r1, r2;
    QPoint vertex;      // polygon vertex `point` after the step
};
KIT_ROW_PRINTER(SizeRow)
class StepButtons : public Editor, public ::testing::WithParamInterface<SizeRow>
{
};

// Works through the real buttons: the point button is tapped until the wanted control point is
// current, then one step button is tapped once. The current point is asserted in between, because
// a step on the wrong point would give misleading results.
TEST_P(StepButtons, MoveTheControlPoint)
{
    const SizeRow& row = GetParam();
    if (row.shape == RoiShape::Rect)
        AddRect(QRect(QPoint(200, 200), QPoint(300, 280)));
    else if (row.shape == RoiShape::Circle)
        AddCircle(QPoint(300, 250), 40, 20);
    else
        AddPolygon({{200, 200}, {300, 200}, {250, 280}});
    Select(0);
    for (int i = 0; i < row.point; ++i)
        KitTest::Tap(v->m_PointButton);
    ASSERT_EQ(v->m_SizePoint, row.point);
    KitTest::Tap(v->m_StepButton[row.step]);
    if (row.shape == RoiShape::Rect) {
        EXPECT_EQ(S().m_Rect[0][0].m_Rect, row.rect);
    } else if (row.shape == RoiShape::Circle) {
        EXPECT_EQ(S().m_Circle[0][0].m_Center, row.centre);
        EXPECT_EQ(S().m_Circle[0][0].m_Radius1, row.r1);
        EXPECT_EQ(S().m_Circle[0][0].m_Radius2, row.r2);
    } else {
        EXPECT_EQ(S().m_Polygon[0][0].m_Points[static_cast<size_t>(row.point)], row.vertex);
    }
    ExpectMaskMatches(0);
}

// For positions the buttons 0 to 3 mean up, left, down and right. For a circle's radii the same
// buttons change size: 0 adds ten, 2 takes one away and 3 takes ten away. A circle's points are 0
// for the inner radius, 1 for the outer and 2 for the centre.
const SizeRow kSizeRows[] = {
    {"RectTopLeftUp", RoiShape::Rect, 0, 0, QRect(QPoint(200, 199), QPoint(300, 280)), {}, 0, 0, {}},
    {"RectTopLeftRight", RoiShape::Rect, 0, 3, QRect(QPoint(201, 200), QPoint(300, 280)), {}, 0, 0, {}},
    {"RectBottomRightLeft", RoiShape::Rect, 1, 1, QRect(QPoint(200, 200), QPoint(299, 280)), {}, 0, 0, {}},
    {"RectBottomRightDown", RoiShape::Rect, 1, 2, QRect(QPoint(200, 200), QPoint(300, 281)), {}, 0, 0, {}},
    {"CircleInnerPlusTen", RoiShape::Circle, 0, 0, {}, {300, 250}, 40, 30, {}},
    {"CircleInnerMinusOne", RoiShape::Circle, 0, 2, {}, {300, 250}, 40, 19, {}},
    {"CircleOuterPlusTen", RoiShape::Circle, 1, 0, {}, {300, 250}, 50, 20, {}},
    {"CircleOuterMinusTen", RoiShape::Circle, 1, 3, {}, {300, 250}, 30, 20, {}},
    {"CircleCentreRight", RoiShape::Circle, 2, 3, {}, {301, 250}, 40, 20, {}},
    {"CircleCentreUp", RoiShape::Circle, 2, 0, {}, {300, 249}, 40, 20, {}},
    {"PolygonVertexOneLeft", RoiShape::Polygon, 1, 1, {}, {}, 0, 0, {299, 200}},
    {"PolygonVertexTwoDown", RoiShape::Polygon, 2, 2, {}, {}, 0, 0, {250, 281}},
};
KIT_TABLE(StepButtons, kSizeRows);

// The captions must change with the meaning of the buttons: on a radius, button 0 reads +10, and
// on the centre it reads Y -1, since screen y grows downwards. A circle has three points, so the
// third change wraps to 0.
TEST_F(Editor, StepCaptionsFollowTheShapeAndPoint)
{
    AddCircle(QPoint(300, 250), 40, 20);
    AddRect(QRect(50, 50, 60, 60));
    Select(0);
    EXPECT_EQ(v->m_StepButton[0]->text(), QStringLiteral("+10"));
    EXPECT_EQ(v->m_StepButton[3]->text(), QStringLiteral("-10"));
    EXPECT_EQ(v->m_PointButton->text(), Lan(28));
    v->SlotChangeObject();
    EXPECT_EQ(v->m_PointButton->text(), Lan(26));
    v->SlotChangeObject();
    EXPECT_EQ(v->m_PointButton->text(), Lan(27));
    EXPECT_EQ(v->m_StepButton[0]->text(), QStringLiteral("Y -1"));
    v->SlotChangeObject();
    EXPECT_EQ(v->m_SizePoint, 0);
    Select(1);
    v->m_SizePoint = 1;
    // The point was set directly here and not through the button, so the panel has to be refreshed
    // before its captions are read.
    v->ShowHideROIPara();
    EXPECT_EQ(v->m_PointButton->text(), Lan(29));
    EXPECT_EQ(v->m_StepButton[2]->text(), QStringLiteral("Y +1"));
}

// Starts from an outer radius of 5 and an inner one of 0, so that steps of ten overshoot at once:
// 5 - 10 is held at 1, and 0 - 10 at 0.
TEST_F(Editor, RadiiAndCornersKeepTheirLimits)
{
    AddCircle(QPoint(300, 250), 5, 0);
    Select(0);
    v->m_SizePoint = 1;
    v->SlotSub10();
    EXPECT_EQ(S().m_Circle[0][0].m_Radius1, 1);
    v->SlotSub1();
    EXPECT_EQ(S().m_Circle[0][0].m_Radius1, 1);
    ExpectMaskMatches(0);
    v->m_SizePoint = 0;
    v->SlotSub10();
    EXPECT_EQ(S().m_Circle[0][0].m_Radius2, 0);
    // Ten more would make the inner radius larger than the outer, which is 1 by now, so it stops
    // there.
    v->SlotAdd10();
    EXPECT_EQ(S().m_Circle[0][0].m_Radius2, 1);   // never beyond the first

    // The circle holds slot 0, so the index that AddRect returns is used for the rectangle. Its
    // corners are exactly ten apart in x, the least width allowed, and thirty apart in y.
    const int r = AddRect(QRect(QPoint(100, 100), QPoint(110, 130)));
    Select(r);
    v->m_SizePoint = 0;
    v->SlotSize(3);   // top-left corner one to the right: 9 wide would be too narrow
    EXPECT_EQ(S().m_Rect[0][r].m_Rect, QRect(QPoint(100, 100), QPoint(110, 130)));
    v->SlotSize(2);   // down: still 29 high
    EXPECT_EQ(S().m_Rect[0][r].m_Rect, QRect(QPoint(100, 101), QPoint(110, 130)));
}

// Edits a circle, saves it and loads it into a fresh object, so that the values compared must have
// come through the database and not from memory.
TEST_F(Editor, CircleSavedAndLoadedBackEqual)
{
    AddCircle(QPoint(321, 234), 45, 12);
    Select(0);
    v->m_SizePoint = 0;
    v->SlotAdd10();
    v->SlotMoveR();
    v->DeselectROI();
    S().SaveDatatoFile(w->m_QueryIn);
    CammerSingleton back(0);
    cv::Mat masks[kRoiDetects][kMaxRoi];
    back.LoadDatafromFile(w->m_QueryIn, masks);
    ASSERT_EQ(back.m_RoiCount[0], 1);
    EXPECT_EQ(back.m_Shape[0][0], RoiShape::Circle);
    EXPECT_EQ(back.m_Circle[0][0].m_Center, S().m_Circle[0][0].m_Center);
    EXPECT_EQ(back.m_Circle[0][0].m_Radius1, S().m_Circle[0][0].m_Radius1);
    EXPECT_EQ(back.m_Circle[0][0].m_Radius2, S().m_Circle[0][0].m_Radius2);
    // A fixed number besides the comparison: 12 plus the step of ten. Without it the test would
    // also pass if the step had changed nothing.
    EXPECT_EQ(back.m_Circle[0][0].m_Radius2, 22);
    *v->m_EditSet = *v->m_LiveSet;   // the stored table goes back as it was
    // Saves the unedited settings over the test's circle, so that later loads find the table as it
    // was before.
    v->m_EditSet->SaveDatatoFile(w->m_QueryIn);
}

// The region that decides whether the common move is possible, and the expected outcome.
struct MoveAllRow {
    const char* name;
    QRect blocker;   // a third region: rectangle, or a polygon when `polygon`
    bool polygon;
    bool moves;
};
KIT_ROW_PRINTER(MoveAllRow)
class MoveAll : public Editor, public ::testing::WithParamInterface<MoveAllRow>
{
};

// One region that cannot move must hold back the others, even though the first rectangle and the
// circle have plenty of room. All three are compared with the copy taken before the step.
TEST_P(MoveAll, MovesAllRegionsOrNone)
{
    const MoveAllRow& row = GetParam();
    AddRect(QRect(200, 200, 50, 50));
    AddCircle(QPoint(400, 300), 30, 10);
    const QRect b = row.blocker;
    if (row.polygon)
        AddPolygon({b.topLeft(), b.topRight(), b.bottomLeft()});
    else
        AddRect(b);
    const CammerSingleton before = S();
    Select(0);
    // The button runs through three modes and its caption follows: the first tap gives text 32,
    // the second MoveAll with text 34, the third returns to Normal with text 12.
    KitTest::Tap(v->m_MoveModeButton);
    EXPECT_EQ(v->m_MoveModeButton->text(), Lan(32));
    KitTest::Tap(v->m_MoveModeButton);
    ASSERT_EQ(v->m_MoveMode, MoveMode::MoveAll);
    EXPECT_EQ(v->m_MoveModeButton->text(), Lan(34));
    EXPECT_FALSE(v->m_SliderB->isVisible());
    KitTest::Tap(v->m_MoveButton[2]);   // "Move L"
    const int dx = row.moves ? -1 : 0;
    EXPECT_EQ(S().m_Rect[0][0].m_Rect, before.m_Rect[0][0].m_Rect.translated(dx, 0));
    EXPECT_EQ(S().m_Circle[0][1].m_Center, before.m_Circle[0][1].m_Center + QPoint(dx, 0));
    if (row.polygon)
        EXPECT_EQ(S().m_Polygon[0][2].m_Points[0], before.m_Polygon[0][2].m_Points[0] + QPoint(dx, 0));
    else
        EXPECT_EQ(S().m_Rect[0][2].m_Rect, before.m_Rect[0][2].m_Rect.translated(dx, 0));
    KitTest::Tap(v->m_MoveModeButton);
    EXPECT_EQ(v->m_MoveMode, MoveMode::Normal);
    EXPECT_EQ(v->m_MoveModeButton->text(), Lan(12));
}

// The polygon's left vertices are at x = 3, so one step left would cross its margin; the rectangle
// at 0 would leave the screen. The row with x = 100 shows that a polygon by itself does not
// prevent the move.
const MoveAllRow kMoveAllRows[] = {
    {"PolygonAtTheMargin", QRect(3, 100, 40, 40), true, false},
    {"RectangleAtTheEdge", QRect(0, 100, 40, 40), false, false},
    {"Free", QRect(100, 100, 40, 40), true, true},
};
KIT_TABLE(MoveAll, kMoveAllRows);

// Copies.

TEST_F(Editor, CopyIsPlacedAtTheTap)
{
    // The tap becomes the centre of a copied rectangle: the original's centre is (120, 115), so
    // the copy moves by (380, 185). The copy is also selected in place of its original.
    AddRect(QRect(QPoint(100, 100), QPoint(140, 130)));
    AddPolygon({{200, 200}, {260, 210}, {230, 260}});
    Answer(QDialog::Accepted);
    Select(0);
    bar->SlotCopyArea();
    Tap(QPoint(500, 300));
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(asked.value(0), Lan(38));
    EXPECT_EQ(S().m_Rect[0][2].m_Rect, QRect(QPoint(100, 100), QPoint(140, 130)).translated(500 - 120, 300 - 115));
    EXPECT_EQ(v->m_SelRoi, 2);
    EXPECT_TRUE(S().m_Rect[0][2].IsSelected());
    EXPECT_FALSE(S().m_Rect[0][0].IsSelected());
    ExpectMaskMatches(2);
    Select(1);
    bar->SlotCopyArea();
    // Taps the spot where the first copy now lies; the pending copy has precedence over selecting
    // that region. A polygon is placed by its first vertex, so (200, 200) goes to (500, 300) and
    // the others shift by the same (300, 100).
    Tap(QPoint(500, 300));
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(S().m_Polygon[0][3].m_Points[0], QPoint(500, 300));
    EXPECT_EQ(S().m_Polygon[0][3].m_Points[1], QPoint(560, 310));
    EXPECT_FALSE(w->m_CopyArea);
}

// With no selection now or earlier, the region in the last slot is the source. The two originals
// differ in algorithm and size, which shows which one was taken; its output point has to come
// along as well.
TEST_F(Editor, CopyWithNothingSelectedTakesTheLastRegion)
{
    AddRect(QRect(100, 100, 40, 40), RoiAlgorithm::Defect);
    AddRect(QRect(300, 100, 20, 30), RoiAlgorithm::SpotDet);
    S().m_OutputPoint[1] = 3;
    v->m_LastSelRoi = -1;
    Answer(QDialog::Accepted);
    v->SlotCopyArea(QPoint(400, 300));
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(S().m_Algorithm[0][2], RoiAlgorithm::SpotDet);
    EXPECT_EQ(S().m_Rect[0][2].m_Rect.size(), QSize(20, 30));
    EXPECT_EQ(S().m_OutputPoint[2], 3);
}

// What changes while the copy question is open.
struct SwitchRow {
    const char* name;
    int what;   // 0 source, 1 detection, 2 the regions
};
KIT_ROW_PRINTER(SwitchRow)
class CopyQuestion : public Editor, public ::testing::WithParamInterface<SwitchRow>
{
};

// The function given to Answer makes its change while the question is still open, and the question
// is then accepted. The copy must look at the state again afterwards and give up if the source,
// the detection or the source region is no longer the one it was asked for.
TEST_P(CopyQuestion, ChangesWhileOpenCopyNothing)
{
    AddRect(QRect(100, 100, 40, 40));
    const int what = GetParam().what;
    Answer(QDialog::Accepted, [this, what] {
        if (what == 0)
            gSource = ImageSource::Live;
        else if (what == 1)
            w->m_EditDetect = 1;
        else
            S().m_RoiCount[0] = 0;
    });
    v->SlotCopyArea(QPoint(400, 300));
    // Both detections are counted, since after a change of detection a wrong copy could land in
    // the new one. In the RegionsGone row the count stays at the 0 that the change set.
    EXPECT_EQ(Count(0), what == 2 ? 0 : 1);
    EXPECT_EQ(Count(1), 0);
}

const SwitchRow kSwitchRows[] = {{"Source", 0}, {"Detection", 1}, {"RegionsGone", 2}};
KIT_TABLE(CopyQuestion, kSwitchRows);

}  // namespace
