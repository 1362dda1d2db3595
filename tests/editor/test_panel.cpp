// The region parameter panel: where it goes, what it shows per algorithm,
// what its controls write, the size hint and preview after a slider move,
// and the mould-cavity check boxes.

#include "editorrig.h"
#include "viewgrab.h"

#include "kit/checkbox.h"
#include "kit/combobox.h"
#include "kit/slider.h"

#include <QLabel>
#include <QTimer>

namespace {

using EditorRig::Editor;

KIT_WINDOW();

// The panel has two layouts, with 1024 pixels of width as the last narrow one.
int RowHeight() { return gShowW > 1024 ? 45 : 40; }
// The space kept free under the panel when it sits at the foot of the screen.
int Margin() { return gShowW > 1024 ? 70 : 50; }
// With detail there are three slider rows and a button row, without it one of each. On a narrow
// screen that makes 4 * 40 + 24 = 184 or 2 * 40 + 12 = 92 pixels.
int PanelHeight(bool detail) { return detail ? 4 * RowHeight() + 24 : 2 * RowHeight() + 12; }

// The range and caption text expected of one slider.
struct SliderWant {
    int lo, hi, caption;   // caption -1: not used
};
// An algorithm code, the text number of its function button and what the three sliders must look
// like for it.
struct AlgRow {
    const char* name;
    int code;
    int func;
    SliderWant a, b, c;
};
KIT_ROW_PRINTER(AlgRow)
class PanelByAlgorithm : public Editor, public ::testing::WithParamInterface<AlgRow>
{
};

// Visibility is checked for each slider passed in, but range and caption just for those the
// algorithm uses. The caption is read from the object name. The trace puts the slider's letter
// into a failure message.
void ExpectSlider(Slider* s, const SliderWant& want, bool shown, const char* which)
{
    SCOPED_TRACE(which);
    EXPECT_EQ(s->isVisible(), shown);
    if (want.caption < 0)
        return;
    EXPECT_EQ(s->objectName(), Lan(want.caption));
    EXPECT_EQ(s->minimum(), want.lo);
    EXPECT_EQ(s->maximum(), want.hi);
}

// Checks each algorithm with and without the detail setting. Slider B is there in both cases,
// while A and C need the detail setting and an algorithm that uses them; the rows below them move
// up when they are missing.
TEST_P(PanelByAlgorithm, SlidersRangesCaptionsAndPlaces)
{
    const AlgRow& row = GetParam();
    // With two algorithms enabled there is something to switch to, which the function button needs
    // in order to be visible.
    gpWPara->m_EnableDefectDetect = 1;
    gpWPara->m_EnableSimilarity = 1;
    const int H = gShowH, W = gShowW;
    const bool large = W > 1024;
    const int R = RowHeight();
    for (int detail : {1, 0}) {
        SCOPED_TRACE(detail ? "detail" : "no detail");
        gpWPara->m_EnableDisplayDetail = detail;
        Enter(0);
        AddRect(QRect(QPoint(300, 60), QPoint(380, 100)), row.code);
        Select(0);
        ExpectSlider(v->m_SliderA, row.a, detail && row.a.caption >= 0, "A");
        ExpectSlider(v->m_SliderB, row.b, true, "B");
        ExpectSlider(v->m_SliderC, row.c, detail && row.c.caption >= 0, "C");
        EXPECT_EQ(v->m_FuncButton->text(), Lan(row.func));
        EXPECT_TRUE(v->m_FuncButton->isVisible());
        EXPECT_TRUE(v->m_FuncLabel->isVisible());
        EXPECT_EQ(v->m_NextParaButton->isVisible(), row.code == RoiAlgorithm::SpotDet);
        EXPECT_TRUE(v->m_NextAreaButton->isVisible());
        EXPECT_TRUE(v->m_PointButton->isVisible());
        for (ColorButton* b : v->m_MoveButton)
            EXPECT_TRUE(b->isVisible());

        // Below the region: its box ends at screen y 100.
        const QRect box = S().m_Rect[0][0].ImageRect();
        // The region's box is in image pixels, so its lower edge is scaled to the screen and cut
        // to a whole number before the gap of 5 is added. Another order of rounding could put the
        // expectation a pixel off.
        const int T = static_cast<int>(static_cast<float>(box.bottom() + 1) * gShowAH) + 5;
        // On narrow screens the panel starts at the region's left edge unless its 600 pixels would
        // reach the side bar's zone. At a width of 1024, a left edge of 300 would end at 900, past
        // 864, so the panel starts at 264.
        int X = large ? 400 : static_cast<int>(static_cast<float>(box.left()) * gShowAW);
        if (!large && X + 600 >= W - 160)
            X = W - 760;
        const int S = large ? W / 2 + 25 : 600;
        EXPECT_EQ(v->m_SliderB->geometry(), QRect(X, T, S, R));
        if (detail) {
            EXPECT_EQ(v->m_SliderC->geometry(), QRect(X, T + R + 5, S, R));
            EXPECT_EQ(v->m_SliderA->geometry(), QRect(X, T + 2 * (R + 5), S, R));
        }
        // The buttons follow the last visible slider row: with rows of 40 they are 135 pixels
        // below the top with detail and 45 without.
        const int buttons = detail ? T + 3 * (R + 5) : T + R + 5;
        EXPECT_EQ(v->m_FuncButton->geometry(), QRect(X + (large ? 83 : 43), buttons, large ? 120 : 70, R));
        EXPECT_EQ(v->m_StepButton[3]->geometry(), QRect(X + (large ? 894 : 545), buttons, large ? 93 : 56, R));
        // The fourth step button ends the row, so if it stays clear of the side bar, the buttons
        // to its left do too.
        EXPECT_LT(v->m_StepButton[3]->geometry().right(), W - (large ? 230 : 120));
        EXPECT_LT(buttons + R, H);
    }
}

// A caption of -1 marks a slider the algorithm does not use; its range is then not compared. Code
// 9 is no known algorithm and must look exactly like Defect.
const AlgRow kAlgRows[] = {
    {"Defect", 0, 25, {1, 10, 22}, {0, 255, 23}, {0, 1000, 24}},
    {"SpotDet", 1, 15, {0, 255, 10}, {0, 99999, 13}, {0, 99999, 14}},
    {"IgnoreArea", 2, 17, {0, 255, 16}, {0, 255, 16}, {0, 255, 16}},
    {"Position", 3, 21, {1, 100, 20}, {1, 32, 16}, {1, 100, 16}},
    {"BlackSpotArea", 4, 392, {0, 0, -1}, {0, 255, 11}, {0, 50000, 24}},
    {"WhiteSpotArea", 5, 393, {0, 0, -1}, {0, 255, 10}, {0, 50000, 24}},
    {"Similarity", 6, 398, {0, 0, -1}, {0, 100, 362}, {0, 0, -1}},
    {"WhiteSpotCount", 7, 521, {1, 100, 22}, {0, 255, 10}, {0, 100, 522}},
    {"UnknownCode", 9, 25, {1, 10, 22}, {0, 255, 23}, {0, 1000, 24}},
};
KIT_TABLE(PanelByAlgorithm, kAlgRows);

// Where the region lies and on which side of it the panel is expected.
struct PlaceRow {
    const char* name;
    int top, bottom;   // screen rows of the region, counted from the foot when negative
    int left;
    int where;         // 0 below, 1 above, 2 at the foot
};
KIT_ROW_PRINTER(PlaceRow)
class PanelPlace : public Editor, public ::testing::WithParamInterface<PlaceRow>
{
};

// The panel goes below the region if it fits, otherwise above it, and at the foot of the screen if
// neither side has room. Slider B is the top row, so its position stands for the whole panel.
TEST_P(PanelPlace, BelowAboveOrAtTheFoot)
{
    const PlaceRow& row = GetParam();
    const int H = gShowH, W = gShowW;
    gpWPara->m_EnableDisplayDetail = 1;
    // Negative rows count from the foot, so -80 means H - 80 and the same table serves for
    // different screen heights.
    const int top = row.top < 0 ? H + row.top : row.top;
    const int bottom = row.bottom < 0 ? H + row.bottom : row.bottom;
    AddRect(QRect(QPoint(row.left, top), QPoint(row.left + 60, bottom)));
    Select(0);
    const QRect box = S().m_Rect[0][0].ImageRect();
    const int P = PanelHeight(true);
    int T;
    if (row.where == 0)
        T = static_cast<int>(static_cast<float>(box.bottom() + 1) * gShowAH) + 5;
    else if (row.where == 1)
        T = static_cast<int>(static_cast<float>(box.top()) * gShowAH) - P;
    else
        T = H - Margin() - P;
    EXPECT_EQ(v->m_SliderB->y(), T);
    // The left edge: fixed on wide screens, else the region's unless the row would run under the side bar.
    const int x1 = static_cast<int>(static_cast<float>(box.left()) * gShowAW);
    const int X = W > 1024 ? 400 : (x1 + 600 >= W - 160 ? W - 760 : x1);
    EXPECT_EQ(v->m_SliderB->x(), X);
    // A plain number for one known case, as a check that does not depend on the formula above: 300
    // + 600 reaches past 864, so the panel moves to 1024 - 760 = 264.
    if (W == 1024 && row.left == 300) {
        EXPECT_EQ(X, 264);
    }
}

// The third region ends 20 pixels above the foot, which leaves room just above it. The last one
// runs from row 60 almost to the foot, so neither side can take the panel.
const PlaceRow kPlaceRows[] = {
    {"Below", 40, 80, 30, 0},
    {"BelowAtThreeHundred", 40, 80, 300, 0},
    {"Above", -80, -20, 30, 1},
    {"NoRoom", 60, -20, 300, 2},
};
KIT_TABLE(PanelPlace, kPlaceRows);

// For SpotDet, parameter A packs two values, and slider A shows one of them at a time. 12800 is 50
// * 256, so the low byte reads 0 and the high byte 50. Changing the byte on show must not write
// anything.
TEST_F(Editor, SpotDetSliderEditsOneByteOfA)
{
    gpWPara->m_EnableDisplayDetail = 1;
    AddRect(QRect(40, 40, 100, 60), RoiAlgorithm::SpotDet);
    S().m_ParamA[0][0] = 12800;
    Select(0);
    EXPECT_EQ(v->m_SliderA->value(), 0);
    EXPECT_EQ(v->m_SliderA->objectName(), Lan(10));
    KitTest::Tap(v->m_NextParaButton);
    EXPECT_EQ(v->m_SliderA->value(), 50);
    EXPECT_EQ(v->m_SliderA->objectName(), Lan(11));
    EXPECT_EQ(S().m_ParamA[0][0], 12800);
    v->m_SliderA->setValue(60);
    // A write replaces one byte and keeps the other: 60 in the high byte gives 15360, and the
    // later step on the low byte makes it 15361.
    EXPECT_EQ(S().m_ParamA[0][0], 60 << 8);
    KitTest::Tap(v->m_NextParaButton);
    EXPECT_EQ(v->m_SliderA->value(), 0);
    v->m_SliderA->Add();
    EXPECT_EQ(S().m_ParamA[0][0], (60 << 8) | 1);
}

// The enabled algorithms, the starting code and the code expected after each tap.
struct CycleRow {
    const char* name;
    int flags;   // bit k: the enable flag of algorithm k
    int from;
    std::vector<int> path;
};
KIT_ROW_PRINTER(CycleRow)
class FuncCycle : public Editor, public ::testing::WithParamInterface<CycleRow>
{
};

// The table is in the order of the algorithm codes, so bit k of the argument sets the flag of
// algorithm k. Flags whose bit is 0 are cleared, so nothing remains from the defaults.
void SetFlags(int bits)
{
    int32_t* flags[8] = {&gpWPara->m_EnableDefectDetect, &gpWPara->m_EnableSpotDetect, &gpWPara->m_EnableIgnoreArea,
                         &gpWPara->m_EnableManualEdit,   &gpWPara->m_EnableBlackSpotArea, &gpWPara->m_EnableWhiteSpotArea,
                         &gpWPara->m_EnableSimilarity,   &gpWPara->m_EnableWhiteSpotNum};
    for (int k = 0; k < 8; ++k)
        *flags[k] = (bits >> k) & 1;
}

// Taps the function button once per entry of the path. The button must be visible just when more
// than one algorithm is enabled, since otherwise there is no other one to go to.
TEST_P(FuncCycle, StepsToTheNextEnabledAlgorithm)
{
    const CycleRow& row = GetParam();
    SetFlags(row.flags);
    AddRect(QRect(40, 40, 100, 60), row.from);
    Select(0);
    EXPECT_EQ(v->m_FuncButton->isVisible(), __builtin_popcount(static_cast<unsigned>(row.flags)) > 1);
    for (int want : row.path) {
        KitTest::Tap(v->m_FuncButton);
        EXPECT_EQ(S().m_Algorithm[0][0], want);
    }
}

// In the first row bits 0 and 6 are set, so the taps alternate between those codes. From 5 the
// second row skips the disabled 6 and 7 and wraps to 0. Code 11 counts as 0, so the next enabled
// one is 1. With no flag set the code stays at 3.
const CycleRow kCycleRows[] = {
    {"DefectAndSimilarity", 0b01000001, 0, {6, 0, 6}},
    {"PastSixAndSeven", 0b00100011, 5, {0, 1, 5}},
    {"FiveToSeven", 0b10100001, 5, {7, 0}},
    {"UnknownCodeAsDefect", 0b00000110, 11, {1, 2, 1}},
    {"NoneEnabled", 0, 3, {3, 3}},
};
KIT_TABLE(FuncCycle, kCycleRows);

// Switching algorithms also replaces the parameters with the new algorithm's defaults. For Defect,
// A and C come from the settings made here, 3 and 66, while B is the fixed 25.
TEST_F(Editor, FuncButtonSetsTheDefaults)
{
    SetFlags(0b01000001);
    gpWPara->m_MinimumSize = 3;
    gpWPara->m_MinimumArea = 66;
    AddRect(QRect(40, 40, 100, 60), RoiAlgorithm::Defect);
    Select(0);
    v->SlotChangeFunc();
    EXPECT_EQ(S().m_Algorithm[0][0], RoiAlgorithm::Similarity);
    EXPECT_EQ(S().m_ParamB[0][0], 80);
    v->SlotChangeFunc();
    EXPECT_EQ(S().m_ParamA[0][0], 3);
    EXPECT_EQ(S().m_ParamB[0][0], 25);
    EXPECT_EQ(S().m_ParamC[0][0], 66);
}

// Setting a slider's value can trigger its change handler, so showing a region could overwrite
// what is stored. The stored values lie outside the slider ranges on purpose: an A of 25 is shown
// as 10 but must remain 25.
TEST_F(Editor, FillingThePanelWritesNothing)
{
    for (int detail : {1, 0}) {
        SCOPED_TRACE(detail);
        gpWPara->m_EnableDisplayDetail = detail;
        Enter(0);
        AddRect(QRect(100, 100, 100, 60), RoiAlgorithm::Defect);
        S().m_ParamA[0][0] = 25;
        S().m_ParamC[0][0] = 5000;
        AddRect(QRect(300, 100, 100, 60), RoiAlgorithm::Position);
        S().m_ParamA[0][1] = 0;
        Tap(QPoint(150, 130));
        ASSERT_EQ(v->m_SelRoi, 0);
        EXPECT_EQ(S().m_ParamA[0][0], 25);
        EXPECT_EQ(S().m_ParamC[0][0], 5000);
        EXPECT_EQ(v->m_SliderA->value(), 10);
        // A tap on an empty place first, because a tap on another region while one is selected
        // would just deselect.
        Tap(QPoint(700, 500));
        Tap(QPoint(350, 130));
        ASSERT_EQ(v->m_SelRoi, 1);
        EXPECT_EQ(S().m_ParamA[0][1], 0);
        EXPECT_EQ(S().m_ParamA[0][0], 25);
        // Filling the sliders must not count as a move by the user either, so no size hint may
        // appear.
        EXPECT_EQ(gDrawHint, 0);
    }
}

// The combo box needs both the setting and detection 0. The region is selected again after the
// setting changes, because the panel is refreshed by the selection.
TEST_F(Editor, OutputComboOnlyForTheProductDetectionWithPulsesWithoutAlarm)
{
    AddRect(QRect(100, 100, 100, 60));
    AddRect(QRect(300, 100, 100, 60));
    S().m_OutputPoint[1] = 5;
    gpWPara->m_ThimblePulseNoAlarm = 0;
    Select(0);
    EXPECT_FALSE(v->m_OutCombo->isVisible());
    gpWPara->m_ThimblePulseNoAlarm = 1;
    Select(0);
    EXPECT_TRUE(v->m_OutCombo->isVisible());
    EXPECT_EQ(v->m_OutCombo->currentIndex(), 0);
    v->m_OutCombo->setCurrentIndex(2);   // "N3"
    EXPECT_EQ(S().m_OutputPoint[0], 2);
    Select(1);
    // The stored 5 has no entry in the list, so nothing is shown as current. The value must still
    // be there after this and after going to the other region and back; just a real choice
    // replaces it.
    EXPECT_EQ(v->m_OutCombo->currentIndex(), -1);
    EXPECT_EQ(S().m_OutputPoint[1], 5);
    Select(0);
    Select(1);
    EXPECT_EQ(S().m_OutputPoint[1], 5);
    v->m_OutCombo->setCurrentIndex(3);
    EXPECT_EQ(S().m_OutputPoint[1], 3);

    Enter(1);
    AddRect(QRect(100, 100, 100, 60), RoiAlgorithm::Defect, 1);
    Select(0, 1);
    EXPECT_FALSE(v->m_OutCombo->isVisible());
    S().m_OutputPoint[0] = 1;
    // The slot is called directly, as the combo box is hidden in detection 1. It must refuse by
    // itself, because the output points are not stored per detection and the call would change the
    // value set above.
    v->SlotOutN(3);
    EXPECT_EQ(S().m_OutputPoint[0], 1);
}

// The preview and the hint must come from a slider move and not from selecting the region, so the
// cyan pixels are counted before and after a tap on the plus button.
TEST_F(Editor, MovedSliderPreviewsAndHintsForThreeSeconds)
{
    gpWPara->m_EnableDisplayDetail = 1;
    // The default template is dark outside its central half.
    AddRect(QRect(20, gShowH / 2 - 30, 80, 60), RoiAlgorithm::SpotDet);
    S().m_ParamA[0][0] = 50 << 8;
    S().m_ParamB[0][0] = 0;
    S().m_ParamC[0][0] = 99999;
    Select(0);
    // One pixel in from each side of the region, so that its outline is not counted as preview.
    const QRect inside(21, gShowH / 2 - 29, 78, 58);
    // Takes a new picture of the view at each call and counts the pixels that are exactly cyan.
    auto cyan = [&] {
        const QImage g = ViewGrab(v);
        int n = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                n += g.pixel(x, y) == qRgb(0, 255, 255) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(cyan(), 0);
    KitTest::Tap(v->m_NextParaButton);
    KitTest::Tap(v->m_SliderA->m_PlusButton);
    // The high byte is on show, so one step adds 256 to the parameter, while the hint takes the 51
    // that the slider displays.
    EXPECT_EQ(S().m_ParamA[0][0], 51 << 8);
    EXPECT_TRUE(v->m_TestShown);
    EXPECT_GT(v->m_RoiValue[0][0], 0);
    EXPECT_GT(cyan(), 0);
    EXPECT_EQ(gDrawHint, 51);
    EXPECT_TRUE(w->m_DrawHintTimer->isActive());
    EXPECT_EQ(w->m_DrawHintTimer->interval(), 3000);

    // Slider C hints the side of a square of its area; B a pixel.
    v->m_SliderC->setValue(2500);
    // The square root of the area: 2500 gives a side of 50. An area of 0 still gives 1, since 0 is
    // the value that means no hint.
    EXPECT_EQ(gDrawHint, 50);
    v->m_SliderC->setValue(0);
    EXPECT_EQ(gDrawHint, 1);
    v->m_SliderB->setValue(7);
    EXPECT_EQ(gDrawHint, 1);
    // Shortens the running three seconds to 1 ms, so the test need not wait for the hint to go.
    w->m_DrawHintTimer->start(1);
    QTRY_COMPARE(gDrawHint, 0);
    EXPECT_FALSE(w->m_DrawHintTimer->isActive());
}

// A ticked box is stored as 2 and an empty one as 0, the values of Qt's check states. They go into
// row 1 of the flags; row 0 is checked to stay untouched.
TEST_F(Editor, CavityBoxStoresRowOneWhateverTheDetection)
{
    v->SetCheckBoxState(1);
    v->ShowHideCheckBox(true);
    S().m_CavityFlags[1][3] = 0;
    KitTest::Tap(v->m_CavityBox[3], QPoint(8, v->m_CavityBox[3]->height() / 2));
    EXPECT_EQ(S().m_CavityFlags[1][3], 2);
    EXPECT_EQ(S().m_CavityFlags[0][3], 0);
    KitTest::Tap(v->m_CavityBox[3], QPoint(8, v->m_CavityBox[3]->height() / 2));
    EXPECT_EQ(S().m_CavityFlags[1][3], 0);
    S().m_CavityFlags[1][6] = 2;
    // The flag was written behind the box's back, so the state has to be loaded again before the
    // box shows it.
    v->SetCheckBoxState(1);
    EXPECT_TRUE(v->m_CavityBox[6]->isChecked());
    v->ShowHideCheckBox(false);
    EXPECT_FALSE(v->m_CavityBox[0]->isVisible());
}

// The two flags are set in the live settings before the reset, which must bring up the boxes with
// those states. The boxes then follow the source in both directions and disappear when the bar is
// left.
TEST_F(Editor, CavityBoxesComeWithTheTemplateSourceAndGoWithTheBar)
{
    gpWPara->m_ShowMoldNo = 1;
    v->m_LiveSet->m_CavityFlags[1][2] = 2;
    v->m_LiveSet->m_CavityFlags[1][4] = 0;
    bar->Reset(false);
    ASSERT_EQ(gSource, ImageSource::Template);
    for (CheckBox* b : v->m_CavityBox)
        EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(v->m_CavityBox[2]->isChecked());
    EXPECT_FALSE(v->m_CavityBox[4]->isChecked());
    bar->m_SourceCombo->setCurrentIndex(ImageSource::Live);
    EXPECT_FALSE(v->m_CavityBox[0]->isVisible());
    bar->m_SourceCombo->setCurrentIndex(ImageSource::Template);
    EXPECT_TRUE(v->m_CavityBox[0]->isVisible());
    bar->SlotReturn();
    EXPECT_FALSE(v->m_CavityBox[0]->isVisible());
    // The flag was set in the live settings rather than in the edited ones, so it is cleared again
    // by hand.
    v->m_LiveSet->m_CavityFlags[1][2] = 0;
}

// The boxes share the screen with the move controls and the side bar, so a region is selected to
// have those controls in place. Each box is compared with them and with its left neighbour.
TEST_F(Editor, CavityBoxesAllOnScreenAndUncovered)
{
    const int W = gShowW;
    const int barLeft = W > 1024 ? W - 230 : W - 120;
    v->ShowHideCheckBox(true);
    AddRect(QRect(100, 100, 60, 40));
    Select(0);
    for (int k = 0; k < kCavities; ++k) {
        SCOPED_TRACE(k);
        const QRect g = v->m_CavityBox[k]->geometry();
        EXPECT_TRUE(v->m_CavityBox[k]->isVisible());
        EXPECT_GE(g.left(), 0);
        EXPECT_LT(g.right(), barLeft);
        EXPECT_LT(g.bottom(), gShowH);
        EXPECT_FALSE(g.intersects(v->m_MoveModeButton->geometry()));
        for (ColorButton* b : v->m_MoveButton)
            EXPECT_FALSE(g.intersects(b->geometry()));
        if (k > 0) {
            EXPECT_FALSE(g.intersects(v->m_CavityBox[k - 1]->geometry()));
        }
        // Exact places are given for the widest and the narrow layout; for widths in between, the
        // rules above must do. On wide screens a pitch of 155 leaves 35 pixels between boxes 120
        // wide, on narrow ones 55 leaves 5 between boxes of 50.
        if (W >= 1885) {
            EXPECT_EQ(g, QRect(450 + 155 * k, 35, 120, 75));
        } else if (W <= 1024) {
            EXPECT_EQ(g, QRect(W - 560 + 55 * k, 50, 50, 30));
        }
    }
    v->ShowHideCheckBox(false);
}

// Pictures of the panel for a look, in each language.
class PanelShot : public Editor, public ::testing::WithParamInterface<int>
{
};

// Takes three pictures per language: a SpotDet rectangle with detail, a circle with its second
// control point current, and the panel without detail. The language is installed first, so that
// the texts set afterwards use it.
TEST_P(PanelShot, Panel)
{
    KitTest::InstallKit(GetParam());
    bar->Reset(false);
    Enter(0);
    gpWPara->m_EnableDisplayDetail = 1;
    gpWPara->m_ThimblePulseNoAlarm = 1;
    gpWPara->m_ShowMoldNo = 1;
    // Enables all algorithms but 2 and 3, so the function button is part of the pictures.
    SetFlags(0b11110011);
    AddRect(QRect(QPoint(gShowW / 8, gShowH / 10), QPoint(gShowW / 3, gShowH / 4)), RoiAlgorithm::SpotDet);
    AddCircle(QPoint(gShowW / 2, gShowH * 2 / 3), gShowH / 10, gShowH / 20);
    Select(0);
    v->SetCheckBoxState(1);
    v->ShowHideCheckBox(true);
    EXPECT_TRUE(v->m_SliderA->isVisible());
    KitTest::Shot(gpWin, QStringLiteral("regionpanel-spot"));
    Select(1);
    v->SlotChangeObject();
    KitTest::Shot(gpWin, QStringLiteral("regionpanel-circle"));
    gpWPara->m_EnableDisplayDetail = 0;
    v->SlotMoveAll();
    KitTest::Shot(gpWin, QStringLiteral("regionpanel-hideset"));
    v->ShowHideCheckBox(false);
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelShot, ::testing::Values(0, 1), KitTest::LanguageName);

}  // namespace
