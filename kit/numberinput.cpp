/*
 * Two on-screen keypads that type into the field WindowHost names as current, by changing its text
 * or value instead of sending key events. Character keys have ids in a button group, and the slots
 * read the character from the key's caption, so a new caption changes what is typed. The numeric
 * pad also keeps m_NewEntry, which decides whether the next digit replaces the content or extends
 * it. Its Confirm hides the pad and then either signals the login box or takes the focus off the
 * field.
 */
#include "kit/numberinput.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/windowhost.h"
#include "kit/colorbutton.h"
#include "kit/edit.h"
#include "kit/editbox.h"
#include "kit/fitbutton.h"
#include "kit/kitfont.h"
#include "kit/kitglobals.h"
#include "kit/passwordbox.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPaintEvent>

#include <climits>

namespace {

// Keys shrink a caption that is wider than the key.
using KeyButton = FitButton;

// Null when there is no current field or it is not an Edit, so the callers test the result on each
// tap.
Edit* CurrentField()
{
    return qobject_cast<Edit*>(WindowHost::CurrentEdit());
}

void PaintPad(QWidget* pad, QPaintEvent* event)
{
    QPainter p(pad);
    // Opaque: a see-through pad shows the captions of the buttons beneath.
    p.fillRect(event->rect(), QColor(255, 251, 240));
    p.setPen(QColor(QStringLiteral("#191532")));
    // The outline reaches one pixel past the size given to drawRect, hence the - 1.
    p.drawRect(0, 0, pad->width() - 1, pad->height() - 1);
}

}  // namespace

// ---------------------------------------------------------------- NumberInput

NumberInput::NumberInput(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::CustomizeWindowHint);
    setFocusPolicy(Qt::NoFocus);
    const bool large = IsLargeScreen();
    setFixedSize(large ? 427 : 345, large ? 230 : 155);
    const int keyW = large ? 100 : 80, keyH = large ? 70 : 45;
    const int col[4] = {5, large ? 110 : 91, large ? 215 : 177, large ? 320 : 263};
    const int row[3] = {5, large ? 80 : 56, large ? 155 : 107};

    m_Group = new QButtonGroup(this);
    static const char kDigits[] = "1234567890";
    // The id is the key's place, not its digit: id 0 types "1" and id 9 types "0". Four keys fill
    // a row, so id 9 lands in column 1 of row 2, with Backspace and Confirm beside it in columns 2
    // and 3.
    for (int id = 0; id < 10; ++id) {
        m_Digit[id] = new KeyButton(QString(QLatin1Char(kDigits[id])), this);
        m_Digit[id]->setGeometry(col[id % 4], row[id / 4], keyW, keyH);
        m_Group->addButton(m_Digit[id], id);
    }
    m_Backspace = new KeyButton(Lan(157), this);
    m_Backspace->setGeometry(col[2], row[2], keyW, keyH);
    m_Confirm = new KeyButton(Lan(121), this);
    m_Confirm->setGeometry(col[3], row[2], keyW, keyH);
    // Tapping a key leaves the focus on the field.
    for (QObject* c : children())
        if (auto* w = qobject_cast<QWidget*>(c))
            w->setFocusPolicy(Qt::NoFocus);

    connect(m_Group, &QButtonGroup::idClicked, this, &NumberInput::setContent);
    connect(m_Backspace, &QPushButton::clicked, this, &NumberInput::eraseContent);
    connect(m_Confirm, &QPushButton::clicked, this, &NumberInput::HideUpdate);
    hide();
}

// The global pointer is cleared only if it still names this pad, so destroying an old pad does not
// drop a newer one.
NumberInput::~NumberInput()
{
    if (gpNumPad == this)
        gpNumPad = nullptr;
}

// Types one digit. A number box gets it through its value: 12 and then 3 gives 12 * 10 + 3 = 123,
// while -12 gives -123 because the digit is subtracted. Another field gets the character appended
// to its text. While m_NewEntry is set, the digit replaces the old content and clears the flag.
void NumberInput::setContent(int id)
{
    Edit* field = CurrentField();
    QAbstractButton* key = m_Group->button(id);
    if (!field || !key)
        return;
    if (auto* param = qobject_cast<EditParam*>(field)) {
        EditBox* box = param->m_Owner;
        const int digit = key->text().toInt();
        if (m_NewEntry) {
            m_NewEntry = false;
            box->setValue(digit);
        } else {
            // Worked out in 64 bits and then bounded, since ten times a large int would overflow:
            // 2147483647 followed by 1 stays 2147483647.
            const qint64 v = static_cast<qint64>(box->value()) * 10 + (box->value() < 0 ? -digit : digit);
            box->setValue(static_cast<int>(qBound<qint64>(qint64(INT_MIN), v, qint64(INT_MAX))));
        }
    } else {
        const QString ch = key->text().left(1);
        if (m_NewEntry) {
            m_NewEntry = false;
            field->setText(ch);
        } else {
            field->setText(field->text() + ch);
        }
    }
    field->setCursorPosition(field->text().size());
}

// Takes back the last digit. In a number box the value is divided by 10, which truncates towards
// zero: 123 becomes 12 and -12 becomes -1. When no digit is left, the value becomes 0, the text is
// emptied and the next digit starts a new entry.
void NumberInput::eraseContent()
{
    Edit* field = CurrentField();
    if (!field)
        return;
    if (auto* param = qobject_cast<EditParam*>(field)) {
        // The value follows the text: Backspace undoes the last digit.
        EditBox* box = param->m_Owner;
        if (field->text().isEmpty()) {
            m_NewEntry = true;   // nothing typed: the value stays
            return;
        }
        const int v = box->value() / 10;
        if (v == 0 || field->text().size() <= 1) {
            box->setInputValue(0);
            field->setText(QString());
            m_NewEntry = true;
        } else {
            box->setInputValue(v);
            box->setValue();
        }
        field->setCursorPosition(field->text().size());
        return;
    }
    QString t = field->text();
    t.chop(1);
    field->setText(t);
    if (t.isEmpty())
        m_NewEntry = true;
}

// The new-entry flag is set even without a current field, so the next digit tapped replaces what
// it finds.
void NumberInput::eraseAll()
{
    if (Edit* field = CurrentField()) {
        field->setText(QString());
        field->setCursorPosition(0);
    }
    m_NewEntry = true;
}

// May be called with the pad already hidden: only the hiding is skipped then, and the login or
// focus step still runs.
void NumberInput::HideUpdate()
{
    if (isVisible()) {
        hide();
        WindowHost::Update();
    }
    // The login box comes first. The early return leaves the focus alone, so after a wrong entry
    // typing can go on in the same field.
    if (gpPasswordBox && gpPasswordBox->isVisible()) {
        emit chkpassword();
        return;
    }
    if (Edit* field = CurrentField())
        field->clearFocus();
}

// QWidget's own handlers would ignore the event and so pass a tap between the keys on to the
// parent; these empty ones swallow it.
void NumberInput::mousePressEvent(QMouseEvent*) {}
void NumberInput::mouseReleaseEvent(QMouseEvent*) {}

void NumberInput::paintEvent(QPaintEvent* event)
{
    PaintPad(this, event);
}

// --------------------------------------------------------------- NumCharInput

namespace {

const char kRow1[] = "1234567890_";
// Indexed by page in the order of enum Page, then by row; each string needs as many characters as
// kRowCount gives for its row.
const char* const kRows[3][3] = {
    {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"},
    {"qwertyuiop", "asdfghjkl", "zxcvbnm"},
    {"-=[]\\;',./", "@#$%^?*()", "`~!{}:\""},
};
// The top row holds ids 0 to 10, so the letter rows start at 11, 11 + 10 = 21 and 21 + 9 = 30, and
// the last id is 36.
const int kRowFirst[3] = {11, 21, 30};
const int kRowCount[3] = {10, 9, 7};

}  // namespace

NumCharInput::NumCharInput(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::CustomizeWindowHint);
    const bool large = IsLargeScreen();
    const int W = large ? 785 : 450, H = large ? 295 : 165;
    setFixedSize(W, H);
    const int m = large ? 10 : 6, c = large ? 5 : 3, K = large ? 65 : 37, wide = large ? 80 : 50;
    // Lower rows are shifted by parts of a key. On a large screen, with m = 10 and K = 65, integer
    // division gives 10, 42, 62 and 106.
    const int rowX[4] = {m, m + K / 2, m + 4 * (K / 5), m + 3 * (K / 2)};
    auto rowY = [&](int r) { return m + r * (K + c); };

    m_Group = new QButtonGroup(this);
    for (int id = 0; id < 37; ++id) {
        int r, j;
        if (id < 11) {
            r = 0;
            j = id;
        } else {
            // Id 25, for example, lies in row 2 and has j = 25 - 21 = 4, the fifth key there.
            r = id < 21 ? 1 : id < 30 ? 2 : 3;
            j = id - kRowFirst[r - 1];
        }
        m_Keys[id] = new KeyButton(QString(), this);
        m_Keys[id]->setGeometry(rowX[r] + j * (K + c), rowY(r), K, K);
        m_Group->addButton(m_Keys[id], id);
    }
    for (int id = 0; id < 11; ++id)
        m_Keys[id]->setText(QString(QLatin1Char(kRow1[id])));
    // These four keys stay out of the button group, so a tap on them never reaches setContent as a
    // character.
    m_Keys[SymbolToggle] = new KeyButton(Lan(441), this);
    m_Keys[SymbolToggle]->setGeometry(W - m - wide, rowY(2), wide, K);
    m_Keys[CaseToggle] = new KeyButton(Lan(158), this);
    m_Keys[CaseToggle]->setGeometry(m, rowY(3), wide, K);
    m_Keys[Backspace] = new KeyButton(Lan(157), this);
    m_Keys[Backspace]->setGeometry(W - 2 * (m + wide), rowY(3), wide, K);
    m_Keys[Confirm] = new KeyButton(Lan(121), this);
    m_Keys[Confirm]->setGeometry(W - m - wide, rowY(3), wide, K);
    SetPage(Page::Capitals);

    connect(m_Group, &QButtonGroup::idClicked, this, &NumCharInput::setContent);
    connect(m_Keys[SymbolToggle], &QPushButton::clicked, this, &NumCharInput::SlotChgChar_Punc);
    connect(m_Keys[CaseToggle], &QPushButton::clicked, this, &NumCharInput::SlotCap);
    connect(m_Keys[Backspace], &QPushButton::clicked, this, &NumCharInput::eraseContent);
    connect(m_Keys[Confirm], &QPushButton::clicked, this, &NumCharInput::HideUpdate);
    hide();
}

NumCharInput::~NumCharInput()
{
    if (gpNumCharPad == this)
        gpNumCharPad = nullptr;
}

NumCharInput::Page NumCharInput::page() const
{
    return m_Page;
}

// Relabels ids 11 to 36 only; the top row is the same on every page. The captions of the two
// toggle keys are left to the callers.
void NumCharInput::SetPage(Page page)
{
    m_Page = page;
    const int p = static_cast<int>(page);
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < kRowCount[r]; ++j)
            m_Keys[kRowFirst[r] + j]->setText(QString(QLatin1Char(kRows[p][r][j])));
}

// The key's caption is the state: Lan(441) means that a tap leads to the symbols. The way back
// leads to the capitals even if small letters were shown before, so the case key is reset too.
void NumCharInput::SlotChgChar_Punc()
{
    if (m_Keys[SymbolToggle]->text() == Lan(441)) {
        SetPage(Page::Symbols);
        m_Keys[SymbolToggle]->setText(Lan(442));
    } else {
        SetPage(Page::Capitals);
        m_Keys[SymbolToggle]->setText(Lan(441));
    }
    m_Keys[CaseToggle]->setText(Lan(158));
}

// On the symbols page the case key reads Lan(158), so a tap there goes straight to the small
// letters.
void NumCharInput::SlotCap()
{
    if (m_Keys[CaseToggle]->text() == Lan(158)) {
        SetPage(Page::Small);
        m_Keys[CaseToggle]->setText(Lan(159));
    } else {
        SetPage(Page::Capitals);
        m_Keys[CaseToggle]->setText(Lan(158));
    }
    m_Keys[SymbolToggle]->setText(Lan(441));
}

// The character follows the page shown: id 11 types Q, q or a minus sign.
void NumCharInput::setContent(int id)
{
    Edit* field = CurrentField();
    QAbstractButton* key = m_Group->button(id);
    if (!field || !key)
        return;
    field->setText(field->text() + key->text().left(1));
    field->setCursorPosition(field->text().size());
}

void NumCharInput::eraseContent()
{
    Edit* field = CurrentField();
    if (!field)
        return;
    QString t = field->text();
    // On an empty text chop() changes nothing.
    t.chop(1);
    field->setText(t);
}

// Unlike the numeric pad's Confirm, this neither submits a login nor takes the focus from the
// field.
void NumCharInput::HideUpdate()
{
    if (isVisible()) {
        hide();
        if (parentWidget())
            parentWidget()->update();
    }
}

void NumCharInput::mousePressEvent(QMouseEvent*) {}
void NumCharInput::mouseReleaseEvent(QMouseEvent*) {}

void NumCharInput::paintEvent(QPaintEvent* event)
{
    PaintPad(this, event);
}

void NumCharInput::showEvent(QShowEvent* event)
{
    // Every showing starts on the capitals page.
    m_Keys[SymbolToggle]->setText(Lan(442));
    m_Keys[CaseToggle]->setText(Lan(158));
    // With the caption just set to Lan(442) this takes the way back: capitals page, symbol key at
    // Lan(441).
    SlotChgChar_Punc();
    QWidget::showEvent(event);
}
