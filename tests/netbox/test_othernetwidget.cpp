// The service settings box on the offscreen screen: layout and pages, the
// run on the working copy, the plant service's lists over a real loopback
// connection, the Wi-Fi and server files, the port check and the reset.
#include "kittest.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "kit/checkbox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/edit.h"
#include "kit/editip.h"
#include "network/cnt_net.h"
#include "network/cnt_thread.h"
#include "network/netcard.h"
#include "network/networkglobals.h"
#include "network/othernetwidget.h"
#include "platform/sysaction.h"
#include "netpeer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <glog/logging.h>
#include <sys/stat.h>

#include <cstring>

// These tests drive the service settings box through its slots and compare widgets, files,
// database rows and requests with what is expected. Dialogs do not wait for a user: a ModalHook
// supplies the answer, and Answers also keeps the texts shown. System files are reached through
// SysAction::sysPath, while the service's own files lie under ./cnt_net relative to the working
// directory. Most suites make a new box per test, but the service suite uses the main window's
// box, where replies from the connection arrive. Tests that need gpNet create it and delete it
// again.
KIT_WINDOW();

namespace {

using Box = OtherNetWidget;

// Creates the parent folders first and replaces earlier content. The assertion ends this helper
// but not the calling test, which goes on after a failed open.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file, so tests that care
// about the difference also ask QFile::exists.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the nine permission bits, or -1 when the file cannot be examined. Compare with octal
// numbers such as 0600.
int Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Runs the event loop while waiting, because replies from the connection reach the box through it;
// a plain sleep would hold them back. The condition is asked once more after the timeout. A
// condition that stays false turns this into a fixed pause.
bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Questions and notices answered as a finger would; the texts are kept.
struct Answers {
    // The hook captures this object, so it must be cleared before the object goes; the destructor
    // does that. Tests put an Answers in its own block to limit how long its answer applies.
    // Clearing does not bring back a hook that was set before, so two of them should not overlap.
    explicit Answers(int answer) : m_Answer(answer)
    {
        ModalHook::set([this](QDialog*, const QString& text) {
            asked << text;
            return m_Answer;
        });
    }
    ~Answers() { ModalHook::set({}); }
    QStringList asked;
    int m_Answer;
};

// This is the path as the device knows it. Pass it through SysAction::sysPath before touching the
// file, or the test would reach for the machine's real one.
const QString kWifiSys = QStringLiteral("/etc/wpa_supplicant/wlanpwd.conf");
const QString kWifiLocal = QStringLiteral("./cnt_net/wlanpwd.conf");
const QString kSysconf = QStringLiteral("./cnt_net/sysconf.db");

}  // namespace

// A fresh box in the language of each test.
class NetBox : public KitTest::LanguageTest
{
protected:
    // The base class is set up first and torn down last, so the box lives entirely within the
    // language it was made in.
    void SetUp() override
    {
        LanguageTest::SetUp();
        box = new Box(gpWin);
    }
    void TearDown() override
    {
        delete box;
        LanguageTest::TearDown();
    }
    Box* box = nullptr;
};
KIT_LANGUAGES(NetBox);

// Geometry is compared for the screen class in use. Controls of different pages share places, for
// example the two check boxes, because one page shows at a time. The box is centred: 900 and 475
// are half of 1800 by 950, 350 and 250 half of 700 by 500.
TEST_P(NetBox, ControlsStandWhereTheTablesPutThem)
{
    const bool large = KitTest::Large();
    auto at = [large](QRect l, QRect s) { return large ? l : s; };
    EXPECT_EQ(box->size(), large ? QSize(1800, 950) : QSize(700, 500));
    EXPECT_EQ(box->pos(), large ? QPoint(gShowW / 2 - 900, gShowH / 2 - 475) : QPoint(gShowW / 2 - 350, gShowH / 2 - 250));
    const struct {
        QWidget* w;
        QRect large, small;
    } rows[] = {
        {box->m_ChkAlarmSms, {300, 50, 300, 50}, {150, 10, 200, 40}},
        {box->m_ChkNgVideo, {300, 50, 300, 50}, {150, 10, 200, 40}},
        {box->m_EditTechName, {550, 140, 300, 50}, {300, 60, 200, 40}},
        {box->m_EditTechPhone, {550, 230, 300, 50}, {300, 110, 200, 40}},
        {box->m_CmbProduct, {550, 50, 300, 50}, {300, 10, 200, 40}},
        {box->m_BtnGetProduct, {900, 50, 300, 50}, {550, 10, 150, 40}},
        {box->m_EditOperator, {550, 140, 300, 50}, {300, 60, 200, 40}},
        {box->m_EditCavity, {550, 230, 300, 50}, {300, 110, 200, 40}},
        {box->m_EditCapacity, {550, 320, 300, 50}, {300, 160, 200, 40}},
        {box->m_EditBatch, {550, 410, 300, 50}, {300, 210, 200, 40}},
        {box->m_BtnResetStatistics, {300, 500, 300, 50}, {150, 260, 200, 40}},
        {box->m_EditWifiName, {550, 50, 300, 50}, {300, 10, 200, 40}},
        {box->m_EditWifiPassword, {550, 140, 300, 50}, {300, 60, 200, 40}},
        {box->m_BtnUpdateWifi, {300, 230, 300, 50}, {150, 110, 200, 40}},
        {box->m_IpInfoServer, {300, 50, 750, 50}, {150, 10, 375, 40}},
        {box->m_IpFileServer, {300, 140, 750, 50}, {150, 60, 375, 40}},
        {box->m_EditInfoPort, {1200, 65, 150, 50}, {600, 10, 75, 40}},
        {box->m_EditFilePort, {1200, 155, 150, 50}, {600, 60, 75, 40}},
        {box->m_BtnUpdateServer, {300, 230, 300, 50}, {150, 110, 200, 40}},
        {box->m_RemindView, {300, 50, 1400, 700}, {150, 10, 500, 400}},
        {box->m_NoButton, {1250, 800, 220, 100}, {350, 430, 140, 60}},
        {box->m_YesButton, {1520, 800, 220, 100}, {505, 430, 140, 60}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.w->geometry(), at(r.large, r.small)) << r.w->metaObject()->className();
    // The array order is the order on screen. Large buttons are 80 px high at a pitch of 100,
    // small ones 50 px at a pitch of 55, so the seventh starts at 640 or 340.
    ColorButton* menu[7] = {box->m_BtnTel, box->m_BtnNgVideo, box->m_BtnStatistics, box->m_BtnWifi,
                            box->m_BtnServer, box->m_BtnRemind, box->m_BtnPortState};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(menu[i]->geometry(), large ? QRect(40, 40 + 100 * i, 200, 80) : QRect(10, 10 + 55 * i, 100, 50));
    // Captions: the seventh in both languages.
    EXPECT_EQ(box->m_BtnPortState->text(), GetParam() ? QStringLiteral("Port state") : QStringLiteral("网口状态"));
    EXPECT_EQ(box->m_YesButton->text(), Lan(121));
    EXPECT_EQ(box->m_NoButton->text(), Lan(58));
    EXPECT_EQ(box->m_CmbProduct->m_View->width(), large ? 400 : 300);
    EXPECT_EQ(box->m_EditTechName->m_Flags, 6);
    EXPECT_EQ(box->m_EditBatch->m_Flags, 5);
    EXPECT_EQ(box->m_EditWifiPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->m_PortTimer->isActive());   // only page PortState starts it
    // The headers are Chinese in both languages, with fixed widths.
    const char* headers[5] = {"操作者", "创建时间", "提醒时间", "持续时间(min)", "提醒事项名称"};
    const int widths[5] = {150, 200, 200, 150, 400};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(box->m_RemindModel->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headers[c]));
        EXPECT_EQ(box->m_RemindView->columnWidth(c), widths[c]);
    }
}

// The index into pages is the page number, and the entries 0 and 7 are empty because those pages
// show none of the listed controls. Each control is checked on each page, so one that stays behind
// from the page before is found.
TEST_P(NetBox, EachPageShowsItsControlsAndAValueAbove7HidesAll)
{
    const QList<QWidget*> pages[8] = {
        {},
        {box->m_ChkAlarmSms, box->m_EditTechName, box->m_EditTechPhone},
        {box->m_ChkNgVideo},
        {box->m_CmbProduct, box->m_BtnGetProduct, box->m_EditOperator, box->m_EditCavity, box->m_EditCapacity,
         box->m_EditBatch, box->m_BtnResetStatistics},
        {box->m_EditWifiName, box->m_EditWifiPassword, box->m_BtnUpdateWifi},
        {box->m_IpInfoServer, box->m_IpFileServer, box->m_EditInfoPort, box->m_EditFilePort, box->m_BtnUpdateServer},
        {box->m_RemindView},
        {},
    };
    QList<QWidget*> all;
    for (const auto& p : pages)
        all << p;
    // A child of a hidden parent reports itself as not visible, so the box has to be shown before
    // visibility means anything.
    box->show();
    for (int p = 0; p <= 8; ++p) {
        box->hideshow(static_cast<Box::type>(p));
        const int expected = p <= 7 ? p : 7;   // 8 keeps the page before
        EXPECT_EQ(box->m_CurPage, expected);
        // The range check comes first in the condition because pages has no entry 8.
        for (QWidget* w : all)
            EXPECT_EQ(w->isVisible(), p <= 7 && pages[p].contains(w)) << "page " << p << " " << w->metaObject()->className();
        // The menu and both buttons stay.
        EXPECT_TRUE(box->m_BtnPortState->isVisible() && box->m_YesButton->isVisible() && box->m_NoButton->isVisible());
    }
    // Its own size and place also after showing.
    EXPECT_EQ(box->size(), KitTest::Large() ? QSize(1800, 950) : QSize(700, 500));
    box->hide();
}

// RunOnRecord loads the record into the controls, runs the dialog and writes back on acceptance.
// The hook stands in for the user: it runs while the box is filled, edits the controls and returns
// the result. The technician's name is Latin-1 while operator and product are UTF-8, so a mixed-up
// conversion shows as wrong text.
TEST_P(NetBox, ReturnKeepsTheRecordAndConfirmWritesItBack)
{
    WizardPara rec{};
    std::strcpy(rec.m_CntNetMsgTechName, "J\xe9r\xf4me");   // Latin-1
    std::strcpy(rec.m_CntNetMsgTechNum, "13800000000");
    std::strcpy(rec.m_CntNetOperator, "\xe5\xbc\xa0\xe4\xb8\x89");   // UTF-8
    std::strcpy(rec.m_CntNetProName, "\xe7\x93\xb6\xe7\x9b\x96");
    rec.m_CntNetAlarmSms = 1;
    rec.m_CntNetNgVideo = 0;
    rec.m_CntNetProCavity = 4;
    rec.m_CntNetProCapacity = 1200;
    rec.m_CntNetProBatch = 7;
    const WizardPara before = rec;

    // Left last on another page: every opening starts on Tel.
    box->hideshow(Box::Server);
    // No page has this number, so the check further down also fails when the hook is not called.
    int seenPage = -1;
    ModalHook::set([&](QDialog* d, const QString&) {
        EXPECT_EQ(d, box);
        seenPage = box->m_CurPage;
        EXPECT_EQ(box->m_EditTechName->text(), QStringLiteral("J\u00e9r\u00f4me"));
        EXPECT_EQ(box->m_EditOperator->text(), QStringLiteral("\u5f20\u4e09"));
        EXPECT_EQ(box->m_CmbProduct->count(), 1);
        EXPECT_EQ(box->m_EditCapacity->text(), QStringLiteral("1200"));
        // These edits must be lost on rejection. The second run would reveal a leftover, since it
        // expects the old technician's name in the record.
        box->m_EditTechName->setText(QStringLiteral("changed"));
        box->m_EditCavity->clear();
        return int(QDialog::Rejected);
    });
    // Starts the port timer on purpose, so that its being stopped after the run is a real result.
    box->SlotStartChk();
    EXPECT_EQ(box->RunOnRecord(&rec), int(QDialog::Rejected));
    EXPECT_EQ(seenPage, int(Box::Tel));
    // Comparing the whole structure also catches a change in a field that this test does not name.
    EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
    EXPECT_FALSE(box->m_PortTimer->isActive());

    // Confirm: empty numbers are 0, a 120-byte Chinese name is cut at a
    // character boundary within its field.
    const QString longName = QString(40, QChar(0x74f6));
    ModalHook::set([&](QDialog*, const QString&) {
        box->m_ChkNgVideo->setValue(1);
        box->m_ChkAlarmSms->setValue(0);
        box->m_EditTechPhone->setText(QStringLiteral("139"));
        box->m_EditCavity->clear();
        box->m_EditCapacity->setText(QString());
        box->m_EditBatch->setText(QStringLiteral("12"));
        // Fifty characters are 150 bytes and end at the same 33, which shows that the operator is
        // cut like the product name.
        box->m_EditOperator->setText(QString(50, QChar(0x4e09)));
        box->m_CmbProduct->setItemText(0, longName);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(box->RunOnRecord(&rec), int(QDialog::Accepted));
    ModalHook::set({});
    EXPECT_EQ(rec.m_CntNetNgVideo, 1);
    EXPECT_EQ(rec.m_CntNetAlarmSms, 0);
    EXPECT_STREQ(rec.m_CntNetMsgTechName, "J\xe9r\xf4me");
    EXPECT_STREQ(rec.m_CntNetMsgTechNum, "139");
    EXPECT_EQ(rec.m_CntNetProCavity, 0);
    EXPECT_EQ(rec.m_CntNetProCapacity, 0);
    EXPECT_EQ(rec.m_CntNetProBatch, 12);
    EXPECT_EQ(std::strlen(rec.m_CntNetProName), 99u);
    EXPECT_EQ(QString::fromUtf8(rec.m_CntNetProName), QString(33, QChar(0x74f6)));
    EXPECT_EQ(QString::fromUtf8(rec.m_CntNetOperator), QString(33, QChar(0x4e09)));
}

// FitUtf8 returns how many bytes of the text fit into a buffer of the given size, leaving one byte
// for the terminator. With 100 that is at most 99. If a character would cross that limit it is
// left out whole: 98 + 2 bytes gives 98, and 96 + 4 gives 96, while 96 + 3 just fits.
TEST(NetBoxText, Utf8IsCutAtACharacterBoundary)
{
    const struct {
        QByteArray text;
        int fits;
    } rows[] = {
        {QByteArray(99, 'a'), 99},
        {QByteArray(150, 'a'), 99},
        {QByteArray(98, 'a') + "\xc3\xa9", 98},          // two-byte character across the end
        {QByteArray(97, 'a') + "\xe7\x93\xb6", 97},      // three bytes, one too many
        {QByteArray(96, 'a') + "\xe7\x93\xb6", 99},
        {QByteArray(96, 'a') + "\xf0\x9f\x98\x80", 96},  // four bytes
        {QByteArray(), 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Box::FitUtf8(r.text, 100), r.fits) << r.text.size();
}

TEST(NetBoxWindow, TheWindowMakesOneHiddenBox)
{
    ASSERT_NE(gpWin->m_OtherNetWidget, nullptr);
    EXPECT_EQ(gpWin->m_OtherNetWidget->parentWidget(), gpWin);
    EXPECT_FALSE(gpWin->m_OtherNetWidget->isVisible());
}

// Product and reminder replies handed to the box.
class NetBoxLists : public NetBox {};
KIT_LANGUAGES(NetBoxLists);

// The current product stays first and is not listed a second time, but repeats among the other
// names are kept. One entry without a name discards the whole reply, even the good entries before
// it. A name that is not text counts as empty and still takes a line.
TEST_P(NetBoxLists, ProductRepliesKeepTheCurrentProductFirst)
{
    const struct {
        const char* name;
        QStringList before;   // the combo's items, the first current
        QByteArray body;
        QStringList after;
    } rows[] = {
        {"empty list", {"A"}, R"({"result": []})", {"A"}},
        {"current in the list", {"A"}, R"({"result": [{"product_name": "B"}, {"product_name": "A"}, {"product_name": "C"}]})", {"A", "B", "C"}},
        {"twice elsewhere", {"A"}, R"({"result": [{"product_name": "B"}, {"product_name": "B"}]})", {"A", "B", "B"}},
        {"third lacks the name", {"A"}, R"({"result": [{"product_name": "B"}, {"product_name": "C"}, {"x": 1}]})", {"A"}},
        {"not JSON", {"A"}, "{\"result\": [", {"A"}},
        {"no result", {"A"}, R"({"other": []})", {"A"}},
        {"name not a text", {}, R"({"result": [{"product_name": 5}, {"product_name": "瓶盖"}]})", {"", "瓶盖"}},
        {"empty combo", {}, R"({"result": [{"product_name": "B"}]})", {"B"}},
    };
    for (const auto& r : rows) {
        box->m_CmbProduct->clear();
        // Adding to an empty combo box makes the first item current, which the reply handling
        // relies on to know what to keep.
        box->m_CmbProduct->addItems(r.before);
        box->cnt_reset_product(QString::fromUtf8(r.body));
        QStringList items;
        for (int i = 0; i < box->m_CmbProduct->count(); ++i)
            items << box->m_CmbProduct->itemText(i);
        EXPECT_EQ(items, r.after) << r.name;
        // An empty combo box has no current index, so the check applies to filled lists.
        if (!r.after.isEmpty()) {
            EXPECT_EQ(box->m_CmbProduct->currentIndex(), 0) << r.name;
        }
    }
}

TEST_P(NetBoxLists, TheStandInsSampleAnswersFillBothLists)
{
    // The answer files the installed client stand-in sends for requests 14 and 17.
    auto sample = [](const char* name) {
        QFile f(QStringLiteral("./cnt_net/netclient/%1").arg(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString products = sample("products.json");
    const QString reminders = sample("reminders.json");
    ASSERT_FALSE(products.isEmpty());
    ASSERT_FALSE(reminders.isEmpty());

    box->m_CmbProduct->clear();
    box->cnt_reset_product(products);
    QStringList items;
    for (int i = 0; i < box->m_CmbProduct->count(); ++i)
        items << box->m_CmbProduct->itemText(i);
    EXPECT_EQ(items, (QStringList{"Cap 28mm", "Cup lid", "Spoon"}));

    // Reminder replies are dropped unless their page is showing, so the box is shown and the page
    // chosen before the reply is handed over.
    ASSERT_TRUE(KitTest::ShowActive(box));
    box->hideshow(Box::Remind);
    box->cnt_reset_remind(reminders);
    QStandardItemModel* m = box->m_RemindModel;
    ASSERT_EQ(m->rowCount(), 2);
    // A cell that was not filled is a null item; this loop stops the test before the text of one
    // is read.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            ASSERT_NE(m->item(r, c), nullptr) << r << " " << c;
    EXPECT_EQ(m->item(0, 4)->text(), QStringLiteral("Check the mould temperature"));
    EXPECT_EQ(m->item(1, 0)->text(), QStringLiteral("Anna"));
    EXPECT_EQ(m->item(1, 3)->text(), QStringLiteral("15"));
}

// A reply is used when the box is visible on the Remind page, and then replaces the rows.
// Otherwise the table stays as it was. Times are milliseconds shown to the second in local time,
// and durations lose their fraction, so 30.7 reads 30.
TEST_P(NetBoxLists, ReminderRepliesFillTheTableOnlyWhileItShows)
{
    QStandardItemModel* m = box->m_RemindModel;
    // Built from local time, so the expected texts hold in whichever time zone the test runs. The
    // 999 ms added below must not round 08:15:10 up, and the 60000 ms give 08:16:10.
    const qint64 t1 = QDateTime(QDate(2026, 3, 4), QTime(8, 15, 10)).toMSecsSinceEpoch();
    const QByteArray three = QStringLiteral(
        R"({"result": [
            {"operator": "张三", "create_utc": %1, "notify_utc": %2, "duration": 30.7, "reminder_name": "换模"},
            {"operator": "b", "create_utc": 0, "notify_utc": 0, "duration": 5, "reminder_name": "y"},
            {"operator": "c", "create_utc": 0, "notify_utc": 0, "duration": 6, "reminder_name": "z"}]})")
                                 .arg(t1 + 999).arg(t1 + 60000).toUtf8();
    // Closed: parsed and dropped.
    box->cnt_reset_remind(QString::fromUtf8(three));
    EXPECT_EQ(m->rowCount(), 0);

    ASSERT_TRUE(KitTest::ShowActive(box));
    box->hideshow(Box::Remind);
    box->cnt_reset_remind(QString::fromUtf8(three));
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->item(0, 0)->text(), QStringLiteral("张三"));
    EXPECT_EQ(m->item(0, 1)->text(), QStringLiteral("26-03-04 08:15:10"));
    EXPECT_EQ(m->item(0, 2)->text(), QStringLiteral("26-03-04 08:16:10"));
    EXPECT_EQ(m->item(0, 3)->text(), QStringLiteral("30"));
    EXPECT_EQ(m->item(0, 4)->text(), QStringLiteral("换模"));
    EXPECT_EQ(m->item(2, 4)->text(), QStringLiteral("z"));
    EXPECT_EQ(m->item(1, 1)->text(),
              QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime).toString(QStringLiteral("yy-MM-dd hh:mm:ss")));
    EXPECT_EQ(m->item(0, 0)->textAlignment(), Qt::AlignCenter);
    // A font sized in points reports a pixel size of -1, so the check takes whichever unit was
    // set.
    EXPECT_EQ(m->item(0, 0)->font().pixelSize() > 0 ? m->item(0, 0)->font().pixelSize() : m->item(0, 0)->font().pointSize(), 15);
    KitTest::Shot(box, QStringLiteral("netbox-remind"));

    // Another page: dropped, the rows stay.
    box->hideshow(Box::Tel);
    box->cnt_reset_remind(QStringLiteral(R"({"result": []})"));
    EXPECT_EQ(m->rowCount(), 3);
    // A missing duration: that row keeps columns 0 to 2, nothing after it.
    box->hideshow(Box::Remind);
    // The second entry is complete but does not appear either: filling stops at the first entry
    // that lacks a value, which leaves one row.
    box->cnt_reset_remind(QStringLiteral(
        R"({"result": [{"operator": "a", "create_utc": 0, "notify_utc": 0, "reminder_name": "x"}, {"operator": "b", "create_utc": 0, "notify_utc": 0, "duration": 1, "reminder_name": "y"}]})"));
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->item(0, 0)->text(), QStringLiteral("a"));
    EXPECT_NE(m->item(0, 2), nullptr);
    EXPECT_EQ(m->item(0, 3), nullptr);
    // Not JSON or without "result": unchanged; an empty list empties it.
    box->cnt_reset_remind(QStringLiteral("[1, 2"));
    box->cnt_reset_remind(QStringLiteral(R"({"x": 1})"));
    EXPECT_EQ(m->rowCount(), 1);
    box->cnt_reset_remind(QStringLiteral(R"({"result": []})"));
    EXPECT_EQ(m->rowCount(), 0);
    box->hide();
}

// Requests through the service to the protocol test peer on a loopback socket.
class NetBoxService : public ::testing::Test
{
protected:
    // The switch has to be on before the service object is made. Its old value is kept first,
    // since it is shared by the whole program and TearDown puts it back. The box belongs to the
    // main window and is not deleted here.
    void SetUp() override
    {
        TestEnv::SaveOnConnection(QStringLiteral("netbox"), [](QSqlQuery& q) {
            q.prepare(QStringLiteral("update sysparam set value=? where name='CntNet'"));
            q.addBindValue(QStringLiteral("1 0 3 0 0 6 1 10000"));
            ASSERT_TRUE(q.exec());
        });
        saved = gpWPara->m_UseCntNet;
        gpWPara->m_UseCntNet = 1;
        gpNet = new CNT_Net(nullptr);
        ASSERT_TRUE(gpNet->m_Started);
        box = gpWin->m_OtherNetWidget;
    }
    void TearDown() override
    {
        delete gpNet;
        gpNet = nullptr;
        gpWPara->m_UseCntNet = saved;
    }
    // A connected socket is not enough, because the service notes its client a little later; the
    // wait covers that gap. The flag is read with load since it is shared between threads.
    bool Connect(NetPeer& peer)
    {
        return peer.connectTo(CNT_Net::Port()) && WaitFor([] { return gpNet->m_Connected.load(); }, 3000);
    }
    // Counts the frames of one type that the peer has received so far. Requests still on their way
    // are missing, so wait for their effect before counting.
    static int Requests(const NetPeer& peer, int type)
    {
        int n = 0;
        for (const auto& f : peer.frames())
            n += f.type == type;
        return n;
    }
    int saved = 0;
    Box* box = nullptr;
};

// Opening the Statistics page sends request 14 and the Remind page request 17. The peer answers
// with the texts given here, and the waits watch the widgets, so the whole way there and back is
// covered.
TEST_F(NetBoxService, PagesAskThePlantServiceAndTheAnswersFillTheBox)
{
    NetPeer peer;
    // The name already in the combo box comes second in this answer, so the test also shows that
    // it keeps its first place.
    peer.setAnswer(14, R"({"result": [{"product_name": "瓶盖"}, {"product_name": "current"}]})");
    peer.setAnswer(17, R"({"result": [{"operator": "a", "create_utc": 0, "notify_utc": 0, "duration": 1, "reminder_name": "x"}]})");
    ASSERT_TRUE(Connect(peer));
    box->m_CmbProduct->clear();
    box->m_CmbProduct->addItem(QStringLiteral("current"));
    box->show();
    box->SlotStatistics();
    EXPECT_EQ(box->m_CurPage, int(Box::Statistics));
    ASSERT_TRUE(WaitFor([&] { return box->m_CmbProduct->count() == 2; }, 5000));
    EXPECT_EQ(box->m_CmbProduct->itemText(1), QStringLiteral("瓶盖"));
    EXPECT_EQ(box->m_CmbProduct->currentText(), QStringLiteral("current"));
    EXPECT_EQ(Requests(peer, 14), 1);
    box->SlotRemind();
    ASSERT_TRUE(WaitFor([&] { return box->m_RemindModel->rowCount() == 1; }, 5000));
    EXPECT_EQ(Requests(peer, 17), 1);
    box->hide();

    // The switch off: nothing goes out.
    gpWPara->m_UseCntNet = 0;
    box->SlotStatistics();
    box->SlotRemind();
    box->SlotGetProductName();
    // Nothing signals that a request was not sent, so the test lets events run for 300 ms and
    // counts again.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(Requests(peer, 14), 1);
    EXPECT_EQ(Requests(peer, 17), 1);
}

TEST_F(NetBoxService, WithoutAClientNothingIsQueued)
{
    ASSERT_FALSE(gpNet->m_Connected.load());
    box->SlotStatistics();
    box->SlotRemind();
    // The send queue is shared with the sending thread, so it is read under that thread's mutex,
    // held until the test ends.
    QMutexLocker lock(&gpNet->m_SendThread->m_Mutex);
    EXPECT_TRUE(gpNet->m_SendQueue.isEmpty());
}

// Wi-Fi and server pages on files of the installation and the sandbox.
class NetBoxFiles : public NetBox
{
protected:
    // Each test starts without these files and with an empty action log. Otherwise the checks that
    // a refused action wrote nothing would see leftovers.
    void SetUp() override
    {
        NetBox::SetUp();
        QFile::remove(SysAction::sysPath(kWifiSys));
        QFile::remove(kWifiLocal);
        QFile::remove(kSysconf);
        QFile::remove(SysAction::sandboxDir() + QStringLiteral("/actions.log"));
    }
};
KIT_LANGUAGES(NetBoxFiles);

// The file is read on each opening of the page, and later values replace earlier ones, so the
// second network block wins. That block also has carriage returns and a Latin-1 byte, neither of
// which may end up in the wrong form in the fields. Without a file the fields are left alone.
TEST_P(NetBoxFiles, WifiPageReadsTheLastValuesOfTheSystemFile)
{
    box->SlotWifi();
    EXPECT_EQ(box->m_CurPage, int(Box::Wifi));
    EXPECT_TRUE(box->m_EditWifiName->text().isEmpty());
    box->m_EditWifiName->setText(QStringLiteral("typed"));
    box->SlotWifi();   // still no file: what was typed stays
    EXPECT_EQ(box->m_EditWifiName->text(), QStringLiteral("typed"));

    WriteFile(SysAction::sysPath(kWifiSys), "network={\n\tssid=\"first\"\n\tpsk=\"firstpass\"\n}\n"
                                           "network={\r\n\tssid=\"caf\xe9 2\"\r\n\tpsk=\"second pass\"\r\n}\r\n");
    box->SlotWifi();
    EXPECT_EQ(box->m_EditWifiName->text(), QStringLiteral("caf\u00e9 2"));
    EXPECT_EQ(box->m_EditWifiPassword->text(), QStringLiteral("second pass"));
}

// The update asks first, then writes the local file and copies it to the system folder. Both files
// must be readable by their owner alone, as they hold the passphrase.
TEST_P(NetBoxFiles, WifiUpdateWritesFiveLinesPrivatelyAndCopiesThem)
{
    box->m_EditWifiName->setText(QStringLiteral("Plant 5"));
    box->m_EditWifiPassword->setText(QStringLiteral("s3cret-pass"));
    {
        Answers no(QDialog::Rejected);
        box->SlotUpdateWifi();
        EXPECT_EQ(no.asked, QStringList{Lan(448)});
    }
    EXPECT_FALSE(QFile::exists(kWifiLocal));
    EXPECT_FALSE(QFile::exists(SysAction::sysPath(kWifiSys)));

    // An earlier copy readable by all.
    WriteFile(SysAction::sysPath(kWifiSys), "old");
    // Overwriting an existing file keeps its permissions, so starting from 0644 shows that the
    // mode is really narrowed and not just chosen for new files.
    ASSERT_TRUE(QFile::setPermissions(SysAction::sysPath(kWifiSys), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_EQ(Mode(SysAction::sysPath(kWifiSys)), 0644);
    WriteFile(kWifiLocal, "old");
    ASSERT_TRUE(QFile::setPermissions(kWifiLocal, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        Answers yes(QDialog::Accepted);
        box->SlotUpdateWifi();
    }
    const QByteArray lines = "network={\r\n\tssid=\"Plant 5\"\r\n\tpsk=\"s3cret-pass\"\r\n\tproto=RSN\r\n}\r\n";
    EXPECT_EQ(ReadFile(kWifiLocal), lines);
    EXPECT_EQ(ReadFile(SysAction::sysPath(kWifiSys)), lines);
    EXPECT_EQ(Mode(kWifiLocal), 0600);
    EXPECT_EQ(Mode(SysAction::sysPath(kWifiSys)), 0600);
    // The log has one line because the refused attempt ran no command. It names the device path,
    // although the copy itself lands under the sandbox.
    EXPECT_EQ(TestEnv::sandboxLog(QStringLiteral("actions.log")),
              QStringList{QStringLiteral("cp -f ./cnt_net/wlanpwd.conf /etc/wpa_supplicant/")});

    // The system folder is made when missing.
    QDir(SysAction::sysPath(QStringLiteral("/etc/wpa_supplicant"))).removeRecursively();
    {
        Answers yes(QDialog::Accepted);
        box->SlotUpdateWifi();
    }
    EXPECT_EQ(ReadFile(SysAction::sysPath(kWifiSys)), lines);
    EXPECT_EQ(Mode(SysAction::sysPath(kWifiSys)), 0600);
}

// The checks come after the question, so a refused value shows two texts: the confirmation and
// then the notice. A name may have 1 to 32 bytes without control characters, a passphrase 8 to 63
// ASCII characters. A line break would end the quoted value and start a line of its own in the
// file.
TEST_P(NetBoxFiles, WifiValuesThatWouldBreakTheFileAreRefused)
{
    const struct {
        const char* name;
        QString ssid, psk;
    } rows[] = {
        {"empty name", "", "goodpass1"},
        {"name of 33 bytes", QString(33, 'n'), "goodpass1"},
        {"line break in the name", "net\nnetwork={", "goodpass1"},
        {"tab in the name", "a\tb", "goodpass1"},
        {"passphrase of 7", "net", "1234567"},
        {"passphrase of 64", "net", QString(64, 'p')},
        {"line break in the passphrase", "net", "goodpass\"\r\n\tkey_mgmt=NONE"},
        {"passphrase not ASCII", "net", QStringLiteral("caf\u00e9pass")},
    };
    WriteFile(kWifiLocal, "kept");
    for (const auto& r : rows) {
        box->m_EditWifiName->setText(r.ssid);
        box->m_EditWifiPassword->setText(r.psk);
        Answers yes(QDialog::Accepted);
        box->SlotUpdateWifi();
        EXPECT_EQ(yes.asked, (QStringList{Lan(448), Lan(534)})) << r.name;
    }
    EXPECT_EQ(ReadFile(kWifiLocal), QByteArray("kept"));
    EXPECT_FALSE(QFile::exists(SysAction::sysPath(kWifiSys)));
    EXPECT_TRUE(TestEnv::sandboxLog(QStringLiteral("actions.log")).isEmpty());
    // The edges pass.
    box->m_EditWifiName->setText(QString(32, 'n'));
    // Eight special characters and 55 letters make the longest allowed passphrase, 63. The quote
    // mark and the blank among them are accepted.
    box->m_EditWifiPassword->setText(QStringLiteral("~ !\"#$%&") + QString(55, 'p'));
    Answers yes(QDialog::Accepted);
    box->SlotUpdateWifi();
    EXPECT_EQ(yes.asked, QStringList{Lan(448)});
    EXPECT_TRUE(QFile::exists(SysAction::sysPath(kWifiSys)));
}

namespace {
// Builds the client's database with its four settings, or three without the file port. It uses a
// named connection of its own, which leaves the program's default connection free for the box.
void MakeSysconf(bool withFilePort)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mksysconf"));
    db.setDatabaseName(kSysconf);
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table info_sysconf (信息名称 text, 值 text)")));
        for (const char* row : {"serverip_info|10.1.2.3", "serverip_file|10.1.2.4", "serverport_info|8080", "serverport_file|8081"}) {
            const QStringList kv = QString::fromLatin1(row).split('|');
            if (!withFilePort && kv[0] == QLatin1String("serverport_file"))
                continue;
            q.prepare(QStringLiteral("insert into info_sysconf values (?, ?)"));
            q.addBindValue(kv[0]);
            q.addBindValue(kv[1]);
            ASSERT_TRUE(q.exec());
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("mksysconf"));
}
QStringList SysconfRows()
{
    // Rows come in the order of insertion, so index 0 is the info server's address and index 2 its
    // port.
    return TestEnv::queryRows(kSysconf, QStringLiteral("select 信息名称, 值 from info_sysconf order by rowid"));
}
}  // namespace

// Goes through three states of the database: missing, present with one row absent, and impossible
// to open. Updates change existing rows and add none, so the file port typed here is not stored.
TEST_P(NetBoxFiles, ServerPageReadsAndUpdatesOnlyTheRowsThatExist)
{
    gpNet = new CNT_Net(nullptr);   // holds the flag; the switch may be off
    // No database: nothing loaded, nothing written, the flag stays.
    box->m_EditInfoPort->setText(QStringLiteral("1"));
    box->m_EditFilePort->setText(QStringLiteral("2"));
    box->SlotServer();
    EXPECT_EQ(box->m_CurPage, int(Box::Server));
    EXPECT_EQ(box->m_EditInfoPort->text(), QStringLiteral("1"));
    {
        Answers yes(QDialog::Accepted);
        box->SlotUpdateServer();
    }
    EXPECT_FALSE(gpNet->m_ServerChanged);
    // SQLite can create a missing database on opening, so the absence of the file is checked and
    // not just the flag.
    EXPECT_FALSE(QFile::exists(kSysconf));

    MakeSysconf(false);
    box->m_EditFilePort->setText(QStringLiteral("9999"));
    box->SlotServer();
    EXPECT_EQ(box->m_IpInfoServer->getTextIP(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(box->m_IpFileServer->getTextIP(), QStringLiteral("10.1.2.4"));
    EXPECT_EQ(box->m_EditInfoPort->text(), QStringLiteral("8080"));
    EXPECT_EQ(box->m_EditFilePort->text(), QStringLiteral("9999"));   // no row: kept
    KitTest::Shot(box, QStringLiteral("netbox-server"));

    box->m_IpFileServer->m_Octet[1]->clear();
    box->m_EditInfoPort->setText(QStringLiteral("9090"));
    {
        Answers no(QDialog::Rejected);
        box->SlotUpdateServer();
        EXPECT_EQ(no.asked, QStringList{Lan(454)});
    }
    EXPECT_FALSE(gpNet->m_ServerChanged);
    {
        Answers yes(QDialog::Accepted);
        box->SlotUpdateServer();
    }
    EXPECT_EQ(SysconfRows(), (QStringList{"serverip_info|10.1.2.3", "serverip_file|10.0.2.4", "serverport_info|9090"}));
    EXPECT_TRUE(gpNet->m_ServerChanged);
    // The program's default connection is the client's database only.
    EXPECT_EQ(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).databaseName(), kSysconf);

    // A database that does not open: logged, the controls kept, the flag set.
    QFile::remove(kSysconf);
    // A folder under the database's name exists but cannot be opened as a database, which
    // separates this case from the missing file above.
    ASSERT_TRUE(QDir().mkpath(kSysconf));
    gpNet->m_ServerChanged = false;
    const auto logged = [] { return TestEnv::programLog().filter(QStringLiteral("Error: Failed to connect database.")).size(); };
    const qsizetype before = logged();
    box->SlotServer();
    EXPECT_EQ(box->m_EditInfoPort->text(), QStringLiteral("9090"));
    {
        Answers yes(QDialog::Accepted);
        box->SlotUpdateServer();
    }
    EXPECT_TRUE(gpNet->m_ServerChanged);
    // The log is buffered, so it is flushed before counting. Loading and saving each fail once,
    // hence two more lines.
    google::FlushLogFiles(google::GLOG_INFO);
    EXPECT_EQ(logged(), before + 2);
    // QFile::remove, as used in SetUp, does not delete a folder, so it has to go here or later
    // tests could not create their database.
    QDir().rmdir(kSysconf);
    delete gpNet;
    gpNet = nullptr;
}

// Valid ports are 1 to 65535, written as digits alone. The rows sit just outside both ends, have a
// trailing letter, or are negative. A refusal shows a second text and leaves both the rows and the
// changed flag as they were.
TEST_P(NetBoxFiles, APortOutsideTheRangeIsRefused)
{
    gpNet = new CNT_Net(nullptr);
    MakeSysconf(true);
    box->SlotServer();
    for (const char* port : {"0", "65536", "80a", "-1"}) {
        box->m_EditInfoPort->setText(QString::fromLatin1(port));
        Answers yes(QDialog::Accepted);
        box->SlotUpdateServer();
        EXPECT_EQ(yes.asked, (QStringList{Lan(454), Lan(535)})) << port;
    }
    EXPECT_EQ(SysconfRows().value(2), QStringLiteral("serverport_info|8080"));
    EXPECT_FALSE(gpNet->m_ServerChanged);
    box->m_EditInfoPort->setText(QStringLiteral("65535"));
    {
        Answers yes(QDialog::Accepted);
        box->SlotUpdateServer();
    }
    EXPECT_EQ(SysconfRows().value(2), QStringLiteral("serverport_info|65535"));
    EXPECT_TRUE(gpNet->m_ServerChanged);
    delete gpNet;
    gpNet = nullptr;
}

// An empty port field means no change and does not block the other values. A port that is filled
// in is checked even when the database has no row for it.
TEST_P(NetBoxFiles, AnEmptyPortKeepsTheStoredOneAndTheRestIsSaved)
{
    gpNet = new CNT_Net(nullptr);
    // A first opening without a file-port row leaves that field empty.
    MakeSysconf(false);
    box->m_EditFilePort->clear();
    box->SlotServer();
    ASSERT_TRUE(box->m_EditFilePort->text().isEmpty());
    box->m_IpInfoServer->setTextIP(QStringLiteral("10.9.9.9"));
    box->m_EditInfoPort->setText(QStringLiteral("7070"));
    {
        Answers yes(QDialog::Accepted);
        box->SlotUpdateServer();
        EXPECT_EQ(yes.asked, QStringList{Lan(454)});
    }
    EXPECT_EQ(SysconfRows(), (QStringList{"serverip_info|10.9.9.9", "serverip_file|10.1.2.4", "serverport_info|7070"}));
    EXPECT_TRUE(gpNet->m_ServerChanged);

    // An emptied port keeps what is stored; a port given out of range is still refused.
    gpNet->m_ServerChanged = false;
    box->m_EditInfoPort->clear();
    box->m_IpFileServer->setTextIP(QStringLiteral("10.8.8.8"));
    {
        Answers yes(QDialog::Accepted);
        box->SlotUpdateServer();
    }
    EXPECT_EQ(SysconfRows(), (QStringList{"serverip_info|10.9.9.9", "serverip_file|10.8.8.8", "serverport_info|7070"}));
    box->m_EditFilePort->setText(QStringLiteral("70000"));
    box->m_IpInfoServer->setTextIP(QStringLiteral("10.7.7.7"));
    {
        Answers yes(QDialog::Accepted);
        box->SlotUpdateServer();
        EXPECT_EQ(yes.asked, (QStringList{Lan(454), Lan(535)}));
    }
    // The new address was valid, but the bad file port stops the update before anything is
    // written, so the earlier address is still there.
    EXPECT_EQ(SysconfRows().value(0), QStringLiteral("serverip_info|10.9.9.9"));
    delete gpNet;
    gpNet = nullptr;
}

// Port state from fixture counters changed between the ticks.
class NetBoxPorts : public NetBox
{
protected:
    // Replaces the counter file with two heading lines and the given rows. Calling it between two
    // ticks is how a test makes traffic happen.
    static void Counters(const QByteArray& rows)
    {
        WriteFile(SysAction::sysPath(QStringLiteral("/proc/net/dev")),
                  "Inter-|   Receive                                                |  Transmit\n"
                  " face |bytes    packets errs drop fifo frame compressed multicast|bytes\n" + rows);
    }
    // The colour of the circle of row k.
    QColor Circle(int k)
    {
        const bool large = KitTest::Large();
        const QImage img = box->grab().toImage();
        return img.pixelColor(large ? 510 : 260, (large ? 50 + 90 * k : 10 + 50 * k) + 20);
    }
};
KIT_LANGUAGES(NetBoxPorts);

// Runs the demo's own setup tool, so a change there that the network pages cannot read is noticed
// here. The tool gets the sandbox root and the receive counter; raising that from 4096 to 9000
// between two readings makes the card active.
TEST_P(NetBoxPorts, TheDemoSandboxHasOneWiredCardForEveryPage)
{
    const QString dev = SysAction::sysPath(QStringLiteral("/proc/net/dev"));
    // Cuts the fixed tail off a mapped path, which leaves the sandbox root that the tool expects.
    const QString root = dev.chopped(int(std::strlen("/proc/net/dev")));
    QFile::remove(SysAction::sysPath(QStringLiteral("/etc/network/interfaces")));
    // What run-demo.sh runs at start and every two seconds after.
    auto demo = [&root](qint64 rx) {
        QProcess p;
        // The path starts at the test program's folder, so it does not depend on the working
        // directory.
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../../tools/demosetup/demosetup"),
                {QStringLiteral("--network"), root, QString::number(rx)});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    ASSERT_TRUE(demo(4096));
    // The network page's card and its MAC line.
    EXPECT_EQ(getNewNetCardInfo().keys(), QStringList{QStringLiteral("eth0")});
    const QMap<QString, QString> macs = getNetMac();
    EXPECT_EQ(macs.keys(), QStringList{QStringLiteral("eth0")});
    EXPECT_EQ(macs.value(QStringLiteral("eth0")), QStringLiteral("02:4d:4d:00:00:01"));
    // The port state: the card's counter grows between two ticks.
    box->show();
    box->SlotStartChk();
    EXPECT_EQ(box->m_PortRxBytes.keys(), QStringList{QStringLiteral("eth0")});
    ASSERT_TRUE(demo(9000));
    box->SlotTimerChk();
    EXPECT_EQ(box->m_PortActive.keys(), QStringList{QStringLiteral("eth0")});
    EXPECT_TRUE(box->m_PortActive.value(QStringLiteral("eth0")));
    box->SlotCloseWgt();
    box->hide();
}

// A port's state comes from comparing two readings, so the first one fills m_PortRxBytes and
// leaves m_PortActive empty. More bytes than before means active; the same number or fewer does
// not. The loopback line and a line without a blank after the colon are skipped.
TEST_P(NetBoxPorts, InterfacesFromTheirSecondReadingLoopbackNever)
{
    Counters("    lo: 100 1 0 0\n  eth0: 1000 10 0 0\n  eth1: 500 5 0 0\n wlan0: 70 1 0 0\n  eth9:123 1 0 0\n");
    box->show();
    box->SlotStartChk();
    EXPECT_EQ(box->m_CurPage, int(Box::PortState));
    EXPECT_TRUE(box->m_PortTimer->isActive());
    EXPECT_EQ(box->m_PortTimer->interval(), 8000);
    EXPECT_TRUE(box->m_PortActive.isEmpty());
    EXPECT_EQ(box->m_PortRxBytes.keys(), (QStringList{"eth0", "eth1", "wlan0"}));

    // eth0 grew, eth1 unchanged, wlan0 smaller (reset), usb0 new, eth9 has no blank.
    Counters("    lo: 900 1 0 0\n  eth0: 1001 10 0 0\n  eth1: 500 5 0 0\n wlan0: 3 1 0 0\n  usb0: 8 1 0 0\n  eth9:999 1 0 0\n");
    // Called directly, so the test does not wait for the 8000 ms timer.
    box->SlotTimerChk();
    EXPECT_EQ(box->m_PortActive.keys(), (QStringList{"eth0", "eth1", "wlan0"}));
    EXPECT_TRUE(box->m_PortActive.value("eth0"));
    EXPECT_FALSE(box->m_PortActive.value("eth1"));
    EXPECT_FALSE(box->m_PortActive.value("wlan0"));
    // Rows follow the sorted interface names, so row 0 is eth0, which grew, and row 1 is eth1,
    // which did not.
    EXPECT_EQ(Circle(0), QColor(Qt::green));
    EXPECT_EQ(Circle(1), QColor(Qt::gray));
    KitTest::Shot(box, QStringLiteral("netbox-ports"));

    // Counters beyond 32 bits; the new interface from its second tick.
    Counters("  eth0: 6000000000 10 0 0\n  eth1: 500 5 0 0\n wlan0: 3 1 0 0\n  usb0: 9 1 0 0\n");
    box->SlotTimerChk();
    EXPECT_EQ(box->m_PortActive.keys(), (QStringList{"eth0", "eth1", "usb0", "wlan0"}));
    EXPECT_EQ(box->m_PortRxBytes.value("eth0"), 6000000000LL);
    EXPECT_TRUE(box->m_PortActive.value("usb0"));

    // Another page keeps it ticking; reselecting starts a new baseline.
    box->SlotTel();
    EXPECT_TRUE(box->m_PortTimer->isActive());
    box->SlotStartChk();
    EXPECT_TRUE(box->m_PortActive.isEmpty());
    // No counter file: no rows, nothing else.
    QFile::remove(SysAction::sysPath(QStringLiteral("/proc/net/dev")));
    box->SlotTimerChk();
    EXPECT_TRUE(box->m_PortActive.isEmpty());
    box->SlotCloseWgt();
    EXPECT_FALSE(box->m_PortTimer->isActive());
    box->hide();
}

// The statistics reset with the service's records.
class NetBoxReset : public NetBox
{
protected:
    // Puts links to an outside folder inside two of the picture folders. The reset deletes those
    // folders with their content, and keep.jpg shows whether it followed a link on the way.
    void SetUp() override
    {
        NetBox::SetUp();
        gpNet = new CNT_Net(nullptr);
        outside = QDir::currentPath() + QStringLiteral("/outside");
        WriteFile(outside + QStringLiteral("/keep.jpg"), "k");
        WriteFile(QStringLiteral("./cnt_net/cnt_alarmimage/a/1.jpg"), "1");
        WriteFile(QStringLiteral("./cnt_net/cnt_tempimage/2.jpg"), "2");
        QDir().mkpath(QStringLiteral("./cnt_net/cnt_fail"));
        QFile::link(outside, QStringLiteral("./cnt_net/cnt_alarmimage/link"));
        QFile::link(outside, QStringLiteral("./cnt_net/cnt_fail/link"));
    }
    void TearDown() override
    {
        delete gpNet;
        gpNet = nullptr;
        QDir(outside).removeRecursively();
        // The test replaces this folder by a link; if the reset did not take it away, it is
        // removed here so that the next test can create the folder again.
        QFile::remove(QStringLiteral("./cnt_net/cnt_tempimage"));
        NetBox::TearDown();
    }
    QString outside;
};
KIT_LANGUAGES(NetBoxReset);

// After a yes the three picture folders go, and the counts are read again from the data files.
// After a no, the folders, the file and the counts in memory must be untouched.
TEST_P(NetBoxReset, NoChangesNothingYesRemovesTheFoldersAndReloads)
{
    gpNet->m_Statistics.watch_count_total = 500;
    gpNet->m_Statistics.ng_count_total = 7;
    WriteFile(QStringLiteral("./cnt_net/data/Statistics"), "{\"kept\": 1}");
    {
        Answers no(QDialog::Rejected);
        box->SlotResetStatistics();
        EXPECT_EQ(no.asked, QStringList{Lan(447)});
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral("./cnt_net/cnt_alarmimage/a/1.jpg")));
    EXPECT_EQ(ReadFile(QStringLiteral("./cnt_net/data/Statistics")), QByteArray("{\"kept\": 1}"));
    EXPECT_EQ(gpNet->m_Statistics.watch_count_total, 500);

    // With both files gone the reload finds nothing to read, so the counts fall to 0 instead of
    // coming back from disk.
    QFile::remove(QStringLiteral("./cnt_net/data/Statistics"));
    QFile::remove(QStringLiteral("./cnt_net/data/ManualStop"));
    // A folder that is itself a link: the link goes, its target stays.
    QDir(QStringLiteral("./cnt_net/cnt_tempimage")).removeRecursively();
    QFile::link(outside, QStringLiteral("./cnt_net/cnt_tempimage"));
    {
        Answers yes(QDialog::Accepted);
        box->SlotResetStatistics();
    }
    // For a link, exists() answers for the target, so isSymLink() is asked as well to catch one
    // that was left dangling.
    for (const char* f : {"./cnt_net/cnt_alarmimage", "./cnt_net/cnt_tempimage", "./cnt_net/cnt_fail"})
        EXPECT_FALSE(QFileInfo(QString::fromLatin1(f)).exists() || QFileInfo(QString::fromLatin1(f)).isSymLink()) << f;
    EXPECT_EQ(ReadFile(outside + QStringLiteral("/keep.jpg")), QByteArray("k"));
    EXPECT_EQ(gpNet->m_Statistics.watch_count_total, 0);
    EXPECT_EQ(gpNet->m_Statistics.ng_count_total, 0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("./cnt_net/data/Statistics")));
}

// Pictures of every page for a look.
class NetBoxShots : public NetBox {};
KIT_LANGUAGES(NetBoxShots);

// Fills the fields once and then takes a picture of pages 1 to 7. Apart from the page number there
// is nothing to compare, so the pictures are meant for the eye.
TEST_P(NetBoxShots, EveryPage)
{
    WriteFile(SysAction::sysPath(QStringLiteral("/proc/net/dev")),
              "Inter-| Receive\n face |bytes\n  eth0: 10 1\n  eth1: 20 1\n wlan0: 5 1\n");
    ASSERT_TRUE(KitTest::ShowActive(box));
    box->m_ChkAlarmSms->setValue(1);
    box->m_EditTechName->setText(QStringLiteral("Li Ming"));
    box->m_EditTechPhone->setText(QStringLiteral("13800000000"));
    box->m_CmbProduct->clear();
    box->m_CmbProduct->addItem(QStringLiteral("瓶盖 A-12"));
    box->m_EditOperator->setText(QStringLiteral("张三"));
    box->m_EditCavity->setText(QStringLiteral("8"));
    box->m_EditCapacity->setText(QStringLiteral("12000"));
    box->m_EditBatch->setText(QStringLiteral("2026"));
    box->m_EditWifiName->setText(QStringLiteral("Plant-5"));
    box->m_EditWifiPassword->setText(QStringLiteral("secretpass"));
    box->m_IpInfoServer->setTextIP(QStringLiteral("192.168.0.100"));
    box->m_IpFileServer->setTextIP(QStringLiteral("192.168.0.101"));
    box->m_EditInfoPort->setText(QStringLiteral("8080"));
    box->m_EditFilePort->setText(QStringLiteral("8081"));
    const char* names[8] = {"none", "tel", "ngvideo", "statistics", "wifi", "server", "remind", "portstate"};
    for (int p = 1; p <= 7; ++p) {
        // The port page shows rows from the second reading on, so it needs a baseline, changed
        // counters and a tick. Here eth0 and wlan0 grow by one byte and eth1 stays.
        if (p == Box::PortState) {
            box->SlotStartChk();
            WriteFile(SysAction::sysPath(QStringLiteral("/proc/net/dev")),
                      "Inter-| Receive\n face |bytes\n  eth0: 11 1\n  eth1: 20 1\n wlan0: 6 1\n");
            box->SlotTimerChk();
        } else {
            box->hideshow(static_cast<Box::type>(p));
        }
        // This has to follow the page change, since a reply that arrives on another page is
        // dropped. The reminder times lie one and two hours after the creation time.
        if (p == Box::Remind)
            box->cnt_reset_remind(QStringLiteral(
                R"({"result": [{"operator": "张三", "create_utc": 1772611200000, "notify_utc": 1772614800000, "duration": 30, "reminder_name": "更换模具"},
                               {"operator": "Li", "create_utc": 1772611200000, "notify_utc": 1772618400000, "duration": 15, "reminder_name": "clean"}]})"));
        // Lets pending events finish, so that the picture shows the page just chosen.
        QCoreApplication::processEvents();
        KitTest::Shot(box, QStringLiteral("netbox-%1").arg(QLatin1String(names[p])));
        EXPECT_EQ(box->m_CurPage, p);
    }
    box->SlotCloseWgt();
    box->hide();
}
