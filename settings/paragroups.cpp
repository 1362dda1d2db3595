// Parameter groups of the Advanced page: backup, restore and delete of named
// snapshots of "PARAM.db" and the template folders under "./paraGroup".

#include "settings/paragroups.h"

#include "core/systemfuncs.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "kit/choosebox.h"
#include "kit/combobox.h"
#include "kit/edit.h"
#include "kit/kitglobals.h"
#include "kit/numberinput.h"
#include "kit/warnbox.h"
#include "platform/sysaction.h"
#include "screens/mojuwizard.h"
#include "settings/settingswait.h"
#include "settings/wizardparawidget.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <glog/logging.h>

#include <cstdio>

namespace ParaGroup {

// The backup, restore and delete slots all call this before GroupPath joins the name to a path, so
// a name such as "../x" cannot point outside the groups folder. The length is counted in UTF-8
// bytes because file systems limit bytes, not characters: 100 characters of three bytes each make
// 300 and are refused.
bool ValidName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.toUtf8().size() > 255)
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool CopyFileOver(const QString& source, const QString& target)
{
    // QFile::copy refuses an existing target, so that one has to go first. If the copy then fails,
    // the earlier file is already gone; a caller that must keep it copies to another name and
    // renames, as the restore does with PARAM.db.
    if (!RemoveAny(target))
        return false;
    return QFile::copy(source, target);
}

bool CopyTree(const QString& source, const QString& target, const QStringList& skip)
{
    if (!QDir().mkpath(target))
        return false;
    const QString targetAbs = QFileInfo(target).absoluteFilePath();
    bool ok = true;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        const QString abs = fi.absoluteFilePath();
        // Never into itself: the copy being made is not copied again.
        if (abs == targetAbs || skip.contains(abs))
            continue;
        const QString dst = target + QLatin1Char('/') + fi.fileName();
        // A link could lead anywhere, and a FAT stick holds none: left out.
        if (fi.isSymLink())
            continue;
        if (fi.isDir()) {
            // The call stands left of && so that it still runs after an earlier failure. One bad
            // entry makes the result false, but the remaining entries are copied all the same.
            ok = CopyTree(abs, dst, skip) && ok;
        } else if (fi.isFile()) {
            ok = CopyFileOver(abs, dst) && ok;
        }
    }
    return ok;
}

bool EmptyFolder(const QString& folder)
{
    bool ok = true;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // A missing or empty folder lists nothing and gives true.
    for (const QFileInfo& fi : entries)
        ok = RemoveAny(fi.absoluteFilePath()) && ok;
    return ok;
}

}  // namespace ParaGroup

namespace {

const char* kGroups = "./paraGroup";
// Hidden, so never listed and never a group name.
const char* kStaging = "./paraGroup/.backup";
// Holds the old group between the two renames of a backup, so it can be put back if the second one
// fails.
const char* kRetired = "./paraGroup/.retired";

bool Ask(int entry)
{
    gpChooseBox->setText(Lan(entry));
    return gpChooseBox->exec() == QDialog::Accepted;
}

void Tell(int entry)
{
    gpWarnBox->setText(Lan(entry));
    gpWarnBox->exec();
}

QString GroupPath(const QString& name)
{
    return QLatin1String(kGroups) + QLatin1Char('/') + name;
}

// Camera 2 with detection 3 gives "cammer23", relative to the working directory. The restore's
// pattern expects exactly one digit for each number.
QString TemplateFolder(int camera, int detect)
{
    return QStringLiteral("cammer%1%2").arg(camera).arg(detect);
}

// Runs a file operation off the GUI thread and gives its result.
bool Work(QObject* screen, const std::function<bool()>& op)
{
    // The operation writes its result through a reference to this local, so Run may return only
    // after the operation has ended.
    bool ok = false;
    SettingsWait::Run(screen, [&ok, &op] { ok = op(); });
    return ok;
}

}  // namespace

void WizardParaWidget::SlotParaGroupBackup()
{
    const QString name = m_EditGroupName->text();
    if (gpNumCharPad)
        gpNumCharPad->HideUpdate();
    if (name.isEmpty()) {
        Tell(282);
        return;
    }
    if (!ParaGroup::ValidName(name)) {
        Tell(530);
        return;
    }
    if (!Ask(283))
        return;
    bool listed = false;
    for (int i = 0; i < m_ComboGroup->count(); ++i)
        listed = listed || m_ComboGroup->itemText(i) == name;
    if (listed && !Ask(284))
        return;

    // The new group is built aside; the old one goes only when it is complete.
    const QString staging = QLatin1String(kStaging);
    // A staging folder left by an interrupted backup is removed first, since mkdir fails on an
    // existing one and old templates would otherwise mix with the new. mkdir makes one level only,
    // so "./paraGroup" must already exist.
    bool ok = Work(this, [&] {
        const QFileInfo fi(staging);
        if (fi.isDir() && !fi.isSymLink() && !QDir(staging).removeRecursively())
            return false;
        return QDir().mkdir(staging);
    });
    for (int c = 1; ok && c <= 8; ++c)
        for (int d = 1; ok && d <= gDNum; ++d) {
            const QString folder = TemplateFolder(c, d);
            // CopyTree would make an empty target for a missing source and report success, so
            // absent templates are passed over here.
            if (!QFileInfo(folder).isDir())
                continue;
            ok = Work(this, [&] { return ParaGroup::CopyTree(folder, staging + QLatin1Char('/') + folder); });
            SettingsWait::Pause(100);
        }
    if (ok)
        ok = Work(this, [&] { return QFile::copy(QStringLiteral("PARAM.db"), staging + QStringLiteral("/PARAM.db")); });
    SettingsWait::Pause(300);
    const QString group = GroupPath(name);
    if (ok)
        ok = Work(this, [&] {
            const QString retired = QLatin1String(kRetired);
            RemoveAny(retired);
            // Asked of the disk, not of the list, so a folder the list does not show is set aside
            // too. exists() follows links and is false for a dangling one, hence the second test.
            const bool had = QFileInfo::exists(group) || QFileInfo(group).isSymLink();
            if (had && !QDir().rename(group, retired))
                return false;
            if (!QDir().rename(staging, group)) {
                if (had)
                    QDir().rename(retired, group);
                return false;
            }
            RemoveAny(retired);
            return true;
        });
    if (!ok) {
        const QFileInfo fi(staging);
        if (fi.isDir() && !fi.isSymLink())
            Work(this, [&] { return QDir(staging).removeRecursively(); });
        LOG(WARNING) << "parameter group backup failed; the old group is kept";
        Tell(531);
        return;
    }
    if (!listed)
        ParaGroupUpdateList();
}

void WizardParaWidget::SlotParaGroupRestore()
{
    const QString name = m_ComboGroup->currentText();
    if (m_ComboGroup->currentIndex() < 0 || !ParaGroup::ValidName(name))
        return;
    if (!Ask(285))
        return;
    const QString group = GroupPath(name);
    // Checked before anything is deleted: the next loop removes the live templates, and a group
    // without parameters must not get that far.
    if (!QFileInfo(group + QStringLiteral("/PARAM.db")).isFile()) {
        Tell(531);
        return;
    }
    for (int c = 1; c <= 8; ++c)
        for (int d = 1; d <= gDNum; ++d) {
            const QString folder = TemplateFolder(c, d);
            // Removed even where the group has no counterpart, so no template of the present setup
            // survives among the restored ones.
            Work(this, [&] { return RemoveAny(folder); });
            SettingsWait::Pause(100);
        }
    // Only the template folders and the parameters come back: the shipped
    // "default" group also holds "SN.db", which would wipe the camera serials.
    static const QRegularExpression kTemplate(QStringLiteral("^cammer[1-8][1-8]$"));
    const QFileInfoList entries = QDir(group).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    bool ok = true;
    for (const QFileInfo& fi : entries)
        if (kTemplate.match(fi.fileName()).hasMatch() && !fi.isSymLink())
            ok = Work(this, [&] { return ParaGroup::CopyTree(fi.filePath(), fi.fileName()); }) && ok;
    // Replaced by renaming a complete copy, with its connection closed.
    m_Win->m_QueryIn.finish();
    // The query is finished first, because an active statement can keep the database in use.
    m_Win->m_DbIn.close();
    const bool db = Work(this, [&] {
        const QString next = QStringLiteral("PARAM.db.restore");
        RemoveAny(next);
        if (!QFile::copy(group + QStringLiteral("/PARAM.db"), next))
            return false;
        // std::rename replaces an existing file on POSIX systems, where QFile::rename would
        // refuse. PARAM.db is therefore either the old file or the complete new one, never half
        // written.
        return std::rename(QFile::encodeName(next).constData(), "PARAM.db") == 0;
    });
    if (!ok || !db)
        LOG(WARNING) << "parameter group restore incomplete: templates " << ok << ", parameters " << db;
    SettingsWait::Pause(300);
    m_Win->InsertRecord(Lan(286).arg(name));
    // Flushed before the reboot, so the record line just inserted is not lost with the process.
    // The reboot follows an incomplete restore as well; m_DbIn is closed by now and is not
    // reopened here.
    m_Win->FLushAll();
    SettingsWait::Run(this, [] { SysAction::run(QStringLiteral("reboot")); });
}

void WizardParaWidget::SlotParaGroupDelete()
{
    const int index = m_ComboGroup->currentIndex();
    const QString name = m_ComboGroup->currentText();
    if (index < 0)
        return;
    if (!Ask(287))
        return;
    // The name was read beforehand, because after the removal currentText belongs to another group
    // or is empty.
    m_ComboGroup->removeItem(index);
    // A name that is no single folder name never reaches the file system.
    if (!ParaGroup::ValidName(name))
        return;
    const QString group = GroupPath(name);
    Work(this, [&] { return RemoveAny(group); });
    SettingsWait::Pause(100);
}
