// The settings confirmation without cameras: the change-log texts, the end
// states, the network staging files and their installation into the
// sandbox, the network page's edits and the connectivity test.

#include "settingsrig.h"

#include "kit/checkbox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/edit.h"
#include "kit/editbox.h"
#include "kit/editip.h"
#include "network/othernetwidget.h"
#include "platform/sysaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTimer>

#include <cstring>
#include <functional>

#include <sys/wait.h>

// Tests the settings confirmation and the network page in one window, with system files and
// commands redirected to a sandbox and dialogs answered by a hook. The Confirm fixture gives each
// test known cards, files and record values, rebuilds the screen and confirms it once, then
// empties the texts and the command log. A test edits the two working copies, gpWParaBak for the
// record and m_NetCardEdit for the cards, through the controls or directly, and calls accept,
// SaveNetParam or CommitNetFiles. SaveNetParam compares the copies with what is in force and
// writes staging files in cnt_net; CommitNetFiles installs those and starts the client. What
// happened is read from the files, the databases, the command log and the dialog texts.
KIT_WINDOW();

using SettingsTest::Shown;

namespace {

// Creates the folder too, because sandbox paths such as that of a card's address file need not
// exist yet.
void WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A file that cannot be opened gives the text <missing>, so a comparison tells it from an empty
// file.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives the place where SysAction keeps a system path, so that the tests read and write the same
// file as the code they check.
QString Sys(const QString& path)
{
    return SysAction::sysPath(path);
}

// In the order of writing, so last() is the newest record.
QStringList Remarks()
{
    return TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("select remarks from RECORD order by rowid"));
}

// Keeps the order of the log, so comparing the result with a list also checks the order of the
// commands.
QStringList LinesWith(const QString& part)
{
    QStringList out;
    for (const QString& l : TestEnv::sandboxLog(QStringLiteral("actions.log")))
        if (l.contains(part))
            out << l;
    return out;
}

// The values are address, mask and gateway, and the tests rely on these indexes 0, 1 and 2. The
// map sorts by card name, whatever the order here.
const QMap<QString, QStringList> kCards = {
    {QStringLiteral("eth1"), {"10.0.0.5", "255.0.0.0", "10.0.0.1"}},
    {QStringLiteral("eth0"), {"192.168.0.5", "255.255.255.0", "192.168.0.1"}},
    {QStringLiteral("wlan0"), {"192.168.1.20", "255.255.255.0", "192.168.1.1"}},
};

// Base of the tests that need the settings screen. Parameterised tests inherit it as well, so they
// all start from the same confirmed state.
class Confirm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before the first change below; TearDown puts the whole record back.
        saved = *gpWPara;
        SysAction::setEndProcessOnShutdown(false);
        // The window's run timer is stopped, so that its periodic work does not mix with the steps
        // of a test.
        gpWin->m_RunTimer->stop();
        login.Install();
        login.yes = QDialog::Accepted;
        gpWin->m_LoginLevel = LoginLevel::None;
        gpWPara->m_IsPswUsed = 0;
        gpWPara->m_SystemFunction = SystemFunction::Standard;
        gpWPara->m_NewSystemFunction = SystemFunction::Standard;
        gpWPara->m_EnableDefectDetect = 1;
        gpWPara->m_UseCntNet = 1;
        std::strcpy(gpWPara->m_CntNetUseName, "eth0");
        // A service of its own, so that its client start is not put off by an earlier one.
        delete gpNet;
        // Cleared before Cards runs, so that nothing reaches the deleted service.
        gpNet = nullptr;
        SettingsTest::Cards(kCards, {{QStringLiteral("eth0"), QStringLiteral("00:11:22:33:44:55")}});
        // A client that only waits for its parent.
        WriteFile(QStringLiteral("./cnt_net/runNetClient.py"),
                  "import os, time\np = os.getppid()\nwhile os.getppid() == p:\n    time.sleep(0.2)\n");
        // Tests check whether these files exist, so none may be left from the test before.
        for (const char* f : {"ls_interfaces", "ls_hostname", "ls_hosts", "registermac.txt"})
            QFile::remove(QStringLiteral("./cnt_net/") + QLatin1String(f));
        QFile::remove(TestEnv::sandbox() + QStringLiteral("/actions.log"));
        QDir(TestEnv::sandbox() + QStringLiteral("/answers")).removeRecursively();
        // The two 127 entries are expected to be replaced when a host name is staged, while the
        // comment and the IPv6 line are to be carried over.
        WriteFile(Sys(QStringLiteral("/etc/hosts")),
                  "127.0.0.1 localhost\n127.0.1.1 old\n# The following lines are desirable for IPv6 capable hosts\n"
                  "::1 ip6-localhost\n");
        s = SettingsTest::Rebuild(Lan());
        // The record in force as the controls give it back (boxes clamp to their ranges).
        Open();
        // Values that the boxes change on their own are stored here, so a test that edits nothing
        // finds nothing changed.
        s->accept();
        s->hide();
        login.texts.clear();
        // The confirmation above may have run commands; a test counts from an empty log.
        QFile::remove(TestEnv::sandbox() + QStringLiteral("/actions.log"));
    }
    void TearDown() override
    {
        s->hide();
        KitTest::ReclaimKeypads();
        ModalHook::set({});
        gLan = 0;
        *gpWPara = saved;
    }
    // Gives the language for the screen and hides the global text function of the same name, which
    // is why the tests of this fixture write ::Lan for texts.
    virtual int Lan() const { return 1; }
    void Open() { SettingsTest::Open(); }
    void Page(int page)
    {
        // Setting the number alone does not change the page shown; DoChangePage does that.
        s->m_Page = page;
        s->DoChangePage();
    }
    // The card shown in the list.
    void Choose(const QString& card) { s->m_ComboCard->setCurrentIndex(s->m_ComboCard->findText(card)); }

    WizardParaWidget* s = nullptr;
    SettingsTest::LoginCounter login;
    WizardPara saved;
};

// --- change log ---

struct LogRow {
    const char* name;
    int lan;
    // Receives the new record first and the old one second, the order ChangeLogText takes them in.
    std::function<void(WizardPara& now, WizardPara& old)> edit;
    const char* text;
};
KIT_ROW_PRINTER(LogRow)

const LogRow kLogRows[] = {
    {"Camera2ExposureEnglish", 1, [](WizardPara& n, WizardPara& o) { o.m_ExposeTime[1] = 30, n.m_ExposeTime[1] = 45; },
     "Modify the system parameters, The exposure time of camera 2 is changed from 30 to 45 "},
    {"Camera2ExposureChinese", 0, [](WizardPara& n, WizardPara& o) { o.m_ExposeTime[1] = 30, n.m_ExposeTime[1] = 45; },
     "修改了系统参数，2号相机曝光时间从30改为45"},
    {"MotionCorrectionTicked", 1, [](WizardPara& n, WizardPara& o) { o.m_EnableCorrect = -1, n.m_EnableCorrect = 0; },
     "Modify the system parameters, Motion correction is changed to active"},
    {"MotionCorrectionUnticked", 1, [](WizardPara& n, WizardPara& o) { o.m_EnableCorrect = 0, n.m_EnableCorrect = -1; },
     "Modify the system parameters, Motion correction is changed to inactive"},
    {"StopClampingOn", 1, [](WizardPara& n, WizardPara& o) { o.m_EnableStopMold = 0, n.m_EnableStopMold = 1; },
     "Modify the system parameters, Stop clamping when stopping detection is changed to Prohibit to clamp"},
    {"StopClampingOffChinese", 0, [](WizardPara& n, WizardPara& o) { o.m_EnableStopMold = 1, n.m_EnableStopMold = 0; },
     "修改了系统参数，停止检测时禁止合模 改为允许合模"},
    {"PasswordOnlyAsItsEntry", 1, [](WizardPara& n, WizardPara& o) { std::strcpy(o.m_Password, "old"), std::strcpy(n.m_Password, "secret"); },
     "Modify the system parameters, the password has been modified"},
    {"TableOrderNotEditOrder", 1,
     [](WizardPara& n, WizardPara& o) {
         // The offset is set first here and comes last in the text, while the trigger delay, set
         // last, comes first: the order is that of the log table.
         o.m_MaxOffset = 10, n.m_MaxOffset = 20;
         o.m_ExposeTime[1] = 30, n.m_ExposeTime[1] = 45;
         o.m_AdjustPlus[0] = 1, n.m_AdjustPlus[0] = 2;
         o.m_MinimumSize = 3, n.m_MinimumSize = 4;
         o.m_TrigInDelay[0] = 15, n.m_TrigInDelay[0] = 5;
     },
     "Modify the system parameters, The time delay for detection Prod is changed from 15 to 5, Filter size is changed "
     "from 3 to 4, The gain of camera 1 is changed from 1 to 2, The exposure time of camera 2 is changed from 30 to 45 "
     ", Offset is changed from 10 to 20"},
    {"MouldSide", 1, [](WizardPara& n, WizardPara& o) { o.m_MoldSide = 0, n.m_MoldSide = 1; },
     "Modify the system parameters, Mold side is changed from 0 to 1"},
    {"MouldSideChinese", 0, [](WizardPara& n, WizardPara& o) { o.m_MoldSide = 2, n.m_MoldSide = 0; },
     "修改了系统参数，模具侧从2改为0"},
    {"UnloggedFieldsLeaveTheHead", 1,
     [](WizardPara& n, WizardPara& o) {
         // None of these four fields has an entry in the log, so the head stands alone. The delay
         // at index 4 is not logged, while the one at index 0 is, as the row for the table order
         // shows.
         o.m_Volume = 1, n.m_Volume = 2;
         o.m_DebounceTime = 1, n.m_DebounceTime = 5;
         o.m_NewSystemFunction = 0, n.m_NewSystemFunction = 1;
         o.m_TrigInDelay[4] = 1, n.m_TrigInDelay[4] = 2;
     },
     "Modify the system parameters"},
};

class ChangeLog : public ::testing::TestWithParam<LogRow> {};

TEST_P(ChangeLog, FragmentsInTableOrder)
{
    const LogRow& r = GetParam();
    // Set before the text is made, as the same edit gives an English or a Chinese sentence.
    gLan = r.lan;
    // Two records made alike, so the row's edit is their sole difference.
    WizardPara now, old;
    r.edit(now, old);
    EXPECT_EQ(WizardParaWidget::ChangeLogText(now, old), QString::fromUtf8(r.text));
    gLan = 0;
}

KIT_TABLE(ChangeLog, kLogRows);

// --- end states ---

TEST_F(Confirm, EmptyAlgorithmSetRefusesAndKeepsTheControlValues)
{
    gpWin->m_LoginLevel = LoginLevel::Advanced;
    gpWPara->m_IsPswUsed = 1;
    Open();
    const int rows = Remarks().size();
    for (CheckBox* c : {s->m_ChkDefectDetect, s->m_ChkSpotDetect, s->m_ChkBlackSpotArea, s->m_ChkWhiteSpotArea,
                        s->m_ChkWhiteSpotNum, s->m_ChkSimilarity})
        c->setValue(0);
    // Ignoring an area is not an algorithm: with this box ticked and the six others off, the set
    // still counts as empty.
    s->m_ChkIgnoreArea->setValue(1);
    s->m_EditMinimumSize->setValue(gpWPara->m_MinimumSize + 1);
    KitTest::Tap(s->m_BtnConfirm);
    EXPECT_EQ(login.texts, QStringList{::Lan(232)});
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(Remarks().size(), rows);
    // The refusal comes after the controls were read, so the working copy has the new size while
    // the record in force keeps the old one.
    EXPECT_EQ(gpWParaBak->m_MinimumSize, gpWPara->m_MinimumSize + 1);
    // With the password in use the level drops from Advanced to Primary, even though the
    // confirmation was refused.
    EXPECT_EQ(gpWin->m_LoginLevel, LoginLevel::Primary);

    // One algorithm again: the confirmation goes on.
    s->m_ChkSimilarity->setValue(1);
    // The size edited before the refusal is still in the working copy and goes through with this
    // confirmation.
    KitTest::Tap(s->m_BtnConfirm);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(gpWPara->m_EnableSimilarity, 1);
}

TEST_F(Confirm, NothingChangedClosesWithoutQuestionButRestartsForTheServers)
{
    Open();
    const int rows = Remarks().size();
    // Changed servers do not count as a change of the record: no question is asked, yet the client
    // is started again and the flag is cleared.
    gpNet->m_ServerChanged = true;
    gpWin->m_LoginLevel = LoginLevel::Advanced;
    // This box goes to a flag of the window and not into the record, so it raises no question
    // either.
    s->m_ChkSaveOriginal->setValue(1);
    s->accept();
    EXPECT_TRUE(login.texts.isEmpty());
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(Remarks().size(), rows);
    EXPECT_FALSE(gpNet->m_ServerChanged);
    EXPECT_EQ(LinesWith(QStringLiteral(" ./cnt_net/runNetClient.py")).size(), 1);
    EXPECT_TRUE(LinesWith(QStringLiteral("cp ")).isEmpty());
    EXPECT_EQ(gpWin->m_LoginLevel, LoginLevel::None);
    EXPECT_TRUE(gpWin->m_SaveOriginal);
    // The window outlives the test and the fixture does not restore this flag.
    gpWin->m_SaveOriginal = false;
}

TEST_F(Confirm, DeclinedRestoresBothWorkingCopiesAndWritesNothing)
{
    Open();
    const int rows = Remarks().size();
    login.yes = QDialog::Rejected;
    // One edit for each working copy: the offset for the record, the address below for the cards.
    // A decline has to undo both.
    s->m_EditMaxOffset->setValue(gpWPara->m_MaxOffset + 3);
    s->m_ChkSaveOriginal->setValue(1);
    Choose(QStringLiteral("eth0"));
    s->m_IpAddress->setTextIP(QStringLiteral("192.168.0.77"));
    s->accept();
    EXPECT_EQ(login.texts, QStringList{::Lan(234)});
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(*gpWParaBak == *gpWPara);
    EXPECT_EQ(gpNet->m_NetCardEdit.m_CardInfo, gpNet->m_NetCard.m_CardInfo);
    // The address in force is unchanged too, so the equality above does not come from both sides
    // having taken the edit.
    EXPECT_EQ(gpNet->m_NetCard.m_CardInfo.value("eth0").at(0), QStringLiteral("192.168.0.5"));
    EXPECT_EQ(Remarks().size(), rows);
    EXPECT_TRUE(LinesWith(QStringLiteral("cp ")).isEmpty());
    // Staging also comes after the question, so a no leaves no file that a later confirmation
    // could install.
    EXPECT_FALSE(QFile::exists(QStringLiteral("./cnt_net/ls_interfaces")));
    EXPECT_TRUE(gpWin->m_SaveOriginal);   // taken before the question
    gpWin->m_SaveOriginal = false;
}

TEST_F(Confirm, ConfirmedSavesTheRowsAndLogsOneRecord)
{
    gpWin->m_LoginLevel = LoginLevel::Advanced;
    gpWPara->m_IsPswUsed = 0;
    Open();
    const int rows = Remarks().size();
    // 9, or 8 when 9 is in force, so that the size does change.
    const int size = gpWPara->m_MinimumSize == 9 ? 8 : 9;
    const int old = gpWPara->m_MinimumSize;
    s->m_EditMinimumSize->setValue(size);
    s->accept();
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(gpWPara->m_MinimumSize, size);
    EXPECT_TRUE(*gpWParaBak == *gpWPara);
    const QStringList r = Remarks();
    ASSERT_EQ(r.size(), rows + 1);
    // The text is the head followed by one fragment, made of the field's label, the old value and
    // the new one.
    EXPECT_EQ(r.last(), ::Lan(235) + ::Lan(245).arg(::Lan(22)).arg(old).arg(size));
    // The row in the database.
    const int keep = gDNum;
    WizardPara stored;
    // Reading a fresh record from the database shows that the rows were written and not just the
    // record in memory.
    stored.LoadDatafromFile(gpWin->m_QueryIn, gpWin->m_QueryT);
    gDNum = keep;
    EXPECT_EQ(stored.m_MinimumSize, size);
    EXPECT_EQ(gpWin->m_LoginLevel, LoginLevel::None);
    EXPECT_TRUE(LinesWith(QStringLiteral("cp ")).isEmpty());   // no network change
}

// The parameter connection reopened read-only (the tests run as root, for
// whom a file's mode bits take no writes away) or read-write again.
void ReopenParameters(bool readOnly)
{
    // The query is given up before the connection is closed, as it still refers to it, and made
    // anew after opening. Connect options take effect when a connection is opened, hence the close
    // and the open.
    gpWin->m_QueryIn = QSqlQuery();
    gpWin->m_DbIn.close();
    gpWin->m_DbIn.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
    ASSERT_TRUE(gpWin->m_DbIn.open());
    gpWin->m_QueryIn = QSqlQuery(gpWin->m_DbIn);
}

int StoredMinimumSize()
{
    // One row holds many numbers separated by blanks, and the size is the fourteenth, at index 13.
    // A missing row gives -1, while a row with too few parts would give 0.
    const QStringList row = TestEnv::queryRows(QStringLiteral("PARAM.db"),
                                               QStringLiteral("SELECT value FROM sysparam WHERE name = 'system4'"));
    return row.size() == 1 ? row[0].split(QLatin1Char(' ')).value(13).toInt() : -1;
}

// A Confirm whose save the file does not take: another process holds its
// lock beyond the save's short wait, or the file takes no writes. The
// operator is told, nothing is put in force or logged, the screen stays with
// the working copy, and a second Confirm stores it once the file takes it.
TEST_F(Confirm, ASaveThatFailsIsToldAndASecondConfirmStoresIt)
{
    struct Case {
        const char* name;
        std::function<int()> block;   // a lock holder's process, or 0
        // Receives what block returned, so that the lock holder's process can be waited for.
        std::function<void(int)> unblock;
    };
    const Case cases[] = {
        {"another process holds the lock",
         [] { return TestEnv::HoldLock(QStringLiteral("PARAM.db"), {QStringLiteral("BEGIN IMMEDIATE")}, 4000); },
         [](int holder) { EXPECT_TRUE(TestEnv::WaitHolder(holder)); }},
        {"the file takes no writes",
         [] {
             // No process is involved here; returning 0 skips the check on the lock holder below.
             ReopenParameters(true);
             return 0;
         },
         [](int) { ReopenParameters(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record in force as stored: a fresh file's out-of-range values
        // are no edit of the operator's, so the fixture's Confirm stores none.
        ASSERT_TRUE(gpWPara->SaveDatatoFile(gpWin->m_QueryIn));
        gpWin->m_LoginLevel = LoginLevel::Advanced;
        Open();
        login.texts.clear();
        const int rows = Remarks().size();
        const int old = gpWPara->m_MinimumSize;
        // File and record agree before the attempt, so finding the old value later shows that the
        // failed save left the row alone.
        ASSERT_EQ(StoredMinimumSize(), old);
        const int size = old == 9 ? 8 : 9;
        s->m_EditMinimumSize->setValue(size);
        // Log lines up to here belong to earlier steps; the count below starts after them.
        const qsizetype logged = TestEnv::programLog().size();

        // Blocked as late as possible, since the preparations above write to the same file
        // themselves.
        const int holder = c.block();
        s->accept();
        if (holder > 0) {
            // It gave up long before the holder let go.
            int status = 0;
            // With WNOHANG, 0 means that the child is still running, so accept returned while the
            // lock was still held.
            EXPECT_EQ(::waitpid(holder, &status, WNOHANG), 0);
        }
        EXPECT_EQ(login.texts, (QStringList{::Lan(234), ::Lan(552)}));
        EXPECT_TRUE(s->isVisible());
        // Old value in force and new value in the working copy: that is what lets the second
        // confirmation store the edit without typing it again.
        EXPECT_EQ(gpWPara->m_MinimumSize, old);
        EXPECT_EQ(gpWParaBak->m_MinimumSize, size);
        EXPECT_EQ(Remarks().size(), rows);
        EXPECT_EQ(TestEnv::programLog().mid(logged).filter(QStringLiteral("save not made")).size(), 1);
        // Released before the second confirmation, which has to find the file writable.
        c.unblock(holder);
        EXPECT_EQ(StoredMinimumSize(), old);

        // The second Confirm asks again and stores what the first could not.
        login.texts.clear();
        s->accept();
        EXPECT_EQ(login.texts, QStringList{::Lan(234)});
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(gpWPara->m_MinimumSize, size);
        EXPECT_EQ(StoredMinimumSize(), size);
        const QStringList r = Remarks();
        // One record for both confirmations, so the failed one has left none.
        ASSERT_EQ(r.size(), rows + 1);
        EXPECT_EQ(r.last(), ::Lan(235) + ::Lan(245).arg(::Lan(22)).arg(old).arg(size));
    }
}

TEST_F(Confirm, AddressOnlyLogsTheBareHeadAndInstallsTheFiles)
{
    Open();
    const int rows = Remarks().size();
    Choose(QStringLiteral("eth0"));
    // The gateway of one card is the sole edit; the record itself stays as it is.
    s->m_IpGateway->setTextIP(QStringLiteral("192.168.0.254"));
    s->accept();
    EXPECT_EQ(login.texts, (QStringList{::Lan(234), ::Lan(418)}));
    ASSERT_EQ(Remarks().size(), rows + 1);
    // The change log compares records and knows nothing of cards, so the text has no fragment
    // after the head.
    EXPECT_EQ(Remarks().last(), ::Lan(235));
    EXPECT_EQ(gpNet->m_NetCard.m_CardInfo.value("eth0").at(2), QStringLiteral("192.168.0.254"));
    // All three copies are issued in this order, although a changed gateway stages the interfaces
    // file alone. The log names the real system paths, while the files land in the sandbox.
    EXPECT_EQ(LinesWith(QStringLiteral("cp ")),
              (QStringList{QStringLiteral("cp -f ./cnt_net/ls_interfaces /etc/network/interfaces"),
                           QStringLiteral("cp -f ./cnt_net/ls_hostname /etc/hostname"),
                           QStringLiteral("cp -f ./cnt_net/ls_hosts /etc/hosts")}));
    EXPECT_EQ(ReadFile(Sys(QStringLiteral("/etc/network/interfaces"))), ReadFile(QStringLiteral("./cnt_net/ls_interfaces")));
    // A single client start, however many files were copied.
    EXPECT_EQ(LinesWith(QStringLiteral(" ./cnt_net/runNetClient.py")).size(), 1);
}

struct HostRow {
    const char* name;
    const char* host;
    // Valid is a single label of letters, digits and inner dashes, 1 to 63 characters long:
    // Longest has six times ten letters and 123, which makes 63, and TooLong has one more.
    bool valid;
};
KIT_ROW_PRINTER(HostRow)

const HostRow kHostRows[] = {
    {"Plain", "line3", true},          {"Digits", "07", true},
    {"InnerDash", "mould-08", true},   {"Longest", "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij123", true},
    {"Empty", "", false},              {"Blank", "mould 07", false},
    {"LineBreak", "a\nb", false},      {"LeadingDash", "-a", false},
    {"TrailingDash", "a-", false},     {"TooLong", "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij1234", false},
    {"Dot", "a.b", false},
};

class HostName : public Confirm, public ::testing::WithParamInterface<HostRow> {};

TEST_P(HostName, InvalidNameRefusedScreenOpenNothingWritten)
{
    const HostRow& r = GetParam();
    // The rule is checked on its own first, then through the confirmation, where a refusal must
    // also stop the rest.
    EXPECT_EQ(WizardParaWidget::ValidHostName(QString::fromLatin1(r.host)), r.valid);
    Open();
    const int rows = Remarks().size();
    s->m_EditHostName->setText(QString::fromLatin1(r.host));
    s->accept();
    if (r.valid) {
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(Remarks().size(), rows + 1);
        EXPECT_EQ(ReadFile(Sys(QStringLiteral("/etc/hostname"))), QByteArray(r.host));
    } else {
        // A bad name is refused before the question: this text is the only one shown.
        EXPECT_EQ(login.texts, QStringList{::Lan(529)});
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(Remarks().size(), rows);
        EXPECT_FALSE(QFile::exists(QStringLiteral("./cnt_net/ls_hostname")));
        // The log was emptied at the end of SetUp, so an empty list means that the refused
        // confirmation ran no command.
        EXPECT_TRUE(TestEnv::sandboxLog(QStringLiteral("actions.log")).isEmpty());
    }
}

KIT_TABLE(HostName, kHostRows);

// --- fields of MultiDetect ---

struct MultiRow {
    const char* name;
    bool builtMulti;      // the screen was built with MultiDetect in force
    bool inForceMulti;
    // Whether the confirmation reads the controls of the later detections. The rows show that the
    // screen must have been built for MultiDetect and MultiDetect must also be in force.
    bool taken;
};
KIT_ROW_PRINTER(MultiRow)

const MultiRow kMultiRows[] = {
    {"StandardScreen", false, false, false},
    {"MultiScreenStandardInForce", true, false, false},
    {"MultiScreenMultiInForce", true, true, true},
};

class MultiFields : public Confirm, public ::testing::WithParamInterface<MultiRow> {};

TEST_P(MultiFields, DelaysAndIdleStatesOfLaterDetectionsOnlyInMultiDetect)
{
    const MultiRow& r = GetParam();
    // Eight detections, so that a screen built for MultiDetect has controls for the indexes 4 and
    // 6 used below.
    gpWPara->m_DetectNum = 8;
    gpWPara->m_SystemFunction = r.builtMulti ? SystemFunction::MultiDetect : SystemFunction::Standard;
    s = SettingsTest::Rebuild(1);
    // Changed after the screen was built, so that the row with the two values different has a
    // MultiDetect screen under the Standard function.
    gpWPara->m_SystemFunction = r.inForceMulti ? SystemFunction::MultiDetect : SystemFunction::Standard;
    gpWPara->m_TrigInDelay[4] = 3;
    gpWPara->m_OutputInitState[6] = 0;
    Open();
    // The controls were filled from the record by Open, with 3 and 0. The working copy now gets 7
    // and 1 directly, so the two sources can be told apart.
    gpWParaBak->m_TrigInDelay[4] = 7;
    gpWParaBak->m_OutputInitState[6] = 1;
    // Refused: the working copy shows what was taken.
    for (CheckBox* c : {s->m_ChkDefectDetect, s->m_ChkSpotDetect, s->m_ChkBlackSpotArea, s->m_ChkWhiteSpotArea,
                        s->m_ChkWhiteSpotNum, s->m_ChkSimilarity})
        c->setValue(0);
    s->accept();
    ASSERT_TRUE(s->isVisible());
    // 3 means that the control was read over the copy's 7; a 7 left in place means that it was
    // passed over. The output state shows the same with 0 and 1.
    EXPECT_EQ(gpWParaBak->m_TrigInDelay[4], r.taken ? 3 : 7);
    EXPECT_EQ(gpWParaBak->m_OutputInitState[6], r.taken ? 0 : 1);
}

KIT_TABLE(MultiFields, kMultiRows);

// --- service settings box ---

TEST_F(Confirm, ServiceBoxWritesTheWorkingCopyOnlyOnConfirm)
{
    ASSERT_NE(gpWin->m_OtherNetWidget, nullptr);
    Open();
    Page(SettingsPage::NetworkParam);
    const int batch = gpWPara->m_CntNetProBatch;
    // The rejected round comes first, because the accepted one changes the working copy that the
    // rejected one must find untouched.
    for (int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        ModalHook::set([answer, batch](QDialog* box, const QString&) {
            // Other dialogs reach the hook as well; the text is typed into the service box alone.
            if (auto* o = dynamic_cast<OtherNetWidget*>(box))
                o->m_EditBatch->setText(QStringLiteral("%1").arg(batch + 42));
            return answer;
        });
        KitTest::Tap(s->m_BtnOtherNet);
        EXPECT_EQ(gpWParaBak->m_CntNetProBatch, answer == QDialog::Accepted ? batch + 42 : batch);
        // Confirming the box goes as far as the working copy. The record in force waits for the
        // confirmation of the screen.
        EXPECT_EQ(gpWPara->m_CntNetProBatch, batch);
    }
}

// --- network staging files ---

struct FileRow {
    const char* name;
    std::function<void()> edit;   // on the working copies
    // The rows show the bits: 1 for changed card addresses, 2 for the reporting switch, 4 for the
    // host name, 8 for the reporting card or video rate and 16 for the servers.
    int bits;
    const char* interfaces;       // null: not written
    const char* hosts;            // null: not written
    const char* hostname;
};
KIT_ROW_PRINTER(FileRow)

NetCard& Edit()
{
    // The rows call this when they run and not when the table is built, since the fixture deletes
    // the network service before each test.
    return gpNet->m_NetCardEdit;
}

// The expected bytes include mixed line ends after the loopback part. Cards come in name order,
// and the wireless card of the fixture gets no entry.
const FileRow kFileRows[] = {
    {"Eth0Gateway", [] { Edit().m_CardInfo["eth0"][2] = "192.168.0.254"; }, 1,
     "auto lo\niface lo inet loopback\r\n\r\n"
     "auto eth0\niface eth0 inet static\naddress 192.168.0.5\nnetmask 255.255.255.0\ngateway 192.168.0.254\n\n"
     "auto eth1\niface eth1 inet static\naddress 10.0.0.5\nnetmask 255.0.0.0\ngateway 10.0.0.1\n\n",
     nullptr, nullptr},
    {"HostNameLine3", [] { Edit().m_HostName = "line3"; }, 4, nullptr,
     "127.0.1.1\tline3\n127.0.0.1\tline3\n127.0.0.1\tlocalhost\n\n\n"
     "# The following lines are desirable for IPv6 capable hosts\n::1 ip6-localhost\n\n",
     "line3"},
    {"HostNameWithReportingOff",
     [] {
         // Reporting is off in both records, so the switch has not changed and the host name is
         // still staged: 4, not 2.
         gpWPara->m_UseCntNet = 0;
         gpWParaBak->m_UseCntNet = 0;
         Edit().m_HostName = "line3";
     },
     4, nullptr,
     "127.0.1.1\tline3\n127.0.0.1\tline3\n127.0.0.1\tlocalhost\n\n\n"
     "# The following lines are desirable for IPv6 capable hosts\n::1 ip6-localhost\n\n",
     "line3"},
    {"VideoRateOnly", [] { gpWParaBak->m_CntNetVideoFps = gpWPara->m_CntNetVideoFps + 1; }, 8, nullptr, nullptr, nullptr},
    {"ReportingCardOnly", [] { std::strcpy(gpWParaBak->m_CntNetUseName, "eth1"); }, 8, nullptr, nullptr, nullptr},
    {"ReportingSwitchedOff",
     [] {
         // Switching reporting off outweighs the rest: video rate and servers changed too, yet
         // neither 8 nor 16 is in the result.
         gpWParaBak->m_UseCntNet = 0;
         gpWParaBak->m_CntNetVideoFps = gpWPara->m_CntNetVideoFps + 1;
         gpNet->m_ServerChanged = true;
     },
     2, nullptr, nullptr, nullptr},
    {"ServersOnly", [] { gpNet->m_ServerChanged = true; }, 16, nullptr, nullptr, nullptr},
    {"NoChange", [] {}, 0, nullptr, nullptr, nullptr},
};

class NetFiles : public Confirm, public ::testing::WithParamInterface<FileRow> {};

TEST_P(NetFiles, BitsAndExactFileBytes)
{
    const FileRow& r = GetParam();
    *gpWParaBak = *gpWPara;
    // Both copies are made equal to what is in force, so the bits come from the row's edit alone.
    gpNet->m_NetCardEdit = gpNet->m_NetCard;
    r.edit();
    // Kept before the call, to show that with reporting off the edited name goes back to the one
    // in force.
    const QString forceHost = gpNet->m_NetCard.m_HostName;
    EXPECT_EQ(s->SaveNetParam(), r.bits);
    // Existence is compared in both directions: a file the row does not expect must not be there
    // either.
    EXPECT_EQ(QFile::exists(QStringLiteral("./cnt_net/ls_interfaces")), r.interfaces != nullptr);
    if (r.interfaces)
        EXPECT_EQ(ReadFile(QStringLiteral("./cnt_net/ls_interfaces")), QByteArray(r.interfaces));
    EXPECT_EQ(QFile::exists(QStringLiteral("./cnt_net/ls_hosts")), r.hosts != nullptr);
    if (r.hosts) {
        EXPECT_EQ(ReadFile(QStringLiteral("./cnt_net/ls_hosts")), QByteArray(r.hosts));
        EXPECT_EQ(ReadFile(QStringLiteral("./cnt_net/ls_hostname")), QByteArray(r.hostname));
    }
    // Reporting off keeps the name in force.
    if (gpWParaBak->m_UseCntNet == 0)
        EXPECT_EQ(Edit().m_HostName, forceHost);
    // Nothing runs a command.
    EXPECT_TRUE(TestEnv::sandboxLog(QStringLiteral("actions.log")).isEmpty());
    gpNet->m_ServerChanged = false;
}

KIT_TABLE(NetFiles, kFileRows);

TEST_F(Confirm, LongHostsFileCarriedWholeAndUnreadableCountsAsEmpty)
{
    QByteArray hosts = "127.0.0.1 localhost\n# comment\n";
    // The last two parts of the address count to 249 and carry over: entry 251 becomes 10.1.1.1.
    // The loop stops once the text has reached 20000 bytes, far more than a usual hosts file.
    for (int i = 0; hosts.size() < 20000; ++i)
        hosts += QStringLiteral("10.1.%1.%2 host-%3\n").arg(i / 250).arg(i % 250).arg(i).toLatin1();
    WriteFile(Sys(QStringLiteral("/etc/hosts")), hosts);
    *gpWParaBak = *gpWPara;
    gpNet->m_NetCardEdit = gpNet->m_NetCard;
    Edit().m_HostName = QStringLiteral("line3");
    EXPECT_EQ(s->SaveNetParam(), 4);
    // The first 20 bytes are the old localhost line with its line end, which the new head
    // replaces; everything after it must follow unshortened.
    EXPECT_EQ(ReadFile(QStringLiteral("./cnt_net/ls_hosts")),
              "127.0.1.1\tline3\n127.0.0.1\tline3\n127.0.0.1\tlocalhost\n\n\n" + hosts.mid(20) + "\n");

    QFile::remove(Sys(QStringLiteral("/etc/hosts")));
    Edit().m_HostName = QStringLiteral("line4");
    EXPECT_EQ(s->SaveNetParam(), 4);
    // With no hosts file to carry over, the new head and the closing line end are all that is
    // written.
    EXPECT_EQ(ReadFile(QStringLiteral("./cnt_net/ls_hosts")), QByteArray("127.0.1.1\tline4\n127.0.0.1\tline4\n127.0.0.1\tlocalhost\n\n\n\n"));
}

TEST_F(Confirm, UnwritableStagingFileIsRemovedSoTheSystemFileStays)
{
    WriteFile(QStringLiteral("./cnt_net/ls_interfaces"), "old");
    // A folder in the way of the temporary's rename.
    QDir().mkpath(QStringLiteral("./cnt_net/ls_hostname/x"));
    *gpWParaBak = *gpWPara;
    gpNet->m_NetCardEdit = gpNet->m_NetCard;
    Edit().m_HostName = QStringLiteral("line3");
    // The bit reports that the name changed, and it is returned although the hostname file could
    // not be put in place.
    EXPECT_EQ(s->SaveNetParam(), 4);
    EXPECT_TRUE(QFile::exists(QStringLiteral("./cnt_net/ls_hostname/x")));   // a folder is not a staging file
    WriteFile(Sys(QStringLiteral("/etc/hostname")), "kept");
    s->CommitNetFiles();
    // A plain copy does not take a folder, so the system file keeps its text.
    EXPECT_EQ(ReadFile(Sys(QStringLiteral("/etc/hostname"))), QByteArray("kept"));
    // The folder has to go here, because the fixture clears staging names with QFile::remove,
    // which does not remove folders.
    QDir(QStringLiteral("./cnt_net/ls_hostname")).removeRecursively();
}

// --- network commit ---

TEST_F(Confirm, RegisterMacMerge)
{
    // Two lines cannot be used, one without an equals sign and one with two. The eth0 line is to
    // be replaced, and the two addresses that belong to no card here are to be kept.
    WriteFile(QStringLiteral("./cnt_net/registermac.txt"),
              "ff:ee:dd:cc:bb:aa=10.9.9.9;255.0.0.0;10.0.0.1\n"
              "no equals sign\n"
              "a=b=c\n"
              "00:11:22:33:44:55=192.168.0.5;255.255.255.0;192.168.0.1\n"
              "77:77:77:77:77:77=1.2.3.4;255.0.0.0;1.0.0.1\n");
    // The address files end in a line break, which must not become part of the key.
    WriteFile(Sys(QStringLiteral("/sys/class/net/eth0/address")), "00:11:22:33:44:55\n");
    WriteFile(Sys(QStringLiteral("/sys/class/net/wlan0/address")), "aa:aa:aa:aa:aa:aa\n");
    // Without an address file there is no key for eth1, so that card gets no line.
    QFile::remove(Sys(QStringLiteral("/sys/class/net/eth1/address")));
    Edit() = gpNet->m_NetCard;
    Edit().m_CardInfo["eth0"][0] = QStringLiteral("192.168.0.9");
    s->CommitNetFiles();
    EXPECT_EQ(ReadFile(QStringLiteral("./cnt_net/registermac.txt")),
              QByteArray("00:11:22:33:44:55=192.168.0.9;255.255.255.0;192.168.0.1\n"
                         "77:77:77:77:77:77=1.2.3.4;255.0.0.0;1.0.0.1\n"
                         "aa:aa:aa:aa:aa:aa=192.168.1.20;255.255.255.0;192.168.1.1\n"
                         "ff:ee:dd:cc:bb:aa=10.9.9.9;255.0.0.0;10.0.0.1\n"));
    // All three copies run whatever was staged; a missing source leaves its target.
    EXPECT_EQ(LinesWith(QStringLiteral("cp ")).size(), 3);
    EXPECT_EQ(LinesWith(QStringLiteral(" ./cnt_net/runNetClient.py")).size(), 1);
}

TEST_F(Confirm, RegisterMacNothingToWriteLeavesNoFile)
{
    // No card has a hardware address now, and SetUp removed the earlier list, so there is nothing
    // to merge.
    for (const char* c : {"eth0", "eth1", "wlan0"})
        QFile::remove(Sys(QStringLiteral("/sys/class/net/%1/address").arg(QLatin1String(c))));
    Edit() = gpNet->m_NetCard;
    s->CommitNetFiles();
    EXPECT_FALSE(QFile::exists(QStringLiteral("./cnt_net/registermac.txt")));
}

TEST_F(Confirm, ReportingSwitchAloneInstallsAllThreeFiles)
{
    // The switch stages no files of its own, so these stand for files staged by an earlier
    // confirmation.
    WriteFile(QStringLiteral("./cnt_net/ls_interfaces"), "earlier interfaces");
    WriteFile(QStringLiteral("./cnt_net/ls_hostname"), "earlier");
    WriteFile(QStringLiteral("./cnt_net/ls_hosts"), "earlier hosts");
    Open();
    s->m_ChkUseCntNet->setValue(0);
    s->accept();
    EXPECT_EQ(LinesWith(QStringLiteral("cp ")).size(), 3);
    // The files are installed just as they lie in cnt_net.
    EXPECT_EQ(ReadFile(Sys(QStringLiteral("/etc/network/interfaces"))), QByteArray("earlier interfaces"));
    EXPECT_EQ(ReadFile(Sys(QStringLiteral("/etc/hostname"))), QByteArray("earlier"));
    EXPECT_EQ(ReadFile(Sys(QStringLiteral("/etc/hosts"))), QByteArray("earlier hosts"));
    // The client is started once even though the change turned reporting off.
    EXPECT_EQ(LinesWith(QStringLiteral(" ./cnt_net/runNetClient.py")).size(), 1);
}

// --- network page ---

TEST_F(Confirm, CardsByNameAndTypingChangesOnlyTheShownCard)
{
    // Added to the cards in force before Open, which fills the list. It has the same three values
    // as eth0, so a card can be told by its name alone.
    gpNet->m_NetCard.m_CardInfo.insert(QStringLiteral("eth2"), {"192.168.0.5", "255.255.255.0", "192.168.0.1"});
    Open();
    Page(SettingsPage::NetworkParam);
    ASSERT_EQ(s->m_ComboCard->count(), 4);
    EXPECT_EQ(s->m_ComboCard->itemText(0), QStringLiteral("eth0"));
    EXPECT_EQ(s->m_ComboCard->itemText(1), QStringLiteral("eth1"));
    Choose(QStringLiteral("eth2"));
    EXPECT_EQ(s->m_IpAddress->getTextIP(), QStringLiteral("192.168.0.5"));
    EXPECT_EQ(s->m_IpMask->getTextIP(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(s->m_IpGateway->getTextIP(), QStringLiteral("192.168.0.1"));

    Choose(QStringLiteral("eth0"));
    s->m_IpAddress->setTextIP(QStringLiteral("192.168.0.77"));
    // The typed address changes one of the three values; mask and gateway of the card stay.
    EXPECT_EQ(Edit().m_CardInfo.value("eth0"), (QStringList{"192.168.0.77", "255.255.255.0", "192.168.0.1"}));
    EXPECT_EQ(Edit().m_CardInfo.value("eth1"), gpNet->m_NetCard.m_CardInfo.value("eth1"));
    Choose(QStringLiteral("eth1"));
    Choose(QStringLiteral("eth0"));
    // The edit was kept in the working copy while another card was shown, so it is there again on
    // return.
    EXPECT_EQ(s->m_IpAddress->getTextIP(), QStringLiteral("192.168.0.77"));

    // Wi-Fi settings are not edited here.
    Choose(QStringLiteral("wlan0"));
    // The text is set in the control, yet the working copy of the wireless card must not take it.
    s->m_IpMask->setTextIP(QStringLiteral("255.255.0.0"));
    EXPECT_EQ(Edit().m_CardInfo.value("wlan0"), gpNet->m_NetCard.m_CardInfo.value("wlan0"));
}

TEST_F(Confirm, NonDottedStoredAddressIsRewrittenAndCountsAsAChange)
{
    // Leading zeros and a trailing blank: the address field gives this back as 10.0.0.5.
    gpNet->m_NetCard.m_CardInfo["eth1"] = QStringList{"010.000.000.005 ", "255.0.0.0", "10.0.0.1"};
    Open();
    Page(SettingsPage::NetworkParam);
    Choose(QStringLiteral("eth1"));
    // Showing the card was enough to rewrite the working copy; nothing was typed.
    EXPECT_EQ(Edit().m_CardInfo.value("eth1").at(0), QStringLiteral("10.0.0.5"));
    login.yes = QDialog::Rejected;
    s->accept();
    // The rewritten text differs from the stored one, so the question is asked although the
    // operator changed nothing.
    EXPECT_EQ(login.texts, QStringList{::Lan(234)});
}

TEST_F(Confirm, CardTickNamesTheReportingCardOnlyByThePress)
{
    Open();
    Page(SettingsPage::NetworkParam);
    Choose(QStringLiteral("eth0"));
    EXPECT_TRUE(s->m_ChkUseCard->isChecked());   // the reporting card in force
    EXPECT_STREQ(gpWParaBak->m_CntNetUseName, "eth0");
    Choose(QStringLiteral("eth1"));
    EXPECT_FALSE(s->m_ChkUseCard->isChecked());
    EXPECT_STREQ(gpWParaBak->m_CntNetUseName, "eth0");

    // The operator's tick moves the role.
    const QPoint box(8, s->m_ChkUseCard->height() / 2);
    ASSERT_TRUE(Shown(s->m_ChkUseCard));
    KitTest::Tap(s->m_ChkUseCard, box);
    EXPECT_TRUE(s->m_ChkUseCard->isChecked());
    EXPECT_STREQ(gpWParaBak->m_CntNetUseName, "eth1");
    KitTest::Tap(s->m_ChkUseCard, box);
    // Unticking stores the word null as the card's name, not an empty text.
    EXPECT_STREQ(gpWParaBak->m_CntNetUseName, "null");

    // A press that ends off the box changes no state; the next card choice
    // must not name a card.
    QTest::mousePress(s->m_ChkUseCard, Qt::LeftButton, {}, box);
    QTest::mouseRelease(s->m_ChkUseCard, Qt::LeftButton, {}, QPoint(-50, -50));
    // The press marked the box as tapped, and the release outside did not take the mark back.
    EXPECT_TRUE(s->m_CardTapped);
    // The untick above had left null here; a real name is needed to see whether the next choices
    // overwrite it.
    std::strcpy(gpWParaBak->m_CntNetUseName, "eth0");
    Choose(QStringLiteral("eth0"));
    EXPECT_STREQ(gpWParaBak->m_CntNetUseName, "eth0");
    Choose(QStringLiteral("eth1"));
    // Choosing a card sets or clears the tick from the program, and that must not move the role,
    // even with the mark left over from the press.
    EXPECT_STREQ(gpWParaBak->m_CntNetUseName, "eth0");
    EXPECT_FALSE(s->m_CardTapped);
}

// --- connectivity test ---

void Answer(const QString& line, const QByteArray& output, double delay = 0)
{
    // The command line becomes a file name with blanks and slashes turned into underscores: "ip
    // route show" is answered from ip_route_show. A delay in seconds goes into a second file with
    // .delay added.
    QString name = line;
    name.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    WriteFile(TestEnv::sandbox() + QStringLiteral("/answers/") + name, output);
    if (delay > 0)
        WriteFile(TestEnv::sandbox() + QStringLiteral("/answers/") + name + QStringLiteral(".delay"),
                  QByteArray::number(delay));
}

// The gateway is the word after "default via"; the second line is a route without one.
const QByteArray kRoutes = "default via 192.168.1.1 dev eth0 proto static\n192.168.1.0/24 dev eth0 scope link\n";
const QByteArray kReply = "PING x 56(84) bytes of data.\n64 bytes from x: icmp_seq=1 ttl=64 time=0.512 ms\n";
// A reply with a time of zero counts as no answer, although the line looks like a real one.
const QByteArray kZero = "PING x 56(84) bytes of data.\n64 bytes from x: icmp_seq=1 ttl=64 time=0.000 ms\n";

struct PingRow {
    const char* name;
    QByteArray routes;
    QByteArray gatewayPing;   // for 192.168.1.1
    QByteArray internetPing;
    // Gives the server part of the status line; it comes from the client's connection and needs no
    // ping.
    bool connected;
    const char* status;       // English
    // 0 when no gateway is found, as the test stops there, and otherwise 2, one for the gateway
    // and one for the internet address.
    int pings;
};
KIT_ROW_PRINTER(PingRow)

const PingRow kPingRows[] = {
    {"NoDefaultRoute", "192.168.1.0/24 dev eth0 scope link\n", kReply, kReply, true,
     "Access to gateway information error", 0},
    {"ViaSecondToLast", "a b via 192.168.1.1", kReply, kReply, true, "Access to gateway information error", 0},
    {"LanOkInternetNgServerOk", kRoutes, kReply, "", true, "LAN OK,Internet NG,Server OK", 2},
    {"ZeroTimeIsNoAnswer", kRoutes, kZero, kReply, false, "LAN NG,Internet OK,Server NG", 2},
    {"ZeroThenRealReply", kRoutes, kZero + "64 bytes: time=abc ms\n64 bytes: time=3.1 ms\n", kReply, false,
     "LAN OK,Internet OK,Server NG", 2},
};

class Connectivity : public Confirm, public ::testing::WithParamInterface<PingRow> {};

TEST_P(Connectivity, AnswersGiveTheStatusLine)
{
    const PingRow& r = GetParam();
    Answer(QStringLiteral("ip route show"), r.routes);
    Answer(QStringLiteral("ping 192.168.1.1 -w 2"), r.gatewayPing);
    Answer(QStringLiteral("ping 114.114.114.114 -w 3"), r.internetPing);
    gpNet->m_Connected = r.connected;
    // A text the test never produces, so the comparison shows that the line was replaced.
    s->m_NetStatusText = QStringLiteral("before");
    s->SlotCheckPing();
    EXPECT_EQ(s->m_NetStatusText, QString::fromLatin1(r.status));
    // The row that finds no gateway has its ping answers ready too, so a count of 0 shows that no
    // ping was tried.
    EXPECT_EQ(LinesWith(QStringLiteral("ping ")).size(), r.pings);
    if (r.pings)
        EXPECT_EQ(LinesWith(QStringLiteral("ping ")),
                  (QStringList{QStringLiteral("ping 192.168.1.1 -w 2"), QStringLiteral("ping 114.114.114.114 -w 3")}));
    gpNet->m_Connected = false;
}

KIT_TABLE(Connectivity, kPingRows);

TEST_F(Confirm, InternetAddressFromItsSetting)
{
    EXPECT_EQ(WizardParaWidget::NetCheckAddress(), QStringLiteral("114.114.114.114"));   // as installed
    const QByteArray installed = ReadFile(QStringLiteral("netcheck.conf"));
    // Words, an IPv6 address and an address of three parts all fall back to the built-in one. The
    // line end after a good address is no obstacle.
    for (const auto& [text, address] : std::initializer_list<std::pair<QByteArray, const char*>>{
             {"8.8.4.4\n", "8.8.4.4"}, {"not an address\n", "114.114.114.114"}, {"::1\n", "114.114.114.114"},
             {"1.2.3\n", "114.114.114.114"}}) {
        WriteFile(QStringLiteral("netcheck.conf"), text);
        EXPECT_EQ(WizardParaWidget::NetCheckAddress(), QString::fromLatin1(address)) << text.constData();
    }
    QFile::remove(QStringLiteral("netcheck.conf"));
    EXPECT_EQ(WizardParaWidget::NetCheckAddress(), QStringLiteral("114.114.114.114"));
    // The installed setting is put back, as other tests use the file.
    WriteFile(QStringLiteral("netcheck.conf"), installed);
}

TEST_F(Confirm, SlowPingKeepsTimersRunningAndASecondPressQueuesOneMoreTest)
{
    gpWPara->m_UseCntNet = 1;
    Open();
    Page(SettingsPage::NetworkParam);
    ASSERT_TRUE(Shown(s->m_BtnTestConnection));
    Answer(QStringLiteral("ip route show"), kRoutes);
    // The gateway answers after three seconds, so one whole test lasts at least that long.
    Answer(QStringLiteral("ping 192.168.1.1 -w 2"), kReply, 3);
    // Empty output counts as no answer, which gives the "Internet NG" of the result.
    Answer(QStringLiteral("ping 114.114.114.114 -w 3"), "");
    gpNet->m_Connected = true;
    s->m_NetStatusText = QStringLiteral("before");

    // The ticks show that events are still handled while a ping is being waited for.
    int ticks = 0;
    QTimer cycle;
    QObject::connect(&cycle, &QTimer::timeout, [&ticks] { ++ticks; });
    cycle.start(100);
    QStringList seen;
    QTimer watch;
    // Notes the status text each time it differs from the last one seen, so that the intermediate
    // texts can be checked afterwards.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != s->m_NetStatusText)
            seen << s->m_NetStatusText;
    });
    watch.start(20);
    // During the first test: the test button queues one more, Confirm is not taken.
    QTimer::singleShot(1000, [this] {
        // One second in, the first test is still waiting for its three-second ping, so both taps
        // meet a running test.
        KitTest::Tap(s->m_BtnConfirm);
        KitTest::Tap(s->m_BtnTestConnection);
    });
    QElapsedTimer t;
    t.start();
    KitTest::Tap(s->m_BtnTestConnection);
    // Read after the tap has returned; by then the queued second test is over as well.
    const qint64 ms = t.elapsed();
    EXPECT_GE(ms, 6000);   // two tests of one slow ping each
    // Six seconds would allow about 60 ticks at 100 ms; 40 leaves room for a busy machine.
    EXPECT_GE(ticks, 40);
    EXPECT_TRUE(s->isVisible());
    const QString result = QStringLiteral("LAN OK,Internet NG,Server OK");
    EXPECT_EQ(s->m_NetStatusText, result);
    // Each test asks for the routes once, so two lines mean that the second press led to one more
    // test.
    EXPECT_EQ(LinesWith(QStringLiteral("ip route show")).size(), 2);
    // A running test adds an asterisk to the text shown before it. The second starts after the
    // first has put its result there, so it marks that result and no double asterisk appears.
    EXPECT_TRUE(seen.contains(QStringLiteral("before*")));
    EXPECT_TRUE(seen.contains(result + QLatin1Char('*')));
    EXPECT_FALSE(seen.contains(QStringLiteral("before**")));
    gpNet->m_Connected = false;
}

}  // namespace
