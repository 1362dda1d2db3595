// The multi-detection step dialog and the I/O function-name page: the
// ordering rule, the trigger chain, count changes, Confirm, the captions from
// the function assignment, and every control on the screen in each class.

#include "../kit/kittest.h"

#include "kit/edit.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "kit/checkbox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "settings/customionamewidget.h"
#include "settings/iowidget.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"

#include <QLabel>
#include <QSignalSpy>

// Exercises the dialog that assigns detections to steps and the page that assigns functions to
// inputs and outputs. The dialog is built from gpWPara and then works on arrays of its own;
// Confirm writes those to gpWParaBak and leaves gpWPara as it was. A test therefore fills gpWPara
// first, calls Make, and only then moves boxes and combos. The name page comes after the dialog,
// because it loads from that dialog's arrays and relabels its rows. In a step array the index is
// the detection and the value its step, with -1 for none.
KIT_WINDOW();

namespace {

// A tick pattern of rows 0..n-1, detections 0..n-1: "x" ticked, "-" free,
// "." disabled, rows joined by "|".
QString Ticks(IOWidget* w, int n)
{
    QStringList rows;
    for (int r = 0; r < n; ++r) {
        QString s;
        for (int d = 0; d < n; ++d) {
            CheckBox* b = w->m_Rows[r]->m_DetectBox[d];
            // The tick is tested before checkability, so a ticked box reads "x" whatever its other
            // state. Disabled means not checkable here; isEnabled() is not consulted.
            s += b->isChecked() ? QLatin1Char('x') : b->isCheckable() ? QLatin1Char('-') : QLatin1Char('.');
        }
        rows << s;
    }
    return rows.join('|');
}

QStringList Items(ComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// Looks the name up in the current language, so an expected caption has to be computed after Make
// has set gLan.
QString In(int value)
{
    return QString::fromUtf8(gInName[value][gLan]);
}

QString Out(int value)
{
    return QString::fromUtf8(gOutName[value][gLan]);
}

// Holds the dialogs in QPointers, which turn null when a parent deletes its child. That lets Make
// and TearDown delete names, settings and dialog in a row on both screen classes without deleting
// one twice.
class StepTest : public ::testing::Test, protected KitTest::KitFixture
{
protected:
    void SetUp() override
    {
        Begin(0);
        // Taken before the changes below, so TearDown can put both records back and a test can
        // still compare with the assignment the window started with.
        saved = *gpWPara;
        *gpWParaBak = *gpWPara;
        gpWPara->m_SystemFunction = SystemFunction::MultiDetect;
        gpWParaBak->m_SystemFunction = SystemFunction::MultiDetect;
        // Starts from no step assigned, the triggers all on input 0 and an identity assignment:
        // input k has function k and output k has function k. An expected caption can then be
        // written as In(k) or Out(k).
        for (int i = 0; i < 8; ++i) {
            gpWPara->m_DetectStep[i] = -1;
            gpWPara->m_StepTrigIn[i] = 0;
            gpWPara->m_StepCutMode[i] = StepCutMode::CutAll;
            gpWPara->m_InputFunc[i] = i;
            gpWPara->m_OutputFunc[i] = i;
        }
        gpWPara->m_DetectNum = 3;
    }
    void TearDown() override
    {
        // The name page goes first because it refers to both the dialog and the settings screen.
        delete names;
        delete settings;   // takes the dialog with it on large screens
        delete dialog;
        gpWin->m_WizardParaWidget->m_IOWidget = screenDialog;
        *gpWPara = saved;
        *gpWParaBak = saved;
        End();
    }
    // The settings screen as it sits on the window, and its step dialog.
    IOWidget* Make(int lan = 0)
    {
        // The language is set before any widget is built, since captions are taken from it.
        gLan = lan;
        // Clears away what an earlier Make left, so a test may call Make once per case in a loop.
        delete names;
        delete settings;
        // On small screens the dialog hangs on the window instead of on settings, so deleting
        // settings does not remove it. On large screens the pointer is already null here and the
        // delete does nothing.
        delete dialog;
        settings = new QWidget(gpWin);
        if (KitTest::Large())
            settings->setGeometry(gShowW / 2 - 900, gShowH / 2 - 475, 1800, 950);
        else
            settings->setGeometry(gShowW / 2 - 350, gShowH / 2 - 250, 700, 500);
        settings->show();
        dialog = new IOWidget(settings);
        // The name page edits the settings screen's step dialog: this one.
        if (!screenDialog)
            screenDialog = gpWin->m_WizardParaWidget->m_IOWidget;
        gpWin->m_WizardParaWidget->m_IOWidget = dialog;
        return dialog;
    }
    // Call Make first: the page picks up the step dialog that the window's settings screen points
    // to at this moment. It is left hidden, and a test shows it with Open.
    CustomIONameWidget* MakeNames()
    {
        names = new CustomIONameWidget(gpWin);
        names->init();
        names->hide();
        return names;
    }
    // Sets the box directly, without a mouse event. Where a refused click is the point, the tests
    // use KitTest::Tap instead.
    void Tick(int row, int d, bool on) { dialog->m_Rows[row]->m_DetectBox[d]->setChecked(on); }

    WizardPara saved;
    QPointer<QWidget> settings;
    QPointer<IOWidget> dialog;
    QPointer<CustomIONameWidget> names;
    // Filled by the first Make only, so a second Make does not mistake a test's dialog for the
    // window's own.
    IOWidget* screenDialog = nullptr;
};

TEST_F(StepTest, TheOrderingRuleTickByTick)
{
    IOWidget* w = Make();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->m_DetectNum, 3);
    EXPECT_EQ(Ticks(w, 3), "---|---|---");
    Tick(0, 1, true);
    // With detection 1 in step 0, later steps can take only detections after it, so detections 0
    // and 1 are disabled in rows 1 and 2.
    EXPECT_EQ(Ticks(w, 3), "-x-|..-|..-");
    Tick(1, 2, true);
    // Detection 2 now belongs to step 1, which disables it in row 0. It is also the last
    // detection, so row 2 has nothing left to take.
    EXPECT_EQ(Ticks(w, 3), "-x.|..x|...");
    Tick(0, 1, false);
    // Freeing detection 1 opens detections 0 and 1 again in rows 0 and 1. Row 2 stays closed,
    // because the last detection is still taken by the step before it.
    EXPECT_EQ(Ticks(w, 3), "--.|--x|...");
    EXPECT_EQ(w->m_DetectStep[1], -1);
    EXPECT_EQ(w->m_DetectStep[2], 1);
    // Disabled boxes are grey, free ones yellow.
    EXPECT_EQ(w->m_Rows[2]->m_DetectBox[0]->palette().color(QPalette::WindowText), QColor(Qt::gray));
    EXPECT_EQ(w->m_Rows[1]->m_DetectBox[0]->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    // A disabled box cannot be ticked.
    KitTest::Tap(w->m_Rows[2]->m_DetectBox[1]);
    EXPECT_FALSE(w->m_Rows[2]->m_DetectBox[1]->isChecked());
    // Reset: every box free and unticked, every step gone, triggers and cut modes kept.
    w->m_Rows[1]->m_CutModeCombo->setCurrentIndex(StepCutMode::NotCut);
    KitTest::Tap(w->m_ResetButton);
    EXPECT_EQ(Ticks(w, 3), "---|---|---");
    // All eight entries are checked although three detections show, so a reset that stopped at the
    // count would fail here.
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(w->m_DetectStep[d], -1) << d;
    EXPECT_EQ(w->m_StepCutMode[1], StepCutMode::NotCut);
}

TEST_F(StepTest, EachStepsTriggerListStartsAtThePreviousTrigger)
{
    gpWPara->m_DetectNum = 5;
    gpWPara->m_StepTrigIn[1] = 1;
    IOWidget* w = Make();
    EXPECT_EQ(Items(w->m_Rows[0]->m_TrigCombo), (QStringList{In(0), In(1), In(2), In(3), In(4)}));
    // Step 0 triggers on input 0, so the saved trigger 1 of step 1 is allowed and kept.
    EXPECT_EQ(w->m_Rows[1]->m_TrigIn, 1);
    w->m_Rows[0]->m_TrigCombo->setCurrentIndex(3);
    EXPECT_EQ(w->m_Rows[0]->m_TrigIn, 3);
    // The list of step 1 now begins at input 3. Its old trigger 1 lies below that, so it is raised
    // to 3.
    EXPECT_EQ(Items(w->m_Rows[1]->m_TrigCombo), (QStringList{In(3), In(4)}));
    EXPECT_EQ(w->m_Rows[1]->m_TrigIn, 3);
    // A combo index counts from the row's first input: index 0 stands for input 3 here, and index
    // 1 in row 2 below stands for 3 + 1 = 4.
    EXPECT_EQ(w->m_Rows[1]->m_TrigCombo->currentIndex(), 0);
    for (int r = 2; r < 8; ++r) {
        EXPECT_EQ(w->m_Rows[r]->m_FirstInput, 3) << r;
        EXPECT_EQ(w->m_Rows[r]->m_TrigIn, 3) << r;
    }
    // A later step's trigger above it stays, and the chain goes on from there.
    w->m_Rows[2]->m_TrigCombo->setCurrentIndex(1);
    EXPECT_EQ(w->m_Rows[2]->m_TrigIn, 4);
    EXPECT_EQ(w->m_Rows[1]->m_TrigIn, 3);
    EXPECT_EQ(Items(w->m_Rows[3]->m_TrigCombo), QStringList{In(4)});
}

TEST_F(StepTest, LoweringTheCountClearsTheStepsThatNoLongerShow)
{
    gpWPara->m_DetectNum = 5;
    // Detections 0 and 1 go to step 0, 2 to step 1, 3 to step 3 and 4 to step 4. Step 2 is left
    // empty on purpose, which gives a row without a tick between used ones.
    const int steps[8] = {0, 0, 1, 3, 4, -1, -1, -1};
    std::copy(std::begin(steps), std::end(steps), gpWPara->m_DetectStep);
    IOWidget* w = Make();
    EXPECT_EQ(Ticks(w, 5), "xx...|..x..|.....|...x.|....x");
    // The list of counts starts at 2, so index 1 selects 3 detections.
    w->m_DetectNumCombo->setCurrentIndex(1);
    EXPECT_EQ(w->m_DetectNum, 3);
    // isVisibleTo asks whether a row would show if the dialog did. The dialog has not been opened,
    // so isVisible would be false for each row.
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(w->m_Rows[r]->isVisibleTo(w), r < 3) << r;
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(w->m_Rows[0]->m_DetectBox[d]->isVisibleTo(w->m_Rows[0]), d < 3) << d;
    EXPECT_EQ(Ticks(w, 3), "xx.|..x|...");
    // Detections 3 and 4 fall outside the new count and lose steps 3 and 4, while detections 0 to
    // 2 keep theirs.
    const int expect[8] = {0, 0, 1, -1, -1, -1, -1, -1};
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(w->m_DetectStep[d], expect[d]) << d;
}

TEST_F(StepTest, ConfirmWantsAStepForTheLastDetection)
{
    IOWidget* w = Make();
    w->Open();
    EXPECT_TRUE(w->isVisible());
    QSignalSpy caption(w, &IOWidget::SigResetReCheck1Text);
    QSignalSpy page(w, &IOWidget::SigDoChangePage);
    // Steps the dialog holds for detections beyond the count stay as they are.
    w->m_DetectStep[5] = 4;
    Tick(0, 0, true);
    Tick(0, 1, true);
    QStringList told;
    // Answers the message box in place of a user and keeps its text. The hook captures a local
    // list by reference, so it has to be cleared before that list goes out of scope.
    ModalHook::set([&](QDialog*, const QString& text) {
        told << text;
        return QDialog::Accepted;
    });
    const WizardPara before = *gpWParaBak;
    KitTest::Tap(w->m_OkButton);
    // Detections 0 and 1 have a step but detection 2, the last of three, has none. Confirm shows
    // the message, stays open, writes nothing and asks for no page change.
    EXPECT_EQ(told, QStringList{Lan(512)});
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(*gpWParaBak == before);
    EXPECT_EQ(page.count(), 0);

    Tick(1, 2, true);
    w->m_Rows[1]->m_CutModeCombo->setCurrentIndex(StepCutMode::CutSelf);
    KitTest::Tap(w->m_OkButton);
    ModalHook::set({});
    // Still one message, the one from the first attempt: the second Confirm went through without
    // asking.
    EXPECT_EQ(told.size(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(gpWParaBak->m_DetectNum, 3);
    const int steps[8] = {0, 0, 1, -1, -1, 4, -1, -1};
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(gpWParaBak->m_DetectStep[d], steps[d]) << d;
    EXPECT_EQ(gpWParaBak->m_StepCutMode[1], StepCutMode::CutSelf);
    EXPECT_EQ(gpWParaBak->m_StepCutMode[0], StepCutMode::CutAll);
    // Nothing reaches the record in force before the settings are confirmed.
    EXPECT_EQ(gpWPara->m_DetectStep[0], -1);
    ASSERT_EQ(caption.count(), 1);
    EXPECT_EQ(caption[0][0].toString(), Lan(511).arg(Lan(479)));
    EXPECT_EQ(page.count(), 1);

    // Outside MultiDetect in force the caption stays.
    gpWPara->m_SystemFunction = SystemFunction::Standard;
    // The test leaves gpWParaBak on MultiDetect, so it is the function in gpWPara that decides
    // about the caption. The page change is signalled all the same, which brings its count to 2.
    w->Open();
    KitTest::Tap(w->m_OkButton);
    EXPECT_EQ(caption.count(), 1);
    EXPECT_EQ(page.count(), 2);
}

TEST_F(StepTest, TheDefaultsTickEveryDetectionInTheFirstStep)
{
    gpWPara->m_DetectNum = 2;
    for (int d = 0; d < 8; ++d)
        gpWPara->m_DetectStep[d] = 0;
    IOWidget* w = Make();
    EXPECT_EQ(w->m_DetectNumCombo->currentIndex(), 0);
    // The hidden detections 2..7 are ticked in step 0 too.
    EXPECT_EQ(Ticks(w, 2), "xx|..");
    for (int d = 0; d < 8; ++d)
        EXPECT_TRUE(w->m_Rows[0]->m_DetectBox[d]->isChecked()) << d;
    // Once detection 1, the last of two, is free again, step 1 may take it. Detection 0 stays in
    // step 0, so it remains disabled in row 1.
    Tick(0, 1, false);
    EXPECT_EQ(Ticks(w, 2), "x-|.-");
}

TEST_F(StepTest, ASavedAssignmentLoadsBackExactly)
{
    struct Case {
        int n;
        int steps[8];
        const char* ticks;
    };
    // Detections beyond the count keep the default step 0 they were saved with.
    const Case cases[] = {
        {2, {0, 1, 0, 0, 0, 0, 0, 0}, "x.|.x"},
        {3, {0, 1, 1, 0, 0, 0, 0, 0}, "x..|.xx|..."},
        {3, {0, 1, 2, 0, 0, 0, 0, 0}, "x..|.x.|..x"},
        {4, {0, 0, 1, 2, -1, -1, -1, -1}, "xx..|..x.|...x|...."},
    };
    // Each case goes from record to boxes to Confirm and back. For {0, 0, 1, 2} with count 4,
    // detections 0 and 1 tick row 0, detection 2 row 1 and detection 3 row 2, and row 3 stays
    // empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        gpWPara->m_DetectNum = c.n;
        std::copy(std::begin(c.steps), std::end(c.steps), gpWPara->m_DetectStep);
        IOWidget* w = Make();
        EXPECT_EQ(Ticks(w, c.n), QString::fromLatin1(c.ticks));
        for (int d = 0; d < 8; ++d)
            EXPECT_EQ(w->m_DetectStep[d], c.steps[d]) << d;
        QStringList told;
        ModalHook::set([&](QDialog*, const QString& text) {
            told << text;
            return QDialog::Accepted;
        });
        w->Open();
        KitTest::Tap(w->m_OkButton);
        ModalHook::set({});
        // The last detection of each case has a step, so Confirm has nothing to ask about.
        EXPECT_TRUE(told.isEmpty()) << told.join(", ").toStdString();
        EXPECT_FALSE(w->isVisible());
        for (int d = 0; d < 8; ++d)
            EXPECT_EQ(gpWParaBak->m_DetectStep[d], c.steps[d]) << d;
    }
}

TEST_F(StepTest, CaptionsFollowTheFunctionsOfTheOutputsReleased)
{
    gpWPara->m_DetectNum = 8;
    IOWidget* w = Make(1);
    for (int r = 0; r < 8; ++r) {
        // The last detection releases custom output 0 (physical output 1), the others d + 1.
        EXPECT_EQ(w->m_Rows[r]->m_DetectBox[7]->text(), Out(0)) << r;
        // The outputs are shifted by one and wrap at the count: detection 0 shows output 1,
        // detection 6 output 7, and detection 7, the last of eight, comes round to output 0.
        EXPECT_EQ(w->m_Rows[r]->m_DetectBox[0]->text(), Out(1)) << r;
        EXPECT_EQ(w->m_Rows[r]->m_DetectBox[6]->text(), Out(7)) << r;
    }
    EXPECT_EQ(Items(w->m_Rows[0]->m_CutModeCombo), (QStringList{"Cut All", "Cut self", "Not Cut"}));
    EXPECT_EQ(Items(w->m_DetectNumCombo).value(6), QStringLiteral("8 times"));
}

TEST_F(StepTest, TheNamePageAssignsFunctionsAndRelabelsTheSteps)
{
    IOWidget* w = Make(1);
    gpWPara->m_InputFunc[2] = 7;
    CustomIONameWidget* p = MakeNames();
    EXPECT_EQ(p->m_IOWidget, w);
    EXPECT_EQ(p->m_SettingsWidget, settings.data());
    EXPECT_FALSE(p->isVisible());
    // Loaded from the dialog's own arrays, not from the record.
    EXPECT_EQ(p->m_InputCombo[2]->currentIndex(), 2);
    EXPECT_EQ(Items(p->m_InputCombo[0]).value(0), QStringLiteral("Mol op"));
    EXPECT_EQ(Items(p->m_InputCombo[0]).value(15), QStringLiteral("Neu C O"));
    EXPECT_EQ(p->m_InputCombo[0]->count(), 16);
    EXPECT_EQ(Items(p->m_OutputCombo[0]).value(0), QStringLiteral("Al clam"));
    EXPECT_EQ(Items(p->m_OutputCombo[0]).value(13), QStringLiteral("Mac mov"));
    EXPECT_EQ(p->m_OutputCombo[0]->count(), 14);
    // The shown number is the index plus 2: label 1 reads 3, and output label 2 reads 4.
    EXPECT_EQ(p->m_InputLabel[1]->text(), QStringLiteral("Input 3"));
    EXPECT_EQ(p->m_OutputLabel[2]->text(), QStringLiteral("Output 4"));

    p->Open();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(p->isVisible());
    // Centred on the window.
    EXPECT_NEAR(p->geometry().center().x(), gpWin->rect().center().x(), 1);
    EXPECT_NEAR(p->geometry().center().y(), gpWin->rect().center().y(), 1);
    p->m_InputCombo[1]->setCurrentIndex(InputFunction::CoreAIn);
    p->m_OutputCombo[0]->setCurrentIndex(OutputFunction::RobotMove);
    KitTest::Tap(p->m_OkButton);
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(settings->isVisible());
    // Confirm stores the choice twice, in the open dialog and in gpWParaBak. gpWPara still holds
    // 1, the value from SetUp.
    EXPECT_EQ(w->m_InputFunc[1], InputFunction::CoreAIn);
    EXPECT_EQ(gpWParaBak->m_InputFunc[1], InputFunction::CoreAIn);
    EXPECT_EQ(gpWParaBak->m_OutputFunc[0], OutputFunction::RobotMove);
    EXPECT_EQ(gpWPara->m_InputFunc[1], 1);
    // At once, before the settings are confirmed.
    for (int r = 0; r < 3; ++r) {
        // With three detections it is detection 2 that wraps round to output 0, so this box takes
        // the name just given to that output.
        EXPECT_EQ(w->m_Rows[r]->m_DetectBox[2]->text(), QStringLiteral("Mac mov")) << r;
        // Item 1 is input 1 only in a row whose list starts at input 0; in another row it would be
        // a later input.
        if (w->m_Rows[r]->m_FirstInput == 0) {
            EXPECT_EQ(w->m_Rows[r]->m_TrigCombo->itemText(1), QStringLiteral("Neu A I")) << r;
        }
    }
    // Shown again it keeps the confirmed choice.
    p->Open();
    EXPECT_EQ(p->m_InputCombo[1]->currentIndex(), InputFunction::CoreAIn);
}

// The window made the name page at start, loaded from the assignment in
// force, and keeps it and the camera reordering page hidden until asked for.
TEST_F(StepTest, TheWindowMakesTheNamePageHidden)
{
    CustomIONameWidget* p = gpWin->m_CustomIONameWidget;
    ASSERT_NE(p, nullptr);
    ASSERT_NE(gpWin->m_WidgetChangeCamera, nullptr);
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(gpWin->m_WidgetChangeCamera->isVisible());
    EXPECT_FALSE(gpWin->CameraOrderOrIONameVisible());
    for (int k = 0; k < 8; ++k) {
        // Compared with saved, because SetUp has since overwritten gpWPara with the identity
        // assignment while the page was loaded earlier.
        EXPECT_EQ(p->m_InputCombo[k]->currentIndex(), saved.m_InputFunc[k]) << k;
        EXPECT_EQ(p->m_OutputCombo[k]->currentIndex(), saved.m_OutputFunc[k]) << k;
    }
    p->show();
    EXPECT_TRUE(gpWin->CameraOrderOrIONameVisible());
    p->hide();
    gpWin->m_WidgetChangeCamera->show();
    EXPECT_TRUE(gpWin->CameraOrderOrIONameVisible());
    gpWin->m_WidgetChangeCamera->hide();
}

// Every control lies on the screen, the dialogs scaled as a whole where the
// screen is smaller than they are.
class StepShots : public StepTest, public ::testing::WithParamInterface<int>
{
};

// Maps each control into gpWin and compares it with the screen rectangle, so top must lie inside
// gpWin and the window must start at the screen's corner.
void ExpectOnScreen(QWidget* top, const char* what)
{
    const QRect screen(0, 0, gShowW, gShowH);
    const QList<QWidget*> all = top->findChildren<QWidget*>();
    int seen = 0;
    for (QWidget* c : all) {
        // The list view and container of a combo's popup are placed by the combo when it opens, so
        // their resting position means nothing here.
        if (!c->isVisibleTo(top) || c->inherits("QListView") || c->parentWidget()->inherits("QComboBoxPrivateContainer"))
            continue;
        const QRect r(c->mapTo(gpWin, QPoint(0, 0)), c->size());
        EXPECT_TRUE(screen.contains(r)) << what << " " << c->metaObject()->className() << " at "
                                        << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        ++seen;
    }
    // Without this, a dialog with no visible children would pass.
    EXPECT_GT(seen, 0) << what;
}

TEST_P(StepShots, EveryControlOnTheScreen)
{
    gpWPara->m_DetectNum = 8;
    const int steps[8] = {0, 0, 1, 1, 2, 3, 3, 4};
    std::copy(std::begin(steps), std::end(steps), gpWPara->m_DetectStep);
    // Triggers run 0, 1, 2, 3, 4, 4, 4, 4. They must not fall from one step to the next, or the
    // dialog would raise them while loading.
    for (int r = 0; r < 8; ++r)
        gpWPara->m_StepTrigIn[r] = r < 5 ? r : 4;
    gpWPara->m_StepCutMode[2] = StepCutMode::NotCut;
    IOWidget* w = Make(GetParam());
    w->Open();
    ExpectOnScreen(w, "steps");
    // On a small screen the dialog covers the window and its fonts shrink with it; on a large one
    // it keeps its full size inside the settings screen, so exact positions can be checked.
    if (!KitTest::Large()) {
        EXPECT_EQ(w->parentWidget(), gpWin);
        EXPECT_EQ(w->geometry(), QRect(0, 0, gShowW, gShowH));
        EXPECT_LT(w->m_Rows[0]->m_TrigCombo->font().pixelSize(), 28);
    } else {
        EXPECT_EQ(w->parentWidget(), settings.data());
        EXPECT_EQ(w->size(), QSize(1800, 950));
        EXPECT_EQ(w->m_OkButton->geometry(), QRect(1550, 855, 200, 75));
        EXPECT_EQ(w->m_Rows[3]->pos(), QPoint(30, 310));
    }
    KitTest::Shot(gpWin, QStringLiteral("steps"));

    w->hide();
    CustomIONameWidget* p = MakeNames();
    p->Open();
    ExpectOnScreen(p, "names");
    if (KitTest::Large()) {
        EXPECT_EQ(p->m_InputCombo[0]->size(), QSize(180, 60));
    }
    KitTest::Shot(gpWin, QStringLiteral("ionames"));
}
// The parameter is the language number that the test hands to Make.
KIT_LANGUAGES(StepShots);

}  // namespace
