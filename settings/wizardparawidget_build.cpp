// The settings screen's controls, page by page, with their captions, ranges,
// places and the connections this screen makes itself.

#include "settings/wizardparawidget.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "kit/checkbox.h"
#include "kit/choosecalinumwidget.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/cslider.h"
#include "kit/edit.h"
#include "kit/editbox.h"
#include "kit/editip.h"
#include "kit/fitbutton.h"
#include "kit/kitfont.h"
#include "kit/modifytimewidget.h"

#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QTableView>

namespace {

// Line edits: bit 2 opens the character keypad, bit 4 styles the field; 5 is
// the numeric keypad.
constexpr int kCharEdit = EditFlag::CharPad | 4;
// Used for the two password fields; the host name and the group name take kCharEdit.
constexpr int kNumEdit = 5;

}  // namespace

// Works through m_PageControls, so a check box not added to that list keeps its font. It has to
// run after the pages are built, because it measures the final captions and widths.
void WizardParaWidget::FitCheckBoxes()
{
    // A caption wider than its box (English on a small screen) is drawn smaller, not cut.
    for (QWidget* w : m_PageControls) {
        auto* c = qobject_cast<CheckBox*>(w);
        if (!c)
            continue;
        // Part of the width is kept free of text: a box 165 wide on a small screen leaves 143 for
        // its caption.
        const int room = c->width() - (m_Large ? 40 : 22);
        QFont f = c->font();
        // pixelSize() is -1 for a font set in points, and then the point size is the start.
        int points = f.pixelSize() > 0 ? f.pixelSize() : f.pointSize();
        // Measured again after each step down. It stops at 8 even if the caption is still too
        // wide.
        while (points > 8 && QFontMetrics(f).horizontalAdvance(c->text()) > room) {
            f = KitFont(QStringLiteral("wqy-microhei"), --points);
        }
        c->setFont(f);
    }
}

// Makes eight delay boxes when the screen is built for MultiDetect, otherwise two. The other
// pointers of m_EditTrigDelay are not set here, which is why TakeControls checks m_MultiBuilt
// before it reads them.
void WizardParaWidget::BuildSystemPage()
{
    const bool L = m_Large;
    const bool multi = m_MultiBuilt;
    const int w = L ? 900 : 320;
    // Eight rows need the tighter 53 on a large screen, the same step ResetEBoxTrigDelayPos uses
    // there for MultiDetect.
    const int pitch = L && multi ? 53 : m_Pitch;
    static const int kDelayEntry[8] = {161, 162, 485, 486, 487, 488, 489, 490};
    for (int k = 0; k < (multi ? 8 : 2); ++k) {
        // In MultiDetect the first two rows are captioned 508 and 509 instead of 161 and 162; from
        // the third on the table applies, so k = 2 gives 485.
        const int entry = multi && k < 2 ? 508 + k : kDelayEntry[k];
        auto* b = new EditBox(0, 10000, this, Lan(entry), Lan(580), EditBoxType::Scaled, 10);
        b->setGeometry(30, (L ? 105 : 63) + k * pitch, w, m_RowH);
        m_EditTrigDelay[k] = b;
        m_PageControls << b;
    }
    QString reCheck = Lan(167);
    if (multi) {
        // The clamp keeps the caption number between 478 and 484 whatever count is stored: 2 gives
        // 478, 8 gives 484.
        const int n = std::clamp(gpWPara->m_DetectNum, 2, 8);
        reCheck = Lan(511).arg(Lan(476 + n));
    }
    m_EditReCheck = new EditBox(0, 10, this, reCheck, QString(), EditBoxType::Integer, 1);
    m_EditMinimumSize = new EditBox(1, 10, this, Lan(22), QString(), EditBoxType::Integer, 1);
    m_EditMinimumArea = new EditBox(0, 1000, this, Lan(24), QString(), EditBoxType::Integer, 1);
    // Only sized here; their places come from ResetEBoxTrigDelayPos, which moves them below the
    // delay rows.
    for (EditBox* b : {m_EditReCheck, m_EditMinimumSize, m_EditMinimumArea}) {
        b->resize(w, m_RowH);
        m_PageControls << b;
    }
    ResetEBoxTrigDelayPos(2);

    const int cx = L ? 930 : 380, cy = L ? 115 : 65, cw = L ? 400 : 165;
    auto check = [&](int entry, int row, int col) {
        auto* c = new CheckBox(this, Lan(entry));
        // On a large screen the second column ends before the buttons at 1640.
        const int x = cx + col * (cw + (L ? 10 : 5));
        // Column 1 on a large screen starts at 930 + 410 = 1340 and so gets a width of 290. On a
        // small one it starts at 550 and keeps the 165.
        c->setGeometry(x, cy + row * m_Pitch, L && col == 1 ? 1630 - x : cw, m_RowH);
        m_PageControls << c;
        return c;
    };
    m_ChkEnableProdDetect = check(multi ? 510 : 175, 0, 0);
    m_ChkSemiAuto = check(174, 0, 1);
    m_ChkTwoSameParam = check(177, 1, 0);
    m_ChkEnableCorrect = check(176, 1, 1);
    m_ChkIsPswUsed = check(170, 2, 0);
    m_ChkTemplateAutoUpdate = check(400, 2, 1);

    // A column going down on a large screen, at y 110, 175 and 240, but a row going left on a
    // small one, at x 615, 530 and 445.
    auto button = [&](int entry, int i) {
        auto* b = new FitButton(Lan(entry), this);
        if (L)
            b->setGeometry(1640, 110 + 65 * i, 150, 55);
        else
            b->setGeometry(615 - 85 * i, 35, 80, 30);
        m_PageControls << b;
        return b;
    };
    m_BtnResetCount = button(172, 0);
    m_BtnLanguage = button(317, 1);
    m_BtnShutDown = button(209, 2);
}

void WizardParaWidget::BuildCameraPage()
{
    const bool L = m_Large;
    auto button = [&](int entry, int smallX, int largeX) {
        auto* b = new FitButton(Lan(entry), this);
        if (L)
            b->setGeometry(largeX, 60, 120, 60);
        else
            b->setGeometry(smallX, 35, 70, 30);
        m_PageControls << b;
        return b;
    };
    m_BtnSimpleDisplay = button(300, 200, 610);
    m_BtnSwitchCamera = button(163, 305, 740);
    // The places given here to this button and the next are replaced further down, once the boxes
    // they sit below exist.
    m_BtnAutoExpose = button(500, 350, 330);
    m_BtnRestoreDefaults = button(526, 425, 200);
    if (!L)
        m_BtnSimpleDisplay->resize(100, 30);
    connect(m_BtnSimpleDisplay, &QPushButton::clicked, this, &WizardParaWidget::SlotChangeShowMode);
    connect(m_BtnSwitchCamera, &QPushButton::clicked, this, &WizardParaWidget::SlotChangeCamera);
    connect(m_BtnAutoExpose, &QPushButton::clicked, this, &WizardParaWidget::SlotAutoExposeTime);
    connect(m_BtnRestoreDefaults, &QPushButton::clicked, this, &WizardParaWidget::SlotRestoreDefaultSettings);

    int row = 0;
    // Each call takes the next row, so the order of the calls below is the order on the screen.
    auto box = [&](int min, int max, int entry) {
        auto* b = new EditBox(min, max, this, Lan(entry), QString(), EditBoxType::Integer, 1);
        b->setGeometry(30, (L ? 120 : 63) + row++ * m_Pitch, L ? 900 : 320, m_RowH);
        m_PageControls << b;
        return b;
    };
    m_EditExposeTime = box(1, 100, 164);
    m_EditAdjustPlus = box(0, 64, 165);
    m_EditSharp = box(0, 100, 241);
    m_EditContrast = box(1, 200, 242);
    m_EditGamma = box(0, 250, 364);
    m_EditCaptureSpeed = box(0, 32, 244);
    // These five act on the cameras while the operator is still editing, which is why accept sets
    // the views back when the question is declined. The capture speed has no such connection: it
    // is read at Confirm and applied by ApplyFollowUps.
    connect(m_EditExposeTime, &EditBox::valueChanged, this, &WizardParaWidget::SetExposeTime);
    connect(m_EditAdjustPlus, &EditBox::valueChanged, this, &WizardParaWidget::SetAdjust);
    connect(m_EditSharp, &EditBox::valueChanged, this, &WizardParaWidget::SetSharp);
    connect(m_EditContrast, &EditBox::valueChanged, this, &WizardParaWidget::SetContrast);
    connect(m_EditGamma, &EditBox::valueChanged, this, &WizardParaWidget::SetGamma);
    // The two camera actions in a row below the boxes: over the heading they
    // hid it, and their captions need more room than the heading row has.
    const int actionsY = m_EditCaptureSpeed->y() + m_Pitch + (L ? 10 : 5);
    // actionsY comes from the last box, so this must stay after the six boxes. The second button
    // starts beside the first: 370 after an end at 350 on a large screen, 190 after 180 on a small
    // one.
    m_BtnRestoreDefaults->setGeometry(30, actionsY, L ? 320 : 150, L ? 60 : 30);
    m_BtnAutoExpose->setGeometry(L ? 370 : 190, actionsY, L ? 220 : 120, L ? 60 : 30);

    const int cx = L ? 930 : 380, cy = L ? 70 : 65, cw = L ? 870 : 320;
    // The row is passed in rather than counted, because on a small screen some boxes share a row
    // with others.
    auto check = [&](int entry, int x, int r, int w) {
        auto* c = new CheckBox(this, Lan(entry));
        c->setGeometry(x, cy + r * m_Pitch, w, m_RowH);
        m_PageControls << c;
        return c;
    };
    // The small screen's right column ends at 700: the boxes beside others are narrower.
    const int leftW = L ? cw : 170;
    // Ends before the reordering button.
    m_ChkAutoShading = check(388, cx, 0, L ? 610 : 200);
    m_ChkProhibitOptimize = check(337, cx, 1, cw);
    m_ChkColorCamera = check(270, cx, 2, cw);
    m_ChkGrayChannel = check(271, cx, 3, cw);
    m_ChkExternalTrigger = check(519, cx, 4, cw);
    m_ChkDisplayDetail = check(200, cx, 5, cw);
    m_ChkDefectDetect = check(196, cx, 6, cw);
    m_ChkSpotDetect = check(197, cx, 7, cw);
    m_ChkIgnoreArea = check(198, cx, 8, cw);
    m_ChkManualEdit = check(199, cx, 9, leftW);
    m_ChkBlackSpotArea = check(390, cx, 10, leftW);
    // The pairs must not overlap: on a large screen the left box ends at 1370 and the right begins
    // at 1380; on a small one they meet at 550 and 555.
    if (L) {
        m_ChkWhiteSpotArea = check(391, 930, 11, 440);
        m_ChkWhiteSpotNum = check(520, 1380, 11, 420);
        m_ChkSimilarity = check(397, 930, 12, 440);
    } else {
        // 5 pixels short of the page's edge, so their captions do not touch it.
        m_ChkWhiteSpotArea = check(391, 555, 9, 140);
        m_ChkWhiteSpotNum = check(520, 555, 10, 140);
        m_ChkSimilarity = check(397, 585, 0, 115);
        // Row 0 would put it at y 65, exactly where the camera order button above it ends, so it
        // is lowered by 5.
        m_ChkSimilarity->move(585, 70);
    }
    // Takes effect at the tick, before Confirm. A declined change is undone in accept through
    // SetExposeTime.
    connect(m_ChkAutoShading, &QCheckBox::stateChanged, this, &WizardParaWidget::SetAutoWDR);

    m_BtnCameraOrder = new FitButton(Lan(396), this);
    // Begins just after the shading box, which ends at 1540 on a large screen and at 580 on a
    // small one.
    if (L)
        m_BtnCameraOrder->setGeometry(1550, 60, 200, 55);
    else
        m_BtnCameraOrder->setGeometry(585, 35, 110, 30);
    m_PageControls << m_BtnCameraOrder;
}

void WizardParaWidget::BuildNetworkPage()
{
    // Two flags give three layouts: positions mostly follow L, while N widens the card list, the
    // address fields and the combos for screens in between.
    const bool L = m_Large, N = m_NetLarge;
    // At 1024 the large font would overflow the small rows: a size between.
    const QFont font = KitFont(QStringLiteral("wqy-microhei"), L ? 30 : N ? 22 : 16);
    const int item = N ? 50 : 40;

    m_ChkUseCntNet = new CheckBox(this, Lan(358));
    m_ChkUseCntNet->setGeometry(30, L ? 60 : 35, L ? 460 : 350, m_RowH);
    connect(m_ChkUseCntNet, &QCheckBox::stateChanged, this, &WizardParaWidget::SlotCBoxIsUseCntNet);
    m_ComboCard = new ComboBox(this);
    m_ComboCard->setFont(font);
    m_ComboCard->setItemHeight(item);
    m_ComboCard->setGeometry(N ? 520 : 250, L ? 60 : 35, N ? 150 : 100, m_RowH);
    connect(m_ComboCard, qOverload<int>(&QComboBox::currentIndexChanged), this, &WizardParaWidget::SlotCmbCard);
    m_PageControls << m_ChkUseCntNet << m_ComboCard;

    // Read once while the page is built, so a later change to the file shows up only when this
    // runs again.
    ReadUsbCardNames();

    int row = 0;
    auto address = [&](int entry) {
        auto* e = new EditIP(Lan(entry), this);
        // Keeps the height EditIP has set itself instead of m_RowH, so the pitch has to leave room
        // for it.
        e->setGeometry(N ? 30 : 20, (L ? 180 : 105) + row++ * m_Pitch, N ? 650 : 350, e->height());
        m_PageControls << e;
        return e;
    };
    m_IpAddress = address(329);
    m_IpMask = address(330);
    m_IpGateway = address(331);

    // The rest of the left column hangs from this line: the card switch one pitch below, the test
    // button two, the two video combos three and four, the other networks button five.
    const int hostY = L ? 380 : 220;
    m_EditHostName = new Edit(kCharEdit, this, 1);
    m_EditHostName->setFont(font);
    // At 1024 the large font needs more than the small width to show a name.
    const int wideW = L ? 350 : N ? 230 : 120;
    m_EditHostName->setGeometry(L ? 205 : 110, hostY, wideW, m_RowH);
    m_ChkUseCard = new CheckBox(this, Lan(410));
    m_ChkUseCard->setGeometry(30, hostY + m_Pitch, L ? 650 : 520, m_RowH);
    m_BtnTestConnection = new FitButton(Lan(411), this);
    m_BtnTestConnection->setFont(font);
    m_BtnTestConnection->setGeometry(30, hostY + 2 * m_Pitch, L ? 250 : 120, m_RowH);
    // TakeControls stores the index of the chosen item, not its text. Reordering the items, or
    // inserting one before the end, would change what stored settings mean.
    m_ComboVideoType = new ComboBox(this);
    for (int e : {412, 413, 414})
        m_ComboVideoType->addItem(Lan(e));
    m_ComboVideoFps = new ComboBox(this);
    // Stored by index as well: 10 frames is kept as 1 and 25 as 4.
    for (const char* fps : {"5", "10", "15", "20", "25"})
        m_ComboVideoFps->addItem(QString::fromLatin1(fps));
    int r = 3;
    for (ComboBox* c : {m_ComboVideoType, m_ComboVideoFps}) {
        c->setFont(font);
        c->setItemHeight(item);
        c->setGeometry(L ? 195 : 110, hostY + r++ * m_Pitch, L ? 250 : N ? 230 : 130, m_RowH);
    }
    m_BtnOtherNet = new FitButton(Lan(424), this);
    m_BtnOtherNet->setFont(font);
    m_BtnOtherNet->setGeometry(30, hostY + 5 * m_Pitch, L ? 350 : 220, m_RowH);
    m_PageControls << m_EditHostName << m_ChkUseCard << m_BtnTestConnection << m_ComboVideoType << m_ComboVideoFps
                   << m_BtnOtherNet;

    m_ComboSerialPort = new ComboBox(this);
    m_ComboSerialPort->setFont(m_CommonFont);
    m_ComboSerialPort->setItemHeight(L ? 50 : 30);
    int data = 0;
    // There is no COM2 in the list, so the stored index is not the port number less one: index 0
    // is COM1, but index 1 is COM3 and index 6 is COM8.
    for (const char* port : {"  COM1", "  COM3", "  COM4", "  COM5", "  COM6", "  COM7", "  COM8"})
        m_ComboSerialPort->addItem(QString::fromLatin1(port), data++);
    if (L)
        m_ComboSerialPort->setGeometry(930, 60, 150, m_RowH);
    else
        m_ComboSerialPort->setGeometry(375, 35, 100, m_RowH);
    m_PageControls << m_ComboSerialPort;
    // The reporting switch ends before the combo beside it.
    if (!L)
        m_ChkUseCntNet->resize(qMin(m_ComboCard->x(), m_ComboSerialPort->x()) - 35, m_RowH);
}

void WizardParaWidget::ReadUsbCardNames()
{
    // Cleared first, so a file that cannot be opened leaves an empty list rather than the old
    // names.
    m_UsbCardNames.clear();
    QFile f(QStringLiteral("./cnt_net/u2rj45name.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Parts are kept untrimmed: a line break stays with the name it follows.
    m_UsbCardNames = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// MultiDetect has nine combos for the output start states instead of four, so with the two use
// combos eleven rows must fit below the five boxes. The pitches are tightened for that.
void WizardParaWidget::BuildIOPage()
{
    const bool L = m_Large, multi = m_MultiBuilt;
    const int leftPitch = multi ? (L ? 50 : 30) : m_Pitch;
    int row = 0;
    auto box = [&](int max, int entry, int scale) {
        auto* b = new EditBox(0, max, this, Lan(entry), Lan(580), EditBoxType::Scaled, scale);
        b->setGeometry(30, (L ? 50 : 28) + row++ * leftPitch, L ? 900 : 320, m_RowH);
        m_PageControls << b;
        return b;
    };
    m_EditInputTimeout = box(10000, 336, 1);
    m_EditThimblePulse = box(1000, 168, 10);
    m_EditMoldPulse = box(1000, 169, 10);
    m_EditPreCutTime = box(100, 166, 10);
    m_EditDebounceTime = box(100, 524, 10);

    // The combos below: one per row, without gaps in MultiDetect.
    const int comboH = multi ? (L ? 47 : 27) : m_RowH;
    const int comboPitch = multi ? comboH : m_Pitch;
    // The combos start below the five boxes. In MultiDetect on a large screen that is 50 + 5 * 50
    // = 300, and eleven rows of 47 end at 817, above the page bar at 845.
    const int firstY = (L ? 50 : 28) + 4 * leftPitch + leftPitch + (L ? 0 : 10);
    int crow = 0;
    // The item data counts from 0 like the index, and the index is what TakeControls stores, so
    // the order of the entries is part of the stored format.
    auto combo = [&](std::initializer_list<int> entries) {
        auto* c = new ComboBox(this);
        c->setFont(m_CommonFont);
        c->setItemHeight(L ? 50 : 30);
        int data = 0;
        for (int e : entries)
            c->addItem(Lan(e), data++);
        c->setGeometry(L ? 765 : 250, firstY + crow++ * comboPitch, L ? 130 : 100, comboH);
        m_PageControls << c;
        return c;
    };
    m_ComboInput4Use = combo({455, 404, 405, 406});
    m_ComboOutput4Use = combo({455, 407, 408, 409});
    // Must make as many as TakeControls reads, nine or four, or it would use a combo that does not
    // exist.
    for (int k = 0; k < (multi ? 9 : 4); ++k)
        m_ComboOutputInitState[k] = combo({204, 211});

    const int cx = L ? 930 : 380, cy = L ? 60 : 35;
    // Measured from the right edge, so the screen must have its final width before this page is
    // built. A small screen 700 wide gives 595, and the check boxes from 380 then get a width of
    // 210.
    const int sideX = width() - (L ? 170 : 105);
    // The counter is shared with the boxes on the left, so it starts again here; a call of box()
    // after this point would land in the wrong row.
    row = 0;
    auto check = [&](int entry) {
        auto* c = new CheckBox(this, Lan(entry));
        c->setGeometry(cx, cy + row++ * m_Pitch, sideX - cx - 5, m_RowH);
        m_PageControls << c;
        return c;
    };
    m_ChkEnableStopMold = check(179);
    m_ChkMoldCutoff = check(178);
    m_ChkNoThimbleCtrlInProd = check(192);
    m_ChkThimblePulseNoAlarm = check(190);
    m_ChkOkNgPulse = check(202);
    m_ChkIsCutOnTime = check(193);
    m_ChkIsCutOnTimeThimble = check(513);
    m_ChkTriggerSafety = check(265);
    m_ChkDisarmBeforeOpen = check(195);
    m_ChkCutThimbleOnProdAlarm = check(515);

    const int sideW = L ? 160 : 100;
    m_ComboSystemFunction = new ComboBox(this);
    int data = 0;
    // The order must match the SystemFunction values, because SlotChangeSysFun compares the index
    // with them and Confirm stores it as the new function.
    for (int e : {384, 385, 386, 399, 472})
        m_ComboSystemFunction->addItem(Lan(e), data++);
    m_ComboMoldSide = new ComboBox(this);
    data = 0;
    for (int e : {376, 377, 383})
        m_ComboMoldSide->addItem(Lan(e), data++);
    int srow = 0;
    for (ComboBox* c : {m_ComboSystemFunction, m_ComboMoldSide}) {
        c->setFont(m_CommonFont);
        c->setItemHeight(L ? 50 : 30);
        c->setGeometry(sideX, cy + srow++ * m_Pitch, sideW, m_RowH);
        m_PageControls << c;
    }
    // Connected after the items are added: the first addItem() moves the index from -1 to 0, and
    // SlotChangeSysFun would then use the two buttons that are not made yet.
    connect(m_ComboSystemFunction, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &WizardParaWidget::SlotChangeSysFun);
    m_BtnCustomIO = new FitButton(Lan(473), this);
    // The same place as m_ComboMoldSide, one pitch below the function combo. They do not collide
    // because SlotChangeSysFun shows one or the other.
    m_BtnCustomIO->setGeometry(sideX, cy + m_Pitch, sideW, m_RowH);
    m_BtnIOName = new FitButton(Lan(498), this);
    m_BtnIOName->setGeometry(sideX, cy + 2 * m_Pitch, sideW, m_RowH);
    m_PageControls << m_BtnCustomIO << m_BtnIOName;
}

void WizardParaWidget::BuildAdvancedPage()
{
    const bool L = m_Large;
    const int bw = L ? 150 : 100;
    auto button = [&](int entry, int x, int y, int w, int h) {
        auto* b = new FitButton(Lan(entry), this);
        b->setGeometry(x, y, w, h);
        m_PageControls << b;
        return b;
    };
    if (L) {
        m_BtnUpdateApp = button(325, 560, 180, 150, 60);
        m_BtnExportData = button(326, 560, 115, 150, 60);
    } else {
        m_BtnUpdateApp = button(325, 182, 35, 80, 30);
        m_BtnExportData = button(326, 267, 35, 80, 30);
    }

    // The buttons start 17 pixels after the fields: 30 + 250 + 17 = 297 on a large screen, 30 +
    // 200 + 17 = 247 on a small one.
    const int gy = L ? 115 : 70, gw = L ? 250 : 200, gx = L ? 297 : 247;
    m_EditGroupName = new Edit(kCharEdit, this, 1);
    m_EditGroupName->setFont(m_CommonFont);
    m_EditGroupName->setGeometry(30, gy, gw, m_RowH);
    m_PageControls << m_EditGroupName;
    m_BtnGroupBackup = button(182, gx, gy, bw, m_RowH);
    m_ComboGroup = new ComboBox(this);
    m_ComboGroup->setFont(m_CommonFont);
    m_ComboGroup->setItemHeight(L ? 50 : 30);
    m_ComboGroup->setGeometry(30, gy + m_Pitch, gw, m_RowH);
    // Choosing a group copies its name into the field above. The filling in ParaGroupUpdateList is
    // kept from doing so by its signal blocker.
    connect(m_ComboGroup, qOverload<int>(&QComboBox::currentIndexChanged), this, &WizardParaWidget::SlotParaGroupChange);
    m_PageControls << m_ComboGroup;
    m_BtnGroupRestore = button(183, gx, gy + m_Pitch, bw, m_RowH);
    m_BtnGroupDelete = button(184, gx, gy + 2 * m_Pitch, bw, m_RowH);

    // Offset only on large screens: on small ones the next box takes its row.
    int row = 0;
    const int ep = L ? 55 : 35;
    // With placed false the box goes to row 0 without using it up, so the next one gets the same
    // place. The offset box is still made on a small screen, because TakeControls reads it in
    // either case.
    auto box = [&](int min, int max, int entry, const QString& unit, bool placed = true) {
        auto* b = new EditBox(min, max, this, Lan(entry), unit, EditBoxType::Integer, 1);
        b->setGeometry(30, (L ? 310 : 168) + (placed ? row++ : 0) * ep, L ? 870 : 320, m_RowH);
        m_PageControls << b;
        return b;
    };
    m_EditMaxOffset = box(1, 8000, 213, QString(), L);
    m_EditDifferenceMultiplier = box(0, 3, 188, QString());
    m_EditMinSpot = box(1, 20, 181, QString());
    m_EditRotateAngle = box(0, 180, 403, QString());
    m_EditScreenSaveTime = box(30, 9999, 243, Lan(580));
    // The range begins at 30, so 0 has to be allowed separately.
    m_EditScreenSaveTime->setUse0(true);   // 0: never
    m_EditAutoCancelTimeLen = box(0, 1000, 189, Lan(580));
    m_EditMaxMoldNum = box(1, 50, 185, QString());
    m_EditNgMaxNum = box(0, 500, 186, QString());
    m_EditOkRecordMaxNum = box(0, 500, 187, QString());

    m_EditNewPassword = new Edit(kNumEdit, this, 1);
    m_EditCheckPassword = new Edit(kNumEdit, this, 1);
    // Tells the first field from the second: on a large screen they start at 1020 and 1370, on a
    // small one at 444 and 604.
    int px = 0;
    for (Edit* e : {m_EditNewPassword, m_EditCheckPassword}) {
        e->setEchoMode(QLineEdit::Password);
        e->setFont(m_CommonFont);
        e->setGeometry(L ? (px ? 1370 : 1020) : (px ? 604 : 444), gy, L ? 250 : 93, m_RowH);
        ++px;
        m_PageControls << e;
    }
    // On a large screen the button follows the second field, which ends at 1620. A small one has
    // no room left there, as the field ends at 697, so the button goes below.
    if (L)
        m_BtnChangePassword = button(171, 1370 + 250 + 10, gy, 150, m_RowH);
    else
        m_BtnChangePassword = button(171, 595, 105, 100, 30);

    // The right column; on large screens a tighter pitch keeps its twelve rows above the page bar.
    const int cx = L ? 930 : 380, cy = L ? 170 : 105, cp = L ? 55 : 35;
    auto check = [&](int entry, int x, int r, int w) {
        auto* c = new CheckBox(this, Lan(entry));
        c->setGeometry(x, cy + r * cp, w, m_RowH);
        m_PageControls << c;
        return c;
    };
    // On a small screen the column ends at 590, clear of the buttons that start at 595.
    const int w1 = L ? 850 : 210;
    m_ChkFactoryParam = check(254, cx, 0, w1);
    m_ChkSnapShot = check(272, cx, 1, w1);
    // The sound switch gets the room its caption needs; the volume slider follows it.
    m_ChkScreenAlert = check(256, cx, 2, L ? 310 : 120);
    // The slot uses m_SliderVolume without a check, so nothing may change this box before the
    // slider is made just below.
    connect(m_ChkScreenAlert, &QCheckBox::stateChanged, this, &WizardParaWidget::SlotShowVolumeCom);
    m_SliderVolume = new C_Slider(this);
    // Set before the connection to SlotChgVolume, so the value being moved into the range does not
    // reach the mixer.
    m_SliderVolume->setRange(50, 85);
    m_SliderVolume->setPageStep(1);
    // Starts after the sound switch, which ends at 1240 on a large screen and at 500 on a small
    // one.
    m_SliderVolume->setGeometry(L ? 1250 : 505, cy + 2 * cp, L ? 350 : 80, m_RowH);
    connect(m_SliderVolume, &C_Slider::cChgValue, this, &WizardParaWidget::SlotChgVolume);
    m_PageControls << m_SliderVolume;
    m_ChkAutoGenerateArea = check(191, cx, 3, w1);
    m_ChkSaveProdOkRecord = check(389, cx, 4, w1);
    m_ChkPswProtectNoCheck = check(194, cx, 5, w1);
    m_ChkPswProtectAddTemp = check(341, cx, 6, w1);
    m_ChkPswProtectIgnorePoint = check(342, cx, 7, w1);
    // Narrower on a small screen, where rows 8 and 9 hold two boxes each: this one ends at 530 and
    // its neighbour starts at 535.
    m_ChkSaveOriginal = check(201, cx, 8, L ? w1 : 150);
    m_ChkTemplateIsNg = check(457, cx, 9, L ? w1 : 150);
    // On a small screen row 10 would begin at 105 + 10 * 35 = 455, which is where the page bar
    // starts, so the last two go beside rows 8 and 9.
    if (L) {
        m_ChkShowRoiRealtime = check(470, cx, 10, w1);
        m_ChkShowMoldNo = check(471, cx, 11, w1);
    } else {
        m_ChkShowRoiRealtime = check(470, 535, 8, 150);
        m_ChkShowMoldNo = check(471, 535, 9, 150);
    }

    if (L) {
        m_BtnRecord = button(206, 720, 115, 150, 60);
        m_BtnExit = button(210, 720, 175, 150, 60);
        m_BtnModifyTime = button(401, 560, 245, 150, 60);
        m_BtnCalibration = button(458, 720, 245, 150, 60);
    } else {
        m_BtnRecord = button(206, 595, 140, 100, 30);
        m_BtnExit = button(210, 595, 175, 100, 30);
        // Calibration between Exit and Modify Time, clear of the check boxes' column.
        m_BtnModifyTime = button(401, 595, 245, 100, 30);
        m_BtnCalibration = button(458, 595, 210, 100, 30);
    }

    // Both are made without a parent, so they are windows of their own and Qt does not delete them
    // along with this screen.
    m_ModifyTimeWidget = new ModifyTimeWidget(nullptr);
    m_ChooseCaliNumWidget = new ChooseCaliNumWidget(nullptr);
}

void WizardParaWidget::BuildRecordPage()
{
    const bool L = m_Large;
    const QFont font = KitFont(QStringLiteral("wqy-microhei"), L ? 25 : 14);
    // The bottom edge stays just above the page bar, which starts at 845 on a large screen and at
    // 455 on a small one.
    const int top = L ? 50 : 32, bottom = L ? 844 : 451;
    m_RecordDates = new QListWidget(this);
    m_RecordDates->setFont(font);
    m_RecordDates->setGeometry(5, top, L ? 200 : 115, bottom - top);
    m_RecordView = new QTableView(this);
    m_RecordView->setFont(font);
    m_RecordView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_RecordView->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{width:30px;background:transparent;background-color:rgb(246, 248, 248);"
        "margin:2px,2px,2px,2px;padding-top:30px;padding-bottom:30px;}"
        "QScrollBar::handle{background:lightgray; border:2px solid transparent; border-radius:5px;}"));
    // The table begins where the date list ends, 5 + 200 or 5 + 115, and takes the rest of the
    // width, so here too the screen must be sized first.
    const int x = L ? 205 : 120;
    m_RecordView->setGeometry(x, top, width() - x, bottom - top);
    m_PageControls << m_RecordDates << m_RecordView;
}

// These buttons are not added to m_PageControls, unlike the controls of the pages, so what is done
// to that list leaves the bar alone.
void WizardParaWidget::BuildPageBar()
{
    const bool L = m_Large;
    int k = 0;
    auto button = [&](int entry) {
        auto* b = new FitButton(Lan(entry), this);
        // Six buttons fit: the last starts at 45 + 5 * 300 = 1545 and ends at 1755 on a large
        // screen, or at 585 and 695 on a small one.
        if (L)
            b->setGeometry(45 + 300 * k, 845, 210, 90);
        else
            b->setGeometry(10 + 115 * k, 455, 110, 40);
        ++k;
        return b;
    };
    m_BtnPageSystem = button(267);
    m_BtnPageCamera = button(128);
    m_BtnPageNetwork = button(262);
    m_BtnPageIO = button(266);
    m_BtnPageAdvanced = button(205);
    // Its click is not connected here but in WireConfirmation, which leads it to accept. accept
    // reads the controls of the pages, so they must be built before it can be pressed.
    m_BtnConfirm = button(121);
    connect(m_BtnPageSystem, &QPushButton::clicked, this, &WizardParaWidget::SlotToCommon);
    connect(m_BtnPageCamera, &QPushButton::clicked, this, &WizardParaWidget::SlotToCamera);
    connect(m_BtnPageNetwork, &QPushButton::clicked, this, &WizardParaWidget::SlotToNetwork);
    connect(m_BtnPageIO, &QPushButton::clicked, this, &WizardParaWidget::SlotToIO);
    connect(m_BtnPageAdvanced, &QPushButton::clicked, this, &WizardParaWidget::SlotToAdvance);
}
