// Page PortState and the statistics reset.
#include "network/othernetwidget.h"

#include "core/lanstr.h"
#include "kit/kitglobals.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "platform/sysaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

// Adds one entry per interface, the bytes received so far, to what `out` already holds. When the
// file can't be opened, `out` stays untouched.
bool OtherNetWidget::ReadPortCounters(QMap<QString, qint64>* out) const
{
    QFile f(SysAction::sysPath(QStringLiteral("/proc/net/dev")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString text = QString::fromLatin1(f.readAll());
    // The first number after the colon is the received bytes: " eth0: 1500 12" gives eth0 and
    // 1500.
    static const QRegularExpression counter(QStringLiteral("\\s+(\\S+):\\s+(\\d+)"));
    for (auto it = counter.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) == QLatin1String("lo"))
            continue;
        out->insert(m.captured(1), m.captured(2).toLongLong());
    }
    return true;
}

void OtherNetWidget::SlotStartChk()
{
    m_PortRxBytes.clear();
    m_PortActive.clear();
    m_PortTimer->start(kPortTickMs);
    // The baseline for the first tick, which could mark no port without it.
    ReadPortCounters(&m_PortRxBytes);
    hideshow(PortState);
}

void OtherNetWidget::SlotTimerChk()
{
    // Cleared before the read, so a failed read leaves no port marked while the old counters stay
    // for the next tick.
    m_PortActive.clear();
    QMap<QString, qint64> now;
    if (ReadPortCounters(&now)) {
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            // A port first seen now gets only a baseline. Going from 1500 to 1501 counts as
            // active; 1500 again, or a smaller value, does not.
            const auto before = m_PortRxBytes.constFind(it.key());
            if (before != m_PortRxBytes.cend())
                m_PortActive.insert(it.key(), it.value() - before.value() >= 1);
            m_PortRxBytes.insert(it.key(), it.value());
        }
    }
    update();
}

void OtherNetWidget::RemoveTree(const QString& path)
{
    const QFileInfo info(path);
    // isDir() follows links, so links are sorted out first; otherwise the directory behind one
    // would be emptied.
    if (info.isSymLink() || !info.isDir()) {
        QFile::remove(path);   // a link goes, whatever it points to
        return;
    }
    QDir dir(path);
    // rmdir takes only an empty directory, so hidden and system entries must be listed too.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& e : entries)
        RemoveTree(e.filePath());
    QDir().rmdir(path);
}

void OtherNetWidget::SlotResetStatistics()
{
    if (!gpChooseBox)
        return;
    gpChooseBox->setText(Lan(447));
    if (gpChooseBox->exec() != QDialog::Accepted)
        return;
    for (const char* folder : {"./cnt_net/cnt_alarmimage", "./cnt_net/cnt_tempimage", "./cnt_net/cnt_fail"})
        RemoveTree(QString::fromLatin1(folder));
    // Both record files go and both records are reloaded under the
    // statistics lock, so the archiver cannot write between.
    if (gpNet)
        gpNet->CNT_ResetStatistics();
}
