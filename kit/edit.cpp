#include "kit/edit.h"

#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/windowhost.h"
#include "kit/editbox.h"
#include "kit/kitfont.h"
#include "kit/kitglobals.h"
#include "kit/numberinput.h"
#include "kit/typecom.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

Edit::Edit(int typeFlags, QWidget* parent, int styled)
    : QLineEdit(parent), m_Flags(typeFlags)
{
    if (styled == 1)
        C_Type_COM::setTxtQss(this, C_Color::Blue);
}

bool Edit::event(QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // A password is always typed anew; the caret is not shown.
        if (echoMode() == QLineEdit::Password) {
            clear();
            clearFocus();
            setPlaceholderText(Lan(125));
            WindowHost::SetCurrentEdit(this);
            return true;   // the base would start a caret in a field without focus
        }
        WindowHost::SetCurrentEdit(this);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The field that opens the keypad is typed into, also in a window
        // that did not give it the focus.
        WindowHost::SetCurrentEdit(this);
        ShowKeypad();
    }
    return QLineEdit::event(event);
}

void Edit::ShowKeypad()
{
    QWidget* pad;
    if (m_Flags & EditFlag::CharPad) {
        pad = gpNumCharPad;
    } else {
        pad = gpNumPad;
        if (gpNumPad)
            gpNumPad->eraseAll();
    }
    QWidget* host = parentWidget();
    if (!pad || !host)
        return;

    int x = this->x();
    int y = this->y() + height() + 5;
    if (m_Flags & EditFlag::InContainer) {
        x += host->x();
        y += host->y();
        host = host->parentWidget();
        if (!host)
            return;
    }
    if (x + pad->width() > host->width())
        x = host->width() - pad->width();
    if (y + pad->height() >= gShowH - 49)
        y = y - pad->height() - 45;   // above: bottom edge 40 px above the field's
    if (y + pad->height() > host->height())
        y = host->height() - pad->height();

    if (pad->parentWidget() != host)
        pad->setParent(host);
    pad->move(x, y);
    pad->show();
    pad->raise();
}

void Edit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Period || event->key() == 13) {
        emit sig_Dot();
    } else if (event->key() == Qt::Key_Return) {
        if (gpNumCharPad && gpNumCharPad->isVisible()) {
            gpNumCharPad->HideUpdate();
        } else if (gpNumPad && gpNumPad->isVisible()) {
            gpNumPad->HideUpdate();
        } else {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(this, &release);
        }
    }
    QLineEdit::keyPressEvent(event);
}

EditParam::EditParam(int typeFlags, QString unit, EditBox* owner)
    : Edit(typeFlags, owner, 1), m_Owner(owner)
{
    if (!unit.isEmpty()) {
        const bool large = IsLargeScreen();
        m_UnitFont = large ? 27 : 10;
        m_UnitLabel = new QLabel(this);
        m_UnitLabel->setFixedSize(m_UnitFont * unit.size() + 10, large ? 50 : 30);
        m_UnitLabel->setText(unit);
        m_UnitLabel->setFont(KitFont(QStringLiteral("wqy-microhei"), m_UnitFont));
        m_UnitLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        const QMargins m = textMargins();
        setTextMargins(m.left(), m.top(), m_UnitLabel->width(), m.bottom());
        auto* row = new QHBoxLayout(this);
        row->addStretch();
        row->addWidget(m_UnitLabel);
        row->setSpacing(0);
        row->setContentsMargins(0, 0, 0, 0);
        connect(this, &QLineEdit::textChanged, this, &EditParam::ChangeLabelP);
    }
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void EditParam::ChangeLabelP(QString text)
{
    if (!m_UnitLabel)
        return;
    // 13.5 px per character on both screens: the label follows the value's end.
    const int x = ((width() - m_UnitLabel->width()) + static_cast<int>(text.size() * 27 * 0.5)) / 2;
    // Never past the field's right end, where the unit would be cut.
    m_UnitLabel->move(qMin(x, width() - m_UnitLabel->width()), 1);
}

bool EditParam::event(QEvent* event)
{
    const bool done = Edit::event(event);
    // The layout puts the label back at the right end whenever it runs.
    const QEvent::Type t = event->type();
    if (m_UnitLabel && (t == QEvent::Show || t == QEvent::Resize || t == QEvent::LayoutRequest))
        ChangeLabelP(text());
    return done;
}

void EditParam::focusInEvent(QFocusEvent* event)
{
    Edit::focusInEvent(event);
}

void EditParam::focusOutEvent(QFocusEvent* event)
{
    emit focusOut();
    Edit::focusOutEvent(event);
}
