// The side bar: its controls, their layout by image source and page, the
// drawing and deleting commands, "Return" and leaving the bar.

#include "screens/drawroiwidget.h"
#include "screens/indexbutton.h"
#include "screens/iostatus.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/kitfont.h"
#include "kit/kitglobals.h"
#include "kit/numberinput.h"
#include "kit/warnbox.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QTimer>

#include <cstring>

// Builds the side bar and handles its layout, the drawing and deleting commands and leaving the
// bar. The constructor makes the controls once, in the order in which they are stacked;
// SlotChangePage shows the ones that fit gSource, m_Op and the page state, and runs again when
// SlotShowHide, SlotChangeOp or SlotChangeSource alter these. The drawing slots do not draw: they
// set m_DrawMode, m_HandDraw and m_CopyArea in the window. They need a single shown camera and the
// Template source. SlotReturn commits through SlotSaveData before Restart closes the bar.
DrawROIWidget::DrawROIWidget(MoJuWizard* window)
    : QWidget(window)
    , m_Win(window)
{
    const bool large = gShowW > 1024;
    // The bar stands 230 from the right edge: its controls are no wider.
    const int w = large ? 230 : 120, h = large ? 81 : 45;
    auto button = [&](int entry, void (DrawROIWidget::*slot)()) {
        auto* b = new ColorButton(Lan(entry), this, ColorButtonType::Panel);
        b->setFixedSize(w, h);
        if (slot)
            connect(b, &QPushButton::clicked, this, slot);
        m_Controls << b;
        return b;
    };
    auto combo = [&]() {
        auto* c = new ComboBox(this);
        c->setFont(KitFont(QStringLiteral("wqy-microhei"), large ? 33 : 16));
        c->setFixedSize(w, h);
        c->setItemHeight(h);
        m_Controls << c;
        return c;
    };

    m_ShowHideButton = button(41, &DrawROIWidget::SlotShowHide);
    m_SourceCombo = combo();
    // The index of an entry doubles as its ImageSource value: SlotChangeSource stores it in
    // gSource, and other slots choose a source with setCurrentIndex. The entries must keep the
    // order of those values.
    for (int i = 0; i < 5; ++i)
        m_SourceCombo->addItem(Lan(i == 0 ? 223 : i == 1 ? 224 : i == 2 ? 60 : i == 3 ? 207 : 208), i);
    m_CameraCombo = combo();
    for (int c = 0; c < numCamera && c < 8; ++c)
        m_CameraCombo->addItem(Lan(43).arg(c + 1), c);
    // This entry, at index numCamera, is no single camera but the joint view, which
    // SlotChangeCamera accepts in the Live source alone.
    if (numCamera > 1)
        m_CameraCombo->addItem(Lan(44), numCamera);
    m_DetectCombo = combo();
    const int f = gpWPara->m_SystemFunction;
    if (f == SystemFunction::MultiDetect) {
        ChangeDetectNum(gpWPara->m_DetectNum);
    } else {
        const bool two = f == SystemFunction::TwoColor || f == SystemFunction::Turntable;
        for (int d = 0; d < (two ? 4 : 2); ++d)
            m_DetectCombo->addItem(Lan(46).arg(Lan((two ? 372 : 263) + d)), d);
    }
    m_ReturnButton = button(42, &DrawROIWidget::SlotReturn);
    m_ChangeOpButton = button(50, &DrawROIWidget::SlotChangeOp);
    m_RectButton = button(49, &DrawROIWidget::SlotDrawRect);
    m_CircleButton = button(51, &DrawROIWidget::SlotDrawCircle);
    m_PolygonButton = button(53, &DrawROIWidget::SlotDrawPloygn);
    m_HandButton = button(104, &DrawROIWidget::SlotDrawHand);
    m_CopyButton = button(9, &DrawROIWidget::SlotCopyArea);
    m_DeleteButton = button(55, &DrawROIWidget::SlotDeleteROI);
    m_DeleteAllButton = button(57, &DrawROIWidget::SlotDeleteAllROI);
    m_TempLastButton = button(59, &DrawROIWidget::SlotTempLast);
    m_TempNextButton = button(62, &DrawROIWidget::SlotTempNext);
    m_TempDeleteButton = button(63, &DrawROIWidget::SlotTempDeleteCur);
    m_NoCheckButton = button(47, &DrawROIWidget::SlotNoCheckCur);
    m_AddTempButton = button(48, &DrawROIWidget::SlotAddTemp);
    m_HelpButton = button(111, &DrawROIWidget::SlotHelp);
    m_AutoChangeButton = button(212, &DrawROIWidget::SlotAutoChange);
    m_ReCheckButton = button(61, &DrawROIWidget::SlotReCheck);

    // Connected after the boxes are filled: adding the first entry to an empty box moves its index
    // from -1 to 0, which would run these slots before the bar is ready.
    connect(m_SourceCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DrawROIWidget::SlotChangeSource);
    connect(m_CameraCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DrawROIWidget::SlotChangeCamera);
    connect(m_DetectCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DrawROIWidget::SlotChangeDetect);

    m_Hidden = false;
    m_EditStale = false;
    m_Op = 0;
    setFixedWidth(large ? 240 : w);
    hide();
}

// Refills the detection box for n detections, at most 8. Signals are blocked because clearing and
// refilling change the current index, which SlotChangeDetect could take for a choice by the user.
void DrawROIWidget::ChangeDetectNum(int n)
{
    const QSignalBlocker block(m_DetectCombo);
    m_DetectCombo->clear();
    for (int i = 0; i < n && i < 8; ++i)
        m_DetectCombo->addItem(Lan(46).arg(Lan(477 + i)), 0);
}

// Puts a template's file time into gTempTime, or an empty string if there is no such file. Folders
// count from 1, slots from 0: camera 0, detection 1, slot 3 reads ./cammer12/template3.bmp.
void DrawROIWidget::GetTempTIme(int camera, int detection, int slot)
{
    const QFileInfo info(QStringLiteral("./cammer%1%2/template%3.bmp").arg(camera + 1).arg(detection + 1).arg(slot));
    gTempTime = info.exists() ? info.lastModified().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")) : QString();
}

CammerWidget* DrawROIWidget::ShownView() const
{
    const int c = m_Win->m_CurCammer;
    if (c < 0 || c >= numCamera)
        return nullptr;
    return m_Win->m_CammerWidget[c];
}

// Hides the whole set first, so nothing of the previous page stays behind. A source outside the
// cases below, such as None, leaves just the show/hide button.
void DrawROIWidget::SlotChangePage()
{
    for (QWidget* c : m_Controls)
        c->hide();
    QList<QWidget*> show{m_ShowHideButton};
    const bool cams = numCamera >= 2;
    auto head = [&](bool detect) {
        show << m_SourceCombo;
        if (cams)
            show << m_CameraCombo;
        if (detect)
            show << m_DetectCombo;
    };
    const bool alarm = m_Win->m_PageState == PageState::AlarmStop;
    switch (gSource) {
    case ImageSource::Template:
        head(true);
        show << m_ReturnButton << m_ChangeOpButton;
        m_ChangeOpButton->setText(Lan(m_Op == 1 ? 52 : 50));
        if (m_Op == 1)
            show << m_RectButton << m_CircleButton << m_PolygonButton << m_HandButton << m_CopyButton
                 << m_DeleteButton << m_DeleteAllButton;
        else {
            show << m_TempLastButton << m_TempNextButton << m_TempDeleteButton;
            if (alarm)
                show << m_AutoChangeButton;
        }
        break;
    case ImageSource::Live:
        head(false);
        if (alarm)
            show << m_AddTempButton << m_NoCheckButton << m_HelpButton << m_AutoChangeButton << m_ReCheckButton;
        else
            show << m_ReturnButton;
        break;
    case ImageSource::RecentNG:
    case ImageSource::OKRecord:
    case ImageSource::NGRecord:
        head(true);
        show << m_ReturnButton << m_TempLastButton << m_TempNextButton;
        if (gSource == ImageSource::RecentNG)
            show << m_AddTempButton;
        break;
    default:
        break;
    }
    // One column in the order of construction, 1 pixel apart.
    const bool large = gShowW > 1024;
    const int h = large ? 81 : 45;
    int y = 0;
    for (QWidget* c : m_Controls) {
        if (!show.contains(c))
            continue;
        c->move(0, y);
        c->show();
        y += h + 1;
    }
    // After n controls y is n * (h + 1), one gap too many: three large ones give 3 * 82 - 1 = 245.
    setFixedHeight(qMax(1, y - 1));
    // m_Hidden does not hide the bar but places it at the left edge instead of the right, with the
    // same controls.
    move(m_Hidden ? 0 : (large ? gShowW - 230 : gShowW - 120), 0);
    raise();
    update();
}

void DrawROIWidget::SlotShowHide()
{
    m_Hidden = !m_Hidden;
    SlotChangePage();
}

void DrawROIWidget::SlotChangeOp()
{
    m_Op = m_Op == 0 ? 1 : 0;
    SlotChangePage();
}

// Common entry of the drawing tools. Copying and drawing exclude each other, so copy mode ends
// here. The hand tool is no mode of its own but DrawMode::Polygon with m_HandDraw set; the polygon
// button takes text 33 just for the polygon whose second press finishes it.
void DrawROIWidget::DrawTool(int mode, bool hand)
{
    CammerWidget* v = ShownView();
    if (!v || gSource != ImageSource::Template)
        return;
    m_Win->m_CopyArea = false;
    m_Win->m_HandDraw = hand;
    v->DeselectROI();
    v->ShowHideROIPara();
    m_Win->m_DrawMode = mode;
    m_PolygonButton->setText(Lan(mode == DrawMode::Polygon && !hand ? 33 : 53));
}

void DrawROIWidget::SlotDrawRect() { DrawTool(DrawMode::Rect, false); }
void DrawROIWidget::SlotDrawCircle() { DrawTool(DrawMode::Circle, false); }
void DrawROIWidget::SlotDrawHand() { DrawTool(DrawMode::Polygon, true); }

// One button starts and finishes a polygon. The first press goes through DrawTool; a press while
// Polygon mode is on calls SavePolygon, and the button gets its normal text back once the mode is
// None.
void DrawROIWidget::SlotDrawPloygn()
{
    CammerWidget* v = ShownView();
    if (!v || gSource != ImageSource::Template)
        return;
    m_Win->m_HandDraw = false;
    m_Win->m_CopyArea = false;
    if (m_Win->m_DrawMode == DrawMode::Polygon) {
        // Fewer than three vertices keep the polygon open.
        v->SavePolygon();
        if (m_Win->m_DrawMode == DrawMode::None)
            m_PolygonButton->setText(Lan(53));
        v->update();
        return;
    }
    DrawTool(DrawMode::Polygon, false);
}

void DrawROIWidget::SlotCopyArea()
{
    if (!ShownView() || gSource != ImageSource::Template)
        return;
    m_Win->m_CopyArea = true;
    m_Win->m_DrawMode = DrawMode::None;
    m_PolygonButton->setText(Lan(53));
}

void DrawROIWidget::SlotDeleteROI()
{
    CammerWidget* v = ShownView();
    if (!v || gSource != ImageSource::Template)
        return;
    m_Win->m_CopyArea = false;
    if (v->m_SelRoi == -1) {
        gpWarnBox->setText(Lan(65));
        gpWarnBox->exec();
    } else {
        gpChooseBox->setText(Lan(66));
        // The question runs its own event loop, in which camera, source or selection may change.
        // The view is therefore fetched anew and the selection tested again.
        if (gpChooseBox->exec() == QDialog::Accepted && (v = ShownView()) != nullptr
            && gSource != ImageSource::Live && gSource != ImageSource::None && v->m_SelRoi >= 0) {
            v->DeleteROI(v->m_SelRoi);
            v->m_SelRoi = -1;
            v->ShowHideROIPara();
        }
    }
    m_Win->update();
}

void DrawROIWidget::SlotDeleteAllROI()
{
    if (!ShownView() || gSource != ImageSource::Template)
        return;
    m_Win->m_CopyArea = false;
    gpChooseBox->setText(Lan(67));
    if (gpChooseBox->exec() == QDialog::Accepted) {
        CammerWidget* v = ShownView();
        const int g = m_Win->m_EditDetect;
        if (v && v->IsComplete() && gSource == ImageSource::Template && g >= 0 && g < kRoiDetects) {
            // A count of 0 is enough to drop the regions, as LogChanges and SlotChangeDetect go by
            // m_RoiCount. This touches the editing copy, which waits for CommitChanges, while
            // SaveIgnorePoint is called for the cleared ignore points at once.
            v->m_EditSet->m_RoiCount[g] = 0;
            v->m_SelRoi = -1;
            v->ShowHideROIPara();
            std::memset(v->m_IgnorePoint[g], 0, static_cast<size_t>(gImageLen));
            v->SaveIgnorePoint(g);
        }
    }
    m_Win->update();
}

// On the alarm page the edits are committed and the source returns to Live with the bar still
// open. On the area page the bar closes through Restart, followed by BackTrain when gFromTrain was
// set.
void DrawROIWidget::SlotReturn()
{
    if (gpNumPad)
        gpNumPad->hide();
    if (gpNumCharPad)
        gpNumCharPad->hide();
    for (int c = 0; c < numCamera; ++c) {
        CammerWidget* v = m_Win->m_CammerWidget[c];
        v->m_TempIndex = 0;
        v->DeselectROI();
        v->ShowHideROIPara();
        v->ShowHideCheckBox(false);
    }
    if (m_Win->m_IOStatusWidget)
        m_Win->m_IOStatusWidget->show();
    if (m_Win->m_PageState == PageState::AlarmStop) {
        SlotSaveData();
        m_SourceCombo->setCurrentIndex(ImageSource::Live);
        return;
    }
    m_Hidden = false;
    m_Win->m_CopyArea = false;
    // Set before SlotSaveData, not after: an alarm during the question makes SlotSaveData run
    // Reset, which selects Live, and a later None would undo that.
    gSource = ImageSource::None;
    SlotSaveData();
    // An alarm raised while the question was open keeps the bar, on its alarm page.
    if (m_Win->m_PageState == PageState::AlarmStop)
        return;
    Restart();
    if (gFromTrain) {
        gFromTrain = 0;
        m_Win->BackTrain();
    }
}

// Closes the bar without asking or saving. With m_AreaOpen false the next alarm does not park
// edits the user refused to commit; FillEditCopies replaces them from the store.
void DrawROIWidget::Restart()
{
    m_AreaOpen = false;
    m_Win->m_PageState = PageState::Live;
    for (int c = 0; c < numCamera; ++c)
        m_Win->m_CammerWidget[c]->DeselectROI();
    if (m_Win->m_IndexButton)
        m_Win->m_IndexButton->show();
    hide();
    for (int c = 0; c < numCamera; ++c) {
        m_Win->m_CammerWidget[c]->ShowHideROIPara();
        m_Win->m_CammerWidget[c]->update();
    }
}

void DrawROIWidget::SlotHelp()
{
    gHelpC = 6;
    m_Win->ShowHelp();
}

// Switches the alarm page between Live and Template through the source box, so SlotChangeSource
// does the work, password check included. Back in Live, cameras whose m_CameraOk is false get
// their blink timer started again at 1000 ms.
void DrawROIWidget::SlotAutoChange()
{
    if (m_Win->m_PageState != PageState::AlarmStop || !ShownView())
        return;
    if (gSource == ImageSource::Live) {
        m_SourceCombo->setCurrentIndex(ImageSource::Template);
    } else if (gSource == ImageSource::Template) {
        m_SourceCombo->setCurrentIndex(ImageSource::Live);
        for (int c = 0; c < numCamera; ++c) {
            CammerWidget* v = m_Win->m_CammerWidget[c];
            if (!v->m_CameraOk && v->m_BlinkTimer)
                v->m_BlinkTimer->start(1000);
        }
    }
}
