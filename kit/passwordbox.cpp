/*
 * A modal login box that turns the typed text into a login level. Confirm, the numeric keypad's
 * signal and a tap on the free area all end in accept(), which tries the service code, then the
 * user password, hands the result to WindowHost and closes the box only on a match. Hints are the
 * field's placeholder text, sized by SetHint, and m_WrongMark carries the wrong-password hint over
 * the clearing of the field. The keypad must exist before the box is built, because its signal is
 * connected in the constructor.
 */
#include "kit/passwordbox.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/password.h"
#include "core/windowhost.h"
#include "core/wizardpara.h"
#include "kit/colorbutton.h"
#include "kit/edit.h"
#include "kit/kitfont.h"
#include "kit/kitglobals.h"
#include "kit/modalbox.h"
#include "kit/modalhook.h"
#include "kit/numberinput.h"
#include "kit/servicecode.h"
#include "kit/warnbox.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>

namespace {

int FieldPoints()
{
    return IsLargeScreen() ? 27 : 14;
}

constexpr int kMinHintPoints = 12;

}  // namespace

PasswordBox::PasswordBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint)
{
    const bool large = IsLargeScreen();
    setGeometry(BoxGeometry());
    m_ConfirmButton = new ColorButton(Lan(121), this, ColorButtonType::Normal);
    m_CancelButton = new ColorButton(Lan(124), this, ColorButtonType::Normal);
    m_Edit = new Edit(5, this, 1);
    m_Edit->setEchoMode(QLineEdit::Password);
    m_Edit->setFont(KitFont(QStringLiteral("wqy-microhei"), FieldPoints()));
    if (large) {
        m_Edit->setGeometry(245, 70, 350, 50);
        m_ConfirmButton->setGeometry(100, 220, 220, 100);
        m_CancelButton->setGeometry(430, 220, 220, 100);
    } else {
        m_Edit->setGeometry(140, 40, 160, 40);
        m_ConfirmButton->setGeometry(30, 125, 140, 60);
        m_CancelButton->setGeometry(240, 125, 140, 60);
    }
    m_Edit->installEventFilter(this);
    connect(m_Edit, &QLineEdit::textChanged, this, &PasswordBox::SlotTextChanged);
    connect(m_ConfirmButton, &QPushButton::clicked, this, &PasswordBox::accept);
    connect(m_CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Only the box on screen answers the keypad's Confirm.
    if (gpNumPad)
        connect(gpNumPad, &NumberInput::chkpassword, this, [this] {
            if (isVisible())
                accept();
        });
    LoadServiceCode();
    hide();
}

PasswordBox::~PasswordBox()
{
    if (gpPasswordBox == this)
        gpPasswordBox = nullptr;
}

void PasswordBox::LoadServiceCode()
{
    m_ServiceCode = ServiceCode::load();
}

int PasswordBox::exec()
{
    // With a hook set, this function does not show the box, so the reset that showEvent would do
    // is done here.
    if (const auto& answer = ModalHook::get()) {
        m_Edit->clear();
        m_WrongMark = 0;
        SetHint(125);
        return answer(this, QString());
    }
    return QDialog::exec();
}

// With passwords off, or without gpWPara, the entry is the four-character code alone. Otherwise it
// has ten characters, the code and then MMddhh with a 24-hour clock: on 5 March at 14:20 the code
// is followed by 030514.
bool PasswordBox::IsServiceEntry(const QString& typed) const
{
    const bool timed = gpWPara && gpWPara->m_IsPswUsed != 0;
    if (!timed)
        return typed.size() == 4 && ServiceCode::verify(m_ServiceCode, typed);
    // With passwords on, the code is followed by the present month, day and hour.
    const QString hour = QDateTime::currentDateTime().toString(QStringLiteral("MMddhh"));
    return typed.size() == 10 && typed.mid(4) == hour && ServiceCode::verify(m_ServiceCode, typed.left(4));
}

bool PasswordBox::IsUserEntry(const QString& typed) const
{
    if (!gpWPara || typed.isEmpty())
        return false;
    // qstrnlen stops at the first zero or at the end of the buffer, so a password that fills it
    // needs no terminator.
    const QByteArray stored(gpWPara->m_Password, static_cast<int>(qstrnlen(gpWPara->m_Password, sizeof gpWPara->m_Password)));
    // An empty stored password matches no entry.
    return !stored.isEmpty() && VerifyPassword(stored, typed);
}

void PasswordBox::accept()
{
    const QString typed = m_Edit->text();
    using WindowHost::Login;
    Login login;
    if (IsServiceEntry(typed))
        login = Login::Service;
    else if (IsUserEntry(typed))
        login = Login::User;
    else
        login = Login::None;

    WindowHost::SetLogin(login);
    if (login == Login::None) {
        // The mark must be set before clear(): emptying the field emits textChanged, and
        // SlotTextChanged would otherwise put up hint 125. The direct SetHint call covers an entry
        // that was already empty, for which no signal comes.
        m_WrongMark = 2;
        m_Edit->clear();
        SetHint(357);
        return;
    }
    m_WrongMark = 0;
    SetHint(125);
    QDialog::accept();
}

void PasswordBox::SlotTextChanged(const QString& text)
{
    if (!text.isEmpty()) {
        m_Edit->setPlaceholderText(QString());
        // SetHint may have left a smaller font in the field to fit the hint; typed text goes back
        // to full size.
        m_Edit->setFont(KitFont(QStringLiteral("wqy-microhei"), FieldPoints()));
        update();
        return;
    }
    if (m_WrongMark == 2) {
        // The mark serves one clearing only; the next time the field becomes empty, the normal
        // hint returns.
        m_WrongMark = 0;
        SetHint(357);
    } else {
        SetHint(125);
    }
}

// The hint shrinks until it fits the field, so a long one is never cut.
void PasswordBox::SetHint(int entry)
{
    const QString hint = Lan(entry);
    m_Edit->setPlaceholderText(hint);
    int points = FieldPoints();
    QFont font = KitFont(QStringLiteral("wqy-microhei"), points);
    // The hint may take the field's width less 16, which is 334 of 350 pixels on a large screen.
    const int room = m_Edit->width() - 16;
    while (points > kMinHintPoints && QFontMetrics(font).horizontalAdvance(hint) > room)
        font = KitFont(QStringLiteral("wqy-microhei"), --points);
    m_HintBelow = QFontMetrics(font).horizontalAdvance(hint) > room;
    QPalette pal = m_Edit->palette();
    // A fresh QPalette supplies the normal hint colour, which undoes a transparent one set for an
    // earlier hint.
    pal.setColor(QPalette::PlaceholderText, m_HintBelow ? QColor(Qt::transparent) : QPalette().color(QPalette::PlaceholderText));
    m_Edit->setPalette(pal);
    // The shrunken font is used only while the hint itself shows in the field.
    m_Edit->setFont(m_Edit->text().isEmpty() && !m_HintBelow ? font : KitFont(QStringLiteral("wqy-microhei"), FieldPoints()));
    update();
}

// The field sets its own hint when it takes the focus; fit that one too.
void PasswordBox::RefitHint()
{
    // Any text other than the two known hints is left as it is.
    const QString hint = m_Edit->placeholderText();
    if (hint == Lan(357))
        SetHint(357);
    else if (hint == Lan(125))
        SetHint(125);
}

bool PasswordBox::eventFilter(QObject* object, QEvent* event)
{
    // The filter runs before the field handles the event. Queuing the call lets the field put in
    // its own hint first, so that RefitHint finds it.
    if (object == m_Edit && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(this, &PasswordBox::RefitHint, Qt::QueuedConnection);
    return QDialog::eventFilter(object, event);
}

// Above the field: an open keypad covers the box below it.
QRect PasswordBox::HintRect() const
{
    // Both corners belong to the rectangle: a width of 750 and a field top of 70 give x from 10 to
    // 739 and y from 3 to 67.
    return QRect(QPoint(10, 3), QPoint(width() - 11, m_Edit->geometry().top() - 3));
}

QFont PasswordBox::HintFont() const
{
    return KitFont(QStringLiteral("wqy-microhei"), FieldPoints());
}

QRect PasswordBox::CaptionRect() const
{
    return IsLargeScreen() ? QRect(145, 75, 200, 40) : QRect(90, 40, 160, 40);
}

// HideUpdate finds the login box visible and emits chkpassword, which the constructor's connection
// turns into accept().
void PasswordBox::mouseReleaseEvent(QMouseEvent*)
{
    // A tap on the free area submits the entry like Confirm.
    if (gpNumPad)
        gpNumPad->HideUpdate();
}

void PasswordBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(QRect(0, 0, w, h), *gpPixmapBG);
    p.setPen(Qt::yellow);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), IsLargeScreen() ? 40 : 20));
    p.drawText(CaptionRect(), Qt::AlignLeft | Qt::AlignVCenter, Lan(356));
    // Drawn under the same condition as a placeholder: it goes once something is typed.
    if (m_HintBelow && m_Edit->text().isEmpty() && !m_Edit->placeholderText().isEmpty()) {
        p.setPen(Qt::red);
        p.setFont(HintFont());
        p.drawText(HintRect(), Qt::AlignHCenter | Qt::AlignVCenter, m_Edit->placeholderText());
    }
    p.setPen(QPen(Qt::white, 5));
    p.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
}

void PasswordBox::showEvent(QShowEvent* event)
{
    // The small box is 240 high here, more than BoxGeometry gives, because its buttons reach down
    // to 125 + 60 = 185.
    if (IsLargeScreen())
        setGeometry(gShowW / 2 - 375, gShowH / 2 - 185, 750, 370);
    else
        setGeometry(gShowW / 2 - 210, gShowH / 2 - 120, 420, 240);
    m_Edit->clear();
    // A new showing does not repeat an old wrong-password hint.
    m_WrongMark = 0;
    // Must follow clear(), whose textChanged can still put up hint 357 from an old mark.
    SetHint(125);
    ComeUpOnTop(this);
    QDialog::showEvent(event);
}

// The box no longer counts as visible here, so HideUpdate hides the pad and clears the field's
// focus without submitting the entry again.
void PasswordBox::hideEvent(QHideEvent* event)
{
    if (gpNumPad)
        gpNumPad->HideUpdate();
    QDialog::hideEvent(event);
}

void PasswordBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void PasswordBox::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
