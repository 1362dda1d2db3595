// The parameter record in table `sysparam` of a real "PARAM.db": the installed
// rows, loading with its parsing and range rules, the exact save, and the
// set-up by system function (detection words, signal names, camera serials).

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/password.h"
#include "core/wizardpara.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Runs one statement with bound values on a database file of the installation.
void Exec(const QString& file, const QString& sql, const QVariantList& binds = {})
{
    // A connection name of its own keeps this write apart from the fixture's "dbIn" and "dbT".
    const QString name = QStringLiteral("test-write");
    {
        // The inner block destroys the query and the database handle before removeDatabase runs.
        // Qt requires this, because a connection still referenced by them counts as in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant& v : binds)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// Changes an existing row only. For a key without a row the statement succeeds and changes
// nothing.
void SetRow(const QString& key, const QString& value)
{
    Exec(QStringLiteral("PARAM.db"), QStringLiteral("UPDATE sysparam SET value = ? WHERE name = ?"), {value, key});
}

void DeleteRow(const QString& key)
{
    Exec(QStringLiteral("PARAM.db"), QStringLiteral("DELETE FROM sysparam WHERE name = ?"), {key});
}

// Anything but exactly one row comes back as a text such as "<0 rows>", which the tests compare
// with to show that a row is absent. The key goes into the SQL text itself, so it must not contain
// a quote.
QString Row(const QString& key)
{
    const QStringList rows = TestEnv::queryRows(QStringLiteral("PARAM.db"),
                                                QStringLiteral("SELECT value FROM sysparam WHERE name = '%1'").arg(key));
    return rows.size() == 1 ? rows[0] : QStringLiteral("<%1 rows>").arg(rows.size());
}

// n numbers, all `fill`, with some positions (from 1) set.
QString Numbers(int n, std::vector<std::pair<int, QString>> set = {}, const QString& fill = QStringLiteral("0"))
{
    // Numbers(10, {{4, "1"}}) gives "0 0 0 1 0 0 0 0 0 0". Positions must lie between 1 and n,
    // since they index the list without a check. The values are texts, so a case can also write
    // numbers that do not fit an int.
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << fill;
    for (const auto& [pos, v] : set)
        parts[pos - 1] = v;
    return parts.join(QLatin1Char(' '));
}

QString Zeros(int n)
{
    return Numbers(n);
}

// The rows a record with its constructor values stores, in the installed order.
const QStringList kInstalledRows = {
    QStringLiteral("trigInDelay|0 0 0 0 0 0 0 0"),
    QStringLiteral("exposeTime|0 0 0 0"),
    QStringLiteral("adjustPlus|0 0 0 0"),
    QStringLiteral("sharp|0 0 0 0"),
    QStringLiteral("contrast|0 0 0 0"),
    QStringLiteral("numFailDetect|0 0 0 0 0 0 0 0"),
    QStringLiteral("numAllDetect|0 0 0 0 0 0 0 0"),
    QStringLiteral("isPswUsed|0"),
    QStringLiteral("password|"),
    QStringLiteral("system1|0 0 0 0 0 0 0 0 0 0"),
    QStringLiteral("system2|0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
    QStringLiteral("system3|0 0 0 0 0 0 0 0 0 0 0"),
    QStringLiteral("system4|0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
    QStringLiteral("system5|0 0 0 0 0 0 0 0 0 0 0 0"),
    QStringLiteral("system6|0 0 0 0 0 0 0 0 0 0 0 0"),
    QStringLiteral("system7|0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
    QStringLiteral("system8|2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
    QStringLiteral("system9|0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
    QStringLiteral("system10|0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
    QStringLiteral("CntNet|0 1 3 0 0 6 1 10000"),
    QStringLiteral("CntNet_UseName|"),
    QStringLiteral("CntNet_MsgTechName|"),
    QStringLiteral("CntNet_MsgTechNum|"),
    QStringLiteral("CntNet_ProName|"),
    QStringLiteral("CntNet_Operator|"),
};

// Fixture for tests on a real PARAM.db and SN.db. Loading writes not only the record but also the
// globals gLan, gDNum, gaName and gSerialNB, which outlive a record. They are therefore reset
// before each test, together with name.txt, which would otherwise decide the signal names.
class ParameterTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        gLan = 0;
        gDNum = 2;
        for (QString& n : gaName)
            n.clear();
        std::memset(gSerialNB, 0, sizeof(gSerialNB));
        QFile::remove(QStringLiteral("name.txt"));
    }

    void TearDown() override
    {
        // Does its work only when a test stopped between Open and Close; otherwise the connections
        // are already gone.
        Close();
        gLan = 0;
    }

    // Closes first, so that the two connection names are free. The loader gets one query on the
    // parameters and one on the camera serials, each bound to its own database file.
    void Open()
    {
        Close();
        QSqlDatabase in = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbIn"));
        in.setDatabaseName(QStringLiteral("PARAM.db"));
        ASSERT_TRUE(in.open());
        QSqlDatabase t = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbT"));
        t.setDatabaseName(QStringLiteral("SN.db"));
        ASSERT_TRUE(t.open());
        m_QueryIn = QSqlQuery(in);
        m_QueryT = QSqlQuery(t);
        m_Open = true;
    }

    // The order matters: the queries let go of their connections first, then the databases are
    // closed, and only then are the names removed. Calling it twice is harmless because of m_Open.
    void Close()
    {
        if (!m_Open)
            return;
        // Assigning an empty query drops the old one's hold on its connection.
        m_QueryIn = QSqlQuery();
        m_QueryT = QSqlQuery();
        // The argument false fetches the connection without opening it again.
        QSqlDatabase::database(QStringLiteral("dbIn"), false).close();
        QSqlDatabase::database(QStringLiteral("dbT"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("dbIn"));
        QSqlDatabase::removeDatabase(QStringLiteral("dbT"));
        m_Open = false;
    }

    // Opens and closes the databases around each load, so a record shows what the files hold and
    // not what an earlier connection had in hand. The globals are changed as a side effect, and
    // several tests check only those.
    WizardPara Load()
    {
        Open();
        WizardPara p;
        p.LoadDatafromFile(m_QueryIn, m_QueryT);
        Close();
        return p;
    }

    // Only the query on PARAM.db is handed over, so saving has no access to the serials through
    // the fixture.
    void Save(WizardPara& p)
    {
        Open();
        p.SaveDatatoFile(m_QueryIn);
        Close();
    }

    // Runs on PARAM.db through "dbIn" while m_Open is true, and is empty otherwise.
    QSqlQuery m_QueryIn;
    // Runs on SN.db through "dbT" under the same rule.
    QSqlQuery m_QueryT;
    bool m_Open = false;
};

// Copies n fields into a vector, so that one comparison covers them all and a failure prints both
// lists. Passing `array + 4` selects the cameras or outputs from the fifth on.
std::vector<int> Array(const int32_t* a, int n)
{
    return std::vector<int>(a, a + n);
}

// Rowid order is the order of insertion, so this checks the sequence of the rows as well as their
// values, in the working database and in the default parameter group.
TEST_F(ParameterTable, BothInstalledDatabasesHoldTheRowsOfANewRecord)
{
    const QString sql = QStringLiteral("SELECT name, value FROM sysparam ORDER BY rowid");
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("PARAM.db"), sql), kInstalledRows);
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("paraGroup/default/PARAM.db"), sql), kInstalledRows);
}

// Saves without loading first, so the rows come from the constructor alone. This ties the two
// together: a changed initial value, such as the 2 at the start of system8 or the 10000 at the end
// of CntNet, needs the same change in the installed databases.
TEST_F(ParameterTable, ANewRecordSavedOverTheInstalledRowsChangesNothing)
{
    WizardPara p;
    Save(p);
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT name, value FROM sysparam ORDER BY rowid")),
              kInstalledRows);
}

// One load on a fresh installation. Rows that a case does not name keep their installed values, so
// a check can rely on those too.
struct LoadCase {
    const char* name;
    std::vector<std::pair<QString, QString>> rows;   // key, value written before the load
    // Runs after the load and may look at globals such as gLan as well as at the record.
    std::function<void(const WizardPara&)> check;
};

TEST_F(ParameterTable, LoadingParsesAndBringsValuesIntoRange)
{
    // The two lengths on either side of the limit: 99 characters are taken, while 100 leave the
    // password empty instead of being cut.
    const QString hundredBytes(100, QLatin1Char('p'));
    const QString ninetyNine(99, QLatin1Char('q'));
    const QString chinese = QStringLiteral("注塑件");
    // The row names do not tell what a row holds: numAllDetect carries the gamma values and
    // numFailDetect starts with the system function. A value out of range is in general replaced
    // by a fixed default and not moved to the nearest limit. The screen saver, for example,
    // accepts 0 and 30 to 9999, and turns 29 as well as 10000 into 600.
    const std::vector<LoadCase> cases = {
        {"correction 1 loads as off", {{"system1", Numbers(10, {{4, "1"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_EnableCorrect, -1); }},
        {"correction -1 stays", {{"system1", Numbers(10, {{4, "-1"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_EnableCorrect, -1); }},
        {"correction 0 stays", {{"system1", Numbers(10, {{4, "0"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_EnableCorrect, 0); }},
        {"screen saver 0 stays", {{"system2", Numbers(18, {{16, "0"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_ScreenSaveTime, 0); }},
        {"screen saver 30 stays", {{"system2", Numbers(18, {{16, "30"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_ScreenSaveTime, 30); }},
        {"screen saver 9999 stays", {{"system2", Numbers(18, {{16, "9999"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_ScreenSaveTime, 9999); }},
        {"screen saver 1", {{"system2", Numbers(18, {{16, "1"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_ScreenSaveTime, 600); }},
        {"screen saver 29", {{"system2", Numbers(18, {{16, "29"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_ScreenSaveTime, 600); }},
        {"screen saver 10000", {{"system2", Numbers(18, {{16, "10000"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_ScreenSaveTime, 600); }},
        {"screen saver -1 counts as too large", {{"system2", Numbers(18, {{16, "-1"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_ScreenSaveTime, 600); }},
        {"contrast and gamma 0, edges kept",
         {{"contrast", "0 1 10000 10001"}, {"numAllDetect", "0 1 10000 10001 -1 5 6 7"}},
         [](const WizardPara& p) {
             // Both arrays accept 1 to 10000, and 0, 10001 and -1 become 100. The edges 1 and
             // 10000 must come through unchanged.
             EXPECT_EQ(Array(p.m_Contrast, 4), (std::vector<int>{100, 1, 10000, 100}));
             EXPECT_EQ(Array(p.m_Gamma, 8), (std::vector<int>{100, 1, 10000, 100, 100, 5, 6, 7}));
         }},
        {"sharp -1 and exposure 20000",
         {{"sharp", "-1 10000 10001 7"}, {"exposeTime", "20000 10000 -1 0"}, {"adjustPlus", "10001 -3 10000 0"}},
         [](const WizardPara& p) {
             // Here 0 is a legal value and stays. Outside 0 to 10000 each array has its own
             // default: 0 for sharpness, 30 for exposure and 32 for adjustPlus.
             EXPECT_EQ(Array(p.m_Sharp, 4), (std::vector<int>{0, 10000, 0, 7}));
             EXPECT_EQ(Array(p.m_ExposeTime, 4), (std::vector<int>{30, 10000, 30, 0}));
             EXPECT_EQ(Array(p.m_AdjustPlus, 4), (std::vector<int>{32, 32, 10000, 0}));
         }},
        {"cameras 5 to 8 in system5 and system6",
         {{"system5", "20000 1 2 10001 -1 3 0 4 0 0 0 0"}, {"system6", "5 -1 6 7 8 9 10 0 0 0 0 0"}},
         [](const WizardPara& p) {
             // These rows hold pairs: system5 has exposure, adjustPlus, sharpness and contrast for
             // cameras 5 and 6, and system6 the same for 7 and 8. In system5 the 20000 is camera
             // 5's exposure and becomes 30, while the 10001 is camera 6's adjustPlus and becomes
             // 32. The same range rules apply as for the first four cameras.
             EXPECT_EQ(Array(p.m_ExposeTime + 4, 4), (std::vector<int>{30, 1, 5, 30}));
             EXPECT_EQ(Array(p.m_AdjustPlus + 4, 4), (std::vector<int>{2, 32, 6, 7}));
             EXPECT_EQ(Array(p.m_Sharp + 4, 4), (std::vector<int>{0, 3, 8, 9}));
             EXPECT_EQ(Array(p.m_Contrast + 4, 4), (std::vector<int>{100, 4, 10, 100}));
         }},
        {"language 2", {{"system2", Numbers(18, {{13, "2"}})}}, [](const WizardPara&) { EXPECT_EQ(gLan, 0); }},
        {"language -1", {{"system2", Numbers(18, {{13, "-1"}})}}, [](const WizardPara&) { EXPECT_EQ(gLan, 0); }},
        {"language 1", {{"system2", Numbers(18, {{13, "1"}})}}, [](const WizardPara&) { EXPECT_EQ(gLan, 1); }},
        {"system function 7", {{"numFailDetect", "7 0 0 0 0 0 0 0"}},
         [](const WizardPara& p) {
             // An unknown function falls back to Standard in both fields, the one in force and the
             // one that the next save writes.
             EXPECT_EQ(p.m_SystemFunction, SystemFunction::Standard);
             EXPECT_EQ(p.m_NewSystemFunction, SystemFunction::Standard);
         }},
        {"system function 4", {{"numFailDetect", "4"}},
         [](const WizardPara& p) {
             // The row holds a single number; the positions missing after it do not keep the
             // function from being read.
             EXPECT_EQ(p.m_SystemFunction, SystemFunction::MultiDetect);
             EXPECT_EQ(p.m_NewSystemFunction, SystemFunction::MultiDetect);
         }},
        {"no algorithm switched on: Defect comes on", {},
         [](const WizardPara& p) { EXPECT_EQ(p.m_EnableDefectDetect, 1); }},
        {"the spot algorithm alone", {{"system3", Numbers(11, {{5, "1"}})}},
         [](const WizardPara& p) {
             // Defect is switched on only when no algorithm is, so the spot algorithm alone must
             // leave it off.
             EXPECT_EQ(p.m_EnableDefectDetect, 0);
             EXPECT_EQ(p.m_EnableSpotDetect, 1);
         }},
        {"the white-spot count alone", {{"system7", Numbers(20, {{20, "1"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_EnableDefectDetect, 0); }},
        {"a short delay row", {{"trigInDelay", "5 6"}},
         [](const WizardPara& p) { EXPECT_EQ(Array(p.m_TrigInDelay, 8), (std::vector<int>{5, 6, 0, 0, 0, 0, 0, 0})); }},
        {"prefixes: octal, hexadecimal, binary; 09 is decimal", {{"trigInDelay", "010 0x1F 0b101 -1 09 -12 7 8"}},
         [](const WizardPara& p) {
             // "010" is octal 8, "0x1F" is 31 and "0b101" is 5. "09" cannot be octal and is read
             // as 9. Negative numbers pass, because this row has no range rule for them here.
             EXPECT_EQ(Array(p.m_TrigInDelay, 8), (std::vector<int>{8, 31, 5, -1, 9, -12, 7, 8}));
         }},
        {"an unreadable position reads 0, and so does the rest", {{"trigInDelay", "5 x 7 9"}},
         [](const WizardPara& p) { EXPECT_EQ(Array(p.m_TrigInDelay, 8), (std::vector<int>{5, 0, 0, 0, 0, 0, 0, 0})); }},
        {"a \"0x\" without digits reads 0", {{"trigInDelay", "0x"}},
         [](const WizardPara& p) { EXPECT_EQ(Array(p.m_TrigInDelay, 8), (std::vector<int>(8, 0))); }},
        {"an unreadable row reads 0 everywhere and is then ranged", {{"system2", "x"}},
         [](const WizardPara& p) {
             // Parsing gives 0 for every position, and the range rules then run on those zeros.
             // Where 0 is out of range the default appears, as in 10, 3 and 8000; where 0 is
             // legal, as for the capture speed, it stays 0 and the default of 12 is not used.
             EXPECT_EQ(p.m_MaxMoldNum, 10);
             EXPECT_EQ(p.m_MinSpot, 3);
             EXPECT_EQ(p.m_MaxOffset, 8000);
             EXPECT_EQ(p.m_ScreenSaveTime, 0);
             EXPECT_EQ(p.m_CaptureSpeed, 0);
             EXPECT_EQ(p.m_InputTimeoutLen, 0);
         }},
        {"limits of system1, system2, system3, system4, system5",
         {{"system1", "0 0 0 0 0 0 10001 -1 10001 0"},
          {"system2", "0 -5 101 10001 10001 -1 0 0 0 0 0 0 0 0 8001 0 101 100000001"},
          {"system3", "0 0 4 0 0 0 0 0 10001 0 0"},
          {"system4", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 100001"},
          {"system5", "0 0 0 0 1 1 1 1 0 181 0 0"}},
         [](const WizardPara& p) {
             // Each value lies just outside its range or is negative. The results show defaults,
             // not limits: a capture speed of 101 gives 12 and not 100, and a rotation of 181
             // gives 0 and not 180.
             EXPECT_EQ(p.m_PreCutTime, 0);
             EXPECT_EQ(p.m_FrontAutoCheckTime, 0);
             EXPECT_EQ(p.m_OkRecordMaxNum, 0);
             EXPECT_EQ(p.m_MaxMoldNum, 10);
             EXPECT_EQ(p.m_MinSpot, 3);
             EXPECT_EQ(p.m_NgMaxNum, 0);
             EXPECT_EQ(p.m_ThimblePulse, 0);
             EXPECT_EQ(p.m_MoldPulse, 0);
             EXPECT_EQ(p.m_MaxOffset, 8000);
             EXPECT_EQ(p.m_CaptureSpeed, 12);
             EXPECT_EQ(p.m_InputTimeoutLen, 60);
             EXPECT_EQ(p.m_DifferenceMultiplier, 2);
             EXPECT_EQ(p.m_AutoCancelTimeLen, 0);
             EXPECT_EQ(p.m_MinimumSize, 3);
             EXPECT_EQ(p.m_MinimumArea, 100);
             EXPECT_EQ(p.m_RotateAngle, 0);
         }},
        {"values at their limits stay",
         {{"system1", "0 0 0 0 0 0 10000 10000 10000 0"},
          {"system2", "0 50 100 10000 10000 10000 0 0 0 0 0 0 0 0 1 0 100 10000"},
          {"system3", "0 0 3 0 0 0 0 0 10000 0 0"},
          {"system4", "0 0 0 0 0 0 0 0 0 0 0 0 0 100 100000"},
          {"system5", "0 0 0 0 1 1 1 1 0 180 0 0"},
          {"system7", Numbers(20, {{1, "100"}})}},
         [](const WizardPara& p) {
             // The counterpart of the case above: the limits themselves belong to the ranges. For
             // m_MaxOffset the lower limit 1 is tried, since 0 is the value that is replaced by
             // 8000.
             EXPECT_EQ(p.m_PreCutTime, 10000);
             EXPECT_EQ(p.m_FrontAutoCheckTime, 10000);
             EXPECT_EQ(p.m_OkRecordMaxNum, 10000);
             EXPECT_EQ(p.m_MaxMoldNum, 50);
             EXPECT_EQ(p.m_MinSpot, 100);
             EXPECT_EQ(p.m_NgMaxNum, 10000);
             EXPECT_EQ(p.m_ThimblePulse, 10000);
             EXPECT_EQ(p.m_MoldPulse, 10000);
             EXPECT_EQ(p.m_MaxOffset, 1);
             EXPECT_EQ(p.m_CaptureSpeed, 100);
             EXPECT_EQ(p.m_InputTimeoutLen, 10000);
             EXPECT_EQ(p.m_DifferenceMultiplier, 3);
             EXPECT_EQ(p.m_AutoCancelTimeLen, 10000);
             EXPECT_EQ(p.m_MinimumSize, 100);
             EXPECT_EQ(p.m_MinimumArea, 100000);
             EXPECT_EQ(p.m_RotateAngle, 180);
             EXPECT_EQ(p.m_SerialPort, 100);
         }},
        // The input times within their editors' ranges, so their timers' milliseconds fit.
        {"input time-out and debounce above their editors' ranges",
         {{"system2", Numbers(18, {{18, "10001"}})}, {"system6", Numbers(12, {{9, "101"}})}},
         [](const WizardPara& p) {
             // One above the limits of 10000 and 100. The time-out returns to 60 and the debounce
             // time to 0.
             EXPECT_EQ(p.m_InputTimeoutLen, 60);
             EXPECT_EQ(p.m_DebounceTime, 0);
         }},
        {"input time-out and debounce that overflowed as milliseconds",
         {{"system2", Numbers(18, {{18, "2147484"}})}, {"system6", Numbers(12, {{9, "21474837"}})}},
         [](const WizardPara& p) {
             // 2147484 is the smallest whole number whose thousandfold exceeds the largest 32-bit
             // int, 2147483647; 21474837 is the smallest whose hundredfold does. Both must be
             // replaced before anything multiplies them.
             EXPECT_EQ(p.m_InputTimeoutLen, 60);
             EXPECT_EQ(p.m_DebounceTime, 0);
         }},
        {"input time-out and debounce at their editors' limits stay",
         {{"system2", Numbers(18, {{18, "10000"}})}, {"system6", Numbers(12, {{9, "100"}})}},
         [](const WizardPara& p) {
             EXPECT_EQ(p.m_InputTimeoutLen, 10000);
             EXPECT_EQ(p.m_DebounceTime, 100);
         }},
        {"a negative debounce counts as too large", {{"system6", Numbers(12, {{9, "-1"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_DebounceTime, 0); }},
        // 1 minus it is the cut flag: INT_MIN overflowed.
        {"no-cut switch of INT_MIN", {{"system7", Numbers(20, {{8, "-2147483648"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_ProhibitOptimize, 0); }},
        {"no-cut switch of 2", {{"system7", Numbers(20, {{8, "2"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_ProhibitOptimize, 0); }},
        {"no-cut switch on stays", {{"system7", Numbers(20, {{8, "1"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_ProhibitOptimize, 1); }},
        {"serial port 101 and detection count 9", {{"system7", Numbers(20, {{1, "101"}})}, {"system8", Numbers(20, {{1, "9"}})}},
         [](const WizardPara& p) {
             // The port accepts 100 but not 101, and the number of detections accepts 8 but not 9.
             // Their defaults are 0 and 2.
             EXPECT_EQ(p.m_SerialPort, 0);
             EXPECT_EQ(p.m_DetectNum, 2);
         }},
        {"values that index fixed tables",
         {{"system9", "8 -1 -2 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
          {"system8", "3 8 -1 7 0 0 0 0 0 3 -1 2 0 0 0 0 0 0 0 0"},
          {"system10", "16 15 -1 0 0 0 0 0 14 13 -1 0 0 0 0 0 0 0 0 0"},
          {"system2", Numbers(18, {{14, "4"}})},
          {"system3", Numbers(11, {{1, "4"}})},
          {"CntNet", "0 3 5 0 0 6 1 10000"}},
         [](const WizardPara& p) {
             // A detection may have step -1, which means no step, so -1 stays here while -2 and 8
             // become 0. For the inputs, cut modes and signal functions of the other arrays -1 is
             // out of range too. The third element of each triple, or the second for the
             // functions, is the highest index that is kept.
             EXPECT_EQ(Array(p.m_DetectStep, 4), (std::vector<int>{0, -1, 0, 7}));
             EXPECT_EQ(Array(p.m_StepTrigIn, 3), (std::vector<int>{0, 0, 7}));
             EXPECT_EQ(Array(p.m_StepCutMode, 3), (std::vector<int>{0, 0, 2}));
             EXPECT_EQ(Array(p.m_InputFunc, 3), (std::vector<int>{0, 15, 0}));
             EXPECT_EQ(Array(p.m_OutputFunc, 3), (std::vector<int>{0, 13, 0}));
             EXPECT_EQ(p.m_Output4Use, 0);
             EXPECT_EQ(p.m_Input4Use, 0);
             EXPECT_EQ(p.m_CntNetVideoType, CntNetVideoType::ScreenImage);
             EXPECT_EQ(p.m_CntNetVideoFps, 3);
         }},
        {"a password of 100 bytes is not taken", {{"password", hundredBytes}},
         [](const WizardPara& p) { EXPECT_STREQ(p.m_Password, ""); }},
        {"a password of 99 bytes is taken", {{"password", ninetyNine}},
         [ninetyNine](const WizardPara& p) { EXPECT_EQ(QByteArray(p.m_Password), ninetyNine.toLatin1()); }},
        {"product name in UTF-8, technician in Latin-1", {{"CntNet_ProName", chinese}, {"CntNet_MsgTechName", chinese}},
         [chinese](const WizardPara& p) {
             // The product name is held as UTF-8, but the technician's name as Latin-1, where none
             // of the three characters exists. Each becomes one question mark.
             EXPECT_EQ(QByteArray(p.m_CntNetProName), chinese.toUtf8());
             EXPECT_STREQ(p.m_CntNetMsgTechName, "???");
         }},
        {"Latin-1 texts keep their bytes", {{"CntNet_UseName", QStringLiteral("eth\u00e9")}, {"CntNet_MsgTechNum", "139"}},
         [](const WizardPara& p) {
             // U+00E9 is the single byte 0xE9 in Latin-1; as UTF-8 it would take two.
             EXPECT_STREQ(p.m_CntNetUseName, "eth\xe9");
             EXPECT_STREQ(p.m_CntNetMsgTechNum, "139");
         }},
        {"the last reserved position is the spare word",
         {{"system6", Numbers(12, {{10, "1"}, {11, "2"}, {12, "3"}})},
          {"system8", Numbers(20, {{1, "2"}, {19, "4"}, {20, "5"}})},
          {"system9", Numbers(20, {{9, "6"}, {20, "7"}})},
          {"system10", Numbers(20, {{17, "8"}, {20, "42"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_Spare, 42); }},
        {"a spare word too large", {{"system10", Numbers(20, {{20, "100000001"}})}},
         [](const WizardPara& p) { EXPECT_EQ(p.m_Spare, 0); }},
        {"network block", {{"CntNet", "1 2 4 1 1 8 3 77"}},
         [](const WizardPara& p) {
             // All eight values are legal, so this shows the order of the positions without any
             // range rule at work.
             EXPECT_EQ(p.m_UseCntNet, 1);
             EXPECT_EQ(p.m_CntNetVideoType, 2);
             EXPECT_EQ(p.m_CntNetVideoFps, 4);
             EXPECT_EQ(p.m_CntNetNgVideo, 1);
             EXPECT_EQ(p.m_CntNetAlarmSms, 1);
             EXPECT_EQ(p.m_CntNetProCavity, 8);
             EXPECT_EQ(p.m_CntNetProCapacity, 3);
             EXPECT_EQ(p.m_CntNetProBatch, 77);
         }},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the rows written by the case before. gLan needs its own reset, because it is a
        // global and the language cases would otherwise carry over.
        TestEnv::freshInstall();
        gLan = 0;
        for (const auto& [key, value] : c.rows)
            SetRow(key, value);
        const WizardPara p = Load();
        c.check(p);
    }
}

// Shows the difference between a missing row and an unreadable one: the fields of a missing row
// keep their constructor values, such as 10000 and 3, instead of reading 0.
TEST_F(ParameterTable, AMissingBaseRowLeavesItsFieldsAtTheirInitialValues)
{
    DeleteRow(QStringLiteral("system1"));
    DeleteRow(QStringLiteral("CntNet"));
    // A row that is present must still be loaded although system1, which comes before it, is gone.
    SetRow(QStringLiteral("system2"), Numbers(18, {{2, "20"}}));
    WizardPara p = Load();
    EXPECT_EQ(p.m_EnableCorrect, 0);
    EXPECT_EQ(p.m_CntNetProBatch, 10000);
    EXPECT_EQ(p.m_CntNetVideoFps, 3);
    EXPECT_EQ(p.m_MaxMoldNum, 20);
    // Neither loading nor saving creates a base row; saving creates CntNet.
    p.m_SemiAuto = 1;
    Save(p);
    EXPECT_EQ(Row(QStringLiteral("system1")), QStringLiteral("<0 rows>"));
    EXPECT_EQ(Row(QStringLiteral("CntNet")), QStringLiteral("0 1 3 0 0 6 1 10000"));
}

// The rows from system7 to system10 are treated differently from the base rows: the load itself
// inserts them when they are absent, and then uses what it inserted.
TEST_F(ParameterTable, MissingLaterRowsAreInsertedAndTakenOver)
{
    for (const char* key : {"system7", "system8", "system9", "system10"})
        DeleteRow(QString::fromLatin1(key));
    // Sets the spare word to 9 in an earlier row, so that the zeros of the inserted rows can be
    // seen to replace it.
    SetRow(QStringLiteral("system6"), Numbers(12, {{12, "9"}}));
    WizardPara p = Load();
    // The single 1 is at position 7, which is m_OutputInitState[2].
    EXPECT_EQ(Row(QStringLiteral("system7")), QStringLiteral("0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0"));
    for (const char* key : {"system8", "system9", "system10"})
        EXPECT_EQ(Row(QString::fromLatin1(key)), Zeros(20)) << key;
    // The inserted values are in force: output 3 idles closed, and the
    // reserved positions read 0 after system6's 9.
    EXPECT_EQ(p.m_OutputInitState[2], OutputInitState::Close);
    EXPECT_EQ(p.m_Spare, 0);
    // The inserted system8 starts with 0, which is out of range for the number of detections and
    // becomes 2. The save below then writes that 2 back.
    EXPECT_EQ(p.m_DetectNum, 2);
    Save(p);
    // Positions 15 to 18 are the start states of outputs 5 to 8. The set-up after loading gave
    // them the value 1, and the save stores what the set-up derived.
    EXPECT_EQ(Row(QStringLiteral("system7")), QStringLiteral("0 0 0 0 0 0 1 0 0 0 0 0 0 0 1 1 1 1 0 0"));
    EXPECT_EQ(Row(QStringLiteral("system8")), QStringLiteral("2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
}

// The record keeps two fields: m_SystemFunction is in force, and m_NewSystemFunction is the one
// that is stored. Choosing a function therefore changes the row at once but takes effect only in a
// record that is loaded afterwards.
TEST_F(ParameterTable, TheChosenSystemFunctionIsSavedAndInForceAfterTheNextLoad)
{
    WizardPara p = Load();
    EXPECT_EQ(p.m_SystemFunction, SystemFunction::Standard);
    p.m_NewSystemFunction = SystemFunction::MultiDetect;
    Save(p);
    EXPECT_EQ(Row(QStringLiteral("numFailDetect")), QStringLiteral("4 0 0 0 0 0 0 0"));
    const WizardPara q = Load();
    EXPECT_EQ(q.m_SystemFunction, SystemFunction::MultiDetect);
    EXPECT_EQ(q.m_NewSystemFunction, SystemFunction::MultiDetect);
}

// Every stored field set to a value of its own, so that each position shows
// where it comes from.
WizardPara Distinct()
{
    WizardPara p;
    // The numbers encode the place in the rows. Camera 5 has i = 4, so its exposure is 11 + 4 =
    // 15, and 15 is expected as the first number of system5. In system8 the inputs start at 802
    // and the cut modes at 810, since position 1 belongs to the number of detections.
    for (int i = 0; i < 8; ++i) {
        p.m_TrigInDelay[i] = 1 + i;
        p.m_ExposeTime[i] = 11 + i;
        p.m_AdjustPlus[i] = 21 + i;
        p.m_Sharp[i] = 31 + i;
        p.m_Contrast[i] = 41 + i;
        p.m_Gamma[i] = 51 + i;
        p.m_StepTrigIn[i] = 802 + i;
        p.m_StepCutMode[i] = 810 + i;
        p.m_DetectStep[i] = 901 + i;
        p.m_InputFunc[i] = 1001 + i;
        p.m_OutputFunc[i] = 1009 + i;
    }
    // The two functions differ on purpose: the saved row must start with 4, the new one. The
    // fields that follow supply positions 2 to 8 of the same row.
    p.m_SystemFunction = 0;
    p.m_NewSystemFunction = 4;
    p.m_MoldSide = 2;
    p.m_AutoExposure = 3;
    p.m_AutoShading = 5;
    p.m_SaveProdOkRecord = 6;
    p.m_EnableBlackSpotArea = 7;
    p.m_EnableWhiteSpotArea = 8;
    p.m_EnableSimilarity = 9;
    p.m_IsPswUsed = 1;
    std::strcpy(p.m_Password, "pbkdf2-sha256$100000$c2FsdHNhbHRzYWx0c2FsdA==$aGFzaA==");
    // The pointers stand in the order of the stored row, so that position n gets 100 + n. A new
    // field in the row needs its pointer at the same place here. The other pointer lists below
    // work in the same way.
    int32_t* s1[] = {&p.m_SemiAuto, &p.m_EnableProdDetect, &p.m_TwoSameParam, &p.m_EnableCorrect, &p.m_EnableStopMold,
                     &p.m_EnableScreenAlert, &p.m_PreCutTime, &p.m_FrontAutoCheckTime, &p.m_OkRecordMaxNum,
                     &p.m_AutoGenerateArea};
    for (int i = 0; i < 10; ++i)
        *s1[i] = 101 + i;
    // Replaces the 104 that the loop gave to position 4. -1 is the value that "on" has after a
    // load.
    p.m_EnableCorrect = -1;
    // The null pointer at position 13 keeps the place of the language, which is the global gLan
    // and no field of the record. The loop skips it.
    int32_t* s2[] = {&p.m_MoldCutoff, &p.m_MaxMoldNum, &p.m_MinSpot, &p.m_NgMaxNum, &p.m_ThimblePulse, &p.m_MoldPulse,
                     &p.m_ThimblePulseNoAlarm, &p.m_IsCutOnTime, &p.m_NoThimbleCtrlInProd, &p.m_PswProtectNoCheck,
                     &p.m_PswProtectAddTemp, &p.m_PswProtectIgnorePoint, nullptr, &p.m_Output4Use, &p.m_MaxOffset,
                     &p.m_ScreenSaveTime, &p.m_CaptureSpeed, &p.m_InputTimeoutLen};
    for (int i = 0; i < 18; ++i)
        if (s2[i])
            *s2[i] = 201 + i;
    int32_t* s3[] = {&p.m_Input4Use, &p.m_EnableDisarmBeforeOpen, &p.m_DifferenceMultiplier, &p.m_EnableDefectDetect,
                     &p.m_EnableSpotDetect, &p.m_EnableIgnoreArea, &p.m_EnableManualEdit, &p.m_EnableDisplayDetail,
                     &p.m_AutoCancelTimeLen, &p.m_EnableOneNotMold, &p.m_EnableTriggerSafety};
    for (int i = 0; i < 11; ++i)
        *s3[i] = 301 + i;
    // system4 begins with this switch, followed by three addresses of four numbers each, 402 to
    // 413, and the two minimum sizes.
    p.m_TemplateAutoUpdate = 401;
    for (int i = 0; i < 4; ++i) {
        p.m_LocalAddr[i] = 402 + i;
        p.m_NetMask[i] = 406 + i;
        p.m_Gateway[i] = 410 + i;
    }
    p.m_MinimumSize = 414;
    p.m_MinimumArea = 415;
    // These four are positions 9 to 12 of system5, behind the eight camera values.
    p.m_OkNgPulse = 509;
    p.m_RotateAngle = 510;
    p.m_CutThimbleOnProdAlarm = 511;
    p.m_UseExternalTrigger = 512;
    p.m_DebounceTime = 609;
    // One word fills all reserved positions: the last 3 of system6, 2 of system8, 12 of system9
    // and 4 of system10. On loading, the last position of system10 decides its value.
    p.m_Spare = 77;
    // The output start states are not stored side by side: the first three are at positions 5 to
    // 7, the fourth at 9, and the remaining five at 15 to 19.
    int32_t* s7[] = {&p.m_SerialPort, &p.m_EnableColorCamera, &p.m_EnableGrayChannel, &p.m_SnapShot,
                     &p.m_OutputInitState[0], &p.m_OutputInitState[1], &p.m_OutputInitState[2], &p.m_ProhibitOptimize,
                     &p.m_OutputInitState[3], &p.m_FactoryParam, &p.m_TemplateIsNg, &p.m_Volume, &p.m_ShowRoiRealtime,
                     &p.m_ShowMoldNo, &p.m_OutputInitState[4], &p.m_OutputInitState[5], &p.m_OutputInitState[6],
                     &p.m_OutputInitState[7], &p.m_OutputInitState[8], &p.m_EnableWhiteSpotNum};
    for (int i = 0; i < 20; ++i)
        *s7[i] = 701 + i;
    p.m_DetectNum = 801;
    p.m_IsCutOnTimeThimble = 818;
    int32_t* net[] = {&p.m_UseCntNet, &p.m_CntNetVideoType, &p.m_CntNetVideoFps, &p.m_CntNetNgVideo,
                      &p.m_CntNetAlarmSms, &p.m_CntNetProCavity, &p.m_CntNetProCapacity, &p.m_CntNetProBatch};
    for (int i = 0; i < 8; ++i)
        *net[i] = 1101 + i;
    std::strcpy(p.m_CntNetUseName, "eth0");
    // One Latin-1 byte for the "ö"; the save has to convert it, because the row is expected to
    // hold the character itself.
    std::strcpy(p.m_CntNetMsgTechName, "J\xf6rg");
    std::strcpy(p.m_CntNetMsgTechNum, "13800138000");
    // The literal is split before the "A" because a hexadecimal escape takes all the hex digits
    // that follow, and "A" is one.
    std::strcpy(p.m_CntNetProName, "\xe9\x9b\xb6\xe4\xbb\xb6" "A");   // UTF-8
    std::strcpy(p.m_CntNetOperator, "\xe6\x9d\x8e\xe5\x9b\x9b");
    return p;
}

TEST_F(ParameterTable, ASaveWritesEveryPositionWhereItBelongs)
{
    // Supplies the 1 expected at position 13 of system2.
    gLan = 1;
    WizardPara p = Distinct();
    Save(p);
    // Many of these numbers are outside the ranges that loading enforces, such as a system9 step
    // of 901. They are expected unchanged, because a save writes the fields as they are. The order
    // is that of the installed rows, since updating a row does not move it.
    const QStringList expected = {
        QStringLiteral("trigInDelay|1 2 3 4 5 6 7 8"),
        QStringLiteral("exposeTime|11 12 13 14"),
        QStringLiteral("adjustPlus|21 22 23 24"),
        QStringLiteral("sharp|31 32 33 34"),
        QStringLiteral("contrast|41 42 43 44"),
        QStringLiteral("numFailDetect|4 2 3 5 6 7 8 9"),
        QStringLiteral("numAllDetect|51 52 53 54 55 56 57 58"),
        QStringLiteral("isPswUsed|1"),
        QStringLiteral("password|pbkdf2-sha256$100000$c2FsdHNhbHRzYWx0c2FsdA==$aGFzaA=="),
        QStringLiteral("system1|101 102 103 -1 105 106 107 108 109 110"),
        QStringLiteral("system2|201 202 203 204 205 206 207 208 209 210 211 212 1 214 215 216 217 218"),
        QStringLiteral("system3|301 302 303 304 305 306 307 308 309 310 311"),
        QStringLiteral("system4|401 402 403 404 405 406 407 408 409 410 411 412 413 414 415"),
        QStringLiteral("system5|15 16 25 26 35 36 45 46 509 510 511 512"),
        QStringLiteral("system6|17 18 27 28 37 38 47 48 609 77 77 77"),
        QStringLiteral("system7|701 702 703 704 705 706 707 708 709 710 711 712 713 714 715 716 717 718 719 720"),
        QStringLiteral("system8|801 802 803 804 805 806 807 808 809 810 811 812 813 814 815 816 817 818 77 77"),
        QStringLiteral("system9|901 902 903 904 905 906 907 908 77 77 77 77 77 77 77 77 77 77 77 77"),
        QStringLiteral("system10|1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 1013 1014 1015 1016 77 77 77 77"),
        QStringLiteral("CntNet|1101 1102 1103 1104 1105 1106 1107 1108"),
        QStringLiteral("CntNet_UseName|eth0"),
        QStringLiteral("CntNet_MsgTechName|J\u00f6rg"),
        QStringLiteral("CntNet_MsgTechNum|13800138000"),
        QStringLiteral("CntNet_ProName|\u96f6\u4ef6A"),
        QStringLiteral("CntNet_Operator|\u674e\u56db"),
    };
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT name, value FROM sysparam ORDER BY rowid")),
              expected);
}

TEST_F(ParameterTable, TextsComeBackByteForByteAndRowsStayPut)
{
    WizardPara p = Distinct();
    Save(p);
    // The load brings the out-of-range numbers of Distinct into range, so q equals p in its texts
    // but not as a whole.
    WizardPara q = Load();
    // The pairs hold pointers into p and q. The comparison covers the whole buffer and not only
    // the text, so the bytes behind the terminating zero must match as well.
    for (auto [a, b] : {std::pair{p.m_CntNetUseName, q.m_CntNetUseName}, {p.m_CntNetMsgTechName, q.m_CntNetMsgTechName},
                        {p.m_CntNetMsgTechNum, q.m_CntNetMsgTechNum}, {p.m_CntNetProName, q.m_CntNetProName},
                        {p.m_CntNetOperator, q.m_CntNetOperator}, {p.m_Password, q.m_Password}})
        EXPECT_EQ(std::memcmp(a, b, WizardPara::kTextSize), 0) << a;
    // Once loaded (and ranged), load and save no longer change a row.
    const QString sql = QStringLiteral("SELECT name, value FROM sysparam ORDER BY rowid");
    // The first save after the load stores the values brought into range. From here on a further
    // load must give an equal record, and a further save the same rows.
    Save(q);
    const QStringList first = TestEnv::queryRows(QStringLiteral("PARAM.db"), sql);
    WizardPara r = Load();
    EXPECT_TRUE(r == q);
    Save(r);
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("PARAM.db"), sql), first);
}

// Uses triggers to record what a save does, since the finished table no longer shows the order of
// the statements or whether a row was created first.
TEST_F(ParameterTable, ASaveUpdatesTheKeysInItsOrderAndCreatesOnlyTheNetworkRows)
{
    // Two of the network rows are removed, so the log has to show insertions for exactly these.
    for (const char* key : {"CntNet", "CntNet_ProName"})
        DeleteRow(QString::fromLatin1(key));
    Exec(QStringLiteral("PARAM.db"), QStringLiteral("CREATE TABLE savelog (name TEXT)"));
    // The trigger fires for each updated row even if the value stays the same, so saving an
    // unchanged record is logged in full.
    Exec(QStringLiteral("PARAM.db"), QStringLiteral("CREATE TRIGGER logu AFTER UPDATE ON sysparam BEGIN INSERT INTO savelog VALUES (new.name); END"));
    // Insertions are marked with a plus sign and carry the first value, which tells a new row from
    // an update of the same name.
    Exec(QStringLiteral("PARAM.db"), QStringLiteral("CREATE TRIGGER logi AFTER INSERT ON sysparam BEGIN INSERT INTO savelog VALUES ('+' || new.name || '=' || new.value); END"));
    WizardPara p;
    Save(p);
    // A missing network row is first created with the value 0 and then updated like the others,
    // hence two entries in a row for CntNet. adjustPlus comes after contrast here, unlike in the
    // table.
    const QStringList expected = {
        "trigInDelay", "exposeTime", "sharp", "contrast", "adjustPlus", "numFailDetect", "numAllDetect", "isPswUsed",
        "password", "system1", "system2", "system3", "system4", "system5", "system6", "system7", "system8", "system9",
        "system10", "+CntNet=0", "CntNet", "CntNet_UseName", "CntNet_MsgTechName", "CntNet_MsgTechNum",
        "+CntNet_ProName=0", "CntNet_ProName", "CntNet_Operator"};
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT name FROM savelog ORDER BY rowid")), expected);
    // The 0 from the insertion must not survive: the update that follows replaces it by the empty
    // name.
    EXPECT_EQ(Row(QStringLiteral("CntNet_ProName")), QString());
}

TEST_F(ParameterTable, SaveChkDBItemCreatesAMissingRowOnly)
{
    Open();
    WizardPara p;
    // The second call finds the row of the first and must not add another. The third meets an
    // installed row, whose eight zeros must not be replaced by a single 0.
    p.SaveChkDBItem(m_QueryIn, QStringLiteral("newKey"));
    p.SaveChkDBItem(m_QueryIn, QStringLiteral("newKey"));
    p.SaveChkDBItem(m_QueryIn, QStringLiteral("trigInDelay"));
    Close();
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT value FROM sysparam WHERE name = 'newKey'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(Row(QStringLiteral("trigInDelay")), Zeros(8));
}

TEST_F(ParameterTable, AKeyIsNeverPartOfAStatement)
{
    // A key that is SQL text is stored as a name like any other.
    Open();
    WizardPara p;
    // Put together into a statement, this text would end the quoted value and drop the table. As a
    // bound value it is one more name, so the count rises from 25 to 26.
    const QString evil = QStringLiteral("x'); DROP TABLE sysparam; --");
    p.SaveChkDBItem(m_QueryIn, evil);
    Close();
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT count(*) FROM sysparam")),
              QStringList{QString::number(kInstalledRows.size() + 1)});
}

TEST_F(ParameterTable, WithoutTheTableTheRecordKeepsItsInitialValues)
{
    // Every query of the load now fails. The load still has to finish, with its range rules and
    // set-up applied to the constructor values.
    Exec(QStringLiteral("PARAM.db"), QStringLiteral("DROP TABLE sysparam"));
    WizardPara p = Load();
    WizardPara expected;
    // Only the range rules and the set-up change a new record.
    EXPECT_EQ(p.m_Contrast[0], 100);
    EXPECT_EQ(p.m_MaxMoldNum, 10);
    EXPECT_EQ(p.m_EnableCorrect, 0);
    EXPECT_EQ(p.m_EnableDefectDetect, 1);
    EXPECT_EQ(p.m_CntNetProBatch, expected.m_CntNetProBatch);
    EXPECT_EQ(gDNum, 2);
    Save(p);   // fails quietly
    // The save may not create the table, even though it creates missing network rows in an
    // existing one.
    EXPECT_TRUE(TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'sysparam'")).isEmpty());
}

// Set-up by system function: the rows that decide it, and what it derives.
struct SetupCase {
    const char* name;
    // Written to the rows before the load: function and side to numFailDetect positions 1 and 2,
    // semi and prod to system1 positions 1 and 2, and noAlarm to system2 position 7.
    int function, side, semi, prod, noAlarm;
    // The caller's variable before SetupDetections. 7 is neither 0 nor 1, so a 7 afterwards means
    // that it was not written.
    int mouldSideBefore;
    // Expected gDNum and m_DetectSlotNum. They differ for Standard, which has 2 detections but 4
    // slots.
    int dnum, slotNum;
    // Expected for all eight slots, used or not.
    std::vector<int> enable, trig;
    // sideAfter is the record's side after the range rule; mouldSide is what SetupDetections
    // leaves in the caller's variable.
    int sideAfter, mouldSide;
    std::vector<int> outState4to8;
};

TEST_F(ParameterTable, DetectionsAreSetUpBySystemFunction)
{
    // In Standard and AutoParts, slot 1 follows the product flag, slot 2 is on, and its input is 2
    // with semi-automatic and 0 without. In TwoColor and Turntable, left uses slots 1 and 2, right
    // uses 3 and 4, and both uses all four. The caller's side becomes 1 for left and 0 for right,
    // and is left alone for both. The Turntable input of slot 1 is 0, 3 or 255 by side; slot 2
    // takes the same one, or 2 when semi-automatic.
    const std::vector<SetupCase> cases = {
        {"Standard, product off, semi-automatic", 0, 0, 1, 0, 0, 7, 2, 4, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0, 0, 0}, 0, 7, {1, 1, 1, 1, 5}},
        {"Standard, product flag 2 kept as stored", 0, 0, 0, 2, 0, 7, 2, 4, {2, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 7, {1, 1, 1, 1, 5}},
        {"Standard, NG pulses without alarm", 0, 0, 0, 1, 1, 7, 2, 4, {1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 7, {0, 0, 0, 0, 5}},
        {"AutoParts like Standard", 3, 1, 1, 1, 0, 7, 2, 4, {1, 1, 0, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0, 0, 0}, 1, 7, {1, 1, 1, 1, 5}},
        {"TwoColor, side 9 becomes left", 1, 9, 0, 1, 0, 7, 4, 4, {1, 1, 0, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0, 0, 0}, 0, 1, {3, 3, 3, 3, 5}},
        {"TwoColor, right", 1, 1, 0, 0, 0, 7, 4, 4, {0, 0, 0, 1, 0, 0, 0, 0}, {0, 3, 0, 0, 0, 0, 0, 0}, 1, 0, {3, 3, 3, 3, 5}},
        {"TwoColor, both", 1, 2, 1, 1, 0, 7, 4, 4, {1, 1, 1, 1, 0, 0, 0, 0}, {0, 255, 0, 0, 0, 0, 0, 0}, 2, 7, {3, 3, 3, 3, 5}},
        {"TwoColor, 3 acts as both", 1, 3, 0, 0, 0, 7, 4, 4, {0, 1, 0, 1, 0, 0, 0, 0}, {0, 255, 0, 0, 0, 0, 0, 0}, 3, 7, {3, 3, 3, 3, 5}},
        {"Turntable, left, semi-automatic", 2, 0, 1, 1, 0, 7, 4, 4, {1, 1, 0, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0, 0, 0}, 0, 1, {3, 3, 3, 3, 5}},
        {"Turntable, left", 2, 0, 0, 1, 0, 7, 4, 4, {1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 1, {3, 3, 3, 3, 5}},
        {"Turntable, right", 2, 1, 0, 1, 0, 7, 4, 4, {0, 0, 1, 1, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0, 0, 0}, 1, 0, {3, 3, 3, 3, 5}},
        {"Turntable, right, semi-automatic", 2, 1, 1, 1, 0, 7, 4, 4, {0, 0, 1, 1, 0, 0, 0, 0}, {3, 2, 0, 0, 0, 0, 0, 0}, 1, 0, {3, 3, 3, 3, 5}},
        {"Turntable, both", 2, 2, 0, 1, 0, 7, 4, 4, {1, 1, 1, 1, 0, 0, 0, 0}, {255, 255, 0, 0, 0, 0, 0, 0}, 2, 7, {3, 3, 3, 3, 5}},
        {"Turntable, both, semi-automatic", 2, 2, 1, 1, 0, 7, 4, 4, {1, 1, 1, 1, 0, 0, 0, 0}, {255, 2, 0, 0, 0, 0, 0, 0}, 2, 7, {3, 3, 3, 3, 5}},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::freshInstall();
        SetRow(QStringLiteral("numFailDetect"), Numbers(8, {{1, QString::number(c.function)}, {2, QString::number(c.side)}}));
        SetRow(QStringLiteral("system1"), Numbers(10, {{1, QString::number(c.semi)}, {2, QString::number(c.prod)}}));
        SetRow(QStringLiteral("system2"), Numbers(18, {{7, QString::number(c.noAlarm)}}));
        // Outputs 5 to 8 start as 3 and output 9 as 5. Standard and AutoParts overwrite the first
        // four with 1, or with 0 when noAlarm is set, and the other two functions must leave them
        // at 3. The 5 has to stay in each case.
        SetRow(QStringLiteral("system7"), Numbers(20, {{15, "3"}, {16, "3"}, {17, "3"}, {18, "3"}, {19, "5"}}));
        // Cleared so that the value checked below can only come from this load.
        gDNum = 0;
        WizardPara p = Load();
        EXPECT_EQ(gDNum, c.dnum);
        EXPECT_EQ(p.m_DetectSlotNum, c.slotNum);
        EXPECT_EQ(Array(p.m_DetectEnable, 8), c.enable);
        EXPECT_EQ(Array(p.m_DetectTrigIn, 8), c.trig);
        EXPECT_EQ(p.m_MoldSide, c.sideAfter);
        EXPECT_EQ(Array(p.m_OutputInitState + 4, 5), c.outState4to8);
        int mouldSide = c.mouldSideBefore;
        // The load has already set up the slots. This second call passes a pointer and so also
        // delivers the side to the caller.
        p.SetupDetections(&mouldSide);
        EXPECT_EQ(mouldSide, c.mouldSide);
        // A side brought into range is saved that way.
        Save(p);
        EXPECT_EQ(Row(QStringLiteral("numFailDetect")).split(QLatin1Char(' ')).value(1), QString::number(c.sideAfter));
    }
}

struct MultiCase {
    const char* name;
    // Complete rows: system8 holds the number of detections and then the input of each step;
    // system9 holds the step of each detection.
    QString system8, system9;
    int prod;
    int dnum;
    // `active` is the step each slot starts with.
    std::vector<int> enable, trig, active;
};

TEST_F(ParameterTable, MultiDetectSetsUpItsStepsFromTheStepTable)
{
    // In the first case slot 1 has step 0 with input 2 and expects 3, and slot 3 has step 1 with
    // input 5 and expects 6. Slot 2 has step -1, so it is off and its input and active step are
    // -1. Slot 4 names step 4 but lies beyond the count of 3, so it is off, with active step 0. In
    // the second case slot 1 is off because of the product flag, yet keeps its active step 1. An
    // input of 0 stays 0.
    const std::vector<MultiCase> cases = {
        {"three detections, one without a step", Numbers(20, {{1, "3"}, {2, "2"}, {3, "5"}}),
         Numbers(20, {{1, "0"}, {2, "-1"}, {3, "1"}, {4, "4"}}), 1, 3,
         {1, 0, 1, 0, 0, 0, 0, 0}, {3, -1, 6, -1, -1, -1, -1, -1}, {0, -1, 1, 0, 0, 0, 0, 0}},
        {"product detection off", Numbers(20, {{1, "2"}, {2, "7"}, {3, "1"}}), Numbers(20, {{1, "1"}, {2, "0"}}), 0, 2,
         {0, 1, 0, 0, 0, 0, 0, 0}, {-1, 8, -1, -1, -1, -1, -1, -1}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"eight detections on input 1", Numbers(20, {{1, "8"}}), Zeros(20), 1, 8,
         std::vector<int>(8, 1), std::vector<int>(8, 0), std::vector<int>(8, 0)},
        {"steps out of range start at step 0", Numbers(20, {{1, "2"}, {2, "9"}}), Numbers(20, {{1, "12"}, {2, "-3"}}), 1, 2,
         {1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, -1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const MultiCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::freshInstall();
        SetRow(QStringLiteral("numFailDetect"), Numbers(8, {{1, "4"}}));
        SetRow(QStringLiteral("system1"), Numbers(10, {{2, QString::number(c.prod)}}));
        SetRow(QStringLiteral("system8"), c.system8);
        SetRow(QStringLiteral("system9"), c.system9);
        const WizardPara p = Load();
        EXPECT_EQ(gDNum, c.dnum);
        EXPECT_EQ(p.m_DetectSlotNum, c.dnum);
        EXPECT_EQ(Array(p.m_DetectEnable, 8), c.enable);
        EXPECT_EQ(Array(p.m_DetectTrigIn, 8), c.trig);
        EXPECT_EQ(Array(p.m_ActiveDetectStep, 8), c.active);
    }
}

TEST_F(ParameterTable, SignalNamesComeFromTheLayout)
{
    struct Case {
        int function;
        int lan;
        // Indices into gaLanStr, one for each of the first eight names. Standard and AutoParts
        // share a list, while TwoColor and Turntable have their own.
        std::vector<int> entries;
    };
    const std::vector<Case> cases = {
        {0, 1, {301, 302, 303, 304, 305, 306, 307, 304}},
        {3, 0, {301, 302, 303, 304, 305, 306, 307, 304}},
        {1, 1, {301, 302, 376, 377, 305, 378, 307, 304}},
        {2, 0, {379, 380, 381, 382, 378, 306, 307, 304}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        TestEnv::freshInstall();
        SetRow(QStringLiteral("numFailDetect"), Numbers(8, {{1, QString::number(c.function)}}));
        SetRow(QStringLiteral("system2"), Numbers(18, {{13, QString::number(c.lan)}}));
        for (QString& n : gaName)
            n = QStringLiteral("before");
        // Only the globals matter here, so the returned record is dropped. The marker "before"
        // shows which names the load wrote: the first eight, and none of the ten behind them.
        Load();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(gaName[i], gaLanStr[c.entries[static_cast<size_t>(i)]][c.lan]) << i;
        for (int i = 8; i < 18; ++i)
            EXPECT_EQ(gaName[i], QStringLiteral("before")) << i;
    }
    // Checks one literal text, since the loop compares with the same table that the names are
    // taken from. It relies on the last case being Turntable with language 0.
    EXPECT_EQ(gaName[0], QStringLiteral("左移"));   // Turntable in Chinese
}

TEST_F(ParameterTable, MultiDetectNamesItsSignalsByTheirFunctions)
{
    for (int lan : {0, 1}) {
        SCOPED_TRACE(lan);
        TestEnv::freshInstall();
        SetRow(QStringLiteral("numFailDetect"), Numbers(8, {{1, "4"}}));
        SetRow(QStringLiteral("system2"), Numbers(18, {{13, QString::number(lan)}}));
        // The first eight numbers are input functions and the next eight output functions. Input
        // function 15 is therefore the second name, "Safety", and output function 13 the ninth,
        // "Manip". The last two names lie beyond these sixteen functions and are expected all the
        // same.
        SetRow(QStringLiteral("system10"), QStringLiteral("0 15 1 2 3 4 5 6 13 12 0 1 2 3 4 5 0 0 0 0"));
        Load();
        const QStringList expected = lan == 1
            ? QStringList{"Mol op", "Safety", "Neu C O", "clo door", "op door", "Thim O", "Thim I", "Mol val", "Manip",
                          "Mac mov", "Mov mol", "Alrm", "Al clam", "Al thim", "Neu A I", "Neu A O", "Neu B I", "Neu B O"}
            : QStringList{"开模到位", "安全门", "中子C退", "安全门关", "安全门开", "顶针退", "顶针进", "开模阀", "机械手",
                          "机手动作", "允许移模", "警报", "允许合模", "允许顶针", "中子A进", "中子A退", "中子B进", "中子B退"};
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(gaName[i], expected[i]) << i;
    }
}

TEST_F(ParameterTable, NameTxtGivesTheFirstEightNames)
{
    // MultiDetect would name all 18 signals by their functions. The empty names at the end show
    // that name.txt takes the place of those names and is not merged with them.
    SetRow(QStringLiteral("numFailDetect"), Numbers(8, {{1, "4"}}));
    {
        QFile f(QStringLiteral("name.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Mixes both kinds of line end and leaves the last line open; neither the carriage return
        // nor the missing end may show in a name.
        f.write("开模\r\nDoor\nthird");
    }
    for (QString& n : gaName)
        n.clear();
    Load();
    EXPECT_EQ(gaName[0], QStringLiteral("开模"));
    EXPECT_EQ(gaName[1], QStringLiteral("Door"));
    EXPECT_EQ(gaName[2], QStringLiteral("third"));
    for (int i = 3; i < 18; ++i)
        EXPECT_TRUE(gaName[i].isEmpty()) << i;
}

TEST_F(ParameterTable, NamesInNameTxtAreCutWhenRead)
{
    SetRow(QStringLiteral("numFailDetect"), Numbers(8, {{1, "4"}}));
    {
        QFile f(QStringLiteral("name.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text is 6 bytes long in UTF-8, and 3 * 1024 * 1024 copies make the 18 MB. The next
        // name must still be "Door", so the rest of the long line has to be skipped and not taken
        // for further lines.
        f.write(QByteArray("开模").repeated(3 * 1024 * 1024) + "\r\n");   // 18 MB on one line
        f.write("Door\n");
        // Exactly the limit, which stays whole; the line after it is one longer and loses its last
        // character.
        f.write(QByteArray("x").repeated(kMaxSignalName) + "\n");
        f.write(QByteArray("y").repeated(kMaxSignalName + 1) + "\n");
        // The four bytes are one character that takes two units in a QString. Only one unit is
        // free before the limit, so keeping half of it would leave a broken text. The whole
        // character is dropped, and the name ends one short of the limit.
        f.write(QString(kMaxSignalName - 1, QLatin1Char('a')).toUtf8() + "\xf0\x9f\x94\xa7tail\n");   // a pair at the cut
        f.write(QByteArray(200000, 'z'));   // the last line without its end
    }
    Load();
    // The limit counts characters and not bytes: half of kMaxSignalName copies of a two-character
    // text fill it.
    EXPECT_EQ(gaName[0], QStringLiteral("开模").repeated(kMaxSignalName / 2));
    EXPECT_EQ(gaName[1], QStringLiteral("Door"));
    EXPECT_EQ(gaName[2], QString(kMaxSignalName, QLatin1Char('x')));
    EXPECT_EQ(gaName[3], QString(kMaxSignalName, QLatin1Char('y')));
    EXPECT_EQ(gaName[4], QString(kMaxSignalName - 1, QLatin1Char('a')));
    EXPECT_EQ(gaName[5], QString(kMaxSignalName, QLatin1Char('z')));
    EXPECT_TRUE(gaName[6].isEmpty());
}

TEST_F(ParameterTable, CameraSerialsAreReadAndCounted)
{
    const QString sn = QStringLiteral("SN.db");
    // Slot 0 gets 8 characters, which is too short to be taken, while the 9 of slot 1 are
    // accepted. Slots 2 and 3 try the upper end with 99 and 100 characters.
    Exec(sn, QStringLiteral("UPDATE sysparam SET value = ? WHERE name = ?"), {QStringLiteral("12345678"), QStringLiteral("serialNB0")});
    Exec(sn, QStringLiteral("UPDATE sysparam SET value = ? WHERE name = ?"), {QStringLiteral("123456789"), QStringLiteral("serialNB1")});
    Exec(sn, QStringLiteral("UPDATE sysparam SET value = ? WHERE name = ?"), {QString(99, QLatin1Char('7')), QStringLiteral("serialNB2")});
    Exec(sn, QStringLiteral("UPDATE sysparam SET value = ? WHERE name = ?"), {QString(100, QLatin1Char('8')), QStringLiteral("serialNB3")});
    Exec(sn, QStringLiteral("DELETE FROM sysparam WHERE name = ?"), {QStringLiteral("serialNB5")});
    // Marks the buffer, so that a refused serial can be seen to leave the old content alone
    // instead of clearing it.
    std::strcpy(gSerialNB[3], "kept");
    const WizardPara p = Load();
    EXPECT_STREQ(gSerialNB[0], "");
    EXPECT_STREQ(gSerialNB[1], "123456789");
    EXPECT_EQ(QByteArray(gSerialNB[2]), QByteArray(99, '7'));
    EXPECT_STREQ(gSerialNB[3], "kept");
    EXPECT_STREQ(gSerialNB[4], "");   // "0" is no serial
    // The missing row is created with the value 0, and that text also ends up in the buffer,
    // unlike the installed "0" of slot 4.
    EXPECT_STREQ(gSerialNB[5], "0");
    // Only slots 1 and 2 count. The kept text of slot 3 and the "0" of slot 5 are in their buffers
    // but are not serials read by this load.
    EXPECT_EQ(p.m_SerialCount, 2);
    EXPECT_EQ(TestEnv::queryRows(sn, QStringLiteral("SELECT value FROM sysparam WHERE name = 'serialNB5'")),
              QStringList{QStringLiteral("0")});
}

}  // namespace
