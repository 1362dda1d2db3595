// The number box: its row, step buttons, range check, display by type and
// scale, and the value field with its unit.

#include "kittest.h"

#include "kit/colorbutton.h"
#include "kit/edit.h"
#include "kit/editbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>

// Builds number boxes on the test page, works them through taps, setters and focus changes, and
// compares value, text, signals and geometry. A box holds a raw integer: steps, limits and
// valueChanged use it, and the scale divides only what is shown in the field and on the buttons.
// setValue and the step buttons check the range at once, while setInputValue stores unchecked
// until CheckRange or the loss of focus. Every box is a local child of the page, so it is gone
// from there when its test ends.
KIT_WINDOW();

namespace {

using KitTest::Large;
using KitTest::Tap;

class NumberBox : public KitTest::LanguageTest {};

TEST_P(NumberBox, TheRowIsBuiltForTheScreenClass)
{
    // The arguments are minimum, maximum, parent, title, unit, type and scale. An empty unit means
    // a field without a unit label.
    EditBox box(0, 100, page, Lan(10), QString(), EditBoxType::Integer, 1);
    box.setValue(50);
    box.show();
    const int h = Large() ? 50 : 28;
    EXPECT_EQ(box.m_TitleLabel->size(), QSize(Large() ? 135 : 65, h));
    for (ColorButton* b : {box.m_BtnSub5, box.m_BtnSub1, box.m_BtnAdd1, box.m_BtnAdd5}) {
        EXPECT_EQ(b->size(), QSize(Large() ? 130 : 40, h));
        EXPECT_EQ(b->m_Type, ColorButtonType::Normal);
        EXPECT_TRUE(b->autoRepeat());
        // A held button waits 300 ms and then repeats every 50 ms, which makes 20 steps a second.
        EXPECT_EQ(b->autoRepeatDelay(), 300);
        EXPECT_EQ(b->autoRepeatInterval(), 50);
    }
    EXPECT_EQ(box.m_Field->size(), QSize(Large() ? 150 : 60, h));
    EXPECT_EQ(box.m_Field->font().pixelSize(), Large() ? 27 : 12);
    EXPECT_EQ(box.m_TitleLabel->font().pixelSize(), Large() ? 27 : 12);
    EXPECT_EQ(box.m_Field->m_Flags, 9);
    EXPECT_TRUE(box.m_Field->hasFrame());
    EXPECT_EQ(box.m_Layout->spacing(), Large() ? 10 : 5);
    // The row takes exactly the size its layout asks for and cannot be resized by hand.
    EXPECT_EQ(box.m_Layout->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(box.m_TitleLabel->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::yellow));
    // A disabled label draws from the Disabled colour group, so the title stays yellow on a
    // disabled box only if that group is set too.
    EXPECT_EQ(box.m_TitleLabel->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::yellow));
    // Left to right: title, - 5, - 1, field, + 1, + 5, spaced by the spacing.
    const QList<QWidget*> row = {box.m_TitleLabel, box.m_BtnSub5, box.m_BtnSub1, box.m_Field, box.m_BtnAdd1, box.m_BtnAdd5};
    // QRect::right() is the last pixel inside, hence the + 1. A title 135 px wide at x 0 ends at
    // 134, so with spacing 10 the next widget starts at 145.
    for (int i = 1; i < row.size(); ++i)
        EXPECT_EQ(row[i]->x(), row[i - 1]->geometry().right() + 1 + box.m_Layout->spacing()) << i;
    EXPECT_EQ(box.m_TitleLabel->text(), Lan(10));
    box.setText(Lan(11));
    EXPECT_EQ(box.m_TitleLabel->text(), Lan(11));
    // setText() changes the label only; m_Title keeps the title given at construction.
    EXPECT_EQ(box.m_Title, Lan(10));
    EXPECT_EQ(box.getType(), EditBoxType::Integer);
}

struct CaptionCase {
    const char* name;
    int scale;
    QStringList captions;   // - 5, - 1, + 1, + 5
};
KIT_ROW_PRINTER(CaptionCase)

const CaptionCase kCaptionCases[] = {
    {"WholeSteps", 1, {"- 5", "- 1", "+ 1", "+ 5"}},
    {"TenthSteps", 10, {"- 0.5", "- 0.1", "+ 0.1", "+ 0.5"}},
};

using StepCaptions = KitTest::TableTest<CaptionCase>;

TEST_P(StepCaptions, ButtonsShowTheStepDividedByTheScale)
{
    const CaptionCase& c = GetParam();
    EditBox box(0, 1000, page, QStringLiteral("T"), QString(), EditBoxType::Scaled, c.scale);
    box.setValue(15);
    EXPECT_EQ(QStringList({box.m_BtnSub5->text(), box.m_BtnSub1->text(), box.m_BtnAdd1->text(), box.m_BtnAdd5->text()}),
              c.captions);
    // The raw value steps by 5 and 1 whatever the scale.
    Tap(box.m_BtnAdd5);
    // At scale 10 the raw 15 reads 1.5. The button marked + 0.5 adds 5 to the raw value, giving
    // 20, which reads 2.
    EXPECT_EQ(box.value(), 20);
    Tap(box.m_BtnSub1);
    EXPECT_EQ(box.value(), 19);
}

KIT_TABLE(StepCaptions, kCaptionCases);

struct StepCase {
    const char* name;
    int min, max;
    // Lets 0 stand as a value although it lies below the minimum.
    bool use0;
    int start;
    std::string taps;   // '+' + 1, '-' - 1, 'P' + 5, 'M' - 5
    // One value for each tap, even when a limit kept it from moving. It must not be empty, as its
    // last element is also the expected end value.
    QList<int> values;  // announced after each tap
};
KIT_ROW_PRINTER(StepCase)

const StepCase kStepCases[] = {
    {"ZeroStaysBelowTheMinimumThenTheMinimum", 1, 10, true, 1, "--", {0, 1}},
    {"WithoutUse0TheMinimumHolds", 1, 10, false, 1, "-", {1}},
    {"MinusFiveStopsAtTheMinimum", 1, 100, false, 3, "M", {1}},
    {"PlusFiveStopsAtTheMaximum", 1, 100, false, 98, "P", {100}},
    {"AtTheMaximumStillAnnounced", 1, 100, false, 100, "++", {100, 100}},
    {"UpAndDown", 0, 100, false, 50, "+P-M", {51, 56, 55, 50}},
};

using Steps = KitTest::TableTest<StepCase>;

// With use0 and the range 1 to 10, the first minus takes 1 to the permitted 0; the second reaches
// -1, which is out of range and becomes the minimum 1, not 0. Larger steps are cut the same way:
// 98 + 5 = 103 becomes 100, and 3 - 5 = -2 becomes 1.
TEST_P(Steps, StepButtonsStepAndCheckTheRange)
{
    const StepCase& c = GetParam();
    EditBox box(c.min, c.max, page, QStringLiteral("T"), QString(), EditBoxType::Integer, 1);
    box.setUse0(c.use0);
    box.setValue(c.start);
    box.show();
    // Attached after setValue(), which announces as well; made earlier, the spy would hold one
    // value more than there are taps.
    QSignalSpy spy(&box, &EditBox::valueChanged);
    for (char t : c.taps)
        Tap(t == '+' ? box.m_BtnAdd1 : t == '-' ? box.m_BtnSub1 : t == 'P' ? box.m_BtnAdd5 : box.m_BtnSub5);
    QList<int> announced;
    for (const auto& args : spy)
        announced << args.at(0).toInt();
    EXPECT_EQ(announced, c.values);
    EXPECT_EQ(box.value(), c.values.last());
    EXPECT_EQ(box.m_Field->text(), QString::number(c.values.last()));
}

KIT_TABLE(Steps, kStepCases);

TEST_P(NumberBox, SetValueChecksSetInputValueOnlyStores)
{
    EditBox box(0, 100, page, QStringLiteral("T"), QString(), EditBoxType::Integer, 1);
    QSignalSpy spy(&box, &EditBox::valueChanged);
    box.setValue(500);
    EXPECT_EQ(box.value(), 100);
    EXPECT_EQ(box.m_Field->text(), QStringLiteral("100"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 100);
    box.setInputValue(500);
    // value() hands out the unchecked 500 here, and field and listeners know nothing of it yet. A
    // caller of setInputValue() must let CheckRange() run before relying on the limits.
    EXPECT_EQ(box.value(), 500);
    EXPECT_EQ(box.m_Field->text(), QStringLiteral("100"));
    EXPECT_EQ(spy.count(), 1);
    box.CheckRange();
    EXPECT_EQ(box.value(), 100);
    EXPECT_EQ(spy.count(), 2);
}

struct ShowCase {
    const char* name;
    int type, scale, value;
    QString text;
};
KIT_ROW_PRINTER(ShowCase)

const ShowCase kShowCases[] = {
    {"Integer", EditBoxType::Integer, 1, 25, "25"},
    {"ScaledHalf", EditBoxType::Scaled, 10, 25, "2.5"},
    {"ScaledWhole", EditBoxType::Scaled, 10, 100, "10"},
    {"ScaledBelowOne", EditBoxType::Scaled, 10, 7, "0.7"},
    {"ScaledByOne", EditBoxType::Scaled, 1, 15, "15"},
    {"OtherTypesLeaveTheText", 1, 1, 25, "keep"},
};

using Display = KitTest::TableTest<ShowCase>;

TEST_P(Display, TheFieldShowsTheValueByType)
{
    const ShowCase& c = GetParam();
    EditBox box(0, 1000, page, QStringLiteral("T"), QString(), c.type, c.scale);
    // Planted so that a type which writes no text can be told apart: type 1 takes the value 25 but
    // leaves "keep" in the field.
    box.m_Field->setText(QStringLiteral("keep"));
    box.setValue(c.value);
    EXPECT_EQ(box.value(), c.value);
    EXPECT_EQ(box.m_Field->text(), c.text);
}

KIT_TABLE(Display, kShowCases);

TEST_P(NumberBox, LosingTheFocusChecksTheRange)
{
    EditBox box(10, 100, page, QStringLiteral("T"), QString(), EditBoxType::Integer, 1);
    box.setValue(50);
    box.show();
    box.m_Field->setFocus();
    // Without real focus, clearFocus() would send no focus-out event and the checks below would
    // fail for the wrong reason.
    ASSERT_TRUE(box.m_Field->hasFocus());
    // Puts the box in the state of a half-finished entry: 3 is stored and shown, though the
    // minimum is 10. Losing the focus has to raise it to 10, rewrite the field and announce once.
    box.setInputValue(3);
    box.m_Field->setText(QStringLiteral("3"));
    QSignalSpy out(box.m_Field, &EditParam::focusOut);
    QSignalSpy spy(&box, &EditBox::valueChanged);
    box.m_Field->clearFocus();
    EXPECT_EQ(out.count(), 1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(box.value(), 10);
    EXPECT_EQ(box.m_Field->text(), QStringLiteral("10"));
}

TEST_P(NumberBox, TheUnitStandsBehindTheValue)
{
    const QString unit = GetParam() ? QStringLiteral("ms") : QStringLiteral("毫秒");
    EditBox box(0, 1000, page, Lan(10), unit, EditBoxType::Integer, 1);
    EditParam* f = box.m_Field;
    ASSERT_NE(f->m_UnitLabel, nullptr);
    const int points = Large() ? 27 : 10;
    EXPECT_EQ(f->m_UnitFont, points);
    // Both units have two characters, so the label is 27 * 2 + 10 = 64 px wide on a large screen
    // and 10 * 2 + 10 = 30 on a small one.
    EXPECT_EQ(f->m_UnitLabel->size(), QSize(points * unit.size() + 10, Large() ? 50 : 30));
    EXPECT_EQ(f->m_UnitLabel->font().pixelSize(), points);
    EXPECT_EQ(f->m_UnitLabel->text(), unit);
    EXPECT_EQ(f->m_UnitLabel->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    // The right text margin equals the label's width, which keeps the centred text out of the
    // space reserved for the unit.
    EXPECT_EQ(f->textMargins().right(), f->m_UnitLabel->width());
    EXPECT_EQ(f->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(f->focusPolicy(), Qt::StrongFocus);
    box.show();
    f->setText(QStringLiteral("9"));
    // 13.5 px per character from the centre of the room left of the label,
    // never past the field's end.
    const int room = f->width() - f->m_UnitLabel->width();
    // In a 150 px field with a 64 px label the room is 86. Empty text puts the label at 43, "5" at
    // (86 + 13) / 2 = 49 and "123" at (86 + 40) / 2 = 63. Eight characters would give 97, so the
    // label stops at 86, where its right edge meets the end of the field.
    struct { QString text; int x; } places[] = {
        {QString(), room / 2},
        {QStringLiteral("123"), qMin((room + 40) / 2, room)},
        {QStringLiteral("5"), qMin((room + 13) / 2, room)},
        {QStringLiteral("12345678"), room},
    };
    for (const auto& p : places) {
        f->setText(p.text);
        EXPECT_EQ(f->m_UnitLabel->pos(), QPoint(p.x, 1)) << p.text.toStdString();
    }
    // Showing again (the layout runs) keeps the label behind the value.
    f->setText(QStringLiteral("5"));
    box.hide();
    box.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->m_UnitLabel->pos(), QPoint(qMin((room + 13) / 2, room), 1));
    // Without a unit no label is made, so code that places or reads it has to allow for null.
    EditBox plain(0, 10, page, QStringLiteral("T"), QString(), EditBoxType::Integer, 1);
    EXPECT_EQ(plain.m_Field->m_UnitLabel, nullptr);
    EXPECT_EQ(plain.m_Field->m_Owner, &plain);
}

TEST_P(NumberBox, TheKeypadTypesUnderTheValueField)
{
    EditBox plain(0, 1000, page, Lan(10), QString(), EditBoxType::Integer, 1);
    EditBox unit(0, 1000, page, Lan(13), GetParam() ? QStringLiteral("ms") : QStringLiteral("毫秒"), EditBoxType::Scaled, 10);
    plain.setValue(128);
    unit.setValue(25);
    plain.move(20, 20);
    unit.move(20, 120);
    plain.show();
    unit.show();
    QCoreApplication::processEvents();
    KitTest::Shot(&plain, QStringLiteral("numberbox"));
    KitTest::Shot(&unit, QStringLiteral("numberbox-unit"));
    Tap(unit.m_Field);
    // Indexes 0 and 4 are the keys 1 and 5. They replace the old 2.5 instead of adding to it, and
    // the typed 15 is shown divided by the scale as 1.5.
    for (int id : {0, 4})
        Tap(gpNumPad->m_Digit[id]);
    EXPECT_EQ(unit.m_Field->text(), QStringLiteral("1.5"));
    // The box with the keypad beneath it, as on the page.
    QWidget* pad = gpNumPad;
    // The two rectangles can be joined because both are in the page's coordinates. The 10 px on
    // each side leave a border in the picture.
    const QRect area = unit.geometry().united(pad->geometry()).adjusted(-10, -10, 10, 10);
    KitTest::Shot(page, QStringLiteral("numberbox-typing"), area);
    // The keypad lines up with the field's left edge and starts 5 px beneath it. For a field 50 px
    // high at the top of a box at y 120, that is 120 + 49 + 1 + 5 = 175.
    EXPECT_EQ(pad->pos(), QPoint(unit.x() + unit.m_Field->x(), unit.y() + unit.m_Field->geometry().bottom() + 1 + 5));
}

KIT_LANGUAGES(NumberBox);

}  // namespace
