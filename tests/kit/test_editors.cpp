// The address and date-time editors, the clock and calibration boxes, the
// check box and the text-field style sheets.

#include "kittest.h"

#include "kit/checkbox.h"
#include "kit/choosecalinumwidget.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/edit.h"
#include "kit/editdatetime.h"
#include "kit/editip.h"
#include "kit/modifytimewidget.h"
#include "kit/typecom.h"

#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QTimer>

// Drives the kit's editors and small dialogs as a user would, then compares their widgets, signals
// and stored values with fixed expectations. Each test builds its widget on the fixture's page, so
// a keypad opened by a tap has a host that outlives the editor. Address texts go in through
// setTextIP or keypad taps and come back through the octets, getTextIP and the textchange signal;
// clock changes are read back from the sandbox's action log. Expected sizes branch on Large(), so
// one run covers one screen class in both languages.
KIT_WINDOW();

namespace {

using KitTest::Large;
using KitTest::Tap;

// Reads the fields themselves rather than getTextIP, so a test can tell a wrong octet from a
// wrongly joined address.
QStringList Octets(EditIP& ip)
{
    QStringList s;
    for (Edit* o : ip.m_Octet)
        s << o->text();
    return s;
}

// One run of setTextIP over octets that already hold a value. The old texts matter because parts
// that are missing or empty leave their octet as it was.
struct AddressCase {
    const char* name;
    QStringList before;   // octet texts before
    QString text;         // given to setTextIP
    QStringList after;
    QString address;      // getTextIP afterwards
    int changing;         // characters that changed an octet
};
KIT_ROW_PRINTER(AddressCase)

const AddressCase kAddressCases[] = {
    {"FourParts", {"1", "2", "3", "4"}, "10.0.0.1", {"10", "0", "0", "1"}, "10.0.0.1", 4},
    {"TwoPartsLeaveTheRest", {"1", "2", "3", "4"}, "192.168", {"192", "168", "3", "4"}, "192.168.3.4", 5},
    {"AnEmptyPartKeepsItsOctet", {"1", "2", "3", "4"}, "1..2", {"1", "2", "2", "4"}, "1.2.2.4", 1},
    {"AFifthPartLandsInTheFourth", {"1", "2", "3", "4"}, "1.2.3.4.5", {"1", "2", "3", "5"}, "1.2.3.5", 1},
    {"TooLargeIsCapped", {"1", "2", "3", "4"}, "300.1.1.1", {"255", "1", "1", "1"}, "255.1.1.1", 6},
    {"LeadingZerosDrop", {"1", "2", "3", "4"}, "07.008.0.1", {"7", "8", "0", "1"}, "7.8.0.1", 7},
};

using Address = KitTest::TableTest<AddressCase>;

TEST_P(Address, SetTextIPDistributesTheCharacters)
{
    const AddressCase& c = GetParam();
    EditIP ip(QStringLiteral("IP"), page);
    for (int i = 0; i < 4; ++i)
        ip.m_Octet[i]->setText(c.before[i]);
    // Attached after the octets are filled, so announcements caused by that filling are not
    // counted.
    QSignalSpy spy(&ip, &EditIP::textchange);
    ip.setTextIP(c.text);
    EXPECT_EQ(Octets(ip), c.after);
    EXPECT_EQ(ip.getTextIP(), c.address);
    EXPECT_EQ(ip.m_Address, c.address);
    // Fatal on purpose: last() on an empty spy would read past the list.
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(0).toString(), c.address);
    // At least one announcement per character that changed an octet.
    EXPECT_GE(spy.count(), c.changing);
}

// The row names become parts of the test names, so within a table they must be unique and hold
// only letters, digits and underscores.
KIT_TABLE(Address, kAddressCases);

// Runs once with parameter 0 for Chinese and once with 1 for English. Begin() has put the same
// number into gLan, so GetParam() also serves as the column index into gaLanStr.
class Editors : public KitTest::LanguageTest {};

TEST_P(Editors, TheAddressEditorIsBuiltForTheScreenClass)
{
    EditIP ip(QStringLiteral("IP"), page);
    ip.setGeometry(10, 20, Large() ? 700 : 400, Large() ? 80 : 50);
    ip.setTextIP(QStringLiteral("192.168.1.100"));
    ip.show();
    EXPECT_EQ(ip.geometry(), QRect(10, 20, Large() ? 700 : 400, Large() ? 80 : 50));
    EXPECT_EQ(ip.height(), Large() ? 80 : 50);
    const QSize octet = Large() ? QSize(100, 50) : QSize(50, 30);
    for (Edit* o : ip.m_Octet) {
        EXPECT_EQ(o->size(), octet);
        EXPECT_EQ(o->m_Flags, 9);
        EXPECT_EQ(o->font().pixelSize(), Large() ? 30 : 17);
        // Fatal when the validator is missing or of another kind, because the next lines
        // dereference it. The range 0 to 255 is what makes a typed full stop unacceptable as text.
        auto* v = qobject_cast<const QIntValidator*>(o->validator());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->bottom(), 0);
        EXPECT_EQ(v->top(), 255);
        // Inside the editor, left to right.
        EXPECT_TRUE(ip.rect().contains(o->geometry())) << o->x();
    }
    // Four octets have three dots between them: dot i - 1 must lie between octets i - 1 and i.
    for (int i = 1; i < 4; ++i) {
        EXPECT_LT(ip.m_Octet[i - 1]->x(), ip.m_Dot[i - 1]->x());
        EXPECT_LT(ip.m_Dot[i - 1]->x(), ip.m_Octet[i]->x());
        EXPECT_EQ(ip.m_Dot[i - 1]->text(), QStringLiteral("."));
    }
    EXPECT_EQ(ip.m_TitleLabel->width(), 2 * octet.width());
    // A palette keeps a separate colour for each group, so looking at the inactive group here and
    // the active one below catches a yellow that was set for one state only.
    EXPECT_EQ(ip.m_TitleLabel->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(ip.m_Dot[0]->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(ip.m_TitleLabel->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(ip.m_Dot[0]->alignment(), Qt::AlignHCenter | Qt::AlignBottom);
    KitTest::Shot(&ip, QStringLiteral("editip"));
}

TEST_P(Editors, OctetsAreTypedOnTheKeypad)
{
    EditIP ip(QStringLiteral("IP"), page);
    ip.setGeometry(10, 20, Large() ? 700 : 400, Large() ? 80 : 50);
    ip.setTextIP(QStringLiteral("192.168.1.1"));
    ip.show();
    QSignalSpy spy(&ip, &EditIP::textchange);
    Tap(ip.m_Octet[2]);
    ASSERT_TRUE(gpNumPad->isVisible());
    EXPECT_EQ(gpNumPad->parentWidget(), page);   // the editor's parent hosts the keypad
    // The octet's position is relative to the editor and the keypad's to the page, hence the added
    // editor offset. QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge
    // below it and + 5 the gap.
    EXPECT_EQ(gpNumPad->pos(), QPoint(ip.x() + ip.m_Octet[2]->x(), ip.y() + ip.m_Octet[2]->geometry().bottom() + 1 + 5));
    // The emptied octet shows 0 at once; the first digit replaces it.
    EXPECT_EQ(ip.m_Octet[2]->text(), QStringLiteral("0"));
    EXPECT_EQ(spy.last().at(0).toString(), QStringLiteral("192.168.0.1"));
    // Key ids count from zero and the 0 key comes last, so id 3 types 4 and id 9 types 0. The
    // octet goes from 0 to 4, 45 and then 450, which is over the limit.
    for (int id : {3, 4, 9})   // 4, 5, 0
        Tap(gpNumPad->m_Digit[id]);
    EXPECT_EQ(ip.m_Octet[2]->text(), QStringLiteral("255"));   // 450 is capped
    EXPECT_EQ(spy.last().at(0).toString(), QStringLiteral("192.168.255.1"));
    // Backspace works on the capped text, not on the digits typed: 255 becomes 25, where 450 would
    // have become 45.
    Tap(gpNumPad->m_Backspace);
    EXPECT_EQ(ip.m_Octet[2]->text(), QStringLiteral("25"));
    Tap(gpNumPad->m_Confirm);
    EXPECT_EQ(ip.getTextIP(), QStringLiteral("192.168.25.1"));
}

TEST_P(Editors, AFullStopMovesToTheNextOctet)
{
    EditIP ip(QStringLiteral("IP"), page);
    ip.setGeometry(10, 20, Large() ? 700 : 400, Large() ? 80 : 50);
    ip.setTextIP(QStringLiteral("10.20.30.40"));
    ip.show();
    for (int i = 0; i < 3; ++i) {
        ip.m_Octet[i]->setFocus();
        QTest::keyClick(ip.m_Octet[i], Qt::Key_Period);
        EXPECT_EQ(ip.m_Octet[i]->text(), i == 0 ? QStringLiteral("10") : QStringLiteral("0")) << i;   // the validator refuses the stop
        EXPECT_EQ(ip.m_Octet[i + 1]->text(), QStringLiteral("0"));
        EXPECT_TRUE(ip.m_Octet[i + 1]->hasFocus());
        EXPECT_EQ(gpWin->m_CurEdit, ip.m_Octet[i + 1]);
    }
    EXPECT_EQ(ip.getTextIP(), QStringLiteral("10.0.0.0"));
}

TEST_P(Editors, TheDateTimeEditorSetsTheClockThroughTheSystemLayer)
{
    EditDateTime dt(Lan(43), page);
    dt.show();
    EXPECT_EQ(dt.m_DateEdit->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(dt.m_TimeEdit->displayFormat(), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(dt.m_DateEdit->size(), Large() ? QSize(330, 60) : QSize(200, 40));
    EXPECT_EQ(dt.m_TimeEdit->size(), Large() ? QSize(330, 60) : QSize(200, 40));
    EXPECT_EQ(dt.m_DateEdit->font().pixelSize(), Large() ? 30 : 17);
    EXPECT_TRUE(dt.m_DateEdit->styleSheet().contains(QStringLiteral("image: url(./images/right.png);width: %1px;height: %1px;")
                                                         .arg(Large() ? 60 : 40)));
    EXPECT_TRUE(dt.m_TimeEdit->styleSheet().startsWith(QStringLiteral("QTimeEdit::up-button{subcontrol-origin:border;subcontrol-position:right;")));
    EXPECT_EQ(dt.m_TitleLabel->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::yellow));
    // The large screen has room for a single row; on the small one the two fields go below the
    // title and share its left edge.
    if (Large()) {
        EXPECT_EQ(dt.m_DateEdit->y(), dt.m_TimeEdit->y());   // one row: title, date, time
        EXPECT_LT(dt.m_TitleLabel->x(), dt.m_DateEdit->x());
    } else {
        EXPECT_GT(dt.m_DateEdit->y(), dt.m_TitleLabel->y());   // date and time under the title
        EXPECT_EQ(dt.m_DateEdit->x(), dt.m_TitleLabel->x());
    }
    EXPECT_LT(dt.m_DateEdit->x(), dt.m_TimeEdit->x());

    // Used twice: as the time ShowDateTime should load, give or take two seconds, and at the end
    // as proof that the real clock ran on undisturbed.
    const QDateTime before = QDateTime::currentDateTime();
    dt.ShowDateTime();
    EXPECT_LE(std::abs(QDateTime(dt.m_DateEdit->date(), dt.m_TimeEdit->time()).secsTo(before)), 2);

    // A leap day in its last second, and a midnight with 900 ms that must be dropped, since the
    // clock is set in whole seconds.
    struct { QDate date; QTime time; const char* logged; } cases[] = {
        {QDate(2024, 2, 29), QTime(23, 59, 59), "clock 2024-02-29T23:59:59"},
        {QDate(2031, 1, 1), QTime(0, 0, 0, 900), "clock 2031-01-01T00:00:00"},
    };
    for (const auto& c : cases) {
        dt.m_DateEdit->setDate(c.date);
        dt.m_TimeEdit->setTime(c.time);
        EXPECT_TRUE(dt.setSysDateTime());
        // Only the newest entry is compared, because earlier cases have already written to the
        // same log. With an empty log the index is -1, for which value() returns an empty default,
        // so the check fails instead of crashing.
        EXPECT_EQ(TestEnv::sandboxLog(QStringLiteral("actions.log")).value(-1 + TestEnv::sandboxLog(QStringLiteral("actions.log")).size()),
                  QLatin1String(c.logged));
        EXPECT_EQ(*dt.m_NewTime, QDateTime(c.date, QTime(c.time.hour(), c.time.minute(), c.time.second())));
        EXPECT_EQ(dt.m_NewTime->timeSpec(), Qt::LocalTime);
    }
    // The machine's own clock was not touched.
    EXPECT_LE(std::abs(QDateTime::currentDateTime().secsTo(before)), 5);
}

TEST_P(Editors, TheClockBoxShowsTheEditorAndItsTwoButtons)
{
    ModifyTimeWidget box(page);
    EXPECT_EQ(box.m_YesButton->text(), gaLanStr[121][GetParam()]);
    EXPECT_EQ(box.m_NoButton->text(), gaLanStr[124][GetParam()]);
    EXPECT_EQ(box.m_DateTime->pos(), Large() ? QPoint(0, 50) : QPoint(0, 0));
    EXPECT_TRUE(box.m_DateTime->m_TitleLabel->text().isEmpty());
    // Both sizes are centred by subtracting half the box: 375 and 185 for 750 x 370, 210 and 90
    // for 420 x 180. A screen exactly 1024 wide still counts as small, which puts the box at x =
    // 512 - 210 = 302.
    const QRect geometry = Large() ? QRect(gShowW / 2 - 375, gShowH / 2 - 185, 750, 370)
                                   : QRect(gShowW / 2 - 210, gShowH / 2 - 90, 420, 180);
    box.show();
    EXPECT_EQ(box.geometry(), geometry);
    // The editor and the buttons lie inside the box without overlapping.
    const QRect editor = box.m_DateTime->geometry();
    EXPECT_TRUE(box.rect().contains(editor)) << editor.width() << "x" << editor.height();
    EXPECT_LE(editor.bottom(), box.m_YesButton->y());
    box.m_DateTime->ShowDateTime();
    KitTest::Shot(&box, QStringLiteral("clockbox"));
    box.hide();

    // The owner's use: load, run, set on acceptance.
    QTimer::singleShot(50, &box, [&box] {
        box.m_DateTime->m_DateEdit->setDate(QDate(2030, 5, 6));
        box.m_DateTime->m_TimeEdit->setTime(QTime(7, 8, 9));
        Tap(box.m_YesButton);
    });
    ASSERT_EQ(box.exec(), QDialog::Accepted);
    // Accepting the box only ends it with a result; the caller has to apply the chosen time.
    box.m_DateTime->setSysDateTime();
    EXPECT_TRUE(TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(QStringLiteral("clock 2030-05-06T07:08:09")));
    // Runs the same box a second time, so the earlier acceptance must not carry over into the new
    // result.
    QTimer::singleShot(50, &box, [&box] { Tap(box.m_NoButton); });
    EXPECT_EQ(box.exec(), QDialog::Rejected);
}

TEST_P(Editors, TheCalibrationBoxOffersThreePointCounts)
{
    ChooseCaliNumWidget box(page);
    box.setText(Lan(459));
    EXPECT_EQ(box.m_YesButton->text(), gaLanStr[122][GetParam()]);
    EXPECT_EQ(box.m_NoButton->text(), gaLanStr[123][GetParam()]);
    ComboBox* combo = box.m_PointsCombo;
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral(" 4 "));
    EXPECT_EQ(combo->itemText(1), QStringLiteral(" 9 "));
    EXPECT_EQ(combo->itemText(2), QStringLiteral(" 25 "));
    EXPECT_EQ(combo->size(), QSize(200, 50));
    EXPECT_EQ(combo->font().pixelSize(), Large() ? 33 : 16);
    EXPECT_TRUE(combo->styleSheet().startsWith(QStringLiteral("QComboBox QAbstractItemView::item{height:50px;}")));
    const int W = box.width(), H = box.height();
    EXPECT_EQ(combo->y(), H / 4 - 30);
    if (Large()) {
        EXPECT_EQ(combo->x(), W / 2 + 100);
    }
    EXPECT_TRUE(box.rect().contains(combo->geometry()));   // also on the small box
    box.show();
    KitTest::Shot(&box, QStringLiteral("calibox"));
    box.hide();
    // The hook answers in place of the user: it picks the third entry while exec() is running and
    // accepts only if the box passes on the text given to setText.
    ModalHook::set([combo](QDialog*, const QString& text) {
        combo->setCurrentIndex(2);
        return text == Lan(459) ? QDialog::Accepted : QDialog::Rejected;
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_EQ(combo->currentIndex(), 2);
    // The hook captured a pointer to a child of this local box, so it must be gone before the box
    // is.
    ModalHook::set({});
}

TEST_P(Editors, TheCheckBoxKeepsItsValueAndRecordsTouches)
{
    CheckBox box(page, Lan(43));
    box.move(10, 10);
    box.show();
    EXPECT_EQ(box.palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(box.font().pixelSize(), Large() ? 28 : 14);
    const int side = Large() ? 32 : 16;
    EXPECT_EQ(box.styleSheet(), QStringLiteral("QCheckBox::indicator {width: %1px; height: %1px;} "
                                               "QCheckBox::indicator:checked {image: url(images/check.png);}").arg(side));
    // Every value other than 0 counts as checked and reads back as 1. From the unchecked start, 5,
    // 0 and -1 each flip the state and the final 1 does not, so three signals are expected.
    struct { int set; int value; bool checked; } values[] = {{5, 1, true}, {0, 0, false}, {-1, 1, true}, {1, 1, true}};
    QSignalSpy changed(&box, &QCheckBox::stateChanged);
    for (const auto& v : values) {
        box.setValue(v.set);
        EXPECT_EQ(box.value(), v.value);
        EXPECT_EQ(box.isChecked(), v.checked);
    }
    EXPECT_EQ(changed.count(), 3);   // only the real changes
    // Setting the value from code must not look like a touch by the user.
    EXPECT_FALSE(box.m_Touched);
    // Press and release are sent apart, so the touch mark can be seen before the click is
    // complete. The point lies 5 px from the left edge, within the indicator, which is at least 16
    // px wide.
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, box.height() / 2));
    EXPECT_TRUE(box.m_Touched);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(5, box.height() / 2));
    EXPECT_FALSE(box.isChecked());   // the press went on to the box: the tap toggled it
    KitTest::Shot(&box, QStringLiteral("checkbox"));
}

TEST(StyleSheets, FieldsGetTheirBordersByScheme)
{
    QLineEdit e;
    struct { int colour; const char* focus; } schemes[] = {
        {C_Color::Dark, "#34495E"}, {C_Color::Turquoise, "#1ABC9C"}, {C_Color::Blue, "#3498DB"}, {C_Color::Red, "#E74C3C"}};
    for (const auto& s : schemes) {
        C_Type_COM::setTxtQss(&e, s.colour);
        EXPECT_EQ(e.styleSheet(), QStringLiteral("QLineEdit{border-style:none;padding:1px;border-radius:5px;border:2px solid #DCE4EC;}"
                                                 "QLineEdit:focus{border:2px solid %1;}").arg(QLatin1String(s.focus)));
    }
    // Still the sheet of the last scheme, red. A colour outside the four must leave it as it is
    // rather than clear it.
    const QString kept = e.styleSheet();
    for (int outside : {-1, 4})
        C_Type_COM::setTxtQss(&e, outside);
    EXPECT_EQ(e.styleSheet(), kept);
    // The third argument decides whether a field is styled at all: 1 ends in the blue focus rule
    // of the table above, 0 leaves the sheet empty.
    Edit styled(5, nullptr, 1), plain(5, nullptr, 0);
    EXPECT_TRUE(styled.styleSheet().endsWith(QStringLiteral("QLineEdit:focus{border:2px solid #3498DB;}")));
    EXPECT_TRUE(plain.styleSheet().isEmpty());
}

// Without this line the Editors tests would be compiled but have no parameters to run with.
KIT_LANGUAGES(Editors);

}  // namespace
