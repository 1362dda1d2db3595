// Pages Wifi and Server: the Wi-Fi client's file and the local client's
// server table, written at once after a question.
#include "network/othernetwidget.h"

#include "core/lanstr.h"
#include "kit/edit.h"
#include "kit/editip.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "platform/sysaction.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <glog/logging.h>

namespace {

const char kWifiFile[] = "./cnt_net/wlanpwd.conf";
const char kWifiSystemFile[] = "/etc/wpa_supplicant/wlanpwd.conf";
const char kWifiSystemDir[] = "/etc/wpa_supplicant/";
const char kSysconf[] = "./cnt_net/sysconf.db";

bool Ask(int entry)
{
    // Without a question box the answer counts as no, so the callers change nothing.
    if (!gpChooseBox)
        return false;
    gpChooseBox->setText(Lan(entry));
    return gpChooseBox->exec() == QDialog::Accepted;
}

void Tell(int entry)
{
    if (!gpWarnBox)
        return;
    gpWarnBox->setText(Lan(entry));
    gpWarnBox->exec();
}

bool IsControl(QChar c)
{
    // Covers the codes below 0x20, DEL at 0x7F and the second control block up to 0x9F; 0x20 and
    // 0xA0 pass.
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

// A name of 1 to 32 bytes and a passphrase of 8 to 63 printable ASCII
// characters, neither with a control character: a line break would end the
// quoted value and put lines of our making into a file read as root.
bool WifiValuesValid(const QString& name, const QString& psk)
{
    // Counted in Latin-1 because SlotUpdateWifi writes the file in that encoding.
    const int nameBytes = static_cast<int>(name.toLatin1().size());
    if (nameBytes < 1 || nameBytes > 32)
        return false;
    for (QChar c : name)
        if (IsControl(c))
            return false;
    if (psk.size() < 8 || psk.size() > 63)
        return false;
    for (QChar c : psk)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

bool PortValid(const QString& text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    // An empty text or one that is no number fails through `ok`; "0" and "70000" convert but fail
    // the range.
    return ok && port >= 1 && port <= 65535;
}

// An empty port field (its row was never read) keeps the stored port.
bool PortGivenValid(const QString& text)
{
    return text.isEmpty() || PortValid(text);
}

// The default connection, on the local client's database.
QSqlDatabase Sysconf()
{
    // The connection is registered on the first call only and reused afterwards, as adding the
    // same name again would replace it. The `false` below hands it back unopened, so that the
    // callers open and close it around each use.
    if (!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QString::fromLatin1(kSysconf));
    }
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

void OpenOrLog(QSqlDatabase& db)
{
    // A failure is only logged here; the callers' loops test isOpen and then do no work.
    if (!db.open())
        LOG(INFO) << QStringLiteral("Error: Failed to connect database.%1").arg(db.lastError().text()).toStdString();
}

// The order is shared with the switch in SlotServer and with `values` in SlotUpdateServer: the two
// addresses first, the ports from index 2.
const char* const kRows[4] = {"serverip_info", "serverip_file", "serverport_info", "serverport_file"};

}  // namespace

void OtherNetWidget::SlotWifi()
{
    // Reads the system's copy, not the one under ./cnt_net that SlotUpdateWifi writes first.
    QFile f(SysAction::sysPath(QString::fromLatin1(kWifiSystemFile)));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The greedy group runs to the last quote on the line, so a tab followed by ssid="Hall 2"
        // gives Hall 2. If several lines match, the last one counts.
        static const QRegularExpression ssid(QStringLiteral("^.*ssid=\"(.*)\".*$"));
        static const QRegularExpression psk(QStringLiteral("^.*psk=\"(.*)\".*$"));
        QString name, pass;
        while (!f.atEnd()) {
            QString line = QString::fromLatin1(f.readLine());
            // SlotUpdateWifi ends its lines with CR and LF, so both are stripped before matching.
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QRegularExpressionMatch s = ssid.match(line);
            if (s.hasMatch())
                name = s.captured(1);
            const QRegularExpressionMatch p = psk.match(line);
            if (p.hasMatch())
                pass = p.captured(1);
        }
        // A value that is missing or empty leaves the edit as it was.
        if (!name.isEmpty())
            m_EditWifiName->setText(name);
        if (!pass.isEmpty())
            m_EditWifiPassword->setText(pass);
    }
    hideshow(Wifi);
}

void OtherNetWidget::SlotUpdateWifi()
{
    if (!Ask(448))
        return;
    const QString name = m_EditWifiName->text();
    const QString psk = m_EditWifiPassword->text();
    if (!WifiValuesValid(name, psk)) {
        Tell(534);
        return;
    }
    // The two-argument form of arg fills both places in one pass, so a name that itself contains
    // "%2" is written as typed.
    const QString text = QStringLiteral("network={\r\n\tssid=\"%1\"\r\n\tpsk=\"%2\"\r\n\tproto=RSN\r\n}\r\n").arg(name, psk);
    // The passphrase is stored in plain text, hence mode 0600, for the owner only. If this write
    // fails, the system's copy is not touched.
    if (!SysAction::writeFileAtomic(QString::fromLatin1(kWifiFile), text.toLatin1(), 0600))
        return;
    SysAction::copy(QString::fromLatin1(kWifiFile), QString::fromLatin1(kWifiSystemDir), 0600);
}

void OtherNetWidget::SlotServer()
{
    // The page is shown first, so it appears even when there is no database to read.
    hideshow(Server);
    // SQLite creates a missing database file on opening, so its existence is tested beforehand.
    if (!QFile::exists(QString::fromLatin1(kSysconf)))
        return;
    QSqlDatabase db = Sysconf();
    OpenOrLog(db);
    {
        // The inner block destroys the query before the connection it uses is closed.
        QSqlQuery q(db);
        for (int r = 0; r < 4 && db.isOpen(); ++r) {
            q.prepare(QStringLiteral("select 值 from info_sysconf where 信息名称 = ?"));
            q.addBindValue(QString::fromLatin1(kRows[r]));
            // A missing row or a failed query leaves that control's text alone, and the loop goes
            // on with the next row.
            if (!q.exec() || !q.next())
                continue;
            const QString value = q.value(0).toString();
            switch (r) {
            case 0: m_IpInfoServer->setTextIP(value); break;
            case 1: m_IpFileServer->setTextIP(value); break;
            case 2: m_EditInfoPort->setText(value); break;
            default: m_EditFilePort->setText(value); break;
            }
        }
    }
    db.close();
}

void OtherNetWidget::SlotUpdateServer()
{
    if (!Ask(454))
        return;
    // Both ports are checked before anything is opened, so one bad port means none of the four
    // rows is written.
    if (!PortGivenValid(m_EditInfoPort->text()) || !PortGivenValid(m_EditFilePort->text())) {
        Tell(535);
        return;
    }
    if (!QFile::exists(QString::fromLatin1(kSysconf)))
        return;
    QSqlDatabase db = Sysconf();
    OpenOrLog(db);
    {
        const QString values[4] = {m_IpInfoServer->getTextIP(), m_IpFileServer->getTextIP(),
                                   m_EditInfoPort->text(), m_EditFilePort->text()};
        QSqlQuery q(db);
        for (int r = 0; r < 4 && db.isOpen(); ++r) {
            // An empty port field is passed over, which keeps the stored port.
            if (r >= 2 && values[r].isEmpty())
                continue;
            const QString row = QString::fromLatin1(kRows[r]);
            q.prepare(QStringLiteral("select 值 from info_sysconf where 信息名称 = ?"));
            q.addBindValue(row);
            if (!q.exec() || !q.next())
                continue;   // a missing row is never made
            // Ends the running select before the same query object is prepared for the update.
            q.finish();
            q.prepare(QStringLiteral("update info_sysconf set 值 = ? where 信息名称 = ?"));
            q.addBindValue(values[r]);
            q.addBindValue(row);
            q.exec();
        }
    }
    db.close();
    // The earlier returns leave this flag alone: it is raised only after the question, the port
    // check and the file test have passed.
    if (gpNet)
        gpNet->m_ServerChanged = true;
}
