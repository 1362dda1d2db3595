// The two on-screen keypads typing into text fields and number boxes, their
// placement beside the field, and the character keyboard's pages.

#include "kittest.h"

#include "kit/colorbutton.h"
#include "kit/edit.h"
#include "kit/editbox.h"
#include "kit/fitbutton.h"
#include "kit/kitfont.h"

#include <QButtonGroup>
#include <QSignalSpy>

#include <functional>
#include <memory>

// Types on both keypads with taps and compares what reaches the text field or number box. Tapping
// a field makes it gpWin->m_CurEdit and opens the keypad its flags ask for; the keys then write to
// that current field, and Confirm hides the keypad. The fixture makes new keypads for each test
// and takes them back at its end, because an open keypad is a child of the field's host and would
// be destroyed with it. Tables cover number entry, text entry, placement and keyboard pages, while
// the single tests cover focus, field lifetime and captions.
KIT_WINDOW();

namespace {

using KitTest::Large;
using KitTest::Tap;

// Keys of the numeric keypad: digits, 'b' Backspace, 'c' Confirm.
void Type(const std::string& keys)
{
    // The digit keys are indexed from 1 with 0 at the end: '7' taps m_Digit[6] and '0' taps
    // m_Digit[9]. A character that is not a digit, b or c would index outside the array.
    for (char k : keys) {
        if (k == 'b')
            Tap(gpNumPad->m_Backspace);
        else if (k == 'c')
            Tap(gpNumPad->m_Confirm);
        else
            Tap(gpNumPad->m_Digit[k == '0' ? 9 : k - '1']);
    }
}

// For behaviour checked in both languages; the table tests below run with language 0 only.
class KeypadTest : public KitTest::LanguageTest {};

TEST_P(KeypadTest, KeypadsAreBuiltForTheScreenClass)
{
    NumberInput* pad = gpNumPad;
    EXPECT_EQ(pad->size(), Large() ? QSize(427, 230) : QSize(345, 155));
    const QSize key = Large() ? QSize(100, 70) : QSize(80, 45);
    // Columns and rows are one key plus the gap apart: 100 + 5 and 70 + 5 on the large screen, 80
    // + 6 and 45 + 6 on the small one.
    const int col[4] = {5, Large() ? 110 : 91, Large() ? 215 : 177, Large() ? 320 : 263};
    const int row[3] = {5, Large() ? 80 : 56, Large() ? 155 : 107};
    const char* digits = "1234567890";
    // Ids fill a grid of four columns row by row, so id 9, the 0 key, falls in column 9 % 4 = 1 of
    // row 9 / 4 = 2. That leaves the last two cells of the row for Backspace and Confirm.
    for (int id = 0; id < 10; ++id) {
        EXPECT_EQ(pad->m_Group->button(id), pad->m_Digit[id]);
        EXPECT_EQ(pad->m_Digit[id]->text(), QString(QLatin1Char(digits[id])));
        EXPECT_EQ(pad->m_Digit[id]->geometry(), QRect(QPoint(col[id % 4], row[id / 4]), key)) << id;
        // A digit key must not take the focus, or the field would lose its caret while a number is
        // being typed.
        EXPECT_EQ(pad->m_Digit[id]->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(pad->m_Backspace->geometry(), QRect(QPoint(col[2], row[2]), key));
    EXPECT_EQ(pad->m_Confirm->geometry(), QRect(QPoint(col[3], row[2]), key));
    EXPECT_EQ(pad->m_Backspace->text(), gaLanStr[157][GetParam()]);
    EXPECT_EQ(pad->m_Confirm->text(), gaLanStr[121][GetParam()]);
    EXPECT_EQ(pad->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(pad->isVisible());
    EXPECT_TRUE(pad->windowFlags() & Qt::CustomizeWindowHint);

    NumCharInput* kb = gpNumCharPad;
    EXPECT_EQ(kb->size(), Large() ? QSize(785, 295) : QSize(450, 165));
    // K is the side of a character key, c the gap and W the width of the four function keys. On
    // the large screen the eleventh key of the first row starts at 10 + 10 * 70 = 710 and ends at
    // 775, inside the width of 785.
    const int K = Large() ? 65 : 37, c = Large() ? 5 : 3, W = Large() ? 80 : 50;
    const int firstX[4] = {Large() ? 10 : 6, Large() ? 42 : 24, Large() ? 62 : 34, Large() ? 106 : 60};
    const int rowY[4] = {Large() ? 10 : 6, Large() ? 80 : 46, Large() ? 150 : 86, Large() ? 220 : 126};
    // The four rows hold 11 + 10 + 9 + 7 = 37 character keys with ids 0 to 36.
    struct { int first, count, row; } rows[] = {{0, 11, 0}, {11, 10, 1}, {21, 9, 2}, {30, 7, 3}};
    for (const auto& r : rows)
        for (int j = 0; j < r.count; ++j)
            EXPECT_EQ(kb->m_Keys[r.first + j]->geometry(), QRect(firstX[r.row] + j * (K + c), rowY[r.row], K, K))
                << r.first + j;
    EXPECT_EQ(kb->m_Keys[NumCharInput::SymbolToggle]->geometry(), QRect(Large() ? 695 : 394, rowY[2], W, K));
    EXPECT_EQ(kb->m_Keys[NumCharInput::CaseToggle]->geometry(), QRect(Large() ? 10 : 6, rowY[3], W, K));
    EXPECT_EQ(kb->m_Keys[NumCharInput::Backspace]->geometry(), QRect(Large() ? 605 : 338, rowY[3], W, K));
    EXPECT_EQ(kb->m_Keys[NumCharInput::Confirm]->geometry(), QRect(Large() ? 695 : 394, rowY[3], W, K));
    EXPECT_EQ(kb->m_Keys[NumCharInput::Backspace]->text(), gaLanStr[157][GetParam()]);
    EXPECT_EQ(kb->m_Keys[NumCharInput::Confirm]->text(), gaLanStr[121][GetParam()]);
    // Unlike the digit keys, these do take the focus, so the keyboard has to find its target
    // through m_CurEdit and not through the focused widget.
    EXPECT_EQ(kb->m_Keys[0]->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(kb->isVisible());
}

TEST(KeypadWindow, TheWindowAdoptsBoxesAndKeypadsInOrder)
{
    // The positions were recorded right after the window was built. They cannot be read here,
    // because InstallKit may have deleted and remade the keypads since, which moves them to the
    // end of the child list.
    const std::vector<int>& order = KitTest::Window::adoptedOrder();
    ASSERT_EQ(order.size(), 5u);
    for (size_t i = 0; i < order.size(); ++i) {
        // indexOf() gives -1 for an object that is not a child, so this also proves that the
        // window owns all five.
        EXPECT_GE(order[i], 0) << i;
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << i;
        }
    }
}

// One entry on the numeric keypad. `announced` lists only the signals sent while typing, and
// `value` and `text` are the state before Confirm, when the two may still differ.
struct BoxCase {
    const char* name;
    int min, max;
    bool use0;
    int type, scale, start;
    std::string keys;             // typed after the keypad opened
    QList<int> announced;         // valueChanged while typing
    int value;
    QString text;
};
KIT_ROW_PRINTER(BoxCase)

using NumberBoxTyping = KitTest::TableTest<BoxCase>;

// Each digit is appended to the text shown and the result is checked at once. With the range 10 to
// 100, 7 is raised to 10, and the following 5 makes 105, which is cut to 100. Backspace changes
// the value silently: 12b3 announces 1, 12 and 13 but not the 1 in between. Eleven nines give nine
// growing values, then the tenth and eleventh both stop at 2147483647.
const BoxCase kBoxCases[] = {
    {"ClampedUpOnTheFirstDigit", 10, 100, false, 0, 1, 50, "7", {10}, 10, "10"},
    {"EveryDigitIsChecked", 10, 100, false, 0, 1, 50, "75", {10, 100}, 100, "100"},
    {"ZeroAllowedBelowTheMinimum", 1, 10, true, 0, 1, 5, "0", {0}, 0, "0"},
    {"ZeroNotAllowed", 1, 10, false, 0, 1, 5, "0", {1}, 1, "1"},
    {"ScaledBuildsTheRawValue", 0, 1000, false, 2, 10, 0, "15", {1, 15}, 15, "1.5"},
    {"BackspaceTakesTheLastDigitOff", 0, 1000, false, 0, 1, 0, "12b3", {1, 12, 13}, 13, "13"},
    {"BackspaceShowsTheShorterValue", 0, 1000, false, 0, 1, 0, "123b", {1, 12, 123}, 12, "12"},
    {"TwoBackspacesStartANewValue", 0, 1000, false, 0, 1, 0, "12bb3", {1, 12, 3}, 3, "3"},
    {"ScaledBackspace", 0, 1000, false, 2, 10, 0, "15b3", {1, 15, 13}, 13, "1.3"},
    {"BackspaceOnAnEmptyFieldKeepsTheValue", 0, 1000, false, 0, 1, 500, "b", {}, 500, ""},
    {"NothingTypedKeepsTheValue", 0, 1000, false, 0, 1, 500, "", {}, 500, ""},
    {"LongEntriesSaturateAtTheMaximum", 0, 2147483647, false, 0, 1, 0, "99999999999",
     {9, 99, 999, 9999, 99999, 999999, 9999999, 99999999, 999999999, 2147483647, 2147483647}, 2147483647, "2147483647"},
};

TEST_P(NumberBoxTyping, KeypadDigitsGoThroughTheBox)
{
    const BoxCase& c = GetParam();
    EditBox box(c.min, c.max, page, QStringLiteral("T"), QString(), c.type, c.scale);
    box.setUse0(c.use0);
    box.setValue(c.start);
    box.move(20, 20);
    box.show();
    Tap(box.m_Field);
    ASSERT_EQ(gpWin->m_CurEdit, box.m_Field);
    ASSERT_TRUE(gpNumPad->isVisible());
    EXPECT_EQ(gpNumPad->parentWidget(), page);
    // Opening the keypad empties the field but not the box's value, which is why the rows with
    // nothing typed end with an empty text and still 500.
    EXPECT_TRUE(box.m_Field->text().isEmpty());
    EXPECT_TRUE(box.m_Field->hasFocus());

    // Attached after the tap, so signals from setValue or from opening the keypad are left out.
    QSignalSpy spy(&box, &EditBox::valueChanged);
    Type(c.keys);
    QList<int> announced;
    for (const auto& args : spy)
        announced << args.at(0).toInt();
    EXPECT_EQ(announced, c.announced);
    EXPECT_EQ(box.value(), c.value);
    EXPECT_EQ(box.m_Field->text(), c.text);
    EXPECT_EQ(box.m_Field->cursorPosition(), box.m_Field->text().size());

    // Confirm closes the keypad, takes the focus and shows the checked value.
    spy.clear();
    Type("c");
    EXPECT_FALSE(gpNumPad->isVisible());
    EXPECT_FALSE(box.m_Field->hasFocus());
    // Zero may stay below the minimum only if the box allows it: with minimum 1 and use0 set, an
    // entered 0 is kept, and without use0 it would become 1.
    const int expect = c.value < c.min && !(c.value == 0 && c.use0) ? c.min : c.value;
    EXPECT_EQ(box.value(), expect);
    // Confirm announces exactly once, even when the value has not changed, so listeners can rely
    // on it as the end of an entry.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), expect);
    // Type 2 shows the raw value divided by the scale: 15 with scale 10 reads 1.5. Other types
    // show the integer itself.
    EXPECT_EQ(box.m_Field->text(), c.type == 2 ? QString::number(expect / double(c.scale), 'g', 6) : QString::number(expect));
}

KIT_TABLE(NumberBoxTyping, kBoxCases);

// One entry into a plain text field, which has no range to check. The flags choose the keypad and
// with it how `keys` is read.
struct TextCase {
    const char* name;
    int flags;
    QString initial;
    std::string keys;   // numeric keys; for the keyboard key ids as 'A' + id, '<' Backspace
    QString text;
};
KIT_ROW_PRINTER(TextCase)

using TextTyping = KitTest::TableTest<TextCase>;

TEST_P(TextTyping, KeypadsSetTheFieldsText)
{
    const TextCase& c = GetParam();
    Edit field(c.flags, page, 1);
    field.setText(c.initial);
    field.setGeometry(40, 40, 200, 40);
    field.show();
    Tap(&field);
    ASSERT_EQ(gpWin->m_CurEdit, &field);
    // The CharPad bit alone decides which keypad belongs to the field; the other must stay hidden.
    const bool chars = c.flags & EditFlag::CharPad;
    QWidget* pad = chars ? static_cast<QWidget*>(gpNumCharPad) : static_cast<QWidget*>(gpNumPad);
    QWidget* other = chars ? static_cast<QWidget*>(gpNumPad) : static_cast<QWidget*>(gpNumCharPad);
    ASSERT_TRUE(pad->isVisible());
    EXPECT_FALSE(other->isVisible());
    // The numeric keypad starts over with an empty field, while the keyboard goes on from the text
    // already there.
    EXPECT_EQ(field.text(), chars ? c.initial : QString());
    if (chars) {
        for (char k : c.keys) {
            if (k == '<')
                Tap(gpNumCharPad->m_Keys[NumCharInput::Backspace]);
            else
                Tap(gpNumCharPad->m_Keys[k - 'A']);
            EXPECT_EQ(gpWin->m_CurEdit, &field);   // the key took the focus, not the target
        }
        Tap(gpNumCharPad->m_Keys[NumCharInput::Confirm]);
    } else {
        Type(c.keys);
        Type("c");
    }
    EXPECT_FALSE(pad->isVisible());
    EXPECT_EQ(field.text(), c.text);
}

// Keyboard ids are written as letters: B, K and L are ids 1, 10 and 11 and type 2, _ and Q. In
// "<<<A" two Backspaces empty "ab", the third finds nothing to erase, and id 0 then types 1.
const TextCase kTextCases[] = {
    {"NumericReplacesThenAppends", 5, "abc", "120", "120"},
    {"NumericBackspaceToEmptyStartsAgain", 5, "abc", "1b2", "2"},
    {"NumericBackspace", 5, "", "123b", "12"},
    {"KeyboardAppends", 6, "ab", "BKL", "ab2_Q"},   // key ids 1, 10, 11
    {"KeyboardBackspace", 6, "ab", "<<<A", "1"},
    {"KeyboardRowOneHasTheUnderscore", 6, "", "J", "0"},
};

KIT_TABLE(TextTyping, kTextCases);

}  // namespace

namespace {

// One field position and the keypad position it must lead to. Field and expectation are functions
// because they need the screen and keypad sizes, which are read when the test runs and not when
// the table is initialised.
struct PlaceCase {
    const char* name;
    bool chars;
    QRect host;        // in the page; empty means the page itself
    QRect container;   // empty: the field is a child of the host
    // Field rectangle, from the pad's size and the screen.
    std::function<QRect(QSize pad)> field;
    std::function<QPoint(QSize pad, QRect field)> expect;   // pad position in the host
};
KIT_ROW_PRINTER(PlaceCase)

const PlaceCase kPlaceCases[] = {
    {"BelowTheField", false, {}, {}, [](QSize) { return QRect(100, 100, 200, 40); },
     [](QSize, QRect) { return QPoint(100, 145); }},
    {"KeyboardBelowTheField", true, {}, {}, [](QSize) { return QRect(100, 100, 200, 40); },
     [](QSize, QRect) { return QPoint(100, 145); }},
    {"InAContainerTheContainersParentHostsIt", false, {}, QRect(100, 200, 300, 60),
     [](QSize) { return QRect(10, 0, 150, 50); }, [](QSize, QRect) { return QPoint(110, 255); }},
    {"AboveWhenItWouldReachTheBottomBand", false, {}, {},
     [](QSize pad) { return QRect(100, gShowH - 49 - pad.height() - 5 - 40, 200, 40); },
     // bottom edge 40 px above the field's bottom edge
     [](QSize pad, QRect f) { return QPoint(100, f.bottom() + 1 - 40 - pad.height()); }},
    {"BelowWhenItStopsOnePixelShort", false, {}, {},
     [](QSize pad) { return QRect(100, gShowH - 50 - pad.height() - 5 - 40, 200, 40); },
     [](QSize, QRect f) { return QPoint(100, f.bottom() + 1 + 5); }},
    {"KeyboardAboveNearTheBottom", true, {}, {},
     [](QSize) { return QRect(100, gShowH - 60, 200, 40); },
     [](QSize pad, QRect f) { return QPoint(100, f.bottom() + 1 - 40 - pad.height()); }},
    {"KeptInsideTheRightEdge", false, {}, {}, [](QSize) { return QRect(gShowW - 100, 100, 80, 40); },
     [](QSize pad, QRect) { return QPoint(gShowW - pad.width(), 145); }},
    {"WiderThanItsHostStartsLeftOfIt", false, QRect(50, 0, 200, 700), {},
     [](QSize) { return QRect(0, 0, 100, 40); }, [](QSize pad, QRect) { return QPoint(200 - pad.width(), 45); }},
    {"TallerThanItsHostStartsAboveIt", true, QRect(0, 50, 1000, 100), {},
     [](QSize) { return QRect(0, 10, 100, 30); }, [](QSize pad, QRect) { return QPoint(0, 100 - pad.height()); }},
};

using KeypadPlacement = KitTest::TableTest<PlaceCase>;

// The normal place is 5 px below the field: y = 100 + 40 + 5 = 145. The two bottom rows differ by
// one pixel: placed below, the keypad would end 49 px above the screen's bottom in one and 50 px
// in the other, and only the first sends it above. In a host smaller than itself the keypad keeps
// its right or bottom edge at the host's, so its position goes negative: a 345 px keypad in a 200
// px host starts at x = -145.
TEST_P(KeypadPlacement, TheKeypadOpensBesideTheField)
{
    const PlaceCase& c = GetParam();
    QWidget* host = page;
    std::unique_ptr<QWidget> ownHost;
    if (!c.host.isEmpty()) {
        ownHost = std::make_unique<QWidget>(page);
        ownHost->setGeometry(c.host);
        ownHost->show();
        host = ownHost.get();
    }
    // With a container the field sits one level deeper, but the keypad still belongs to the host.
    // Its position must add both offsets: 100 + 10 = 110 across and 200 + 50 + 5 = 255 down.
    QWidget* parent = host;
    if (!c.container.isEmpty()) {
        parent = new QWidget(host);
        parent->setGeometry(c.container);
        parent->show();
    }
    QWidget* pad = c.chars ? static_cast<QWidget*>(gpNumCharPad) : static_cast<QWidget*>(gpNumPad);
    const int flags = (c.chars ? 6 : 5) | (c.container.isEmpty() ? 0 : EditFlag::InContainer);
    auto* field = new Edit(flags, parent, 1);
    // Set only now because some rows place the field by the size of the keypad.
    field->setGeometry(c.field(pad->size()));
    field->show();
    Tap(field);
    ASSERT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->parentWidget(), host);
    EXPECT_EQ(pad->pos(), c.expect(pad->size(), field->geometry())) << pad->pos().x() << "," << pad->pos().y();
    // The keypad may now be a child of ownHost, which is destroyed when this body ends, before
    // TearDown runs. Without this call the global pointer would be left pointing to a deleted
    // keypad.
    KitTest::ReclaimKeypads();
}

KIT_TABLE(KeypadPlacement, kPlaceCases);

// A sequence of toggles from the opening page and what the keyboard must show after it. The two
// entries are numbers for Lan() giving the captions of the toggle keys.
struct PageCase {
    const char* name;
    std::string toggles;   // 's' symbol toggle, 'c' case toggle
    NumCharInput::Page page;
    int symbolEntry, caseEntry;
    QString row2, row3, row4;
};
KIT_ROW_PRINTER(PageCase)

const PageCase kPageCases[] = {
    {"OpensOnCapitals", "", NumCharInput::Page::Capitals, 441, 158, "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"},
    {"SymbolToggle", "s", NumCharInput::Page::Symbols, 442, 158, "-=[]\\;',./", "@#$%^?*()", "`~!{}:\""},
    {"CaseToggle", "c", NumCharInput::Page::Small, 441, 159, "qwertyuiop", "asdfghjkl", "zxcvbnm"},
    {"SymbolsBackToCapitals", "ss", NumCharInput::Page::Capitals, 441, 158, "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"},
    {"SmallBackToCapitals", "cc", NumCharInput::Page::Capitals, 441, 158, "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"},
    {"SymbolsThenCase", "sc", NumCharInput::Page::Small, 441, 159, "qwertyuiop", "asdfghjkl", "zxcvbnm"},
    {"SmallThenSymbols", "cs", NumCharInput::Page::Symbols, 442, 158, "-=[]\\;',./", "@#$%^?*()", "`~!{}:\""},
};

using KeyboardPages = KitTest::TableTest<PageCase>;

// The case toggle pressed on the symbols page leads to small letters, not back to capitals, and
// the symbol toggle works from either letter page. Row one is the same on every page.
TEST_P(KeyboardPages, TogglesSwitchPagesAndEveryShowingStartsOnCapitals)
{
    const PageCase& c = GetParam();
    Edit field(6, page, 1);
    field.setGeometry(20, 20, 300, 40);
    field.show();
    Tap(&field);
    NumCharInput* kb = gpNumCharPad;
    ASSERT_TRUE(kb->isVisible());
    for (char t : c.toggles)
        Tap(kb->m_Keys[t == 's' ? NumCharInput::SymbolToggle : NumCharInput::CaseToggle]);
    EXPECT_EQ(kb->page(), c.page);
    EXPECT_EQ(kb->m_Keys[NumCharInput::SymbolToggle]->text(), Lan(c.symbolEntry));
    EXPECT_EQ(kb->m_Keys[NumCharInput::CaseToggle]->text(), Lan(c.caseEntry));
    QString row1, row2, row3, row4;
    // Sorts the captions into rows by id, with the borders at 11, 21 and 30.
    for (int id = 0; id < 37; ++id)
        (id < 11 ? row1 : id < 21 ? row2 : id < 30 ? row3 : row4) += kb->m_Keys[id]->text();
    EXPECT_EQ(row1, QStringLiteral("1234567890_"));
    EXPECT_EQ(row2, c.row2);
    EXPECT_EQ(row3, c.row3);
    EXPECT_EQ(row4, c.row4);
    // Each page types its own characters.
    for (int id : {11, 21, 36})
        Tap(kb->m_Keys[id]);
    EXPECT_EQ(field.text(), QString(c.row2[0]) + c.row3[0] + c.row4[6]);

    // Hides the keyboard while it may be on another page. The next tap must bring back the
    // capitals together with both toggle captions, not the page last used.
    kb->HideUpdate();
    EXPECT_FALSE(kb->isVisible());
    Tap(&field);
    EXPECT_EQ(kb->page(), NumCharInput::Page::Capitals);
    EXPECT_EQ(kb->m_Keys[NumCharInput::SymbolToggle]->text(), Lan(441));
    EXPECT_EQ(kb->m_Keys[NumCharInput::CaseToggle]->text(), Lan(158));
    EXPECT_EQ(kb->m_Keys[11]->text(), QStringLiteral("Q"));
}

KIT_TABLE(KeyboardPages, kPageCases);

TEST_P(KeypadTest, EachReleaseEmptiesANumericFieldAgain)
{
    Edit field(5, page, 1);
    field.setGeometry(20, 20, 200, 40);
    field.show();
    Tap(&field);
    Type("42");
    EXPECT_EQ(field.text(), QStringLiteral("42"));
    // The field is already the current one and its keypad is open, yet the tap still starts a new
    // entry: 42 goes and 7 stands alone.
    Tap(&field);
    EXPECT_TRUE(gpNumPad->isVisible());
    EXPECT_TRUE(field.text().isEmpty());
    Type("7");
    EXPECT_EQ(field.text(), QStringLiteral("7"));
}

// Focus makes a field the current one without opening anything; Return then switches its keypad on
// and off. Both kinds of field take the same place, y = 20 + 40 + 5 = 65.
TEST_P(KeypadTest, ReturnOpensTheKeypadAndClosesIt)
{
    for (int flags : {5, 6}) {
        Edit field(flags, page, 1);
        field.setGeometry(20, 20, 200, 40);
        field.show();
        field.setFocus();
        ASSERT_EQ(gpWin->m_CurEdit, &field);
        QWidget* pad = flags == 5 ? static_cast<QWidget*>(gpNumPad) : static_cast<QWidget*>(gpNumCharPad);
        EXPECT_FALSE(pad->isVisible());
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_TRUE(pad->isVisible()) << flags;
        EXPECT_EQ(pad->pos(), QPoint(20, 65));
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_FALSE(pad->isVisible()) << flags;
        // A full stop is passed on by a signal of the field, so a group of fields can react to it.
        QSignalSpy dots(&field, &Edit::sig_Dot);
        QTest::keyClick(&field, Qt::Key_Period);
        EXPECT_EQ(dots.count(), 1);
    }
}

TEST_P(KeypadTest, ConfirmOfTheKeyboardOnlyHidesIt)
{
    Edit field(6, page, 1);
    field.setGeometry(20, 20, 200, 40);
    field.show();
    Tap(&field);
    ASSERT_TRUE(field.hasFocus());
    // Called directly, without tapping Confirm, because a tap on that key would itself move the
    // focus away from the field.
    gpNumCharPad->HideUpdate();
    EXPECT_FALSE(gpNumCharPad->isVisible());
    EXPECT_TRUE(field.hasFocus());
    // The numeric keypad's Confirm takes the focus away.
    gpNumPad->HideUpdate();
    EXPECT_FALSE(field.hasFocus());
    // Losing the focus does not end a field's role as the current one.
    EXPECT_EQ(gpWin->m_CurEdit, &field);
}

// The old password is wiped on opening and a prompt takes its place. The field gives up the focus
// so that no caret shows, and the digits still arrive because the keypad writes to m_CurEdit.
TEST_P(KeypadTest, APasswordFieldIsTypedAnewWithoutACaret)
{
    Edit field(5, page, 1);
    field.setEchoMode(QLineEdit::Password);
    field.setText(QStringLiteral("secret"));
    field.setGeometry(20, 20, 200, 40);
    field.show();
    Tap(&field);
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(field.placeholderText(), Lan(125));
    EXPECT_FALSE(field.hasFocus());
    EXPECT_EQ(gpWin->m_CurEdit, &field);
    Type("58");
    EXPECT_EQ(field.text(), QStringLiteral("58"));
}

TEST_P(KeypadTest, TheCurrentFieldNeverOutlivesItsWidget)
{
    // On the heap so that it can be deleted in the middle of the test, with its keypad still open.
    auto* field = new Edit(5, page, 1);
    field->setGeometry(20, 20, 200, 40);
    field->show();
    Tap(field);
    ASSERT_EQ(gpWin->m_CurEdit, field);
    delete field;
    EXPECT_TRUE(gpWin->m_CurEdit.isNull());
    // With no current field the keys do nothing; Confirm still closes.
    Type("12b");
    // Calls the keyboard's own entry points too, since both keypads must cope with a null current
    // field.
    gpNumCharPad->setContent(3);
    gpNumCharPad->eraseContent();
    EXPECT_TRUE(gpNumPad->isVisible());
    Type("c");
    EXPECT_FALSE(gpNumPad->isVisible());
}

TEST_P(KeypadTest, TouchesBetweenTheKeysStayOnTheKeypad)
{
    bool reached = false;
    // Records presses that arrive at the page. It returns false so that the event is still
    // delivered as usual.
    struct Catcher : QObject {
        bool* hit;
        explicit Catcher(bool* h) : hit(h) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                *hit = true;
            return false;
        }
    } catcher(&reached);
    // An ignored mouse press travels from a child to its parent, so a keypad that let one through
    // would deliver it to the page, its host here.
    page->installEventFilter(&catcher);
    Edit field(5, page, 1);
    field.setGeometry(20, 20, 200, 40);
    field.show();
    Tap(&field);
    // Opening the field may itself have let a press through; only the next tap counts.
    reached = false;
    Tap(gpNumPad, QPoint(2, 2));   // the margin left of the first key
    EXPECT_FALSE(reached);
    EXPECT_TRUE(gpNumPad->isVisible());
    // The filter is a local object and the page lives on until TearDown, so it is taken off here.
    page->removeEventFilter(&catcher);
}

TEST_P(KeypadTest, EveryCaptionFitsItsKey)
{
    Edit num(5, page, 1), text(6, page, 1);
    num.setGeometry(20, 20, 200, 40);
    // Placed well below the first field, so the open keypad does not cover it before it is tapped.
    text.setGeometry(20, 400, 300, 40);
    num.show();
    text.show();
    Tap(&num);
    Type("12");
    ASSERT_TRUE(gpNumPad->isVisible());
    KitTest::Shot(gpNumPad, QStringLiteral("numpad"));
    QList<ColorButton*> keys(std::begin(gpNumPad->m_Digit), std::end(gpNumPad->m_Digit));
    keys << gpNumPad->m_Backspace << gpNumPad->m_Confirm;
    Tap(&text);
    ASSERT_TRUE(gpNumCharPad->isVisible());
    KitTest::Shot(gpNumCharPad, QStringLiteral("charpad-capitals"));
    Tap(gpNumCharPad->m_Keys[NumCharInput::CaseToggle]);
    KitTest::Shot(gpNumCharPad, QStringLiteral("charpad-small"));
    Tap(gpNumCharPad->m_Keys[NumCharInput::SymbolToggle]);
    KitTest::Shot(gpNumCharPad, QStringLiteral("charpad-symbols"));
    // The keyboard is on its symbols page by now, so those captions are the ones measured; the two
    // letter pages are only pictured.
    keys << QList<ColorButton*>(std::begin(gpNumCharPad->m_Keys), std::end(gpNumCharPad->m_Keys));
    for (ColorButton* k : keys) {
        // The key arrays are typed as ColorButton, but the fitted size belongs to FitButton. A key
        // of another class would fail here by name.
        auto* fit = dynamic_cast<FitButton*>(k);
        ASSERT_NE(fit, nullptr) << k->text().toStdString();
        const int points = fit->FittedPoints();
        EXPECT_GE(points, 9) << k->text().toStdString();   // still legible
        EXPECT_LE(points, k->FontPoints());
        // Measures the caption in the size the key chose for it. The text must be strictly
        // narrower than the key; one of equal width would touch both edges.
        EXPECT_LT(QFontMetrics(KitFont(QStringLiteral("wqy-microhei"), points)).horizontalAdvance(k->text()), k->width())
            << k->text().toStdString();
    }
}

// Covers only the KeypadTest suite; the tables above are instantiated next to their rows.
KIT_LANGUAGES(KeypadTest);

}  // namespace
