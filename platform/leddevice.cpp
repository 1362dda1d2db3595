/*
 * Sends LED requests as argument-less ioctls, or logs them in the sandbox when not on the device;
 * callers keep the descriptor from open(), as nothing here closes it.
 */
#include "platform/leddevice.h"

#include "platform/sysaction.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace LedDevice {

int open()
{
    const QByteArray path = QFile::encodeName(SysAction::sysPath(QStringLiteral("/dev/led")));
    return ::open(path.constData(), O_RDWR);
}

void request(int fd, unsigned int number)
{
    if (fd <= 0)
        return;
    if (SysAction::isDevice()) {
        ::ioctl(fd, number);
        return;
    }
    QFile log(SysAction::sandboxDir() + QStringLiteral("/led.log"));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write("0x" + QByteArray::number(number, 16).toUpper().rightJustified(8, '0') + "\n");
}

}  // namespace LedDevice
