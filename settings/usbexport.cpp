// USB export of the installation folder and the signed program update from
// the stick on "/opt".

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/systemfuncs.h"
#include "core/updatepackage.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/filechooser.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "platform/sysaction.h"
#include "screens/mojuwizard.h"
#include "settings/paragroups.h"
#include "settings/settingswait.h"
#include "settings/wizardparawidget.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <glog/logging.h>

namespace {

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

bool Work(QObject* screen, const std::function<bool()>& op)
{
    bool ok = false;
    SettingsWait::Run(screen, [&ok, &op] { ok = op(); });
    return ok;
}

// What never leaves the box on a stick: the Wi-Fi passphrase in the clear,
// the service code, and the sandbox standing in for the system.
QStringList ExportSkips()
{
    const QDir here = QDir::current();
    QStringList skip{here.absoluteFilePath(QStringLiteral("cnt_net/wlanpwd.conf")),
                     here.absoluteFilePath(QStringLiteral("service.conf"))};
    const QString sandbox = SysAction::sandboxDir();
    if (!sandbox.isEmpty())
        skip << QFileInfo(sandbox).absoluteFilePath();
    return skip;
}

}  // namespace

bool WizardParaWidget::WaitForStick()
{
    while (!FindU()) {
        if (!Ask(320))
            return false;
        SettingsWait::Run(this, [] { FindU_ByManual(); });
    }
    return true;
}

void WizardParaWidget::SlotExportData()
{
    if (!Ask(324))
        return;
    if (!WaitForStick())
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
    const QString folder = SysAction::sysPath(QStringLiteral("/opt")) + QLatin1Char('/') + stamp;
    // The installation folder is the working directory, shipped as "bin-AOI".
    const QString source = QDir::currentPath();
    const QStringList skip = ExportSkips();
    bool ok = Work(this, [&] {
        return QDir().mkpath(folder) && ParaGroup::CopyTree(source, folder + QStringLiteral("/bin-AOI"), skip);
    });
    SettingsWait::Pause(100);
    // The raw test images go only when they are safely on the stick.
    if (ok) {
        for (int c = 1; c <= numCamera; ++c)
            for (int d = 1; d <= gDNum; ++d) {
                const QString images = QStringLiteral("./originalimage//cammer%1%2").arg(c).arg(d);
                Work(this, [&] { return ParaGroup::EmptyFolder(images); });
                SettingsWait::Pause(100);
            }
    } else {
        LOG(WARNING) << "export to the stick failed; test images kept";
    }
    SettingsWait::Pause(300);
    SettingsWait::Run(this, [] { SysAction::run(QStringLiteral("umount"), {QStringLiteral("/opt")}); });
    Tell(ok ? 147 : 531);
}

void WizardParaWidget::SlotUpdateApp()
{
    if (!WaitForStick())
        return;
    // The archives on the stick in rows a finger can pick.
    FileChooser chooser(this, Lan(581), SysAction::sysPath(QStringLiteral("/opt")), {QStringLiteral("*.tar.gz")});
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QString chosen = chooser.selectedFile();
    if (chosen.size() <= 2)
        return;
    if (!Ask(323))
        return;
    // Only a signed archive is ever placed: it is installed at the next start.
    const QString sig = chosen + QStringLiteral(".sig");
    // Seconds for a large archive on the stick: the cycle goes on meanwhile.
    UpdatePackage::Verdict verdict = UpdatePackage::Verdict::BadSignature;
    SettingsWait::Run(this, [&] { verdict = UpdatePackage::Check(chosen, sig, QLatin1String(UpdatePackage::kPublicKey)); });
    if (verdict == UpdatePackage::Verdict::TooLarge) {
        LOG(WARNING) << "update archive " << chosen.toStdString() << " refused: larger than "
                     << UpdatePackage::kMaxArchiveBytes << " bytes";
        Tell(560);
        return;
    }
    if (verdict != UpdatePackage::Verdict::Good) {
        LOG(WARNING) << "update archive " << chosen.toStdString() << " refused: signature does not verify";
        Tell(532);
        return;
    }
    SettingsWait::Run(this, [] { StopWTD(); });
    const QString archive = QLatin1String(UpdatePackage::kArchive);
    const bool ok = Work(this, [&] {
        return ParaGroup::CopyFileOver(chosen, QStringLiteral("./") + archive)
            && ParaGroup::CopyFileOver(sig, QStringLiteral("./") + archive + QStringLiteral(".sig"));
    });
    if (!ok) {
        QFile::remove(archive);
        QFile::remove(archive + QStringLiteral(".sig"));
        Tell(531);
        return;
    }
    SettingsWait::Pause(300);
    m_Win->FLushAll();
    SettingsWait::Run(this, [] { SysAction::run(QStringLiteral("reboot")); });
}
