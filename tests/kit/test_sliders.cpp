// The two sliders: the release-jump slider and the region panel's value
// slider with its drag, buttons, typed value and re-ranging.

#include "kittest.h"

#include "kit/colorbutton.h"
#include "kit/cslider.h"
#include "kit/edit.h"
#include "kit/slider.h"

#include <QSignalSpy>

// These tests send mouse events to real widgets and then read the value, the signals and some
// internal fields back. C_Slider is checked for jumping to the point of release, Slider for its
// layout, dragging, keypad entry, buttons and re-ranging. MakeSlider builds the second kind at one
// fixed groove length, so pixel arithmetic such as 598 px for 255 steps holds on both screen
// classes. Positions come from m_ThumbX, which the tests read after a repaint.
KIT_WINDOW();

namespace {

using KitTest::Large;
using KitTest::Tap;

// Position maps to value in proportion, rounded down: 250 of 500 px over 50..85 gives 50 + 17.5,
// so 67. Near the right end 495 px would give 84 by that rule, yet 85 is expected because the end
// snaps. At 40 px wide there is no such snap: 39 of 40 px over 0..10 is 9.75 and stays 9.
struct JumpCase {
    const char* name;
    int width, min, max, x;
    int value;
};
KIT_ROW_PRINTER(JumpCase)

const JumpCase kJumpCases[] = {
    {"NearTheRightEndSnapsToTheMaximum", 500, 50, 85, 495, 85},
    {"NearTheLeftEndSnapsToTheMinimum", 500, 50, 85, 7, 50},
    {"InTheMiddle", 500, 50, 85, 250, 67},
    {"NarrowLeftEnd", 40, 0, 10, 0, 0},
    {"NarrowRightEnd", 40, 0, 10, 39, 9},
    {"NarrowMiddle", 40, 0, 10, 20, 5},
};

using Jump = KitTest::TableTest<JumpCase>;

TEST_P(Jump, TheValueJumpsToWhereTheTouchEnds)
{
    const JumpCase& c = GetParam();
    C_Slider s(page);
    s.setRange(c.min, c.max);
    // The start value differs from the expected result in every row, so a slider that ignored the
    // touch would fail.
    s.setValue(c.min == 50 ? 60 : 3);
    s.setGeometry(10, 10, c.width, 30);
    s.show();
    EXPECT_EQ(s.orientation(), Qt::Horizontal);
    QSignalSpy jumped(&s, &C_Slider::cChgValue);
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(c.x, 15));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(c.x, 15));
    EXPECT_EQ(s.value(), c.value);
    ASSERT_EQ(jumped.count(), 1);
    EXPECT_EQ(jumped.at(0).at(0).toInt(), c.value);
}

KIT_TABLE(Jump, kJumpCases);

// The press lands at 50 px, which is value 10 and equals the start, so the result can come from
// the release alone: 300 of 500 px over 0..100 is 60. The moves in between must not emit
// cChgValue, hence the count of one.
TEST(JumpSlider, ADragStillEndsWhereTheFingerIsLifted)
{
    C_Slider s(nullptr);
    s.setRange(0, 100);
    s.setValue(10);
    s.setGeometry(0, 0, 500, 30);
    s.show();
    QSignalSpy jumped(&s, &C_Slider::cChgValue);
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(50, 15));
    QTest::mouseMove(&s, QPoint(200, 15));
    QTest::mouseMove(&s, QPoint(300, 15));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(300, 15));
    EXPECT_EQ(s.value(), 60);
    ASSERT_EQ(jumped.count(), 1);
    EXPECT_EQ(jumped.at(0).at(0).toInt(), 60);
    EXPECT_TRUE(s.styleSheet().startsWith(QStringLiteral("QSlider{border-color: #bcbcbc;}QSlider::groove:horizontal")));
}

// A slider whose groove is 630 px on either screen class, range 0..255.
Slider* MakeSlider(QWidget* page)
{
    auto* slider = new Slider(0, 255, 1, 0, page, Lan(10));
    slider->setGeometry(10, 100, Large() ? 1000 : 832, Large() ? 60 : 40);
    slider->show();
    slider->repaint();
    return slider;
}

int GrooveX()
{
    // The slider width differs by class, but 630 px of groove follow either start: 295 + 630 = 925
    // of 1000, or 157 + 630 = 787 of 832. Both leave 5 px before the plus button.
    return Large() ? 295 : 157;
}

QPoint At(const Slider* slider, int x)
{
    return QPoint(x, slider->height() / 2);
}

class ValueSlider : public KitTest::LanguageTest
{
protected:
    void SetUp() override
    {
        KitTest::LanguageTest::SetUp();
        slider = MakeSlider(page);
    }
    // The member hides the free function of the same name, so the call needs the leading colons.
    QPoint At(int x) const { return ::At(slider, x); }
    Slider* slider = nullptr;
};

TEST_P(ValueSlider, TheLayoutFollowsTheScreenClass)
{
    EXPECT_EQ(slider->m_BarLen, 630);
    EXPECT_EQ(slider->m_BarMargin, 18);
    EXPECT_EQ(slider->m_BarTravel, 598);
    EXPECT_EQ(slider->m_ThumbX, GrooveX() + 18);
    EXPECT_EQ(slider->m_ThumbW, 10);
    EXPECT_EQ(slider->m_ThumbH, slider->height() - 6);
    const int h = slider->height();
    const QSize button = Large() ? QSize(70, 41) : QSize(40, 28);
    EXPECT_EQ(slider->m_MinusButton->geometry(), QRect(QPoint(Large() ? 220 : 114, (h - 28) / 2 - (Large() ? 6 : 0)), button));
    EXPECT_EQ(slider->m_PlusButton->geometry(),
              QRect(QPoint(slider->width() - button.width(), (h - 28) / 2 - (Large() ? 6 : 0)), button));
    EXPECT_EQ(slider->m_PlusButton->text(), QStringLiteral("+ 1"));
    EXPECT_EQ(slider->m_MinusButton->text(), QStringLiteral("- 1"));
    EXPECT_TRUE(slider->m_PlusButton->autoRepeat());
    EXPECT_EQ(slider->m_Edit->width(), 0);
    EXPECT_EQ(slider->m_Edit->m_Flags, 9);
    EXPECT_EQ(slider->objectName(), Lan(10));
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    slider->setValue(255);
    slider->repaint();
    // At the maximum the thumb's left edge has moved by the whole travel, for example 295 + 18 +
    // 598 = 911 on the large screen.
    EXPECT_EQ(slider->m_ThumbX, GrooveX() + 18 + 598);
    KitTest::Shot(slider, QStringLiteral("slider"));
}

// Whole steps are counted from the last move that changed the value, and the rest of the pixels is
// dropped. From 100, a move of 30 px is 12.8 steps and gives 112; the next 30 px give 124,
// although 60 px in one go would be 25 steps. Moves too small for a step add up until one is
// reached.
struct DragCase {
    const char* name;
    int start;
    int pressOffset;          // from the thumb's left edge
    QList<int> moves;         // finger x relative to the press point, one move each
    QList<int> values;        // value after each move
};
KIT_ROW_PRINTER(DragCase)

// 598 px of travel for 255 steps: a step needs 3 px (2.35 px each).
const DragCase kDragCases[] = {
    {"SlowDragAddsUpSmallMoves", 0, 5, {1, 2, 3, 4, 5, 6}, {0, 0, 1, 1, 1, 2}},
    {"FastDragTakesSeveralSteps", 100, 5, {30, 60}, {112, 124}},
    {"BackwardsToo", 100, 5, {-30}, {88}},
    {"FarBeyondTheEndStopsAtTheMaximum", 200, 5, {2000}, {255}},
    {"FarBeforeTheStartStopsAtTheMinimum", 10, 5, {-2000}, {0}},
    {"TheHitZoneReaches20PixelsLeft", 50, -20, {30}, {62}},
    {"AndNineteenPixelsRightOfTheThumb", 50, 29, {30}, {62}},
    {"OutsideTheHitZoneNothingMoves", 50, 30, {30, 60}, {50, 50}},
};

using Drag = KitTest::TableTest<DragCase>;

TEST_P(Drag, TheThumbFollowsTheFinger)
{
    const DragCase& c = GetParam();
    Slider* slider = MakeSlider(page);
    auto At = [slider](int x) { return ::At(slider, x); };
    slider->setValue(c.start);
    slider->repaint();
    // The offset counts from the left edge of a 10 px thumb, so 29 is the last pixel of the 19 to
    // its right and 30 is already outside.
    const int press = slider->m_ThumbX + c.pressOffset;
    QTest::mousePress(slider, Qt::LeftButton, {}, At(press));
    QList<int> values;
    for (int dx : c.moves) {
        QTest::mouseMove(slider, At(press + dx));
        values << slider->value();
    }
    EXPECT_EQ(values, c.values);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, At(press + c.moves.last()));
    // Minus one in both fields means that no drag is in progress. It must also hold after a press
    // outside the hit zone.
    EXPECT_EQ(slider->m_PressX, -1);
    EXPECT_EQ(slider->m_PressY, -1);
}

KIT_TABLE(Drag, kDragCases);

TEST_P(ValueSlider, ATapOnTheValueBoxTypesTheValue)
{
    slider->setValue(7);
    const int box = Large() ? 175 : 88;
    // The numbers are key indices, not digits: index 0 is the key "1" and index 9 is "0". The rows
    // build on each other, since the second expects the 42 left by the first.
    struct { std::vector<int> digits; int value; } cases[] = {
        {{3, 1}, 42},        // keys "4", "2"
        {{}, 42},            // nothing typed keeps the value
        {{8, 8, 8}, 255},    // "999" is bounded
        {{9}, 0},            // "0"
    };
    for (const auto& c : cases) {
        QSignalSpy changed(slider, &QAbstractSlider::valueChanged);
        const int before = slider->value();
        Tap(slider, At(box));
        ASSERT_TRUE(gpNumPad->isVisible());
        EXPECT_EQ(gpWin->m_CurEdit, slider->m_Edit);
        EXPECT_EQ(gpNumPad->parentWidget(), page);
        EXPECT_EQ(gpNumPad->pos(), QPoint(slider->x(), slider->y() + slider->m_Edit->height() + 5));
        EXPECT_EQ(slider->value(), before);   // opening the keypad changes nothing
        for (int id : c.digits)
            Tap(gpNumPad->m_Digit[id]);
        Tap(gpNumPad->m_Confirm);
        EXPECT_FALSE(gpNumPad->isVisible());
        EXPECT_EQ(slider->value(), c.value);
        if (c.digits.empty()) {
            EXPECT_EQ(changed.count(), 0);
        }
    }
    // A tap elsewhere on the slider opens nothing.
    Tap(slider, At(Large() ? 130 : 60));
    EXPECT_FALSE(gpNumPad->isVisible());
}

TEST_P(ValueSlider, ButtonsStepByOneAndRepeatWhileHeld)
{
    // From 1 to the maximum of 5 takes four steps; repeats beyond that must not leave the range.
    slider->Reset(0, 5, 1, 1, Lan(11));
    QTest::qWait(500);   // apart from earlier taps, so the press is not a double click
    QTest::mousePress(slider->m_PlusButton, Qt::LeftButton);
    QTest::qWait(700);
    QTest::mouseRelease(slider->m_PlusButton, Qt::LeftButton);
    EXPECT_EQ(slider->value(), 5);   // held: stops at the maximum
    Tap(slider->m_MinusButton);
    EXPECT_EQ(slider->value(), 4);
    Tap(slider->m_PlusButton);
    Tap(slider->m_PlusButton);
    EXPECT_EQ(slider->value(), 5);
    // Text that is no number counts as 0, which lies inside the range set above.
    slider->SetText(QStringLiteral("abc"));
    EXPECT_EQ(slider->value(), 0);
}

TEST_P(ValueSlider, ResetAnnouncesEachChangeInOrder)
{
    slider->setValue(200);
    slider->repaint();
    QSignalSpy changed(slider, &QAbstractSlider::valueChanged);
    QTest::mousePress(slider, Qt::LeftButton, {}, At(slider->m_ThumbX + 2));
    // Without a drag really under way, the later check for -1 would prove nothing.
    ASSERT_GT(slider->m_PressX, 0);
    slider->Reset(0, 100, 5, 50, Lan(13));
    QList<int> seen;
    for (const auto& args : changed)
        seen << args.at(0).toInt();
    EXPECT_EQ(seen, QList<int>({100, 50}));   // bounded by the new maximum first
    EXPECT_EQ(slider->objectName(), Lan(13));
    EXPECT_EQ(slider->pageStep(), 5);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->m_PressX, -1);   // the drag ended
    // The button is still down here, so this move would change the value if Reset had left the
    // drag alive.
    QTest::mouseMove(slider, At(slider->width() - 5));
    EXPECT_EQ(slider->value(), 50);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, At(slider->width() - 5));
    changed.clear();
    // Now the old value 50 lies below the new range, so the bounding is seen from the other side.
    slider->Reset(60, 90, 1, 70, Lan(13));
    seen.clear();
    for (const auto& args : changed)
        seen << args.at(0).toInt();
    EXPECT_EQ(seen, QList<int>({60, 70}));   // raised to the new minimum first
}

KIT_LANGUAGES(ValueSlider);

}  // namespace
