// The command panel: its two size sets, rows and wiring, the logo, the
// show/hide modes, the manual-trigger controls and their combo, the hide timer.

#include "panelrig.h"

#include "core/lanstr.h"
#include "kit/fitbutton.h"
#include "kit/kitfont.h"

#include <QDir>
#include <QFile>
#include <QLabel>

// Checks the panel of command buttons, both the window's own `panel` and fresh IndexButton objects
// made over the same window. SetShowFlag stores a wish and ShowHide(mode) applies it: mode 1 to
// the panel, mode 2 to its commands, while mode 0 hides the panel whatever the flag says. The
// manual triggers follow the parameters in gpWPara instead, whatever the mode and flag. A press on
// a view sets the flag, shows the panel and starts a timer that undoes both.
KIT_WINDOW();

namespace {

using KitTest::Large;
using KitTest::Tap;

// P is the width of the panel and of a full row, B the height of a button, y0 the top of row 0 and
// pitch the distance from one row to the next.
struct Geometry {
    int P, B, y0, pitch;
    QRect logo;
};

Geometry Expected()
{
    // Row 5, for example, starts at 110 + 5 * 84 = 530 in the large set and at 50 + 5 * 55 = 325
    // in the small one.
    if (Large())
        return {240, 83, 110, 84, QRect(0, 0, 230, 110)};
    return {120, 50, 50, 55, QRect(0, 0, 120, 50)};
}

class CommandPanel : public PanelRig::Panels
{
};

TEST_F(CommandPanel, MadeBeforeTheSideBarAfterTheStatusBarHiddenWithItsCommandsSetVisible)
{
    const QObjectList kids = w->children();
    const auto at = [&](QObject* o) { return kids.indexOf(o); };
    // indexOf gives -1 for an object that is not a child. Testing the first one is enough, as the
    // two comparisons below then put the others at higher indices.
    EXPECT_GE(at(status), 0);
    EXPECT_LT(at(status), at(panel));
    EXPECT_LT(at(panel), at(bar));

    // A panel as the window makes it: hidden, its commands and logo not.
    IndexButton fresh(w);
    EXPECT_FALSE(fresh.isVisible());
    EXPECT_FALSE(fresh.GetShowFlag());
    EXPECT_FALSE(fresh.m_HideTimer->isActive());
    // A child of a hidden parent is not visible either, so isVisible would tell nothing here;
    // isHidden tells whether the widget itself was hidden.
    for (QWidget* b : {static_cast<QWidget*>(fresh.m_ReturnButton), static_cast<QWidget*>(fresh.m_StartStopButton),
                       static_cast<QWidget*>(fresh.m_SystemParaButton), static_cast<QWidget*>(fresh.m_ReTrainButton),
                       static_cast<QWidget*>(fresh.m_AdjustAreaButton), static_cast<QWidget*>(fresh.m_HelpButton),
                       static_cast<QWidget*>(fresh.m_LogoLabel)})
        EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(fresh.m_StartStopButton->text(), Lan(127));
    fresh.SetShowFlag(true);
    fresh.ShowHide(1);
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_TRUE(fresh.m_ReturnButton->isVisible());
    EXPECT_TRUE(fresh.m_LogoLabel->isVisible());
}

TEST_F(CommandPanel, RowsAndPlacesOfBothSizeSets)
{
    const Geometry g = Expected();
    EXPECT_EQ(panel->geometry(), QRect(gShowW - g.P, 0, g.P, gShowH));
    ASSERT_TRUE(panel->m_HasLogo);
    EXPECT_EQ(panel->m_LogoLabel->geometry(), g.logo);
    EXPECT_TRUE(panel->m_LogoLabel->hasScaledContents());
    // The row counts down from y0 in steps of pitch, and entry is the number of the caption in the
    // language table. Trigger 1 stands above trigger 0.
    const struct {
        ColorButton* b;
        int row, entry;
    } rows[] = {{panel->m_ReturnButton, 0, 126},       {panel->m_StartStopButton, 1, 127},
                {panel->m_SystemParaButton, 2, 215},   {panel->m_ReTrainButton, 3, 129},
                {panel->m_AdjustAreaButton, 4, 130},   {panel->m_HelpButton, 5, 111},
                {panel->m_ManualTrig1Button, 6, 132},  {panel->m_ManualTrig0Button, 7, 131}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.b->geometry(), QRect(0, g.y0 + r.row * g.pitch, g.P, g.B)) << r.entry;
        EXPECT_EQ(r.b->text(), Lan(r.entry));
        EXPECT_EQ(r.b->m_Type, ColorButtonType::Panel);
    }
    // The multi-detection button and its combo take the same row 6 as m_ManualTrig1Button, which
    // works because the cases of kTrigCases do not show them together. In the small set the button
    // keeps 120 - 100 = 20 pixels.
    EXPECT_EQ(panel->m_MuliManualTrigButton->geometry(), QRect(0, g.y0 + 6 * g.pitch, g.P - 100, g.B));
    EXPECT_EQ(panel->m_MuliManualTrigButton->text(), Lan(516));
    EXPECT_EQ(panel->m_TrigCombo->geometry(), QRect(g.P - 100, g.y0 + 6 * g.pitch, 100, g.B));
    EXPECT_EQ(panel->m_TrigCombo->font().pixelSize(), 33);
    EXPECT_TRUE(panel->m_TrigCombo->styleSheet().contains(QStringLiteral("height:%1px").arg(g.B - 10)));
}

// Parameter values and the controls they should show. With snap 0 nothing is shown, MultiDetect
// swaps the two single triggers for the combo and its button, and prod 0 takes away trig1 and
// nothing else.
struct TrigCase {
    const char* name;
    int snap, prod, function;
    // trig1 is checked on m_ManualTrig0Button and trig2 on m_ManualTrig1Button: the numbers here
    // are one higher than in the member names.
    bool trig1, trig2, multi;
};
KIT_ROW_PRINTER(TrigCase)

const TrigCase kTrigCases[] = {
    {"Off", 0, 1, SystemFunction::Standard, false, false, false},
    {"OffMulti", 0, 1, SystemFunction::MultiDetect, false, false, false},
    {"Standard", 1, 1, SystemFunction::Standard, true, true, false},
    {"StandardWithoutProductDetection", 1, 0, SystemFunction::Standard, false, true, false},
    {"TwoColor", 1, 1, SystemFunction::TwoColor, true, true, false},
    {"Multi", 1, 1, SystemFunction::MultiDetect, false, false, true},
    {"MultiWithoutProductDetection", 1, 0, SystemFunction::MultiDetect, false, false, true},
};

class ManualTriggers : public ::testing::WithParamInterface<TrigCase>, public CommandPanel
{
};

TEST_P(ManualTriggers, VisibleByTheParametersInEveryMode)
{
    const TrigCase& c = GetParam();
    gpWPara->m_SnapShot = c.snap;
    gpWPara->m_EnableProdDetect = c.prod;
    gpWPara->m_SystemFunction = c.function;
    // Neither mode nor flag may matter, so each case runs through all 4 * 2 combinations. isHidden
    // is asked because the panel around the buttons is itself hidden in some of them.
    for (int mode : {0, 1, 2, 3}) {
        for (bool flag : {false, true}) {
            panel->SetShowFlag(flag);
            panel->ShowHide(mode);
            EXPECT_EQ(!panel->m_ManualTrig0Button->isHidden(), c.trig1) << mode;
            EXPECT_EQ(!panel->m_ManualTrig1Button->isHidden(), c.trig2) << mode;
            EXPECT_EQ(!panel->m_TrigCombo->isHidden(), c.multi) << mode;
            EXPECT_EQ(!panel->m_MuliManualTrigButton->isHidden(), c.multi) << mode;
        }
    }
}

KIT_TABLE(ManualTriggers, kTrigCases);

TEST_F(CommandPanel, ModesShowAndHideThePanelAndItsCommands)
{
    // Counts which of the six commands and the logo are not hidden themselves, so the number does
    // not depend on the panel being visible.
    auto commands = [&]() {
        int shown = 0;
        for (QWidget* b : {static_cast<QWidget*>(panel->m_ReturnButton), static_cast<QWidget*>(panel->m_StartStopButton),
                           static_cast<QWidget*>(panel->m_SystemParaButton), static_cast<QWidget*>(panel->m_ReTrainButton),
                           static_cast<QWidget*>(panel->m_AdjustAreaButton), static_cast<QWidget*>(panel->m_HelpButton),
                           static_cast<QWidget*>(panel->m_LogoLabel)})
            shown += b->isHidden() ? 0 : 1;
        return shown;
    };
    panel->SetShowFlag(true);
    panel->ShowHide(1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(commands(), 7);
    panel->SetShowFlag(false);
    // Mode 2 with the flag cleared hides the seven children but leaves the empty panel standing.
    panel->ShowHide(2);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(commands(), 0);
    panel->ShowHide(3);   // changes none of these
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(commands(), 0);
    // Mode 1 applies the same cleared flag to the panel itself.
    panel->ShowHide(1);
    EXPECT_FALSE(panel->isVisible());
    panel->SetShowFlag(true);
    panel->ShowHide(2);
    EXPECT_EQ(commands(), 7);
    // Mode 0 hides the panel although the flag is set, and leaves the flag as it is.
    panel->ShowHide(0);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(commands(), 7);
    EXPECT_TRUE(panel->GetShowFlag());
}

TEST_F(CommandPanel, APressOnAViewShowsItAndTheHideTimerHidesIt)
{
    w->m_CurCammer = 0;
    w->ChangeCammer();
    // Calling the timer's slot directly gives a hidden panel to start from, so that the press
    // below has something to show.
    panel->SlotShowHideTimeout();
    ASSERT_FALSE(panel->isVisible());
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->GetShowFlag());
    EXPECT_TRUE(panel->m_HideTimer->isActive());
    EXPECT_EQ(panel->m_HideTimer->interval(), 120000);
    // Two minutes without a press on a view.
    panel->m_HideTimer->setInterval(30);
    // The interval was cut from 120000 to 30 ms, so the wait should end long before the 2 seconds.
    // The slot has to clear the flag and stop the timer as well, which the next two checks cover.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 2000);
    EXPECT_FALSE(panel->GetShowFlag());
    EXPECT_FALSE(panel->m_HideTimer->isActive());
}

TEST_F(CommandPanel, TheComboListsTheConfiguredDetections)
{
    for (int n : {1, 2, 5, 8}) {
        gpWPara->m_DetectNum = n;
        panel->ResetComboChooseManualTrig();
        // The n entries start at Lan(477); with n = 8 the last one is Lan(484).
        ASSERT_EQ(panel->m_TrigCombo->count(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(panel->m_TrigCombo->itemText(i), Lan(477 + i));
    }
    gpWPara->m_DetectNum = 5;
    panel->ResetComboChooseManualTrig();
    EXPECT_EQ(panel->m_TrigCombo->itemText(0), QStringLiteral("一次"));
    panel->m_TrigCombo->setCurrentIndex(3);
    EXPECT_EQ(panel->CurChooseTrig(), 3);
    // Refilling the list drops the choice of 3 and returns to entry 0, so an old choice cannot
    // point beyond a shorter list.
    panel->ResetComboChooseManualTrig();
    EXPECT_EQ(panel->CurChooseTrig(), 0);
}

TEST_F(CommandPanel, WithoutALogoFileThereIsNoLabelAndTheRowsStayInPlace)
{
    // The constructor looks for the logo files, so both must be away while `bare` is made. The PNG
    // goes back right afterwards, because other tests expect the panel to have a logo.
    ASSERT_TRUE(QDir(QStringLiteral("images")).rename(QStringLiteral("logo2.png"), QStringLiteral("away.png")));
    QFile::remove(QStringLiteral("images/logo2.bmp"));
    IndexButton bare(w);
    QDir(QStringLiteral("images")).rename(QStringLiteral("away.png"), QStringLiteral("logo2.png"));
    EXPECT_FALSE(bare.m_HasLogo);
    EXPECT_EQ(bare.m_LogoLabel, nullptr);
    EXPECT_TRUE(bare.findChildren<QLabel*>().isEmpty());
    const Geometry g = Expected();
    EXPECT_EQ(bare.m_ReturnButton->y(), g.y0);
    bare.SetShowFlag(false);
    // Both modes have to cope with the null m_LogoLabel. Mode 2 hides the commands, and mode 0
    // brings them back under the hidden panel.
    bare.ShowHide(2);
    bare.ShowHide(0);
    EXPECT_FALSE(bare.m_ReturnButton->isHidden());

    // A BMP logo comes before the PNG one.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QStringLiteral("images/logo2.bmp")));
    IndexButton bmp(w);
    // Removed ahead of the ASSERT, which could otherwise end the test and leave the file for later
    // ones.
    QFile::remove(QStringLiteral("images/logo2.bmp"));
    ASSERT_TRUE(bmp.m_HasLogo);
    // Both files were present, so the size of 40 x 20 shows that the red BMP was the one loaded.
    EXPECT_EQ(bmp.m_LogoPixmap->size(), QSize(40, 20));
}

TEST_F(CommandPanel, ButtonsReachTheirSlots)
{
    // With the password off no login comes between a tap and its effect; the other three
    // parameters make both single triggers visible.
    gpWPara->m_IsPswUsed = 0;
    gpWPara->m_SnapShot = 1;
    gpWPara->m_EnableProdDetect = 1;
    gpWPara->m_SystemFunction = SystemFunction::Standard;
    panel->SetShowFlag(true);
    panel->ShowHide(1);

    // Multi-screen: all views.
    w->m_CurCammer = 0;
    w->ChangeCammer();
    Tap(panel->m_ReturnButton);
    // The index numCamera, one past the last view, stands for all views.
    EXPECT_EQ(w->m_CurCammer, numCamera);

    // Start/stop with its caption.
    Answer(QDialog::Accepted);
    Tap(panel->m_StartStopButton);
    EXPECT_EQ(w->m_DetectState, DetectState::Stopped);
    EXPECT_EQ(panel->m_StartStopButton->text(), Lan(136));
    // value(0) gives an empty string when nothing was asked, so a missing question fails the
    // comparison instead of reading beyond the list.
    EXPECT_EQ(asked.value(0), Lan(140));
    Tap(panel->m_StartStopButton);
    EXPECT_EQ(w->m_DetectState, DetectState::Detecting);
    EXPECT_EQ(panel->m_StartStopButton->text(), Lan(127));

    // The manual triggers.
    Tap(panel->m_ManualTrig1Button);
    EXPECT_EQ(w->m_ManualTrigDetect, 1);
    Tap(panel->m_ManualTrig0Button);
    // Trigger 1 was tapped first, so this 0 cannot be a left-over from before the taps.
    EXPECT_EQ(w->m_ManualTrigDetect, 0);

    // Area Settings opens the area page.
    panel->SetShowFlag(true);
    panel->ShowHide(1);
    Tap(panel->m_AdjustAreaButton);
    // Opening the area page exchanges the command panel and the status bar for the side bar.
    EXPECT_EQ(w->m_PageState, PageState::AreaAdjust);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(status->isVisible());
}

// Screenshots of the panel over the views, both languages, manual triggers
// on and in multi-detection.
class PanelShots : public ::testing::WithParamInterface<int>, public CommandPanel
{
};

TEST_P(PanelShots, LooksFinished)
{
    // Set before `shown` is made, because the constructor already fills in the captions.
    gLan = GetParam();
    gpWPara->m_SnapShot = 1;
    gpWPara->m_EnableProdDetect = 1;
    w->m_CurCammer = 0;
    w->ChangeCammer();
    for (int f : {SystemFunction::Standard, SystemFunction::MultiDetect}) {
        gpWPara->m_SystemFunction = f;
        gpWPara->m_DetectNum = 3;
        IndexButton shown(w);
        shown.SetShowFlag(true);
        shown.ShowHide(1);
        // Lifts the fresh panel above its siblings, the window's own command panel among them, so
        // that the picture shows this one.
        shown.raise();
        QCoreApplication::processEvents();
        const QRect area = shown.geometry().adjusted(-20, 0, 0, 0);
        KitTest::Shot(w, f == SystemFunction::Standard ? QStringLiteral("panel") : QStringLiteral("panel-multi"), area);
        // Each caption fits its button at a readable size (the small
        // screen's "Manual Trig" is 20 pixels wide).
        for (auto* b : shown.findChildren<FitButton*>()) {
            if (b->isHidden() || b->width() < 100)
                continue;
            const QFont font = KitFont(QStringLiteral("wqy-microhei"), b->FittedPoints());
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(b->text()), b->width()) << b->text().toStdString();
            // A caption could be made to fit by shrinking its font alone, so a least size is
            // checked too.
            EXPECT_GE(b->FittedPoints(), Large() ? 24 : 12) << b->text().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelShots, ::testing::Values(0, 1), KitTest::LanguageName);

}  // namespace
