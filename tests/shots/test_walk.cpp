// The walk an operator takes through the screens, in both languages: every
// screen and page is pictured into MM_SHOT_DIR (when set) for a look, and
// every control on it is checked to stand on the screen, clear of its
// neighbours, with its caption whole.

#include "testenv.h"

#include "../kit/kittest.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/checkbox.h"
#include "kit/choosecalinumwidget.h"
#include "kit/colorbutton.h"
#include "kit/edit.h"
#include "kit/combobox.h"
#include "kit/editbox.h"
#include "kit/editdatetime.h"
#include "kit/filechooser.h"
#include "kit/kitfont.h"
#include "kit/fitbutton.h"
#include "kit/modifytimewidget.h"
#include "kit/slider.h"
#include "kit/warnbox.h"
#include "network/othernetwidget.h"
#include "platform/sysaction.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/mojuwizard.h"
#include "settings/customionamewidget.h"
#include "settings/helpwidget.h"
#include "settings/iowidget.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Opens the main window on a fresh install, brings up one screen after another by setting its
// state directly, and takes a picture and a layout check of each. LayoutFaults does the checking:
// it gathers the visible controls under a widget, filters them with IsControl and IsPartOfAnother,
// and measures position, caption and overlap. ExpectClean turns its list into a test failure. The
// cycle timer is stopped, so a test has to set page state, source and results itself and put them
// back before it ends.
bool IsControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const Slider*>(w);
}

// The smallest caption a finger's owner reads at arm's length on the screen class.
int ReadablePixels()
{
    // A width of exactly 1024 still counts as the small class.
    return gShowW > 1024 ? 16 : 10;
}

// The pixel size a control draws its caption in; 0 when it has none.
int CaptionPixels(const QWidget* w)
{
    if (auto* s = qobject_cast<const Slider*>(w))
        return s->objectName().isEmpty() ? 0 : s->CaptionFont().pixelSize();
    // The kit's own buttons are asked before the plain button case at the end, because they draw
    // in a size of their own that font() need not tell.
    if (auto* b = dynamic_cast<const FitButton*>(w))
        return b->text().isEmpty() ? 0 : b->FittedPoints();
    if (auto* b = dynamic_cast<const ColorButton*>(w))
        return b->text().isEmpty() ? 0 : b->FontPoints();
    if (auto* c = qobject_cast<const QCheckBox*>(w))
        return c->text().isEmpty() ? 0 : c->font().pixelSize();
    // pixelSize() is -1 for a font set in points. That value is passed on unchanged, and
    // LayoutFaults reports it.
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text().isEmpty() ? 0 : l->font().pixelSize();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText().isEmpty() ? 0 : c->font().pixelSize();
    // An empty field still gives its size, since the user's typing will appear in it.
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->font().pixelSize();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().isEmpty() ? 0 : b->font().pixelSize();
    return 0;
}

// Inside a combo box, a scroll area or a composite kit control the parts are the control's own.
bool IsPartOfAnother(const QWidget* w, const QWidget* top)
{
    // The search ends before top itself, so a scroll area or combo passed as top does not exclude
    // its own contents.
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// simplified() folds line breaks and runs of spaces, which keeps each fault on one line. A slider
// gets empty quotes, as its caption is not looked up here.
QString Name(const QWidget* w)
{
    QString t;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        t = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        t = l->text();
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        t = c->currentText();
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), t.simplified());
}

// The width a control's caption needs beyond the room it has; 0 when it fits.
int CaptionOverflow(const QWidget* w)
{
    const QFontMetrics fm(w->font());
    // A slider's caption is its object name, and the room for it follows from the slider's height.
    if (auto* s = qobject_cast<const Slider*>(w))
        return qMax(0, QFontMetrics(s->CaptionFont()).horizontalAdvance(s->objectName()) - Slider::CaptionRoom(s->height()).width());
    if (auto* b = dynamic_cast<const FitButton*>(w)) {
        const QFontMetrics bm(KitFont(QStringLiteral("wqy-microhei"), b->FittedPoints()));
        const QRect need = bm.boundingRect(b->rect(), Qt::AlignCenter | Qt::TextWordWrap, b->text());
        // The text may wrap, so both directions count and the larger excess is returned. A 200x60
        // button whose text needs 210x80 gives max(10, 20) = 20.
        return qMax(qMax(0, need.width() - b->width()), need.height() > b->height() ? need.height() - b->height() : 0);
    }
    if (auto* c = qobject_cast<const QCheckBox*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(c);
        opt.text = c->text();
        // The style's contents rectangle leaves out the tick box, so the caption is measured
        // against the space beside it.
        const QRect room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c);
        return qMax(0, fm.horizontalAdvance(c->text()) - room.width());
    }
    if (auto* b = dynamic_cast<const ColorButton*>(w)) {
        if (b->text().isEmpty())
            return 0;
        // Drawn word-wrapped in the button's own font.
        const QFontMetrics bm(KitFont(QStringLiteral("wqy-microhei"), b->FontPoints()));
        const QRect need = bm.boundingRect(b->rect(), Qt::AlignCenter | Qt::TextWordWrap, b->text());
        return qMax(qMax(0, need.width() - b->width()), need.height() > b->height() ? need.height() - b->height() : 0);
    }
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.currentText = c->currentText();
        // Only the edit field counts as room; the arrow takes the rest of the combo's width.
        const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        return qMax(0, fm.horizontalAdvance(c->currentText()) - room.width());
    }
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        // A wrapping label has no single line to measure, and one that carries a picture shows no
        // text. Neither is checked for overflow.
        if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull())
            return 0;
        return qMax(0, fm.horizontalAdvance(l->text()) - l->contentsRect().width());
    }
    // Line edits and plain buttons end here and count as fitting.
    return 0;
}

// Every visible control of `top`: on the screen, clear of the controls beside
// it, its caption whole.
QStringList LayoutFaults(QWidget* top)
{
    QStringList faults;
    const QRect screen(0, 0, gShowW, gShowH);
    QList<QWidget*> controls;
    for (QWidget* c : top->findChildren<QWidget*>()) {
        // findChildren also returns dialogs that are windows of their own; these have their own
        // screen position and are checked by a separate call.
        if (!c->isVisibleTo(top) || !IsControl(c) || IsPartOfAnother(c, top) || c->isWindow())
            continue;
        controls << c;
        // Maps to the enclosing window and adds that window's position, which gives screen
        // coordinates both for a page inside the main window and for a separate box.
        const QRect r(c->mapTo(top->window(), QPoint(0, 0)) + top->window()->pos(), c->size());
        if (!screen.contains(r))
            faults << QStringLiteral("%1 leaves the screen: %2,%3 %4x%5").arg(Name(c)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        if (const int over = CaptionOverflow(c))
            faults << QStringLiteral("%1 is cut by %2 px").arg(Name(c)).arg(over);
        const int px = CaptionPixels(c);
        // A font given in points (the toolkit's default) grows with the density.
        if (px < 0)
            faults << QStringLiteral("%1 has a font in points, not from KitFont").arg(Name(c));
        // Zero means there is no caption to read, so it is not a fault.
        if (px > 0 && px < ReadablePixels())
            faults << QStringLiteral("%1 is drawn %2 px high").arg(Name(c)).arg(px);
    }
    // Starting j after i compares each pair once and no control with itself.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            // geometry() is relative to the parent, so only the rectangles of siblings can be
            // compared.
            if (a->parentWidget() != b->parentWidget())
                continue;
            // Touching edges are allowed: a control at x 0 with width 100 and its neighbour at x
            // 100 share no pixel.
            if (a->geometry().intersects(b->geometry()))
                faults << QStringLiteral("%1 and %2 overlap").arg(Name(a), Name(b));
        }
    return faults;
}

// Columns of the band [0, h) of a view's own picture (without what stands
// over it) holding pixels of `colour`: first and last, -1 when none.
QPair<int, int> Columns(const QImage& img, int h, QColor colour)
{
    int first = -1, last = -1;
    // Scans the columns from left to right and leaves a column at its first hit. Hits in columns
    // 12, 13 and 40 give {12, 40}. The colour must match exactly, so blended pixels at the edge of
    // a letter do not count.
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < h && y < img.height(); ++y)
            if (img.pixelColor(x, y) == colour) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Uses a non-fatal check, so one bad screen does not keep the later ones from being pictured.
void ExpectClean(QWidget* top, const QString& what)
{
    const QStringList faults = LayoutFaults(top);
    EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

// Gives each test a new window in one language, shown and logged in at the advanced level with the
// password switched off. The parameter is the language number.
class Walk : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        gLan = GetParam();
        // Message boxes are answered at once, as nobody is there to close them and a waiting one
        // would block the walk. The answer is Rejected, so nothing asked about is accepted.
        ModalHook::set([](QDialog*, const QString&) { return int(QDialog::Rejected); });
        w = new MoJuWizard(nullptr);
        if (GetParam() != 0) {
            // The window takes its language from the stored record, as at a start.
            gLan = GetParam();
            // Saving the record needs a database query, which the first window provides. The
            // globals are then reset, so the language of the second window can only come from what
            // was stored.
            gpWPara->SaveDatatoFile(w->m_QueryIn);
            TestEnv::resetGlobals();
            w = new MoJuWizard(nullptr);
            ASSERT_EQ(gLan, GetParam());
        }
        w->m_RunTimer->stop();   // the cycle stays out of the pictures
        w->show();
        // Pictures and positions are dependable only once the window has really been shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        gpWPara->m_IsPswUsed = 0;
        w->m_LoginLevel = LoginLevel::Advanced;
    }
    void TearDown() override
    {
        // The hook is global, so it is taken out before the next test.
        ModalHook::set({});
        gSource = ImageSource::None;
        TestEnv::resetGlobals();
        gLan = 0;
    }
    // A picture of the whole window, with what lies above it.
    void Shot(const QString& name) { QCoreApplication::processEvents(); KitTest::Shot(w, name); }
    // Regions of every kind on detection d of view 0, in force and in the edit copy.
    void Regions(int d)
    {
        // Fills the set in force first and copies it whole to the edit set, so both hold the same
        // three regions when the mask is rebuilt at the end.
        CammerWidget* v = w->m_CammerWidget[0];
        CammerSingleton* s = v->m_LiveSet;
        const int W = gShowW, H = gShowH;
        s->m_RoiCount[d] = 3;
        const int algs[3] = {RoiAlgorithm::Defect, RoiAlgorithm::SpotDet, RoiAlgorithm::Defect};
        for (int r = 0; r < 3; ++r) {
            s->m_Shape[d][r] = RoiShape::Rect;
            s->m_Algorithm[d][r] = algs[r];
            s->m_ParamA[d][r] = 5;
            s->m_ParamB[d][r] = 25;
            s->m_ParamC[d][r] = 100;
            // Regions start a quarter of the width apart and are a sixth wide, so they do not
            // touch. With W = 1200 they span 120 to 320, 420 to 620 and 720 to 920.
            s->m_Rect[d][r] = ClustomRect(W / 10 + r * W / 4, H / 5, W / 10 + r * W / 4 + W / 6, H / 5 + H / 4);
            s->m_Rect[d][r].setImageRect(ScreenShapeArea());
            // Only the middle region fails, so a picture shows good and bad regions side by side.
            v->m_RoiOk[d][r] = r != 1;
        }
        *v->m_EditSet = *s;
        v->RestorMask();
    }

    MoJuWizard* w = nullptr;
};

TEST_P(Walk, CameraViews)
{
    CammerWidget* v = w->m_CammerWidget[0];
    ASSERT_TRUE(v->IsComplete());
    const int d = w->m_CurDetect;
    Regions(d);
    gpWPara->m_ShowRoiRealtime = 1;
    v->m_Brightness = 123;
    gSource = ImageSource::Live;
    w->m_PageState = PageState::Live;
    Shot(QStringLiteral("walk-live"));
    w->m_PageState = PageState::ResultShown;
    // Marks the view as failed by hand, since the stopped cycle produces no result.
    v->m_CameraOk = false;
    Shot(QStringLiteral("walk-result-ng"));
    ExpectClean(w, QStringLiteral("live"));

    // The multi-screen Recent NG, then the side bar's sources on one view.
    gSource = ImageSource::RecentNG;
    w->m_PageState = PageState::Live;
    v->m_RecentNgCount[d] = 3;
    Shot(QStringLiteral("walk-recent-ng-views"));
    DrawROIWidget* bar = w->m_DrawROIWidget;
    w->m_PageState = PageState::AreaAdjust;
    w->m_CurCammer = 0;
    // Changing m_CurCammer alone only stores a number; this call applies it.
    w->ChangeCammer();
    bar->Reset(false);
    bar->m_SourceCombo->setCurrentIndex(ImageSource::RecentNG);
    gSource = ImageSource::RecentNG;
    v->m_RecentNgCount[w->m_EditDetect] = 3;
    Shot(QStringLiteral("walk-recent-ng"));
    // The longest status word, as when detection is stopped.
    const int state = w->m_DetectState;
    w->m_DetectState = DetectState::Stopped;
    Shot(QStringLiteral("walk-recent-ng-stopped"));
    {
        // The red title and the green count beside it do not run into each other.
        const QImage img = v->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int band = gShowW > 1024 ? 60 : 30;
        const auto title = Columns(img, band, Qt::red), count = Columns(img, band, Qt::green);
        // Columns gives -1 when the colour is absent. Without these two checks a missing title
        // would let the comparison below pass.
        ASSERT_GE(title.second, 0);
        ASSERT_GE(count.first, 0);
        EXPECT_GT(count.first, title.second) << "the count starts inside the title";
        // Subtracting the view's x turns the bar's position into a column of the view's picture.
        EXPECT_LT(count.second, bar->x() - v->x()) << "the count runs under the side bar";
    }
    w->m_DetectState = state;
    bar->m_SourceCombo->setCurrentIndex(ImageSource::OKRecord);
    gSource = ImageSource::OKRecord;
    bar->m_RecordCount = 12;
    bar->m_RecordIndex = 4;
    bar->m_RecordName = QStringLiteral("2026-12-19 10.11.12");
    bar->m_RecordImage = QImage(gShowW, gShowH, QImage::Format_RGB32);
    // A plain grey holds no pure green, so the columns found below belong to the caption and not
    // to the record.
    bar->m_RecordImage.fill(QColor(70, 70, 70));
    Shot(QStringLiteral("walk-ok-record"));
    {
        // The record's caption ends before the side bar.
        const QImage img = v->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto caption = Columns(img, gShowW > 1024 ? 60 : 30, Qt::green);
        ASSERT_GE(caption.second, 0);
        EXPECT_LT(caption.second, bar->x() - v->x());
    }
    // Puts the bar, the source and the page state back, in that order, after the record views.
    bar->Restart();
    gSource = ImageSource::None;
    w->m_PageState = PageState::Live;
}

TEST_P(Walk, AreaPageWithSideBarAndRegionPanel)
{
    CammerWidget* v = w->m_CammerWidget[0];
    DrawROIWidget* bar = w->m_DrawROIWidget;
    w->m_PageState = PageState::AreaAdjust;
    w->m_CurCammer = 0;
    w->ChangeCammer();
    bar->Reset(false);
    Regions(w->m_EditDetect);
    ExpectClean(bar, QStringLiteral("side bar"));
    Shot(QStringLiteral("walk-area"));
    // Switches the bar to drawing; the same call after the picture switches it back.
    bar->SlotChangeOp();
    ExpectClean(bar, QStringLiteral("side bar, drawing"));
    Shot(QStringLiteral("walk-area-draw"));
    bar->SlotChangeOp();
    // The region is chosen by index in the view and also marked in the edit set, both before the
    // panel is asked to show.
    v->m_SelRoi = 0;
    v->m_EditSet->m_Rect[w->m_EditDetect][0].SetSelected(true);
    v->ShowHideROIPara();
    ExpectClean(v, QStringLiteral("region panel"));
    Shot(QStringLiteral("walk-region-panel"));
    w->m_PageState = PageState::AlarmStop;
    // The bar is reset after the page state has changed, so it takes on the alarm form.
    bar->Reset(false);
    ExpectClean(bar, QStringLiteral("side bar, alarm"));
    Shot(QStringLiteral("walk-alarm-bar"));
    bar->Restart();
    w->m_PageState = PageState::Live;
}

TEST_P(Walk, SettingsPagesAndTheirBoxes)
{
    gpWPara->m_FactoryParam = 1;
    gpWPara->m_UseCntNet = 1;
    gpWPara->m_EnableScreenAlert = 1;
    gpWPara->m_Volume = 70;
    gpWPara->m_EnableDisplayDetail = 1;
    *gpWParaBak = *gpWPara;
    // The screen is opened after the options above are set and copied, so both records already
    // agree when it comes up.
    w->ShowSystemPara();
    WizardParaWidget* s = w->m_WizardParaWidget;
    ASSERT_TRUE(s && s->isVisible());
    const char* names[5] = {"system", "camera", "network", "io", "advanced"};
    for (int page = 0; page < 5; ++page) {
        // m_Page only holds the number; DoChangePage brings the page up. The number also picks the
        // name of the picture.
        s->m_Page = page;
        s->DoChangePage();
        Shot(QStringLiteral("walk-settings-%1").arg(QLatin1String(names[page])));
        ExpectClean(s, QStringLiteral("settings page %1").arg(QLatin1String(names[page])));
    }
    s->SlotToRecord();
    Shot(QStringLiteral("walk-settings-oprecord"));

    // The step dialog and the I/O names over the screen.
    gpWPara->m_SystemFunction = SystemFunction::MultiDetect;
    gpWPara->m_DetectNum = 3;
    *gpWParaBak = *gpWPara;
    // The settings page is applied again after the switch to MultiDetect with three detections,
    // and the step dialog is opened from there.
    s->m_Page = SettingsPage::InputOutput;
    s->DoChangePage();
    s->SlotShowIOWidget();
    Shot(QStringLiteral("walk-io-steps"));
    ExpectClean(s->m_IOWidget, QStringLiteral("step dialog"));
    // Hidden before the name page opens, so that the next picture shows one of them alone.
    s->m_IOWidget->hide();
    s->SlotShowCustomIONameWidget();
    Shot(QStringLiteral("walk-io-names"));
    ExpectClean(w->m_CustomIONameWidget, QStringLiteral("I/O names"));
    w->m_CustomIONameWidget->hide();

    // Boxes of their own: the clock, the calibration, the exit message.
    ModifyTimeWidget* clock = s->m_ModifyTimeWidget;
    clock->m_DateTime->ShowDateTime();
    ASSERT_TRUE(KitTest::ShowActive(clock));
    // The box is pictured by itself and not through the main window, as are the calibration, exit
    // and chooser boxes below.
    KitTest::Shot(clock, QStringLiteral("walk-modify-time"));
    ExpectClean(clock, QStringLiteral("clock box"));
    clock->hide();
    ASSERT_TRUE(KitTest::ShowActive(s->m_ChooseCaliNumWidget));
    KitTest::Shot(s->m_ChooseCaliNumWidget, QStringLiteral("walk-calibration"));
    ExpectClean(s->m_ChooseCaliNumWidget, QStringLiteral("calibration box"));
    s->m_ChooseCaliNumWidget->hide();
    gpWarnBox->setText(Lan(296));
    ASSERT_TRUE(KitTest::ShowActive(gpWarnBox));
    KitTest::Shot(gpWarnBox, QStringLiteral("walk-exit-message"));
    // The text tells the user which button to press, so it has to carry the button's caption in
    // the same language.
    EXPECT_TRUE(Lan(296).contains(gpWarnBox->m_Button->text())) << "the message names its button";
    gpWarnBox->hide();

    // The update's chooser on a stick with archives.
    const QString stick = SysAction::sysPath(QStringLiteral("/opt"));
    QDir().mkpath(stick);
    // One short and one long name, so the chooser's list is also tried with an entry that needs
    // much width.
    for (const char* f : {"monitor-2.5.tar.gz", "monitor-2.4-with-a-rather-long-name.tar.gz"}) {
        QFile file(stick + QLatin1Char('/') + QLatin1String(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Gives the archives some content, so they are not empty files.
        file.write(QByteArray(150000, 'x'));
    }
    FileChooser chooser(s, Lan(581), stick, {QStringLiteral("*.tar.gz")});
    ASSERT_TRUE(KitTest::ShowActive(&chooser));
    KitTest::Shot(&chooser, QStringLiteral("walk-update-chooser"));
    ExpectClean(&chooser, QStringLiteral("update chooser"));
    chooser.hide();
    w->HideSystemPara();
}

TEST_P(Walk, ServiceSettingsBox)
{
    OtherNetWidget* box = w->m_OtherNetWidget;
    ASSERT_TRUE(box);
    ASSERT_TRUE(KitTest::ShowActive(box));
    const char* names[8] = {"none", "tel", "ngvideo", "statistics", "wifi", "server", "remind", "portstate"};
    // Entry 0 is skipped, so "none" only keeps the names aligned with the page numbers.
    for (int p = 1; p <= 7; ++p) {
        // The port state page is reached through its own slot, while hideshow brings up the
        // others.
        if (p == OtherNetWidget::PortState)
            box->SlotStartChk();
        else
            box->hideshow(static_cast<OtherNetWidget::type>(p));
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        KitTest::Shot(box, QStringLiteral("walk-netbox-%1").arg(QLatin1String(names[p])));
        ExpectClean(box, QStringLiteral("service box %1").arg(QLatin1String(names[p])));
    }
    box->SlotCloseWgt();
    box->hide();
}

TEST_P(Walk, AlarmOverTheSettingsScreen)
{
    *gpWParaBak = *gpWPara;
    w->ShowSystemPara();
    ASSERT_TRUE(w->SettingsVisible());
    // A final NG of the mould detection on view 0.
    CammerWidget* v = w->m_CammerWidget[0];
    w->m_CurCammer = 0;
    w->ChangeCammer();
    w->m_CurDetect = 1;
    // With no recheck left, the failure set below counts as final and leads to the alarm.
    w->m_ReCheckLeft[1] = 0;
    w->m_TrigSource = 0;
    v->m_CameraOk = false;
    // Called directly, because the cycle that would do it is stopped.
    w->CheckNG();
    ASSERT_EQ(w->m_PageState, PageState::AlarmStop);
    EXPECT_FALSE(w->SettingsVisible()) << "the alarm page comes over the settings screen";
    Shot(QStringLiteral("walk-alarm-over-settings"));
    ExpectClean(w->m_DrawROIWidget, QStringLiteral("alarm page"));
    // Runs the check once more with a good result before the bar is restarted, so the alarm does
    // not carry over.
    v->m_CameraOk = true;
    w->CheckNG();
    w->m_DrawROIWidget->Restart();
    gSource = ImageSource::None;
}

TEST_P(Walk, HelpAndCameraOrder)
{
    w->ShowHelp();
    ASSERT_TRUE(w->m_HelpWidget && w->m_HelpWidget->isVisible());
    Shot(QStringLiteral("walk-help"));
    ExpectClean(w->m_HelpWidget, QStringLiteral("help"));
    // The help is closed before the settings screen comes up, so the two pictures do not mix.
    w->HideHelpAndCameraOrder();

    *gpWParaBak = *gpWPara;
    w->ShowSystemPara();
    WizardParaWidget* s = w->m_WizardParaWidget;
    // The camera order page is opened with the settings screen as its argument, which is why that
    // screen is shown first.
    w->m_WidgetChangeCamera->Open(s);
    ASSERT_TRUE(w->m_WidgetChangeCamera->isVisible());
    Shot(QStringLiteral("walk-camera-order"));
    ExpectClean(w->m_WidgetChangeCamera, QStringLiteral("camera order"));
    w->HideHelpAndCameraOrder();
    w->HideSystemPara();
}

// Runs the whole walk once in each of the languages 0 and 1, with the language's name in the name
// of the test.
INSTANTIATE_TEST_SUITE_P(Languages, Walk, ::testing::Values(0, 1), KitTest::LanguageName);

}  // namespace
