/*
 * Edits the steps of a multi-step detection: how many detections there are, which input triggers
 * each step, which detections belong to it and its cut mode. initIOWidget() loads gpWPara into the
 * arrays and rows, and accept() writes the result to gpWParaBak. Each IOCheckComBO row writes its
 * ticks and cut mode into the owner's arrays and reports changes by signal. The owner then adjusts
 * the other rows, so that triggers never run backwards and detections stay in step order. Many
 * updates block signals on purpose, because these handlers would otherwise run again on
 * half-updated rows.
 */
#include "settings/iowidget.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "kit/checkbox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/kitfont.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The size the positions in this file are written for; a smaller screen gets them scaled by
// m_Scale.
constexpr int kLayoutW = 1800;
constexpr int kLayoutH = 950;

}  // namespace

// The range check comes before the table access, so an unknown number gives an empty caption.
// Column 1 of the table is used when gLan is 1, column 0 otherwise.
QString InputFunctionName(int value)
{
    if (value < 0 || value >= InputFunction::Count)
        return QString();
    return QString::fromUtf8(gInName[value][gLan == 1 ? 1 : 0]);
}

// Same rule as InputFunctionName(), against the output table and its own count.
QString OutputFunctionName(int value)
{
    if (value < 0 || value >= OutputFunction::Count)
        return QString();
    return QString::fromUtf8(gOutName[value][gLan == 1 ? 1 : 0]);
}

// ---- one step row ----

IOCheckComBO::IOCheckComBO(const QString& caption, int step, IOWidget* owner, QWidget* parent)
    : QWidget(parent), m_Owner(owner), m_Step(step)
{
    m_Layout = new QHBoxLayout(this);
    m_Layout->setContentsMargins(0, 0, 0, 0);
    // Sizes go through the owner's S(), so the owner must have settled its scale before it makes
    // rows.
    m_Layout->setSpacing(owner->S(10));
    if (!caption.isEmpty()) {
        m_Label = new QLabel(caption, this);
        m_Layout->addWidget(m_Label);
    }
    const QFont font = KitFont(QStringLiteral("wqy-microhei"), owner->S(28));

    m_TrigCombo = new ComboBox(this);
    m_TrigCombo->setFont(font);
    m_TrigCombo->setFixedSize(owner->S(150), owner->S(40));
    m_TrigCombo->setItemHeight(owner->S(40));
    m_Layout->addWidget(m_TrigCombo);
    // Connected while the combo is empty. Later refills block its signals, so this slot hears the
    // selections made outside them.
    connect(m_TrigCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &IOCheckComBO::SlotChangeTrigin);

    // stateChanged passes the state but not which box it was, so each box gets a slot of its own.
    void (IOCheckComBO::*click[8])(int) = {&IOCheckComBO::Slotclick0, &IOCheckComBO::Slotclick1, &IOCheckComBO::Slotclick2,
                                          &IOCheckComBO::Slotclick3, &IOCheckComBO::Slotclick4, &IOCheckComBO::Slotclick5,
                                          &IOCheckComBO::Slotclick6, &IOCheckComBO::Slotclick7};
    for (int d = 0; d < 8; ++d) {
        auto* box = new CheckBox(this, QString());
        box->setFont(font);
        const int side = owner->S(32);
        box->setStyleSheet(QStringLiteral("QCheckBox::indicator {width: %1px; height: %1px;} "
                                          "QCheckBox::indicator:checked {image: url(images/check.png);}")
                               .arg(side));
        box->setFixedSize(owner->S(155), owner->S(40));
        m_Layout->addWidget(box);
        connect(box, &QCheckBox::stateChanged, this, click[d]);
        m_DetectBox[d] = box;
    }

    m_CutModeCombo = new ComboBox(this);
    m_CutModeCombo->setFont(font);
    m_CutModeCombo->setFixedSize(owner->S(155), owner->S(40));
    m_CutModeCombo->setItemHeight(owner->S(40));
    // The position in this list is the cut mode stored in m_StepCutMode, so the order must not
    // change.
    for (int e : {474, 475, 523})
        m_CutModeCombo->addItem(Lan(e));
    m_CutModeCombo->FitFont(owner->S(28));
    m_Layout->addWidget(m_CutModeCombo);
    m_Layout->addStretch();
    // Connected after filling: the first addItem() selects index 0, and the slot would write that
    // into m_StepCutMode.
    connect(m_CutModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &IOCheckComBO::SlotChangeCutMode);
}

QString IOCheckComBO::InputCaption(int k) const
{
    return k >= 0 && k < 8 ? InputFunctionName(m_Owner->m_InputFunc[k]) : QString();
}

// Offers the inputs from `first` to n - 1, where `first` is the trigger of the row above. With n =
// 4 and `first` = 2 the list holds inputs 2 and 3, and a stored trigger 5 is lowered to 3, index
// 1. No signal is sent, so the caller has to go through the rows from top to bottom.
void IOCheckComBO::SetIONum(int n, int first)
{
    {
        const QSignalBlocker block(m_TrigCombo);
        m_TrigCombo->clear();
        // The row above already triggers at or past the last input, so that last input is the one
        // choice left.
        if (first >= n) {
            m_FirstInput = m_TrigIn = n - 1;
            m_TrigCombo->addItem(InputCaption(n - 1));
            m_TrigCombo->setCurrentIndex(0);
        } else {
            for (int k = first; k < n; ++k)
                m_TrigCombo->addItem(InputCaption(k));
            m_FirstInput = first;
            if (m_TrigIn >= n)
                m_TrigIn = n - 1;
            // A trigger below the first input selects nothing and keeps its value.
            m_TrigCombo->setCurrentIndex(m_TrigIn - first);
        }
    }
    // One box per detection; those from n on are hidden but keep their state.
    for (int d = 0; d < 8; ++d)
        m_DetectBox[d]->setVisible(d < n);
    m_TrigCombo->FitFont(m_Owner->S(28));
}

// Follows a change in the row above. With `start` = 3 a trigger 1 is raised to 3, while a trigger
// 5 stays and is now index 2.
void IOCheckComBO::updateTriginCombo(int start)
{
    const int n = m_Owner->m_DetectNum;
    {
        const QSignalBlocker block(m_TrigCombo);
        m_TrigCombo->clear();
        for (int k = start; k < n; ++k)
            m_TrigCombo->addItem(InputCaption(k));
        m_FirstInput = start;
        if (m_TrigIn >= start) {
            m_TrigCombo->setCurrentIndex(m_TrigIn - start);
        } else {
            m_TrigIn = start;
            m_TrigCombo->setCurrentIndex(0);
        }
    }
    m_TrigCombo->FitFont(m_Owner->S(28));
    // Sent even if the trigger did not change. The owner passes it to the next row, so one change
    // runs down through all rows below.
    emit changeTrigin(m_Step, m_TrigIn);
}

// Despite the name, `enable` true makes the box tickable and false greys it. Greying a ticked box
// also removes the tick.
void IOCheckComBO::setCheckdisable(int d, bool enable)
{
    CheckBox* box = m_DetectBox[d];
    if (!enable && box->isChecked()) {
        // Quietly, so the rule is not re-entered; the detection leaves this step.
        const QSignalBlocker block(box);
        box->setChecked(false);
        // The blocked signal keeps Slotclick() from clearing the step, so it is done here. The
        // test matters when the detection has just been ticked in another row: that new step must
        // survive.
        if (m_Owner->m_DetectStep[d] == m_Step)
            m_Owner->m_DetectStep[d] = -1;
    }
    box->setCheckable(enable);
    QPalette pal = box->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, enable ? QColor(Qt::yellow) : QColor(Qt::gray));
    box->setPalette(pal);
}

// Rewrites the texts alone, leaving selection and ticks as they are. Item i stands for input
// m_FirstInput + i. With n = 4, detections 0, 1 and 2 show outputs 1, 2 and 3, and detection 3
// shows output 0.
void IOCheckComBO::resetName()
{
    const int n = m_Owner->m_DetectNum;
    for (int i = 0; i < m_TrigCombo->count(); ++i)
        m_TrigCombo->setItemText(i, InputCaption(m_FirstInput + i));
    // The last detection releases custom output 0 (physical output 1), the
    // others custom output d + 1.
    for (int d = 0; d < n && d < 8; ++d)
        m_DetectBox[d]->setText(OutputFunctionName(m_Owner->m_OutputFunc[d < n - 1 ? d + 1 : 0]));
    m_TrigCombo->FitFont(m_Owner->S(28));
}

void IOCheckComBO::Slotclick(int d, int state)
{
    // Stored before the signal, because the owner's handler reads m_DetectStep while it greys the
    // other rows.
    m_Owner->m_DetectStep[d] = state ? m_Step : -1;
    emit clickeCheckBox(m_Step, d, state);
}

void IOCheckComBO::SlotChangeTrigin(int index)
{
    // An index of -1 means that nothing is selected; the trigger then keeps its value.
    if (index < 0)
        return;
    m_TrigIn = m_FirstInput + index;
    emit changeTrigin(m_Step, m_TrigIn);
}

void IOCheckComBO::SlotChangeCutMode(int index)
{
    if (index >= 0)
        m_Owner->m_StepCutMode[m_Step] = index;
}

// ---- the dialog ----

int IOWidget::S(double v) const
{
    return static_cast<int>(std::lround(v * m_Scale));
}

// Maps a rectangle of the full layout to the screen. At 1280 x 800 the scale is 0.711 and the
// origin (0, 62), so (40, 30, 150, 40) becomes (28, 83, 107, 28).
QRect IOWidget::Place(int x, int y, int w, int h) const
{
    return QRect(m_Origin.x() + S(x), m_Origin.y() + S(y), S(w), S(h));
}

// The scale and origin are settled first, since Place() and the rows depend on them. m_Parent
// keeps the settings screen even when the Qt parent becomes the window.
IOWidget::IOWidget(QWidget* settingsScreen)
    : QWidget(settingsScreen), m_Parent(settingsScreen)
{
    if (gShowW >= kLayoutW && gShowH >= kLayoutH) {
        setGeometry((settingsScreen->width() - kLayoutW) / 2, (settingsScreen->height() - kLayoutH) / 2, kLayoutW,
                    kLayoutH);
    } else {
        // Inside the smaller settings screen it would be clipped: over the
        // whole window instead, the layout scaled down to fit and centred.
        setParent(settingsScreen->window());
        setGeometry(0, 0, gShowW, gShowH);
        // The tighter direction decides: 1280 x 800 gives min(0.711, 0.842), which leaves free
        // space above and below.
        m_Scale = std::min(static_cast<double>(gShowW) / kLayoutW, static_cast<double>(gShowH) / kLayoutH);
        m_Origin = QPoint((gShowW - S(kLayoutW)) / 2, (gShowH - S(kLayoutH)) / 2);
    }
    m_Layout = new QVBoxLayout(this);   // the rows are placed by position

    // Own copies, which the custom name page edits and the rows read for their captions.
    // initIOWidget() does not load them again.
    if (gpWPara) {
        std::copy(std::begin(gpWPara->m_InputFunc), std::end(gpWPara->m_InputFunc), m_InputFunc);
        std::copy(std::begin(gpWPara->m_OutputFunc), std::end(gpWPara->m_OutputFunc), m_OutputFunc);
    }

    m_DetectNumCombo = new ComboBox(this);
    m_DetectNumCombo->setFont(KitFont(QStringLiteral("wqy-microhei"), S(32)));
    m_DetectNumCombo->setItemHeight(S(40));
    // Seven entries for 2 to 8 detections, so index + 2 is the number.
    for (int e = 501; e <= 507; ++e)
        m_DetectNumCombo->addItem(Lan(e));
    m_DetectNumCombo->setGeometry(Place(40, 30, 150, 40));
    // Before the connect below, because SlotChangeDetectNum() would use rows that do not exist
    // yet.
    m_DetectNumCombo->setCurrentIndex(6);
    connect(m_DetectNumCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &IOWidget::SlotChangeDetectNum);

    for (int r = 0; r < 8; ++r) {
        auto* row = new IOCheckComBO(QString(), r, this, this);
        // The width adds the trigger combo, eight boxes, the cut mode combo and the nine gaps
        // between these ten: 1635. Row 7 starts at y = 590.
        row->setGeometry(Place(30, 100 + 70 * r, 150 + 8 * 155 + 155 + 9 * 10, 40));
        connect(row, &IOCheckComBO::clickeCheckBox, this, &IOWidget::SlotClickCheckBox);
        connect(row, &IOCheckComBO::changeTrigin, this, &IOWidget::SlotChangeTrigin);
        m_Rows[r] = row;
    }

    m_OkButton = new ColorButton(Lan(121), this, ColorButtonType::Normal);
    m_OkButton->setGeometry(Place(1550, 855, 200, 75));
    connect(m_OkButton, &QPushButton::clicked, this, &IOWidget::accept);
    m_ResetButton = new ColorButton(Lan(497), this, ColorButtonType::Normal);
    m_ResetButton->setGeometry(Place(1320, 855, 200, 75));
    connect(m_ResetButton, &QPushButton::clicked, this, &IOWidget::reset);

    // Last, as it fills the combos and rows made above.
    initIOWidget();
}

// Loads the stored settings and leaves the dialog hidden. Without gpWPara nothing is changed.
void IOWidget::initIOWidget()
{
    if (!gpWPara)
        return;
    // Numbers outside the combo's range are pulled in: 1 becomes 2 and 9 becomes 8.
    const int n = std::clamp(static_cast<int>(gpWPara->m_DetectNum), 2, 8);
    m_DetectNum = n;
    for (int d = 0; d < 8; ++d)
        m_DetectStep[d] = gpWPara->m_DetectStep[d];
    for (int r = 0; r < 8; ++r) {
        m_StepCutMode[r] = gpWPara->m_StepCutMode[r];
        // This may call SlotChangeCutMode(), which writes the same mode back. The trigger below is
        // set directly and reaches its combo through SetIONum().
        m_Rows[r]->m_CutModeCombo->setCurrentIndex(m_StepCutMode[r]);
        m_Rows[r]->m_TrigIn = gpWPara->m_StepTrigIn[r];
    }
    {
        // Applied once below: a second run would clear the hidden detections' steps.
        const QSignalBlocker block(m_DetectNumCombo);
        m_DetectNumCombo->setCurrentIndex(n - 2);
    }
    // Called by hand because the combo is blocked, and because an unchanged index would send no
    // signal anyway.
    SlotChangeDetectNum(n - 2);
    hide();
}

void IOWidget::SlotChangeDetectNum(int index)
{
    if (index < 0)
        return;
    // Index 0 means 2 detections and index 6 means 8. m_DetectNum is set before the rest, since
    // the rows and ResetOutput() read it.
    const int n = std::min(index, 6) + 2;
    m_DetectNum = n;
    for (int r = 0; r < n; ++r) {
        m_Rows[r]->show();
        // From the top down, because each row starts at the trigger that the row above has just
        // settled on.
        m_Rows[r]->SetIONum(n, r == 0 ? 0 : m_Rows[r - 1]->m_TrigIn);
    }
    for (int r = n; r < 8; ++r)
        m_Rows[r]->hide();
    ResetOutput();
    // Needed whenever the number changes, as the last detection is the one labelled with output 0.
    for (IOCheckComBO* row : m_Rows)
        row->resetName();
}

// Rebuilds ticks and greying from m_DetectStep for the current number. Going from 8 to 4
// detections drops steps that are no longer shown: a detection 2 ticked in row 5 ends with step
// -1.
void IOWidget::ResetOutput()
{
    const int n = m_DetectNum;
    for (int r = 0; r < 8; ++r)
        for (int d = 0; d < 8; ++d) {
            CheckBox* box = m_Rows[r]->m_DetectBox[d];
            if (r < n && d < n) {
                const QSignalBlocker block(box);   // the stored step stays
                box->setChecked(false);
            } else {
                box->setChecked(false);   // a tick here clears its detection's step
            }
        }
    // All boxes are made checkable first, since setChecked(true) does nothing on a box that is
    // not.
    for (IOCheckComBO* row : m_Rows)
        for (int d = 0; d < 8; ++d)
            row->setCheckdisable(d, true);
    // Every stored step is ticked as it was saved, then the ordering rule
    // greys what the shown ticks rule out. Ticking one by one with the rule
    // would let a hidden detection's step (a default 0) untick a shown one.
    for (int d = 0; d < 8; ++d) {
        const int s = m_DetectStep[d];
        // -1 marks a detection without a step; other values outside the eight rows are passed over
        // as well.
        if (s < 0 || s > 7)
            continue;
        const QSignalBlocker block(m_Rows[s]->m_DetectBox[d]);
        m_Rows[s]->m_DetectBox[d]->setChecked(true);
    }
    for (int d = 0; d < n; ++d) {
        const int s = m_DetectStep[d];
        // An earlier pass may have unticked this box. With detection 0 in step 3 and detection 1
        // in step 1, the rule for detection 0 greys detection 1 in row 1 and clears its step, so
        // the lower detection wins.
        if (s >= 0 && s < n && m_Rows[s]->m_DetectBox[d]->isChecked())
            ApplyRule(s, d, false);
    }
}

// Keeps the steps in the order of the detections: while d is in `row`, d and higher ones may not
// be in an earlier row, nor d and lower ones in a later row. For row 2, d = 3 and n = 5 this
// covers detections 3 and 4 in rows 0 and 1, and detections 0 to 3 in rows 3 to 7. Thus d has one
// step at most, while several detections may share a row.
void IOWidget::ApplyRule(int row, int d, bool enable)
{
    const int n = m_DetectNum;
    for (int r = 0; r < row; ++r)
        for (int e = d; e < n; ++e)
            m_Rows[r]->setCheckdisable(e, enable);
    for (int r = row + 1; r < 8; ++r)
        for (int e = 0; e <= d && e < 8; ++e)
            m_Rows[r]->setCheckdisable(e, enable);
}

void IOWidget::SlotClickCheckBox(int row, int d, int state)
{
    if (state) {
        ApplyRule(row, d, false);
        return;
    }
    // Frees all that this tick ruled out, then applies the remaining ticks again, because a box
    // can be ruled out by more than one. With detections 0 and 1 both in row 2, unticking 1 frees
    // it in row 3, but detection 0 still greys it in rows 0 and 1.
    ApplyRule(row, d, true);
    const int n = m_DetectNum;
    for (int r = 0; r < n; ++r)
        for (int e = 0; e < n; ++e)
            if (m_Rows[r]->m_DetectBox[e]->isChecked())
                ApplyRule(r, e, false);
}

void IOWidget::SlotChangeTrigin(int row, int trigger)
{
    // The call makes the next row signal in turn; row 7 ends the chain.
    if (row < 7)
        m_Rows[row + 1]->updateTriginCombo(trigger);
}

// Clears the ticks and steps; the number of detections, triggers and cut modes stay.
void IOWidget::reset()
{
    for (IOCheckComBO* row : m_Rows)
        for (int d = 0; d < 8; ++d) {
            row->setCheckdisable(d, true);
            row->m_DetectBox[d]->setChecked(false);   // each box clears its detection's step
        }
    // Once more, because each untick above applies the rule of the ticks still left and greys
    // boxes again.
    for (IOCheckComBO* row : m_Rows)
        for (int d = 0; d < 8; ++d)
            row->setCheckdisable(d, true);
}

void IOWidget::accept()
{
    const int n = m_DetectNum;
    // The last detection must have a step, with 4 detections m_DetectStep[3]; otherwise the dialog
    // warns and stays open with nothing saved. Others may stay at -1 and are saved like that.
    if (m_DetectStep[n - 1] == -1) {
        gpWarnBox->setText(Lan(512));
        gpWarnBox->exec();
        return;
    }
    gpWParaBak->m_DetectNum = n;
    // All eight entries are saved, the hidden rows included. The input and output functions are
    // not among them; the custom name page stores those itself.
    for (int i = 0; i < 8; ++i) {
        gpWParaBak->m_StepTrigIn[i] = m_Rows[i]->m_TrigIn;
        gpWParaBak->m_DetectStep[i] = m_DetectStep[i];
        gpWParaBak->m_StepCutMode[i] = m_StepCutMode[i];
    }
    hide();
    // The text is renewed when both the record in use and the working one are set to MultiDetect.
    // Its entry follows the number: 478 for 2 detections up to 484 for 8.
    if (gpWPara->m_SystemFunction == SystemFunction::MultiDetect
        && gpWParaBak->m_SystemFunction == SystemFunction::MultiDetect)
        emit SigResetReCheck1Text(Lan(511).arg(Lan(476 + n)));
    emit SigDoChangePage();
}

void IOWidget::Open()
{
    show();
    // On a small screen the dialog is a child of the whole window and has to come above its
    // siblings.
    raise();
}

void IOWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Stretched over the whole dialog, also past the scaled layout, so the free borders get the
    // background too.
    if (gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
    p.setPen(QColor(0, 255, 255));
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), S(35)));
    // The English title is wider than its box: drawn on past it, not cut.
    p.drawText(Place((kLayoutW - 300) / 2, 20, 300, 50), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, Lan(499));
}
