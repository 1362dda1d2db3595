// The settings screen's service buttons on the running window: the system
// actions with each question answered yes and no, the parameter groups, the
// USB export and the signed update, all in the sandbox.

#include "settingsrig.h"
#include "signedarchive.h"

#include "core/archivewriter.h"
#include "core/systemfuncs.h"
#include "core/updatepackage.h"
#include "core/wizardpara.h"
#include "kit/choosecalinumwidget.h"
#include "kit/cslider.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/edit.h"
#include "kit/editbox.h"
#include "kit/filechooser.h"
#include "kit/modifytimewidget.h"
#include "platform/sysaction.h"
#include "settings/iowidget.h"
#include "settings/paragroups.h"
#include "settings/widgetchangecamera.h"
#include "settings/customionamewidget.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <functional>

// Drives the buttons of a live settings widget and checks what each tap leaves behind: the boxes
// shown, the lines in the action log, the new operation-log rows and the files on disk. The base
// fixture installs a hook that answers every modal box from a scripted list and notes its text;
// derived fixtures add parameter-group folders, then a mounted stick with test images, then a
// signed archive. The tests share the window, its databases and global settings, so these are
// saved before a test and put back after it. Actions that reboot close the databases, which have
// to be reopened before the window's queries are used again.
KIT_WINDOW();

namespace {

// Creates the parent folders and replaces any previous content. The assertion returns from this
// helper only: after a failed open the calling test carries on with a recorded failure.
void WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// A file that can't be opened reads as "<missing>", so an expectation can tell it apart from a
// file that exists but is empty.
QByteArray Read(const QString& path)
{
    ArchiveWriter::Flush();   // what the archive's writer was handed lands first
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString Sandbox(const QString& rel)
{
    return TestEnv::sandbox() + QLatin1Char('/') + rel;
}

// Returns the text of every operation-log row. Callers depend on new entries coming after the old
// ones, since they skip rows by count.
QStringList Records()
{
    return TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT remarks FROM RECORD"));
}

class Services : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The globals are copied before anything below changes them, so that TearDown can hand the
        // next test the same state.
        saved = *gpWPara;
        savedDNum = gDNum;
        savedCameras = numCamera;
        // The tests read actions.log after a reboot or power-off action, so such an action must
        // not end the test process.
        SysAction::setEndProcessOnShutdown(false);
        // Leftovers of an earlier test would otherwise count as this test's actions, or make a
        // stick look mounted.
        QFile::remove(Sandbox(QStringLiteral("actions.log")));
        QFile::remove(Sandbox(QStringLiteral("proc/mounts")));
        RemoveAny(Sandbox(QStringLiteral("opt")));
        RemoveAny(Sandbox(QStringLiteral("dev")));
        gpWin->m_LoginLevel = LoginLevel::Advanced;
        s = SettingsTest::Rebuild(0);
        // Stands in for the operator: it gets each modal box with its text, and the value it
        // returns is the box's result. The file dialog is handled first because it is recorded
        // under a fixed label and takes no scripted answer.
        ModalHook::set([this](QDialog* box, const QString& text) {
            if (auto* dialog = dynamic_cast<FileChooser*>(box)) {
                asked << QStringLiteral("<file dialog>");
                // With the variable set, the dialog is shown just long enough to take a picture;
                // the outcome of the test doesn't depend on it.
                if (qEnvironmentVariableIsSet("MM_SHOT_DIR")) {
                    dialog->show();
                    KitTest::Shot(dialog, QStringLiteral("update-dialog"));
                    dialog->hide();
                }
                // An empty choice plays the operator cancelling the file dialog.
                if (chosen.isEmpty())
                    return int(QDialog::Rejected);
                EXPECT_TRUE(dialog->selectFile(chosen)) << chosen.toStdString();
                return int(QDialog::Accepted);
            }
            asked << text;
            // The number of points is picked before the box is accepted below, as the operator
            // would do it.
            if (box == s->m_ChooseCaliNumWidget)
                s->m_ChooseCaliNumWidget->m_PointsCombo->setCurrentIndex(points);
            // The warning box is accepted without using up an answer, so a test scripts answers
            // for the other boxes only. Its text is still in the asked list.
            if (box == gpWarnBox)
                return int(QDialog::Accepted);
            // Once the script runs out, every further question is answered no. An unexpected
            // question is thus declined, and still shows up in the asked list.
            return answers.isEmpty() ? int(QDialog::Rejected) : answers.takeFirst();
        });
        // Opened on the record in force, which then holds what the controls
        // show (the fill brings values into range; a fresh installation's
        // volume 0 lies below the slider's 50): the actions that confirm first
        // find nothing changed.
        gpWPara->m_Volume = 50;
        SettingsTest::Open();
        *gpWPara = *gpWParaBak;
        // Taken last, so that entries logged during the setup don't count as the test's own.
        records = Records().size();
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to go before the fixture is destroyed; a later
        // box would otherwise call into a dead object.
        ModalHook::set({});
        // Opens the databases again for the next test, whether or not the action under test closed
        // them.
        Reopen();
        s->hide();
        KitTest::ReclaimKeypads();
        gLan = 0;
        gDNum = savedDNum;
        numCamera = savedCameras;
        *gpWPara = saved;
    }
    // The actions close the databases before their reboot.
    static void Reopen()
    {
        // The query objects are made anew on the reopened connections; those from before the close
        // can't be relied on.
        gpWin->m_DbIn.open();
        gpWin->m_QueryIn = QSqlQuery(gpWin->m_DbIn);
        gpWin->m_DbRecord.open();
        gpWin->m_DbT.open();
        gpWin->m_QueryT = QSqlQuery(gpWin->m_DbT);
    }
    // Replaces what is left of the previous script, so unused answers don't leak into the next
    // tap. True becomes Accepted, false Rejected, in the order the questions come.
    void Answer(std::initializer_list<bool> yes)
    {
        answers.clear();
        for (bool y : yes)
            answers << (y ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
    // Skips the rows counted at the start: with 5 rows then and 7 now, it returns the last two.
    QStringList NewRecords() const { return Records().mid(records); }
    static QStringList Actions() { return TestEnv::sandboxLog(QStringLiteral("actions.log")); }

    WizardParaWidget* s = nullptr;
    WizardPara saved;
    int savedDNum = 0, savedCameras = 0;
    // Results still to be given, taken from the front, one for each box that consumes an answer.
    QList<int> answers;
    // Texts of the boxes in the order they appeared, including warnings and the file dialog's
    // label. It grows until a test clears it.
    QStringList asked;
    // Path the file dialog is to select; empty means that the dialog is cancelled.
    QString chosen;
    // Index, not a number of points, to select in the calibration box.
    int points = 0;
    // Number of operation-log rows at the start of the test, or of the current table row where a
    // test takes it again.
    int records = 0;
};

// --- service pages ---

TEST_F(Services, TheServiceButtonsOpenTheirPages)
{
    ASSERT_NE(s->m_IOWidget, nullptr);
    EXPECT_EQ(s->m_IOWidget->m_Parent, s);
    EXPECT_FALSE(s->m_IOWidget->isVisible());
    SettingsTest::Open();
    // The tap must have no effect on a hidden button, so the slot is called directly on the next
    // line to open the page.
    KitTest::Tap(s->m_BtnCustomIO);   // hidden outside MultiDetect: the slot itself
    s->SlotShowIOWidget();
    EXPECT_TRUE(s->m_IOWidget->isVisible());
    s->m_IOWidget->hide();

    // The step dialog's confirmation retitles the re-detection box and redraws the page.
    emit s->m_IOWidget->SigResetReCheck1Text(QStringLiteral("re-5"));
    EXPECT_EQ(s->m_EditReCheck->m_TitleLabel->text(), QStringLiteral("re-5"));

    s->SlotShowCustomIONameWidget();
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(gpWin->m_CustomIONameWidget->isVisible());
    EXPECT_TRUE(gpWin->CameraOrderOrIONameVisible());
    gpWin->m_CustomIONameWidget->hide();

    SettingsTest::Open();
    KitTest::Tap(s->m_BtnCameraOrder);
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(gpWin->m_WidgetChangeCamera->isVisible());
    EXPECT_TRUE(gpWin->CameraOrderOrIONameVisible());
    // A stored new order asks to shut down (answered no here).
    emit gpWin->m_WidgetChangeCamera->SigShutDown();
    EXPECT_EQ(asked, QStringList{Lan(291)});
    gpWin->m_WidgetChangeCamera->hide();
    EXPECT_FALSE(gpWin->CameraOrderOrIONameVisible());

    SettingsTest::Open();
    s->m_Page = SettingsPage::AdvancedParam;
    s->DoChangePage();
    KitTest::Tap(s->m_BtnRecord);
    EXPECT_EQ(s->m_Page, SettingsPage::OpRecord);
    // Fatal on failure, because the next line dereferences the first item. That item has to be
    // today's date.
    ASSERT_GE(s->m_RecordDates->count(), 1);
    EXPECT_EQ(s->m_RecordDates->item(0)->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_TRUE(s->m_RecordView->isVisible());

    // Forty characters, to show that the whole password counts: the full text must match while its
    // first 32 characters alone must not.
    s->m_EditNewPassword->setText(QStringLiteral("1234567890123456789012345678901234567890"));
    s->m_EditCheckPassword->setText(QStringLiteral("1234567890123456789012345678901234567890"));
    asked.clear();
    s->ChangePwd();
    EXPECT_EQ(asked, QStringList{Lan(279)});
    EXPECT_TRUE(gpWParaBak->PasswordMatches(QStringLiteral("1234567890123456789012345678901234567890")));
    EXPECT_FALSE(gpWParaBak->PasswordMatches(QStringLiteral("12345678901234567890123456789012")));
}

// --- system actions ---

TEST_F(Services, ResetCountClearsEveryCounterLogsAndWritesTheFile)
{
    // Loads the counters with values that differ by index, totals 100 to 107 and failures 0 to 7,
    // so that a counter left out of the reset shows its own number.
    for (int i = 0; i < 8; ++i) {
        gAllNum[i] = 100 + i;
        gFailNum[i] = i;
    }
    gLost = 4;
    KitTest::Tap(s->m_BtnResetCount);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(gAllNum[i], 0u);
        EXPECT_EQ(gFailNum[i], 0u);
    }
    EXPECT_EQ(gLost, 0);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(NewRecords(), QStringList{Lan(255)});
    // Folding the white space makes the check independent of line breaks and spacing; only the
    // sixteen zeros and their order count.
    EXPECT_EQ(Read(QStringLiteral("count.txt")).simplified(), QByteArray("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
}

// One run of a button with scripted answers. The three lists after the answers are compared in
// full, so an empty list demands that nothing of that kind happened.
struct ActionRow {
    const char* name;
    std::function<void(WizardParaWidget*)> run;
    std::vector<bool> yes;      // answers to the questions in turn
    QList<int> questions;       // entries asked (0 for a box without a text)
    QStringList actions;        // actions.log lines
    QList<int> records;         // operation-log entries
};

TEST_F(Services, EachActionAsksThenActsOnlyOnYes)
{
    // Each action appears with a no and, except for exit, the paths that go through. "Shut down,
    // power off" answers yes to 291 and no to 293: entry 292 is logged and the action is "init 0",
    // while a yes to 293 gives "reboot" instead.
    const ActionRow rows[] = {
        {"language no", [](WizardParaWidget* w) { KitTest::Tap(w->m_BtnLanguage); }, {false}, {318}, {}, {}},
        {"language yes", [](WizardParaWidget* w) { KitTest::Tap(w->m_BtnLanguage); }, {true}, {318}, {"reboot"}, {319}},
        {"shut down no", [](WizardParaWidget* w) { KitTest::Tap(w->m_BtnShutDown); }, {false}, {291}, {}, {}},
        {"shut down, reboot", [](WizardParaWidget* w) { KitTest::Tap(w->m_BtnShutDown); }, {true, true}, {291, 293},
         {"reboot"}, {292}},
        {"shut down, power off", [](WizardParaWidget* w) { KitTest::Tap(w->m_BtnShutDown); }, {true, false},
         {291, 293}, {"init 0"}, {292}},
        {"exit no", [](WizardParaWidget* w) { KitTest::Tap(w->m_BtnExit); }, {false}, {294}, {}, {}},
        {"clock box cancelled", [](WizardParaWidget* w) { KitTest::Tap(w->m_BtnModifyTime); }, {false}, {0}, {}, {}},
        {"clock no", [](WizardParaWidget* w) { KitTest::Tap(w->m_BtnModifyTime); }, {true, false}, {0, 402}, {}, {}},
        {"calibration cancelled", [](WizardParaWidget* w) { KitTest::Tap(w->m_BtnCalibration); }, {false}, {459}, {},
         {}},
        {"calibration, 9 points", [](WizardParaWidget* w) { KitTest::Tap(w->m_BtnCalibration); }, {true}, {459},
         {"./tsc 9", "reboot"}, {}},
    };
    for (const ActionRow& r : rows) {
        SCOPED_TRACE(r.name);
        QFile::remove(Sandbox(QStringLiteral("actions.log")));
        // The baseline is taken again for every row, otherwise entries logged by earlier rows
        // would count here.
        records = Records().size();
        asked.clear();
        answers.clear();
        for (bool y : r.yes)
            answers << (y ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // Index 1 in the calibration box is the nine-point choice, which the last row sees as
        // "./tsc 9".
        points = 1;
        // Remembered before the tap, because the language action switches gLan and Lan() would
        // afterwards give the texts of the other language.
        const int lan = gLan;
        r.run(s);
        // Rows that reboot leave the databases closed; the language check below loads through the
        // window's queries and the next row needs them too.
        Reopen();
        QStringList expected;
        for (int e : r.questions)
            expected << (e ? Lan(e) : QString());
        if (std::string(r.name) == "language yes") {
            // Asked and logged in the language in force.
            expected = {gaLanStr[318][lan]};
            EXPECT_EQ(NewRecords(), QStringList{gaLanStr[319][lan]});
            // There are two languages, 0 and 1, so one minus the old value is the other one.
            EXPECT_EQ(gLan, 1 - lan);
            // The language is saved with the record.
            gLan = lan;
            // gLan was just set back to the old language, so the switched value seen after loading
            // can only come from the database. It is then set back once more, so that the
            // remaining rows run in the language they started with.
            WizardPara loaded;
            int side = 0;
            loaded.LoadDatafromFile(gpWin->m_QueryIn, gpWin->m_QueryT, &side);
            EXPECT_EQ(gLan, 1 - lan);
            gLan = lan;
        } else {
            QStringList recs;
            for (int e : r.records)
                recs << Lan(e);
            EXPECT_EQ(NewRecords(), recs);
        }
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(Actions(), r.actions);
    }
}

// A pending edit is confirmed (its question, then the record in force saved)
// before the system goes down.
TEST_F(Services, ShutDownConfirmsAPendingEditFirst)
{
    // The fixture opened the screen on volume 50, so 60 makes the controls differ from the record
    // in force.
    s->m_SliderVolume->setValue(60);
    // The answers go to the shut-down question (291), the confirmation of the edit (234) and the
    // choice of reboot over power-off (293), in that order.
    Answer({true, true, true});
    KitTest::Tap(s->m_BtnShutDown);
    Reopen();
    EXPECT_EQ(asked, (QStringList{Lan(291), Lan(234), Lan(293)}));
    EXPECT_EQ(gpWPara->m_Volume, 60);
    // Loading into a fresh object proves that 60 reached the database and not just the record in
    // memory.
    WizardPara stored;
    int side = 0;
    stored.LoadDatafromFile(gpWin->m_QueryIn, gpWin->m_QueryT, &side);
    EXPECT_EQ(stored.m_Volume, 60);
    EXPECT_EQ(Actions(), QStringList{QStringLiteral("reboot")});
}

TEST_F(Services, TheClockIsSetLoggedThenTheSystemReboots)
{
    // The first yes accepts the clock box, which has no text and is therefore noted as an empty
    // string; the second answers question 402.
    Answer({true, true});
    KitTest::Tap(s->m_BtnModifyTime);
    Reopen();
    EXPECT_EQ(asked, (QStringList{QString(), Lan(402)}));
    const QStringList actions = Actions();
    ASSERT_EQ(actions.size(), 2);
    // Only the prefix is compared, since the time that follows differs from run to run. The clock
    // has to be set before the reboot.
    EXPECT_TRUE(actions[0].startsWith(QStringLiteral("clock "))) << actions[0].toStdString();
    EXPECT_EQ(actions[1], QStringLiteral("reboot"));
    EXPECT_EQ(NewRecords(), QStringList{Lan(401)});
}

// Exit ends the process: this test program runs again as a child that only
// taps Exit (below); the child notes each box with its time and the last
// operation-log entry.
TEST_F(Services, ExitShowsItsMessageThenEndsWithStatusZeroASecondLater)
{
    // An absolute path, so that parent and child mean the same file whatever the child's working
    // folder is.
    const QString trace = QDir::current().absoluteFilePath(QStringLiteral("exit-trace.txt"));
    // The child appends to the trace, so lines of an earlier run would spoil the count below.
    QFile::remove(trace);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MM_EXIT_TRACE"), trace);
    // The child ends in the middle of its run by design: nothing is torn down.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(env);
    // The child's output goes straight to this program's own, so its failure messages can be seen
    // in the log of the run.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The filter keeps the child to the one test that taps Exit; without it the child would run
    // this test too and start children of its own.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ExitChild.TapsExit")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(120000));
    // Taken right after the child is seen to have ended, so it is never earlier than the real end.
    const qint64 ended = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(Read(trace)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Expects the question, the message and the log entry noted with the message. The assertion is
    // fatal because the lines are indexed next.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(lines[0].section(QLatin1Char('|'), 0, 0), Lan(294));
    EXPECT_EQ(lines[1].section(QLatin1Char('|'), 0, 0), Lan(296));
    EXPECT_EQ(lines[2], QStringLiteral("record|") + Lan(295));
    // The part after the bar is the time in milliseconds at which the message box came up. If it
    // was noted at 5000, the process may not have ended before 6000.
    EXPECT_GE(ended - lines[1].section(QLatin1Char('|'), 1).toLongLong(), 1000);
}

// Needs the trace variable set by the parent; in an ordinary run of all tests it skips itself. It
// doesn't use the fixture, whose scripted answers and teardown have no use in a process that ends
// in the middle of the test.
TEST(ExitChild, TapsExit)
{
    const QString trace = qEnvironmentVariable("MM_EXIT_TRACE");
    if (trace.isEmpty())
        GTEST_SKIP() << "runs only as the child of the Exit test";
    SysAction::setEndProcessOnShutdown(false);
    gpWin->m_LoginLevel = LoginLevel::Advanced;
    WizardParaWidget* s = SettingsTest::Rebuild(0);
    // Opened on a settled record, as in the fixture above: nothing to confirm.
    gpWPara->m_Volume = 50;
    SettingsTest::Open();
    *gpWPara = *gpWParaBak;
    ModalHook::set([trace](QDialog* box, const QString& text) {
        // Opened afresh for every box and closed when the hook returns, so the lines are on disk
        // before the process ends.
        QFile f(trace);
        f.open(QIODevice::Append);
        f.write((text + QStringLiteral("|%1\n").arg(QDateTime::currentMSecsSinceEpoch())).toUtf8());
        // The log is read while the message is up, which shows that the entry was written before
        // the message and not on the way out.
        if (box == gpWarnBox)
            f.write((QStringLiteral("record|") + Records().value(Records().size() - 1) + QStringLiteral("\n")).toUtf8());
        return int(QDialog::Accepted);
    });
    KitTest::Tap(s->m_BtnExit);
    // Reached only if the tap comes back. The failure gives the child a nonzero exit code, which
    // the parent's check of the code reports.
    FAIL() << "Exit returned";
}

// --- parameter groups ---

TEST(GroupNames, OnlyASingleFolderNameIsAccepted)
{
    struct Case { QString name; bool ok; };
    // The limit is 255 bytes in UTF-8, not characters: 255 letters pass and 256 don't, while 86
    // Chinese characters at 3 bytes each make 258 and are refused. A leading dot is refused as
    // well, which keeps ".backup" free for building new groups.
    const Case cases[] = {
        {"LINE1", true},
        {QString::fromUtf8("模具A 2"), true},
        {QString(255, QLatin1Char('a')), true},
        {"", false},
        {".", false},
        {"..", false},
        {".backup", false},
        {"a/b", false},
        {"a\\b", false},
        {"a\nb", false},
        {QString(256, QLatin1Char('a')), false},
        {QString(86, QChar(0x6a21)), false},   // 258 UTF-8 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParaGroup::ValidName(c.name), c.ok) << c.name.toStdString();
}

// Adds a set of live template folders and one existing group, "default", to the base fixture.
// Groups are folders below paraGroup in the working folder.
class Groups : public Services
{
protected:
    void SetUp() override
    {
        Services::SetUp();
        RemoveAny(QStringLiteral("paraGroup"));
        QDir().mkpath(QStringLiteral("paraGroup/default"));
        QFile::copy(QStringLiteral("PARAM.db"), QStringLiteral("paraGroup/default/PARAM.db"));
        QFile::copy(QStringLiteral("SN.db"), QStringLiteral("paraGroup/default/SN.db"));
        // Clears all 64 folders, 11 to 88, so that only the four templates written below exist.
        for (int c = 1; c <= 8; ++c)
            for (int d = 1; d <= 8; ++d)
                RemoveAny(QStringLiteral("cammer%1%2").arg(c).arg(d));
        // With two detections, folders whose second digit is 1 or 2 belong to a group; cammer13 is
        // there to show that the limit is kept.
        gDNum = 2;
        WriteFile(QStringLiteral("cammer11/template0.bmp"), "t11");
        WriteFile(QStringLiteral("cammer12/template1.bmp"), "t12");
        WriteFile(QStringLiteral("cammer21/template0.bmp"), "t21");
        WriteFile(QStringLiteral("cammer13/template0.bmp"), "t13");   // beyond gDNum
        // The widget was built before these folders were laid out, so its list has to be read
        // again.
        s->ParaGroupUpdateList();
    }
    QStringList Listed() const
    {
        QStringList l;
        for (int i = 0; i < s->m_ComboGroup->count(); ++i)
            l << s->m_ComboGroup->itemText(i);
        return l;
    }
    void Backup(const QString& name)
    {
        s->m_EditGroupName->setText(name);
        KitTest::Tap(s->m_BtnGroupBackup);
    }
    // Lists everything below a folder, hidden entries included, so a stray file fails the
    // comparison. The folder's own path and the slash are cut off, and the result is sorted
    // because the iterator promises no order.
    static QStringList Contents(const QString& dir)
    {
        QStringList l;
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            l << it.next().mid(dir.size() + 1);
        l.sort();
        return l;
    }
};

TEST_F(Groups, ABackupHoldsTheTemplateFoldersOfTheDetectionsAndTheParameters)
{
    Answer({true});
    Backup(QStringLiteral("line1"));
    EXPECT_EQ(asked, QStringList{Lan(283)});
    // Neither cammer13, which lies beyond gDNum, nor SN.db is in the list: the serials don't go
    // into a backup.
    EXPECT_EQ(Contents(QStringLiteral("paraGroup/line1")),
              (QStringList{"PARAM.db", "cammer11", "cammer11/template0.bmp", "cammer12", "cammer12/template1.bmp",
                           "cammer21", "cammer21/template0.bmp"}));
    EXPECT_EQ(Read(QStringLiteral("paraGroup/line1/PARAM.db")), Read(QStringLiteral("PARAM.db")));
    EXPECT_EQ(Listed(), (QStringList{"default", "line1"}));
    // Unlike a restore, a backup leaves no entry in the operation log.
    EXPECT_EQ(NewRecords(), QStringList{});

    // Names are case-sensitive: LINE1 is another group, listed first.
    Answer({true});
    Backup(QStringLiteral("LINE1"));
    EXPECT_EQ(Listed(), (QStringList{"LINE1", "default", "line1"}));

    // A listed name asks to overwrite; no leaves the old group.
    WriteFile(QStringLiteral("paraGroup/line1/marker"), "old");
    asked.clear();
    Answer({true, false});
    Backup(QStringLiteral("line1"));
    EXPECT_EQ(asked, (QStringList{Lan(283), Lan(284)}));
    EXPECT_EQ(Read(QStringLiteral("paraGroup/line1/marker")), QByteArray("old"));
    // Yes replaces it whole.
    asked.clear();
    Answer({true, true});
    Backup(QStringLiteral("line1"));
    // The marker from the old group is gone, so the new group takes its place and isn't merged
    // into it.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("paraGroup/line1/marker")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("paraGroup/line1/cammer11/template0.bmp")));
    EXPECT_EQ(Listed(), (QStringList{"LINE1", "default", "line1"}));
    // The folder in which the group is built must not stay behind after a successful backup.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("paraGroup/.backup")));
}

TEST_F(Groups, RefusedNamesAndAFailedBackupLeaveEverythingAsItWas)
{
    struct Case { QString name; int entry; };
    // An empty name has its own message, 282; the others get 530. The refusal comes before
    // question 283, so the two scripted answers stay unused.
    const Case cases[] = {{"", 282}, {"..", 530}, {"../x", 530}, {".backup", 530}, {"a\\b", 530}};
    for (const Case& c : cases) {
        asked.clear();
        Answer({true, true});
        Backup(c.name);
        EXPECT_EQ(asked, QStringList{Lan(c.entry)}) << c.name.toStdString();
    }
    EXPECT_EQ(Listed(), QStringList{"default"});
    // "../x" taken from paraGroup would end up as x in the working folder; nothing may have been
    // created there.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x")));

    // A plain file where the new group is built: the copy fails, the old group stays.
    WriteFile(QStringLiteral("paraGroup/default/marker"), "old");
    WriteFile(QStringLiteral("paraGroup/.backup"), "in the way");
    asked.clear();
    Answer({true, true});
    Backup(QStringLiteral("default"));
    EXPECT_EQ(asked, (QStringList{Lan(283), Lan(284), Lan(531)}));
    EXPECT_EQ(Read(QStringLiteral("paraGroup/default/marker")), QByteArray("old"));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("paraGroup/default/SN.db")));
}

TEST_F(Groups, RestoreBringsBackTemplatesAndParametersButNotTheSerialsThenReboots)
{
    WriteFile(QStringLiteral("paraGroup/old/cammer11/template0.bmp"), "g11");
    WriteFile(QStringLiteral("paraGroup/old/cammer34/template0.bmp"), "g34");   // more detections than now
    WriteFile(QStringLiteral("paraGroup/old/SN.db"), "group serials");
    WriteFile(QStringLiteral("paraGroup/old/notes.txt"), "not part of a group");
    QFile::copy(QStringLiteral("PARAM.db"), QStringLiteral("paraGroup/old/PARAM.db"));
    // An extra table makes the group's parameters differ from the live ones; without it the
    // comparison after the restore would hold even if nothing had been copied.
    TestEnv::queryRows(QStringLiteral("paraGroup/old/PARAM.db"), QStringLiteral("CREATE TABLE marker (x)"));
    const QByteArray serials = Read(QStringLiteral("SN.db"));
    s->ParaGroupUpdateList();
    // The list is sorted, "default" before "old", so index 1 is the group made here.
    s->m_ComboGroup->setCurrentIndex(1);
    ASSERT_EQ(s->m_ComboGroup->currentText(), QStringLiteral("old"));

    Answer({false});
    KitTest::Tap(s->m_BtnGroupRestore);
    EXPECT_EQ(asked, QStringList{Lan(285)});
    EXPECT_EQ(Read(QStringLiteral("cammer12/template1.bmp")), QByteArray("t12"));

    asked.clear();
    Answer({true});
    KitTest::Tap(s->m_BtnGroupRestore);
    Reopen();
    EXPECT_EQ(asked, QStringList{Lan(285)});
    EXPECT_EQ(Read(QStringLiteral("cammer11/template0.bmp")), QByteArray("g11"));
    EXPECT_EQ(Read(QStringLiteral("cammer34/template0.bmp")), QByteArray("g34"));
    // Folders within the detection range that the group lacks are removed, so templates from
    // before don't mix with the restored ones.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("cammer12")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("cammer21")));
    EXPECT_EQ(Read(QStringLiteral("cammer13/template0.bmp")), QByteArray("t13"));   // beyond gDNum: untouched
    EXPECT_EQ(Read(QStringLiteral("PARAM.db")), Read(QStringLiteral("paraGroup/old/PARAM.db")));
    EXPECT_EQ(Read(QStringLiteral("SN.db")), serials);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("notes.txt")));
    EXPECT_EQ(Actions(), QStringList{"reboot"});
    EXPECT_EQ(NewRecords(), QStringList{Lan(286).arg(QStringLiteral("old"))});
    // Pins the text itself: the comparison above builds its expectation from the same entry and
    // wouldn't notice a wrong wording or a missing place for the name.
    EXPECT_EQ(Lan(286).arg(QStringLiteral("old")), QStringLiteral("参数组还原为old"));
}

TEST_F(Groups, AGroupWithoutParametersIsRefusedUntouched)
{
    // Has a template but no PARAM.db. The template differs from the live one, so a partial restore
    // would show.
    WriteFile(QStringLiteral("paraGroup/broken/cammer11/template0.bmp"), "g11");
    s->ParaGroupUpdateList();
    s->m_ComboGroup->setCurrentIndex(0);
    ASSERT_EQ(s->m_ComboGroup->currentText(), QStringLiteral("broken"));
    Answer({true});
    KitTest::Tap(s->m_BtnGroupRestore);
    EXPECT_EQ(asked, (QStringList{Lan(285), Lan(531)}));
    EXPECT_EQ(Read(QStringLiteral("cammer11/template0.bmp")), QByteArray("t11"));
    EXPECT_EQ(Read(QStringLiteral("cammer12/template1.bmp")), QByteArray("t12"));
    EXPECT_TRUE(Actions().isEmpty());
}

TEST_F(Groups, DeleteMovesTheNameToTheNextGroupAndAnEmptyListDoesNothing)
{
    QDir().mkpath(QStringLiteral("paraGroup/zeta"));
    s->ParaGroupUpdateList();
    s->m_ComboGroup->setCurrentIndex(0);
    Answer({false});
    KitTest::Tap(s->m_BtnGroupDelete);
    EXPECT_EQ(asked, QStringList{Lan(287)});
    EXPECT_EQ(Listed(), (QStringList{"default", "zeta"}));
    Answer({true});
    KitTest::Tap(s->m_BtnGroupDelete);
    EXPECT_EQ(Listed(), QStringList{"zeta"});
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("paraGroup/default")));
    // After a deletion the name box follows to the next group, and it is emptied once no group is
    // left.
    EXPECT_EQ(s->m_EditGroupName->text(), QStringLiteral("zeta"));
    Answer({true});
    KitTest::Tap(s->m_BtnGroupDelete);
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_TRUE(s->m_EditGroupName->text().isEmpty());
    EXPECT_TRUE(QFileInfo(QStringLiteral("paraGroup")).isDir());

    asked.clear();
    // With no group selected, a path made from paraGroup and an empty name would be the root
    // folder itself. Both buttons therefore have to do nothing, without even asking.
    Answer({true, true});
    KitTest::Tap(s->m_BtnGroupDelete);
    KitTest::Tap(s->m_BtnGroupRestore);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(QFileInfo(QStringLiteral("paraGroup")).isDir());
    EXPECT_TRUE(Actions().isEmpty());
}

// --- export and update ---

class Stick : public Services
{
protected:
    void SetUp() override
    {
        Services::SetUp();
        numCamera = 2;
        gDNum = 2;
        // Writes images for 3 x 3 folders while the settings say 2 x 2, so both limits can be
        // checked when the export empties them.
        for (int c = 1; c <= 3; ++c)
            for (int d = 1; d <= 3; ++d)
                WriteFile(QStringLiteral("originalimage/cammer%1%2/raw.bmp").arg(c).arg(d), "raw");
        // This file and service.conf are the ones an export has to leave off the stick.
        WriteFile(QStringLiteral("cnt_net/wlanpwd.conf"), "psk=secret");
        WriteFile(QStringLiteral("service.conf"), "code");
    }
    // Makes the stick look mounted already: an entry in the sandbox's mount table and the folder
    // it points to. An export or update then goes ahead without trying to mount.
    static void Mounted()
    {
        WriteFile(Sandbox(QStringLiteral("proc/mounts")), "/dev/sdb1 /opt vfat rw 0 0\n");
        QDir().mkpath(Sandbox(QStringLiteral("opt")));
    }
    static bool Raw(int c, int d)
    {
        return QFileInfo::exists(QStringLiteral("originalimage/cammer%1%2/raw.bmp").arg(c).arg(d));
    }
};

TEST_F(Stick, ExportMountsTheStickCopiesTheFolderWithoutSecretsAndEmptiesTheTestImages)
{
    // The device exists but the mount table has no entry, so the export has to mount the stick
    // itself, after the operator answers yes to 320.
    WriteFile(Sandbox(QStringLiteral("dev/sdb1")), "");
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), QStringLiteral("images/root")));   // never followed
    Answer({true, true});
    KitTest::Tap(s->m_BtnExportData);
    EXPECT_EQ(asked, (QStringList{Lan(324), Lan(320), Lan(147)}));
    EXPECT_EQ(Actions(), (QStringList{"umount /opt", "mount -t vfat /dev/sdb1 /opt", "umount /opt"}));
    // The copy lands in a single folder named after the time of the export; the name is parsed
    // back to check its format.
    const QStringList stamps = QDir(Sandbox(QStringLiteral("opt"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(stamps.size(), 1);
    EXPECT_TRUE(QDateTime::fromString(stamps[0], QStringLiteral("yyyy-MM-dd_hh.mm.ss")).isValid());
    const QString copy = Sandbox(QStringLiteral("opt/") + stamps[0] + QStringLiteral("/bin-AOI"));
    EXPECT_EQ(Read(copy + QStringLiteral("/PARAM.db")), Read(QStringLiteral("PARAM.db")));
    // The folder itself is copied; only the file with the secret is left out.
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/cnt_net")).isDir());
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("/cnt_net/wlanpwd.conf")));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("/service.conf")));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("/sandbox")));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("/images/root")));
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/images")).isDir());
    // Copied before they were emptied; only 2 cameras x 2 detections.
    EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("/originalimage/cammer11/raw.bmp")));
    // Images 11, 12, 21 and 22 have to be gone, and the five with a 3 in either place have to
    // stay.
    for (int c = 1; c <= 3; ++c)
        for (int d = 1; d <= 3; ++d)
            EXPECT_EQ(Raw(c, d), c > 2 || d > 2) << c << d;
    // Only the contents are removed; the folder is still there for new images.
    EXPECT_TRUE(QFileInfo(QStringLiteral("originalimage/cammer11")).isDir());
}

TEST_F(Stick, WithoutAStickTheExportAsksAgainUntilTheOperatorGivesUp)
{
    // The yes to 320 leads to one attempt, first sdb1 and then sdc1. As neither shows up in the
    // mount table, 320 comes again and the no ends the export with the images intact.
    Answer({true, true, false});
    KitTest::Tap(s->m_BtnExportData);
    EXPECT_EQ(asked, (QStringList{Lan(324), Lan(320), Lan(320)}));
    EXPECT_EQ(Actions(), (QStringList{"umount /opt", "mount -t vfat /dev/sdb1 /opt", "mount -t vfat /dev/sdc1 /opt"}));
    EXPECT_TRUE(Raw(1, 1));

    asked.clear();
    Answer({false});
    KitTest::Tap(s->m_BtnExportData);
    EXPECT_EQ(asked, QStringList{Lan(324)});

    // "/opt2" is another disk.
    WriteFile(Sandbox(QStringLiteral("proc/mounts")), "/dev/sdb1 /opt2 vfat rw 0 0\n");
    asked.clear();
    Answer({true, false});
    KitTest::Tap(s->m_BtnExportData);
    EXPECT_EQ(asked, (QStringList{Lan(324), Lan(320)}));
}

TEST_F(Stick, AFailedCopyKeepsTheTestImages)
{
    // The table says the stick is mounted, but a plain file sits where its folder should be, so
    // the copy can't be written and 531 is reported.
    WriteFile(Sandbox(QStringLiteral("proc/mounts")), "/dev/sdb1 /opt vfat rw 0 0\n");
    WriteFile(Sandbox(QStringLiteral("opt")), "a plain file");
    Answer({true});
    KitTest::Tap(s->m_BtnExportData);
    EXPECT_EQ(asked, (QStringList{Lan(324), Lan(531)}));
    // The images are emptied only after a successful copy; otherwise a failed export would lose
    // them.
    EXPECT_TRUE(Raw(1, 1));
    EXPECT_TRUE(Raw(2, 2));
}

class Update : public Stick
{
protected:
    void SetUp() override
    {
        Stick::SetUp();
        Prepare();
    }
    // A stick with a signed archive, and its key installed.
    void Prepare()
    {
        // Also called between the cases of a test, so it first drops an archive already placed and
        // the previous key. Freeing a null key on the first call does nothing.
        QFile::remove(QStringLiteral("newupdate.tar.gz"));
        QFile::remove(QStringLiteral("newupdate.tar.gz.sig"));
        EVP_PKEY_free(key);
        key = SignedArchive::MakeKey(QStringLiteral("update.pub"));
        ASSERT_NE(key, nullptr);
        Mounted();
        chosen = Sandbox(QStringLiteral("opt/app.tar.gz"));
        // The script carries mode 0755, which the installation test later finds as an executable
        // file.
        ASSERT_TRUE(SignedArchive::WriteTarGz(
            chosen, {{"update.sh", 'f', "#!/bin/sh\nexit 0\n", 0755}, {"images/new.bmp", 'f', "BM", 0644}}));
        ASSERT_TRUE(SignedArchive::Sign(key, chosen));
    }
    void TearDown() override
    {
        EVP_PKEY_free(key);
        QFile::remove(QStringLiteral("update.pub"));
        Stick::TearDown();
    }
    // Private key owned by the fixture: replaced by each Prepare and freed in TearDown.
    EVP_PKEY* key = nullptr;
};

TEST_F(Update, ASignedArchiveIsPlacedWithItsSignatureThenTheSystemReboots)
{
    Answer({true});
    KitTest::Tap(s->m_BtnUpdateApp);
    Reopen();
    EXPECT_EQ(asked, (QStringList{"<file dialog>", Lan(323)}));
    // The archive and its signature keep their bytes but get fixed names in the working folder,
    // where the installation at the next start finds them.
    EXPECT_EQ(Read(QStringLiteral("newupdate.tar.gz")), Read(chosen));
    EXPECT_EQ(Read(QStringLiteral("newupdate.tar.gz.sig")), Read(chosen + QStringLiteral(".sig")));
    EXPECT_EQ(Actions(), QStringList{"reboot"});

    // The next start installs it.
    EXPECT_EQ(UpdatePackage::InstallPending(), UpdatePackage::Result::Installed);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("newupdate.tar.gz")));
    EXPECT_EQ(Read(QStringLiteral("images/new.bmp")), QByteArray("BM"));
    EXPECT_TRUE(QFileInfo(QStringLiteral("update.sh")).isExecutable());
}

TEST_F(Update, AnythingButAVerifiedArchiveIsRefusedWithNothingCopied)
{
    struct Case { const char* name; std::function<void(const QString&)> spoil; };
    // Each case breaks one link of the check: the content, the signature file or the installed
    // key. The changed byte leaves the size as it was, so only the signature can give it away.
    const Case cases[] = {
        {"changed byte", [](const QString& f) { QFile g(f); g.open(QIODevice::ReadWrite); g.seek(10); g.write("Z"); }},
        {"no signature", [](const QString& f) { QFile::remove(f + ".sig"); }},
        {"no key", [](const QString&) { QFile::remove("update.pub"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(chosen);
        asked.clear();
        Answer({true});
        KitTest::Tap(s->m_BtnUpdateApp);
        // The operator has already said yes to 323 when the check refuses with 532; by then
        // neither file may be in the working folder.
        EXPECT_EQ(asked, (QStringList{"<file dialog>", Lan(323), Lan(532)}));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("newupdate.tar.gz")));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("newupdate.tar.gz.sig")));
        EXPECT_TRUE(Actions().isEmpty());
        // Makes a fresh archive, signature and key, so that the next case starts with just its own
        // damage.
        Prepare();
    }
}

TEST_F(Update, ALargeArchiveIsCheckedWhileTheGuiThreadGoesOnAndATooLargeOneIsRefused)
{
    struct Case { const char* name; qint64 size; int told; };
    // The first size is within the limit, but the added bytes break the signature, hence 532. The
    // second is a single byte over the limit and gets its own message, 560.
    const Case cases[] = {
        {"large", 480LL * 1024 * 1024, 532},
        {"too large", UpdatePackage::kMaxArchiveBytes + 1, 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(chosen);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(c.size));   // sparse: costs no disk
        }
        QTimer tick;
        QElapsedTimer last;
        qint64 worst = 0;
        // The timer fires only while the GUI thread runs its event loop, and restart() returns the
        // milliseconds since the previous tick, so the largest value is the longest time the
        // thread stood still.
        QObject::connect(&tick, &QTimer::timeout, [&] { worst = std::max(worst, last.restart()); });
        tick.start(3);
        asked.clear();
        Answer({true});
        QElapsedTimer t;
        t.start();
        last.start();
        KitTest::Tap(s->m_BtnUpdateApp);
        const qint64 took = t.elapsed();
        // Counts the stretch after the last tick as well; if no tick came at all, this is the
        // whole duration.
        worst = std::max(worst, last.elapsed());
        tick.stop();
        EXPECT_EQ(asked, (QStringList{"<file dialog>", Lan(323), Lan(c.told)}));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("newupdate.tar.gz")));
        EXPECT_TRUE(Actions().isEmpty());
        // Compared with the total time instead of a fixed limit, so the speed of the machine
        // matters less: if the update took 600 ms, the longest pause has to be under 300. The
        // refusal for size is left out of this check.
        if (c.told == 532) {
            // On the GUI thread the whole check was one pause.
            EXPECT_LT(worst, took / 2) << "ms the GUI thread stood still in " << took << " ms";
        }
        Prepare();
    }
}

TEST_F(Update, ACancelledDialogOrAnEmptyChoiceAsksNothing)
{
    chosen.clear();
    Answer({true});
    KitTest::Tap(s->m_BtnUpdateApp);
    // The scripted yes stays unused: after a cancelled dialog question 323 doesn't come.
    EXPECT_EQ(asked, QStringList{"<file dialog>"});
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("newupdate.tar.gz")));
    // No stick: the retry question comes first.
    QFile::remove(Sandbox(QStringLiteral("proc/mounts")));
    asked.clear();
    Answer({false});
    KitTest::Tap(s->m_BtnUpdateApp);
    // The no to 320 ends the update before the file dialog opens, so its label isn't in the list.
    EXPECT_EQ(asked, QStringList{Lan(320)});
}

}  // namespace
