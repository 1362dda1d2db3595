/*
 * Builds a row of title, step buttons and value field around one stored int, m_Value. The step
 * slots and setValue(int) change that number and then pass through CheckRange, which clamps it,
 * rewrites the field and emits valueChanged. CheckRange works from m_Value and not from the
 * field's text, so a typed number counts only once it has been stored there.
 */
#include "kit/editbox.h"

#include "core/geometry.h"
#include "kit/colorbutton.h"
#include "kit/edit.h"
#include "kit/fitbutton.h"
#include "kit/kitfont.h"

#include <QHBoxLayout>
#include <QLabel>

#include <climits>

EditBox::EditBox(int min, int max, QWidget* parent, const QString& title, QString unit, int type, int scale)
    : QWidget(parent), m_Min(min), m_Max(max), m_Scale(scale), m_Type(type), m_Title(title)
{
    const bool large = IsLargeScreen();
    const int h = large ? 50 : 28;
    const int titleW = large ? 135 : 65;
    const int buttonW = large ? 130 : 40;
    const QFont font = KitFont(QStringLiteral("wqy-microhei"), large ? 27 : 12);
    const double s = m_Scale != 0 ? m_Scale : 1;

    m_TitleLabel = new QLabel(title, this);
    // The label needs its final width before FitTitle runs, because the title is measured against
    // it.
    m_TitleLabel->setFixedSize(titleW, h);
    FitTitle();
    QPalette pal = m_TitleLabel->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::yellow);
    m_TitleLabel->setPalette(pal);

    // Captions show the scaled step while the slots add the raw one: with a scale of 10 the
    // buttons read 0.5 and 0.1, and m_Value moves by 5 and 1. A scale of 0 counts as 1.
    auto makeButton = [&](const QString& sign, int step) {
        auto* b = new FitButton(QStringLiteral("%1 %2").arg(sign).arg(step / s, 0, 'g', 6), this);
        b->setFixedSize(buttonW, h);
        b->SetRepeat();
        return b;
    };
    m_BtnSub5 = makeButton(QStringLiteral("-"), 5);
    m_BtnSub1 = makeButton(QStringLiteral("-"), 1);
    m_BtnAdd1 = makeButton(QStringLiteral("+"), 1);
    m_BtnAdd5 = makeButton(QStringLiteral("+"), 5);

    // 9 contains the InContainer bit but not CharPad, so the field opens the numeric keypad and
    // places it in the parent of this box.
    m_Field = new EditParam(9, unit, this);
    m_Field->setFixedSize(buttonW + 20, h);
    m_Field->setFont(font);
    m_Field->setFrame(true);

    m_Layout = new QHBoxLayout(this);
    m_Layout->setSpacing(large ? 10 : 5);
    m_Layout->setSizeConstraint(QLayout::SetFixedSize);
    for (QWidget* w : {static_cast<QWidget*>(m_TitleLabel), static_cast<QWidget*>(m_BtnSub5),
                       static_cast<QWidget*>(m_BtnSub1), static_cast<QWidget*>(m_Field),
                       static_cast<QWidget*>(m_BtnAdd1), static_cast<QWidget*>(m_BtnAdd5)})
        m_Layout->addWidget(w);

    connect(m_Field, &EditParam::focusOut, this, &EditBox::CheckRange);
    connect(m_BtnSub5, &QPushButton::clicked, this, &EditBox::SubFive);
    connect(m_BtnSub1, &QPushButton::clicked, this, &EditBox::SubOne);
    connect(m_BtnAdd1, &QPushButton::clicked, this, &EditBox::AddOne);
    connect(m_BtnAdd5, &QPushButton::clicked, this, &EditBox::AddFive);
}

void EditBox::setValue(int v)
{
    m_Value = v;
    CheckRange();
}

// A raw 125 with a scale of 10 is shown as 12.5. Any type other than the two tested leaves the
// field's text as it was.
void EditBox::setValue()
{
    if (m_Type == EditBoxType::Integer)
        m_Field->setText(QString::number(m_Value));
    else if (m_Type == EditBoxType::Scaled)
        m_Field->setText(QString::number(static_cast<double>(m_Value) / (m_Scale != 0 ? m_Scale : 1), 'g', 6));
}

void EditBox::CheckRange()
{
    // With a minimum of 5, a value of 3 becomes 5, but 0 stays 0 when m_Use0 is set.
    if (m_Value < m_Min) {
        if (!(m_Value == 0 && m_Use0))
            m_Value = m_Min;
    } else if (m_Value > m_Max) {
        m_Value = m_Max;
    }
    setValue();
    // Emitted even when nothing changed, so a directly connected slot that answers with
    // setValue(int) on this box would recurse without end.
    emit valueChanged(m_Value);
}

// Steps saturate instead of wrapping at the ends of int.
void EditBox::AddOne() { m_Value = m_Value < INT_MAX ? m_Value + 1 : m_Value; CheckRange(); }
void EditBox::SubOne() { m_Value = m_Value > INT_MIN ? m_Value - 1 : m_Value; CheckRange(); }
void EditBox::AddFive() { m_Value = m_Value <= INT_MAX - 5 ? m_Value + 5 : INT_MAX; CheckRange(); }
// With a minimum of 5 and m_Use0 set, SubFive takes 5 to 0, which stays; AddOne then makes 1,
// which CheckRange lifts to 5.
void EditBox::SubFive() { m_Value = m_Value >= INT_MIN + 5 ? m_Value - 5 : INT_MIN; CheckRange(); }

void EditBox::setText(const QString& title)
{
    m_TitleLabel->setText(title);
    FitTitle();
}

void EditBox::FitTitle()
{
    // A title wider than its room is drawn smaller rather than cut.
    int points = IsLargeScreen() ? 27 : 12;
    QFont font = KitFont(QStringLiteral("wqy-microhei"), points);
    // The loop ends at 10 points even if the title is still too wide.
    while (points > 10 && QFontMetrics(font).horizontalAdvance(m_TitleLabel->text()) > m_TitleLabel->width())
        font = KitFont(QStringLiteral("wqy-microhei"), --points);
    m_TitleLabel->setFont(font);
}

void EditBox::paintEvent(QPaintEvent*)
{
}
