// The operation-log viewer (today's live log and archived days, newest
// first) and the password change (refusals, the whole entry taken, the login
// box letting that entry in).

#include "../kit/kittest.h"

#include "core/archivewriter.h"
#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "kit/edit.h"
#include "kit/kitfont.h"
#include "settings/oprecordviewer.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QSqlTableModel>
#include <QTableView>

KIT_WINDOW();

namespace {

// Gives the day in the form the archive files are named by and the viewer lists; 0 is today.
QString Day(int daysAgo)
{
    return QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd"));
}

// An archived day with these rows (time, text).
void MakeArchive(const QString& day, const QList<QPair<QString, QString>>& rows)
{
    const QString file = QStringLiteral("./RECORD/%1.db").arg(day);
    // QFile::copy does not overwrite, so a file left under this name would make the copy fail.
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(QStringLiteral("RECORDNULL.db"), file));
    // The copy takes over the template's permissions, so a read-only template would give an
    // archive that refuses the inserts below.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The rows go in exactly in the order given, which lets a test store them out of time order.
    // The texts are pasted into the SQL between single quotes, so they must not contain one
    // themselves.
    for (const auto& r : rows)
        TestEnv::queryRows(file, QStringLiteral("INSERT INTO RECORD VALUES('%1','%2','%3')").arg(r.first, Lan(156), r.second));
}

// Reads what the view would show by way of its model, so the order is that of the viewer's query.
// A model that fetches in batches counts only the rows fetched so far.
QStringList Column(QTableView* v, int col)
{
    QStringList l;
    if (!v->model())
        return l;
    for (int r = 0; r < v->model()->rowCount(); ++r)
        l << v->model()->index(r, col).data().toString();
    return l;
}

// Plays the part of the settings screen's record page: it owns the list, the table, the model
// pointer and the database connection, and hands them to OpRecord. The model starts as null and is
// set by ListDays, which is why the tests can use it afterwards.
class RecordTest : public KitTest::LanguageTest
{
protected:
    void SetUp() override
    {
        LanguageTest::SetUp();
        // Archives of earlier tests would add days to the list and upset the exact counts.
        QDir(QStringLiteral("./RECORD")).removeRecursively();
        QDir().mkpath(QStringLiteral("./RECORD"));
        dates = new QListWidget(page);
        view = new QTableView(page);
        const bool large = KitTest::Large();
        dates->setGeometry(5, large ? 50 : 32, large ? 200 : 115, large ? 794 : 419);
        view->setGeometry(large ? 205 : 120, large ? 50 : 32, gShowW - (large ? 210 : 125), large ? 794 : 419);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // As the settings screen's Op-Record page makes them.
        const QFont font = KitFont(QStringLiteral("wqy-microhei"), large ? 25 : 14);
        dates->setFont(font);
        view->setFont(font);
        dates->show();
        view->show();
        archive = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbList"));
        // Only a click on a list item loads a day through this connection. With page as its
        // context, the connection ends when page is destroyed.
        QObject::connect(dates, &QListWidget::itemClicked, page, [this](QListWidgetItem* item) {
            OpRecord::UpdateRecord(dates, view, model, archive, item, page);
        });
    }
    void TearDown() override
    {
        // The order matters. The model holds a query on the connection, so it goes first; then the
        // connection is closed and the last handle to it replaced by an empty one. Qt expects no
        // handle or query to be left in use when removeDatabase is called.
        delete model;
        model = nullptr;
        archive.close();
        archive = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("dbList"));
        LanguageTest::TearDown();
    }
    QListWidget* dates = nullptr;
    QTableView* view = nullptr;
    QSqlTableModel* model = nullptr;
    QSqlDatabase archive;
};

TEST_P(RecordTest, TodayThenTheArchivedDaysNewestFirst)
{
    MakeArchive(Day(5), {{"08.00.00", "five days ago"}});
    // Stored out of time order on purpose: 09.15, 17.40, 12.00. Neither the insertion order nor
    // its reverse gives the expected 17.40, 12.00, 09.15, so only sorting by time passes.
    MakeArchive(Day(2), {{"09.15.00", "early"}, {"17.40.12", "late"}, {"12.00.00", "noon"}});
    gpWin->ClearRecord();
    gpWin->InsertRecord(QStringLiteral("first today"));
    OpRecord::ListDays(dates, view, model, archive, page);
    // Two archive files and today, which is listed although RECORD holds no file for it.
    ASSERT_EQ(dates->count(), 3);
    EXPECT_EQ(dates->item(0)->text(), Day(0));
    EXPECT_EQ(dates->item(1)->text(), Day(2));
    EXPECT_EQ(dates->item(2)->text(), Day(5));
    EXPECT_EQ(dates->currentRow(), 0);
    EXPECT_EQ(Column(view, 2), QStringList{"first today"});
    EXPECT_TRUE(view->verticalHeader()->isHidden());
    const bool large = KitTest::Large();
    EXPECT_EQ(view->columnWidth(0), large ? 120 : 70);
    EXPECT_EQ(view->columnWidth(1), large ? 125 : 65);
    EXPECT_EQ(view->columnWidth(2), large ? 1330 : 405);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), Lan(288));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), Lan(290));
    if (gLan == 1) {
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("User"));
    }

    // Changing the current row from code emits no itemClicked, so the table still shows today
    // until the tap on the middle of the item loads the archived day.
    dates->setCurrentRow(1);
    KitTest::Tap(dates->viewport(), dates->visualItemRect(dates->item(1)).center());
    EXPECT_EQ(Column(view, 2), (QStringList{"late", "noon", "early"}));
    EXPECT_EQ(Column(view, 0), (QStringList{"17.40.12", "12.00.00", "09.15.00"}));
    KitTest::Shot(page, QStringLiteral("oprecord"));

    // Today again: the live log, with what was logged meanwhile.
    gpWin->InsertRecord(QStringLiteral("second today"));
    KitTest::Tap(dates->viewport(), dates->visualItemRect(dates->item(0)).center());
    // Only the number of rows and the presence of the new one are checked, not which of the two
    // comes first.
    EXPECT_EQ(Column(view, 2).size(), 2);
    EXPECT_TRUE(Column(view, 2).contains(QStringLiteral("second today")));
}

TEST_P(RecordTest, TodaysRowsStillWithASlowWriterAreShown)
{
    // Without the writer running nothing would be queued, and the test would pass without showing
    // anything.
    ASSERT_TRUE(ArchiveWriter::Running());
    gpWin->ClearRecord();
    // Set after the log is cleared, so the delay falls on the two inserts. They are still waiting
    // when ListDays is called, which must therefore wait for them before it reads.
    ArchiveWriter::SetTestDelay(400);
    gpWin->InsertRecord(QStringLiteral("queued a"));
    gpWin->InsertRecord(QStringLiteral("queued b"));
    OpRecord::ListDays(dates, view, model, archive, page);
    // The delay is shared by the whole program and would slow down later tests.
    ArchiveWriter::SetTestDelay(0);
    QStringList shown = Column(view, 2);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"queued a", "queued b"}));
}

TEST_P(RecordTest, ALongDayShownDoesNotHoldTheWriterOff)
{
    gpWin->ClearRecord();
    QStringList values;
    // 600 rows are more than two of the 256-row batches in which QSqlTableModel fetches from
    // SQLite. A model that stopped after the first batch would report 256 rows and leave its query
    // open.
    for (int i = 0; i < 600; ++i)
        values << QStringLiteral("('08.00.00', 'x', 'row %1')").arg(i);
    // One statement with all the rows is a single transaction, where 600 separate inserts would
    // each need their own.
    TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("INSERT INTO RECORD VALUES ") + values.join(QLatin1Char(',')));
    OpRecord::ListDays(dates, view, model, archive, page);
    EXPECT_EQ(model->rowCount(), 600);
    QElapsedTimer t;
    t.start();
    // A query left unfinished keeps a read lock on the database, and the writer could not commit
    // until it ended. The row must arrive, making 600 + 1 = 601, and within two seconds.
    gpWin->InsertRecord(QStringLiteral("while shown"));
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT count(*) FROM RECORD")),
              QStringList{QStringLiteral("601")});
    EXPECT_LT(t.elapsed(), 2000);
}

TEST_P(RecordTest, ADayThatDoesNotOpenShowsNothingAndIsLeftAsItWas)
{
    MakeArchive(Day(1), {{"10.00.00", "kept"}});
    // A folder by a day's name, and a file that is no database.
    QDir().mkpath(QStringLiteral("./RECORD/%1.db").arg(Day(3)));
    {
        // The inner block closes the file at its end, so the text is on disk before the viewer
        // tries to open it.
        QFile f(QStringLiteral("./RECORD/%1.db").arg(Day(4)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    OpRecord::ListDays(dates, view, model, archive, page);
    // Today and the days 1, 3 and 4 back. Days are listed by file name, so the folder and the
    // broken file count as well, in rows 2 and 3.
    ASSERT_EQ(dates->count(), 4);
    for (int row : {2, 3}) {
        dates->setCurrentRow(row);
        // Called directly, since setCurrentRow does not emit the click that would load the day.
        OpRecord::UpdateRecord(dates, view, model, archive, dates->item(row), page);
        EXPECT_TRUE(Column(view, 2).isEmpty()) << row;
    }
    QFile f(QStringLiteral("./RECORD/%1.db").arg(Day(4)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a database"));
    // After two failures the same connection and model must still open a good day.
    dates->setCurrentRow(1);
    OpRecord::UpdateRecord(dates, view, model, archive, dates->item(1), page);
    EXPECT_EQ(Column(view, 2), QStringList{"kept"});
}
KIT_LANGUAGES(RecordTest);

// Runs the password change on two boxes and the working copy, without the settings screen. Each
// message box is answered by the hook, which notes its text in told.
class PasswordTest : public KitTest::LanguageTest
{
protected:
    void SetUp() override
    {
        LanguageTest::SetUp();
        saved = *gpWPara;
        *gpWParaBak = *gpWPara;
        first = new Edit(5, page, 1);
        second = new Edit(5, page, 1);
        first->setEchoMode(QLineEdit::Password);
        second->setEchoMode(QLineEdit::Password);
        ModalHook::set([this](QDialog*, const QString& text) {
            told << text;
            return QDialog::Accepted;
        });
    }
    void TearDown() override
    {
        // The hook's lambda holds a pointer to this fixture, so it must be gone before the fixture
        // is destroyed.
        ModalHook::set({});
        *gpWPara = saved;
        *gpWParaBak = saved;
        gpWin->m_LoginLevel = LoginLevel::None;
        LanguageTest::TearDown();
    }
    // Returns the level the login box grants for the entry. The level is set to None first, so a
    // refused entry cannot seem accepted because of an earlier login.
    int Login(const QString& entry)
    {
        gpWin->m_LoginLevel = LoginLevel::None;
        gpPasswordBox->m_Edit->setText(entry);
        gpPasswordBox->accept();
        return gpWin->m_LoginLevel;
    }
    WizardPara saved;
    Edit* first = nullptr;
    Edit* second = nullptr;
    QStringList told;
};

TEST_P(PasswordTest, RefusedEntriesChangeNothing)
{
    struct Row {
        const char* a;
        const char* b;
        int entry;
    };
    // An empty box is reported before a difference, so one filled and one empty box give 278 and
    // not 280. The last two rows differ by swapped digits and by one extra digit, so neither equal
    // length nor a common beginning passes for equality.
    const Row rows[] = {
        {"1234", "", 278},   // one filled, one empty: empty, not different
        {"", "1234", 278},
        {"", "", 278},
        {"1234", "1243", 280},
        {"1234", "12345", 280},
    };
    const WizardPara before = *gpWParaBak;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.a) + "/" + r.b);
        told.clear();
        first->setText(QString::fromLatin1(r.a));
        second->setText(QString::fromLatin1(r.b));
        EXPECT_FALSE(OpRecord::ChangePwd(first, second, gpWParaBak));
        EXPECT_EQ(told, QStringList{Lan(r.entry)});
        // Compares the whole record, so a refusal that altered any compared field would show, not
        // just one that altered the password.
        EXPECT_TRUE(*gpWParaBak == before);
        EXPECT_EQ(first->text(), QString::fromLatin1(r.a));
        EXPECT_EQ(second->text(), QString::fromLatin1(r.b));
    }
}

TEST_P(PasswordTest, TheWholeEntryIsTakenAndLogsIn)
{
    const QString forty = QStringLiteral("1234567890123456789012345678901234567890");
    first->setText(forty);
    second->setText(forty);
    // Shown first so that the change can be seen to close it.
    gpNumPad->show();
    EXPECT_TRUE(OpRecord::ChangePwd(first, second, gpWParaBak));
    EXPECT_EQ(told, QStringList{Lan(279)});
    EXPECT_TRUE(first->text().isEmpty());
    EXPECT_TRUE(second->text().isEmpty());
    EXPECT_FALSE(gpNumPad->isVisible());
    // Only the working copy until the settings are confirmed.
    EXPECT_FALSE(gpWPara->PasswordMatches(forty));
    EXPECT_TRUE(gpWParaBak->PasswordMatches(forty));
    // The record holds a PBKDF2 hash with its scheme named in front, not the digits typed.
    EXPECT_NE(QByteArray(gpWParaBak->m_Password).indexOf("pbkdf2-sha256$"), -1);

    // Confirmed: the login box lets the whole entry in, not its first 32 digits.
    *gpWPara = *gpWParaBak;
    // The password requirement is switched on so that the login box really checks the entry. The
    // level is then Primary for the forty digits and stays None for the first 32 of them.
    gpWPara->m_IsPswUsed = 1;
    EXPECT_EQ(Login(forty), LoginLevel::Primary);
    EXPECT_EQ(Login(forty.left(32)), LoginLevel::None);
    gpPasswordBox->hide();
}
KIT_LANGUAGES(PasswordTest);

}  // namespace
