// The region parameter panel of a camera view: its widgets, where it goes
// for the selected region, what it shows per algorithm and what its controls
// write into the editing copy.

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "kit/checkbox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/kitfont.h"
#include "kit/slider.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// One slider of an algorithm: range and caption entry; no caption: not used.
struct SliderUse {
    // caption is the Lan entry shown on the slider, and a negative one marks the slider as unused.
    // For example {1, 10, 22} is a slider running from 1 to 10 under entry 22.
    int lo, hi, caption;
};
// One row for each algorithm: func is the Lan entry for m_FuncButton, and a, b and c describe
// m_SliderA, m_SliderB and m_SliderC, which edit m_ParamA, m_ParamB and m_ParamC.
struct PanelRow {
    int func;
    SliderUse a, b, c;
};
constexpr SliderUse kNone{0, 0, -1};
// Indexed directly by algorithm code, so the row order must follow the codes and the order of the
// flags in EnableFlag. A row out of place would give a region the ranges and captions of another
// algorithm.
const PanelRow kPanel[8] = {
    {25, {1, 10, 22}, {0, 255, 23}, {0, 1000, 24}},        // Defect
    {15, {0, 255, 10}, {0, 99999, 13}, {0, 99999, 14}},    // SpotDet (A: minimum grey)
    {17, {0, 255, 16}, {0, 255, 16}, {0, 255, 16}},        // IgnoreArea
    {21, {1, 100, 20}, {1, 32, 16}, {1, 100, 16}},         // Position
    {392, kNone, {0, 255, 11}, {0, 50000, 24}},            // BlackSpotArea
    {393, kNone, {0, 255, 10}, {0, 50000, 24}},            // WhiteSpotArea
    {398, kNone, {0, 100, 362}, kNone},                    // Similarity
    {521, {1, 100, 22}, {0, 255, 10}, {0, 100, 522}},      // WhiteSpotCount
};

// Non-zero when the given algorithm is switched on in the wizard parameters. The array repeats the
// row order of kPanel and both must change together.
int EnableFlag(int alg)
{
    const WizardPara& w = *gpWPara;
    const int32_t flags[8] = {w.m_EnableDefectDetect, w.m_EnableSpotDetect, w.m_EnableIgnoreArea,
                              w.m_EnableManualEdit, w.m_EnableBlackSpotArea, w.m_EnableWhiteSpotArea,
                              w.m_EnableSimilarity, w.m_EnableWhiteSpotNum};
    // The mask keeps the index inside the eight flags whatever is passed, so 8 reads flag 0 again.
    return flags[alg & 7];
}

// Bounding box of a region in image coordinates. The caller scales it with gShowAW and gShowAH
// before using it on the screen. A shape that is neither circle nor polygon is read as a
// rectangle.
QRect BoxOfRegion(const CammerSingleton* set, int g, int r)
{
    switch (set->m_Shape[g][r]) {
    case RoiShape::Circle: return set->m_Circle[g][r].ImageRect();
    case RoiShape::Polygon: return set->m_Polygon[g][r].ImageRect();
    default: return set->m_Rect[g][r].ImageRect();
    }
}

}  // namespace

// Makes a stored algorithm code fit to index kPanel: 0 to 7 pass through, and other values count
// as Defect.
int CammerWidget::PanelAlgorithm(int code)
{
    return code >= 0 && code <= 7 ? code : RoiAlgorithm::Defect;
}

// The gate in front of the editing copy: gives the detection being edited, or -1 when there is
// none. The slots call it first and index m_EditSet only after a result of 0 or more, which also
// tells them that m_Win and m_EditSet are not null.
int CammerWidget::EditGroup() const
{
    if (!m_Win || !IsComplete() || !m_EditSet || m_CamIndex >= numCamera)
        return -1;
    const int g = m_Win->m_EditDetect;
    return g >= 0 && g < kRoiDetects ? g : -1;
}

// Creates the panel's child widgets, connects them and leaves them hidden. The sliders and the row
// of buttons get no place here, because ShowHideROIPara lays them out anew for the selected
// region. The move buttons and cavity boxes have fixed places.
void CammerWidget::MakePanel()
{
    const bool large = gShowW > 1024;
    const int H = gShowH;
    m_SliderA = new Slider(0, 10, 1, 25, this, QString());
    m_SliderB = new Slider(0, 255, 1, 25, this, QString());
    m_SliderC = new Slider(0, 1000, 1, 50, this, QString());
    m_FuncLabel = new QLabel(Lan(2), this);
    m_FuncLabel->setFont(KitFont(QStringLiteral("wqy-microhei"), large ? 30 : 16));
    QPalette pal = m_FuncLabel->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::green);
    m_FuncLabel->setPalette(pal);
    m_FuncButton = new ColorButton(QString(), this, ColorButtonType::Normal);
    m_NextParaButton = new ColorButton(Lan(3), this, ColorButtonType::Normal);
    m_OutCombo = new ComboBox(this);
    // Item i stands for output channel i and reads N1 to N4, so SlotOutN can store the index as it
    // comes. The items are added before the connect below, so filling the list does not reach that
    // slot.
    for (int i = 0; i < 4; ++i)
        m_OutCombo->addItem(QStringLiteral("N%1").arg(i + 1), i);
    m_OutCombo->setFont(KitFont(QStringLiteral("wqy-microhei"), large ? 20 : 12));
    m_OutCombo->setItemHeight(50);
    m_NextAreaButton = new ColorButton(Lan(4), this, ColorButtonType::Normal);
    m_PointButton = new ColorButton(QString(), this, ColorButtonType::Normal);
    for (auto& b : m_StepButton) {
        b = new ColorButton(QString(), this, ColorButtonType::Normal);
        b->SetRepeat();
    }
    for (int k = 0; k < 4; ++k) {
        m_MoveButton[k] = new ColorButton(Lan(5 + k), this, ColorButtonType::Panel);
        m_MoveButton[k]->SetRepeat();
        m_MoveButton[k]->setGeometry(large ? QRect(300 + 210 * k, H - 80, 200, 75) : QRect(380 + 55 * k, H - 35, 50, 30));
    }
    m_MoveModeButton = new ColorButton(QString(), this, ColorButtonType::Panel);
    m_MoveModeButton->setGeometry(large ? QRect(1140, H - 80, 220, 75) : QRect(600, H - 35, 70, 30));
    for (int k = 0; k < kCavities; ++k)
        m_CavityBox[k] = new CheckBox(this, Lan(460 + k));
    // Clear of the move-mode button up to 1024 and of the side bar on every
    // screen: a screen too narrow for the wide row narrows its pitch.
    const int W = gShowW;
    // In the middle case the product is formed before the division by 7, so rounding does not add
    // up along the row. With W 1280 the spread is 475: box 1 starts at 450 + 67 = 517 and box 7 at
    // 925, ending at 1045, which is 235 short of the screen width.
    for (int k = 0; k < kCavities; ++k) {
        QRect g;
        if (W <= 1024)
            g = QRect(W - 560 + 55 * k, 50, 50, 30);
        else if (W < 1885)
            g = QRect(450 + k * (W - 230 - 5 - 120 - 450) / 7, 35, 120, 75);
        else
            g = QRect(450 + 155 * k, 35, 120, 75);
        m_CavityBox[k]->setGeometry(g);
    }

    connect(m_SliderA, &QAbstractSlider::valueChanged, this, &CammerWidget::SlotMinWH);
    connect(m_SliderB, &QAbstractSlider::valueChanged, this, &CammerWidget::SlotSensitivity);
    connect(m_SliderC, &QAbstractSlider::valueChanged, this, &CammerWidget::SlotArea);
    connect(m_FuncButton, &QPushButton::clicked, this, &CammerWidget::SlotChangeFunc);
    connect(m_NextParaButton, &QPushButton::clicked, this, &CammerWidget::SlotChangeParaSow);
    connect(m_OutCombo, &QComboBox::currentIndexChanged, this, &CammerWidget::SlotOutN);
    connect(m_NextAreaButton, &QPushButton::clicked, this, &CammerWidget::SlotNextROI);
    connect(m_PointButton, &QPushButton::clicked, this, &CammerWidget::SlotChangeObject);
    connect(m_StepButton[0], &QPushButton::clicked, this, &CammerWidget::SlotAdd10);
    connect(m_StepButton[1], &QPushButton::clicked, this, &CammerWidget::SlotAdd1);
    connect(m_StepButton[2], &QPushButton::clicked, this, &CammerWidget::SlotSub1);
    connect(m_StepButton[3], &QPushButton::clicked, this, &CammerWidget::SlotSub10);
    connect(m_MoveButton[0], &QPushButton::clicked, this, &CammerWidget::SlotMoveT);
    connect(m_MoveButton[1], &QPushButton::clicked, this, &CammerWidget::SlotMoveB);
    connect(m_MoveButton[2], &QPushButton::clicked, this, &CammerWidget::SlotMoveL);
    connect(m_MoveButton[3], &QPushButton::clicked, this, &CammerWidget::SlotMoveR);
    connect(m_MoveModeButton, &QPushButton::clicked, this, &CammerWidget::SlotMoveAll);
    // The position in this array ties box k to its slot, so the order must stay that of
    // m_CavityBox.
    void (CammerWidget::*boxSlot[kCavities])() = {
        &CammerWidget::SlotClickCheckBox0, &CammerWidget::SlotClickCheckBox1, &CammerWidget::SlotClickCheckBox2,
        &CammerWidget::SlotClickCheckBox3, &CammerWidget::SlotClickCheckBox4, &CammerWidget::SlotClickCheckBox5,
        &CammerWidget::SlotClickCheckBox6, &CammerWidget::SlotClickCheckBox7};
    // clicked is not emitted by setChecked, so SetCheckBoxState can fill the boxes without writing
    // back into the flags.
    for (int k = 0; k < kCavities; ++k)
        connect(m_CavityBox[k], &QAbstractButton::clicked, this, boxSlot[k]);

    // Qt shows child widgets along with their parent unless they were hidden explicitly, so
    // without these calls the empty panel would appear with the view.
    for (QWidget* w : std::initializer_list<QWidget*>{m_SliderA, m_SliderB, m_SliderC, m_FuncLabel, m_FuncButton,
                                                      m_NextParaButton, m_OutCombo, m_NextAreaButton, m_PointButton,
                                                      m_MoveModeButton})
        w->hide();
    for (int k = 0; k < 4; ++k) {
        m_StepButton[k]->hide();
        m_MoveButton[k]->hide();
    }
    for (CheckBox* b : m_CavityBox)
        b->hide();
}

// Brings the whole panel into line with m_SelRoi, m_MoveMode and m_SizePoint: place, slider
// values, visibility, captions. Code that changes the selection, the algorithm, the control point
// or the move mode calls it afterwards. It reads the region and does not change it.
void CammerWidget::ShowHideROIPara()
{
    // m_SliderA is the first widget MakePanel creates, so null here means there is no panel yet.
    if (!IsComplete() || !m_SliderA)
        return;
    m_TestShown = false;
    const int g = EditGroup();
    QWidget* params[] = {m_SliderA, m_SliderB, m_SliderC, m_FuncLabel, m_FuncButton, m_NextParaButton,
                         m_PointButton, m_StepButton[0], m_StepButton[1], m_StepButton[2], m_StepButton[3],
                         m_NextAreaButton, m_OutCombo};
    // The test for g comes first because the region count is read with it. Without a usable
    // selection everything is hidden and the move mode and control point fall back to their start
    // values, so the next region does not inherit them.
    if (g < 0 || m_SelRoi < 0 || m_SelRoi >= m_EditSet->m_RoiCount[g] || m_SelRoi >= kMaxRoi) {
        for (QWidget* w : params)
            w->hide();
        for (ColorButton* b : m_MoveButton)
            b->hide();
        m_MoveModeButton->hide();
        m_MoveMode = MoveMode::Normal;
        m_SizePoint = 0;
        m_MoveModeButton->setText(Lan(12));
        return;
    }
    const int r = m_SelRoi;
    CammerSingleton* set = m_EditSet;
    // Fixed captions in the language in force.
    m_FuncLabel->setText(Lan(2));
    m_NextParaButton->setText(Lan(3));
    m_NextAreaButton->setText(Lan(4));
    for (int k = 0; k < 4; ++k)
        m_MoveButton[k]->setText(Lan(5 + k));

    // Geometry: below the region when there is room, else above it, else at the foot.
    const int W = gShowW, H = gShowH;
    const bool large = W > 1024;
    const int R = large ? 45 : 40, M = large ? 70 : 50;
    const bool detail = gpWPara->m_EnableDisplayDetail != 0;
    // Height the panel needs: four rows with detail, two without. On a large screen that is 4 * 45
    // + 24 = 204 or 2 * 45 + 12 = 102.
    const int P = detail ? 4 * R + 24 : 2 * R + 12;
    const QRect box = BoxOfRegion(set, g, r);
    int T;
    // QRect::bottom() is the last row inside the box, so one is added to get the edge below it
    // before scaling to the screen.
    const int below = static_cast<int>(static_cast<float>(box.bottom() + 1) * gShowAH);
    // With H 1080, M 70 and P 204, a region ending at 700 gives 904 < 1010 and the panel starts at
    // 705. One ending at 900 does not fit below: if it begins at 600 the panel starts at 396, and
    // if it begins at 100 it goes to the foot at 806.
    if (below + P < H - M) {
        T = below + 5;
    } else {
        const int above = static_cast<int>(static_cast<float>(box.top()) * gShowAH);
        T = P < above ? above - P : H - M - P;
    }
    int X, S;
    if (large) {
        X = 400;
        S = W / 2 + 25;
    } else {
        X = static_cast<int>(static_cast<float>(box.left()) * gShowAW);
        S = 600;
        // Holds the right end at W - 160. With W 1024 a region starting at 500 would reach 1100,
        // beyond 864, so X becomes 264.
        if (X + 600 >= W - 160)
            X = W - 760;
    }
    m_SliderB->setGeometry(X, T, S, R);
    // Top of the button row. It lies directly under slider B, or under sliders C and A too when
    // detail is on.
    int row = T + (R + 5);
    if (detail) {
        m_SliderC->setGeometry(X, T + (R + 5), S, R);
        m_SliderA->setGeometry(X, T + 2 * (R + 5), S, R);
        row = T + 3 * (R + 5);
    }
    // Offsets are counted from X, with one pair of left and width for each screen class, so the
    // whole row follows the panel.
    struct Cell { QWidget* w; int largeLeft, largeWidth, smallLeft, smallWidth; };
    const Cell cells[] = {
        {m_FuncLabel, 0, 80, 0, 40},          {m_FuncButton, 83, 120, 43, 70},
        {m_NextParaButton, 206, 120, 116, 70}, {m_OutCombo, 329, 55, 189, 44},
        {m_NextAreaButton, 387, 120, 236, 70}, {m_PointButton, 510, 93, 309, 56},
        {m_StepButton[0], 606, 93, 368, 56},   {m_StepButton[1], 702, 93, 427, 56},
        {m_StepButton[2], 798, 93, 486, 56},   {m_StepButton[3], 894, 93, 545, 56},
    };
    for (const Cell& c : cells)
        c.w->setGeometry(X + (large ? c.largeLeft : c.smallLeft), row, large ? c.largeWidth : c.smallWidth, R);

    // Contents; filling writes nothing back into the region.
    m_ParaPage2 = false;
    const int alg = PanelAlgorithm(set->m_Algorithm[g][r]);
    const PanelRow& pr = kPanel[alg];
    // While this is set, the slider slots and SlotOutN return at once. A valueChanged raised by
    // filling would otherwise be taken for the operator's hand, stored in the region and followed
    // by a test. It stays set until the combo box is filled as well.
    m_PanelFilling = true;
    const int a = set->m_ParamA[g][r];
    // For SpotDet, m_ParamA packs two values: bits 0 to 7 belong to the first page and bits 8 to
    // 15 to the second. The panel opens on the first page, so 0x3200 shows 0 here and 50 after a
    // page change.
    if (pr.a.caption >= 0)
        m_SliderA->Reset(pr.a.lo, pr.a.hi, 1, alg == RoiAlgorithm::SpotDet ? (a & 0xFF) : a, Lan(pr.a.caption));
    if (pr.b.caption >= 0)
        m_SliderB->Reset(pr.b.lo, pr.b.hi, 1, set->m_ParamB[g][r], Lan(pr.b.caption));
    if (pr.c.caption >= 0)
        m_SliderC->Reset(pr.c.lo, pr.c.hi, 1, set->m_ParamC[g][r], Lan(pr.c.caption));
    m_FuncButton->setText(Lan(pr.func));

    // Visibility.
    for (ColorButton* b : m_MoveButton)
        b->show();
    m_MoveModeButton->show();
    // SpotDet is the one algorithm with a second page for slider A. This comes before the move
    // mode test so that the hiding there still wins.
    m_NextParaButton->setVisible(alg == RoiAlgorithm::SpotDet);
    // Outside normal mode the parameter controls give way and the move buttons and the mode button
    // remain.
    if (m_MoveMode != MoveMode::Normal) {
        for (QWidget* w : params)
            w->hide();
    } else {
        m_SliderA->setVisible(detail && pr.a.caption >= 0);
        m_SliderC->setVisible(detail && pr.c.caption >= 0);
        int enabled = 0;
        for (int k = 0; k < 8; ++k)
            enabled += EnableFlag(k) ? 1 : 0;
        // With a single enabled algorithm SlotChangeFunc would have nothing else to offer, so the
        // button is not shown.
        if (enabled > 1) {
            m_FuncLabel->show();
            m_FuncButton->show();
        }
        m_SliderB->show();
        m_PointButton->show();
        for (ColorButton* b : m_StepButton)
            b->show();
        m_NextAreaButton->show();
        // m_OutputPoint has no detection index: output channels are kept for detection 0 alone,
        // and SlotOutN refuses the others.
        if (g == 0 && gpWPara->m_ThimblePulseNoAlarm) {
            // A channel the combo has no item for shows no item.
            const int ch = set->m_OutputPoint[r];
            m_OutCombo->setCurrentIndex(ch >= 0 && ch < 4 ? ch : -1);
            m_OutCombo->show();
        }
    }
    m_PanelFilling = false;

    // Captions of the step and point buttons.
    const int shape = set->m_Shape[g][r];
    // For a circle, points 0 and 1 are the two radii and point 2 is the centre, so the first two
    // step by amount and the third along the axes.
    const bool radius = shape == RoiShape::Circle && (m_SizePoint == 0 || m_SizePoint == 1);
    // The order of both tables must match the radius and axis tables in SlotSize, or a button
    // would do something other than it says.
    static const char* const radiusSteps[4] = {"+10", "+1", "-1", "-10"};
    static const char* const axisSteps[4] = {"Y -1", "X -1", "Y +1", "X +1"};
    for (int k = 0; k < 4; ++k)
        m_StepButton[k]->setText(QString::fromLatin1(radius ? radiusSteps[k] : axisSteps[k]));
    // For polygons the caption counts from one, so m_SizePoint 0 reads as point 1.
    if (shape == RoiShape::Rect)
        m_PointButton->setText(Lan(m_SizePoint == 0 ? 30 : 29));
    else if (shape == RoiShape::Circle)
        m_PointButton->setText(Lan(m_SizePoint == 0 ? 28 : m_SizePoint == 1 ? 26 : 27));
    else
        m_PointButton->setText(Lan(31).arg(m_SizePoint + 1));
    update();
}

namespace {

// The operator moved a region slider: the view shows squares of that size for a while.
void HintAfterSlider(MoJuWizard* w, int hint)
{
    // A slider at 0 still gives a hint of 1.
    gDrawHint = std::max(1, hint);
    // Starting a running QTimer restarts it, so the three seconds count from the latest movement.
    if (w && w->m_DrawHintTimer)
        w->m_DrawHintTimer->start(3000);
}

}  // namespace

// Slider A. For SpotDet it replaces one byte of m_ParamA, for the others the whole value. The test
// is started after the new value is stored.
void CammerWidget::SlotMinWH(int value)
{
    const int g = EditGroup();
    if (m_PanelFilling || g < 0 || m_SelRoi < 0 || m_SelRoi >= m_EditSet->m_RoiCount[g])
        return;
    int& a = m_EditSet->m_ParamA[g][m_SelRoi];
    if (m_EditSet->m_Algorithm[g][m_SelRoi] == RoiAlgorithm::SpotDet) {
        // The other page's byte is kept. Starting from 0x3200, a value of 10 on page one gives
        // 0x320A, and 60 on page two gives 0x3C00.
        const int byte = value & 0xFF;
        a = m_ParaPage2 ? ((a & ~0xFF00) | (byte << 8)) : ((a & ~0xFF) | byte);
    } else {
        a = value;
    }
    HintAfterSlider(m_Win, value);
    if (m_Recong)
        m_Recong->RunTest(g, m_SelRoi);
}

void CammerWidget::SlotSensitivity(int value)
{
    const int g = EditGroup();
    if (m_PanelFilling || g < 0 || m_SelRoi < 0 || m_SelRoi >= m_EditSet->m_RoiCount[g])
        return;
    m_EditSet->m_ParamB[g][m_SelRoi] = value;
    // The hint stays at 1 whatever the slider value.
    HintAfterSlider(m_Win, 1);
    if (m_Recong)
        m_Recong->RunTest(g, m_SelRoi);
}

void CammerWidget::SlotArea(int value)
{
    const int g = EditGroup();
    if (m_PanelFilling || g < 0 || m_SelRoi < 0 || m_SelRoi >= m_EditSet->m_RoiCount[g])
        return;
    m_EditSet->m_ParamC[g][m_SelRoi] = value;
    // Turns the area into the side of a square: 500 gives 22. Negative values are raised to 0
    // first, since their root is not a number.
    HintAfterSlider(m_Win, static_cast<int>(std::sqrt(static_cast<double>(std::max(0, value)))));
    if (m_Recong)
        m_Recong->RunTest(g, m_SelRoi);
}

void CammerWidget::SlotOutN(int index)
{
    const int g = EditGroup();
    // The test for g also covers -1, and an index of -1 arrives when the combo box is set to show
    // no item.
    if (m_PanelFilling || g != 0 || index < 0 || index > 3 || m_SelRoi < 0 || m_SelRoi >= m_EditSet->m_RoiCount[g])
        return;
    m_EditSet->m_OutputPoint[m_SelRoi] = index;
}

// Switches slider A between the two bytes of m_ParamA. The page flag flips for other algorithms
// too, but SlotMinWH looks at it for SpotDet alone.
void CammerWidget::SlotChangeParaSow()
{
    const int g = EditGroup();
    if (g < 0)
        return;
    m_ParaPage2 = !m_ParaPage2;
    if (m_SelRoi >= 0 && m_SelRoi < m_EditSet->m_RoiCount[g]
        && m_EditSet->m_Algorithm[g][m_SelRoi] == RoiAlgorithm::SpotDet) {
        const int a = m_EditSet->m_ParamA[g][m_SelRoi];
        // The slider is just being refilled with a stored byte, so its signals must not count as
        // an edit.
        m_PanelFilling = true;
        m_SliderA->Reset(0, 255, 1, m_ParaPage2 ? ((a >> 8) & 0xFF) : (a & 0xFF), Lan(m_ParaPage2 ? 11 : 10));
        m_PanelFilling = false;
    }
    update();
}

// Gives the region the next enabled algorithm together with starting values for the parameters it
// uses, since the old numbers belong to another scale. The earlier values are not kept for a later
// return.
void CammerWidget::SlotChangeFunc()
{
    const int g = EditGroup();
    if (g < 0 || m_SelRoi < 0 || m_SelRoi >= m_EditSet->m_RoiCount[g])
        return;
    const int r = m_SelRoi;
    const int cur = PanelAlgorithm(m_EditSet->m_Algorithm[g][r]);
    int next = -1;
    // Goes once round the codes after the current one. With cur 6 and just 1 and 6 enabled, 7 and
    // 0 are passed over and 1 is taken. The eighth try is the current code itself, so a lone
    // enabled algorithm is chosen again and its values are reset.
    for (int i = 1; i <= 8 && next < 0; ++i)
        if (EnableFlag((cur + i) % 8))
            next = (cur + i) % 8;
    // No algorithm enabled: nothing to switch to.
    if (next < 0)
        return;
    CammerSingleton& s = *m_EditSet;
    s.m_Algorithm[g][r] = next;
    int* A = &s.m_ParamA[g][r];
    int* B = &s.m_ParamB[g][r];
    int* C = &s.m_ParamC[g][r];
    switch (next) {
    case RoiAlgorithm::Defect:
    case RoiAlgorithm::IgnoreArea:
        *A = gpWPara->m_MinimumSize; *B = 25; *C = gpWPara->m_MinimumArea;
        break;
    // 12800 is 0x3200, which means 0 on the first page of slider A and 50 on the second.
    case RoiAlgorithm::SpotDet: *A = 12800; *B = 80; *C = 500; break;
    case RoiAlgorithm::Position: *A = 10; *B = 10; *C = 10; break;
    // Algorithms without a slider A leave m_ParamA as it was; Similarity leaves m_ParamC as well.
    case RoiAlgorithm::BlackSpotArea: *B = 50; *C = 100; break;
    case RoiAlgorithm::WhiteSpotArea: *B = 200; *C = 100; break;
    case RoiAlgorithm::Similarity: *B = 80; break;
    default: *A = 1; *B = 128; *C = 100; break;
    }
    // Must follow the new values, because it reads the slider ranges, positions and captions from
    // the region.
    ShowHideROIPara();
    m_ParaPage2 = false;
}
