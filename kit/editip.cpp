/*
 * Edits an IPv4 address in four number fields. A change of any octet's text runs through
 * OctetChanged, which corrects the text and emits the whole address. A dot key in one of the first
 * three fields moves on to the next one. setTextIP fills the fields through the same signals, so
 * loading an address emits textchange repeatedly, with partly filled addresses in between.
 */
#include "kit/editip.h"

#include "core/geometry.h"
#include "kit/edit.h"
#include "kit/kitfont.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>

EditIP::EditIP(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    const bool large = IsLargeScreen();
    const QFont font = KitFont(QStringLiteral("wenquanyi"), large ? 30 : 17);
    const QSize octet = large ? QSize(100, 50) : QSize(50, 30);
    setFixedHeight(large ? 80 : 50);

    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::WindowText, m_TitleColor);
    m_TitleLabel = new QLabel(title, this);
    m_TitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_TitleLabel->setFont(font);
    m_TitleLabel->setPalette(pal);
    m_TitleLabel->setFixedWidth(2 * octet.width());
    for (QLabel*& dot : m_Dot) {
        dot = new QLabel(QStringLiteral("."), this);
        dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        dot->setFont(font);
        dot->setPalette(pal);
        dot->setFixedWidth(large ? 10 : 6);
    }
    for (Edit*& o : m_Octet) {
        o = new Edit(9, this, 1);
        o->setFont(font);
        o->setFixedSize(octet);
        o->setAlignment(Qt::AlignCenter);
        // The validator filters typing but not setText, which is why OctetChanged limits the
        // number again.
        o->setValidator(new QIntValidator(0, 255, o));
    }

    m_Layout = new QHBoxLayout(this);
    // Title, octets and dots fit the width the pages give (650 and 350) without overlapping.
    m_Layout->setContentsMargins(0, 0, 0, 0);
    m_Layout->setSpacing(2);
    m_Layout->addWidget(m_TitleLabel, 10);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            m_Layout->addWidget(m_Dot[i - 1], 0);
        m_Layout->addWidget(m_Octet[i], 5);
    }

    connect(m_Octet[0], &QLineEdit::textChanged, this, &EditIP::SlotTextChg_0);
    connect(m_Octet[1], &QLineEdit::textChanged, this, &EditIP::SlotTextChg_1);
    connect(m_Octet[2], &QLineEdit::textChanged, this, &EditIP::SlotTextChg_2);
    connect(m_Octet[3], &QLineEdit::textChanged, this, &EditIP::SlotTextChg_3);
    connect(m_Octet[0], &Edit::sig_Dot, this, &EditIP::SlotPressDot_0);
    connect(m_Octet[1], &Edit::sig_Dot, this, &EditIP::SlotPressDot_1);
    // The last octet gets no such connection, since NextOctet would then reach past the end of
    // m_Octet.
    connect(m_Octet[2], &Edit::sig_Dot, this, &EditIP::SlotPressDot_2);
}

// QWidget::setGeometry is not virtual, so a call through a QWidget pointer bypasses this one and
// the layout step in it.
void EditIP::setGeometry(int x, int y, int w, int h)
{
    QWidget::setGeometry(x, y, w, h);
    // The layout works in the editor's own coordinates.
    m_Layout->setGeometry(rect());
}

QString EditIP::getTextIP()
{
    QStringList parts;
    // Text that is no number counts as 0, so an empty octet still gives a complete address, and
    // leading zeros vanish.
    for (Edit* o : m_Octet)
        parts << QString::number(o->text().toInt());
    m_Address = parts.join(QLatin1Char('.'));
    return m_Address;
}

void EditIP::setTextIP(const QString& text)
{
    QString acc;
    int target = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            acc.clear();
            if (target < 3)
                ++target;
        } else {
            acc += c;
            m_Octet[target]->setText(acc);
        }
    }
}

void EditIP::OctetChanged(int index, const QString& text)
{
    bool ok = false;
    int v = text.toInt(&ok);
    // Empty text, and digits too many for an int, fail to convert and become 0, while 300 becomes
    // 255.
    if (!ok || v < 0)
        v = 0;
    const QString shown = v < 256 ? QString::number(v) : QStringLiteral("255");
    // setText re-enters this method through textChanged; the inner call finds the text already
    // correct and stops there. A corrected octet therefore emits the same address twice.
    if (shown != text)
        m_Octet[index]->setText(shown);
    emit textchange(getTextIP());
}

void EditIP::NextOctet(int index)
{
    // Starting from 0 replaces the old octet: typing 7 behind it gives "07", which OctetChanged
    // turns into "7". The focus then makes this field the keypads' target.
    m_Octet[index + 1]->setText(QStringLiteral("0"));
    m_Octet[index + 1]->setFocus();
}

void EditIP::SlotTextChg_0(const QString& text) { OctetChanged(0, text); }
void EditIP::SlotTextChg_1(const QString& text) { OctetChanged(1, text); }
void EditIP::SlotTextChg_2(const QString& text) { OctetChanged(2, text); }
void EditIP::SlotTextChg_3(const QString& text) { OctetChanged(3, text); }
void EditIP::SlotPressDot_0() { NextOctet(0); }
void EditIP::SlotPressDot_1() { NextOctet(1); }
void EditIP::SlotPressDot_2() { NextOctet(2); }
