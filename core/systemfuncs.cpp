/*
 * Ends the process once the archive queue is flushed, finds or mounts the USB stick on "/opt", and
 * deletes paths of any kind. Mounting goes through SysAction commands, while the check reads the
 * kernel's mount table.
 */
#include "core/systemfuncs.h"

#include "core/archivewriter.h"
#include "platform/sysaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <unistd.h>

void StopWTD()
{
    ::sleep(1);
}

void Exit(int status)
{
    ArchiveWriter::Flush();   // the queued images, counters and rows land first
    ::sleep(1);
    std::exit(status);
}

bool FindU()
{
    QFile f(SysAction::sysPath(QStringLiteral("/proc/mounts")));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = f.readAll();
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    // Only a mount on "/opt" itself: "/opt2" or "/optical" are other disks.
    for (const QByteArray& line : text.split('\n')) {
        // "/dev/sdb1 /opt vfat rw 0 0" gives "/opt" as field 1, the mount point.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 1 && fields.at(1) == "/opt")
            return true;
    }
    return false;
}

int FindU_ByManual()
{
    // The result is ignored: with nothing mounted, umount fails and the mount below is still
    // wanted.
    SysAction::run(QStringLiteral("umount"), {QStringLiteral("/opt")});
    for (const char* dev : {"/dev/sdb1", "/dev/sdc1"}) {
        if (SysAction::run(QStringLiteral("mount"),
                           {QStringLiteral("-t"), QStringLiteral("vfat"), QLatin1String(dev), QStringLiteral("/opt")}) == 0)
            return 1;
    }
    return 0;
}

bool RemoveAny(const QString& path)
{
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink())
        return true;
    if (fi.isDir() && !fi.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}
