/*
 * Drives a terminal device through termios, with the settings kept in the base class. open() saves
 * the terminal's attributes, applies the stored settings and only then opens the QIODevice;
 * close() undoes this in reverse. Each setter stores its value and rewrites the whole line setup
 * if a descriptor is there. QIODevice's read and write calls end in readData() and writeData(),
 * and failures go through fail(), which fills lastError() and errorString().
 */
#include "platform/serial/posix_qextserialport.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

speed_t Speed(BaudRateType rate)
{
    switch (rate) {
    case BAUD1200: return B1200;
    case BAUD2400: return B2400;
    case BAUD4800: return B4800;
    case BAUD9600: return B9600;
    case BAUD19200: return B19200;
    case BAUD38400: return B38400;
    case BAUD57600: return B57600;
    case BAUD115200: return B115200;
    }
    return B115200;
}

tcflag_t CharSize(DataBitsType bits)
{
    switch (bits) {
    case DATA_5: return CS5;
    case DATA_6: return CS6;
    case DATA_7: return CS7;
    case DATA_8: return CS8;
    }
    return CS8;
}

}  // namespace

Posix_QextSerialPort::Posix_QextSerialPort()
    : QextSerialBase(QString(), Polling)
{
}

Posix_QextSerialPort::Posix_QextSerialPort(const QString& name, QueryMode mode)
    : QextSerialBase(name, mode)
{
}

Posix_QextSerialPort::Posix_QextSerialPort(const QString& name, const PortSettings& settings, QueryMode mode)
    : QextSerialBase(name, mode)
{
    m_Settings = settings;
}

// Closing has to happen here: a base class destructor can no longer reach this override, and the
// terminal would keep our settings.
Posix_QextSerialPort::~Posix_QextSerialPort()
{
    if (isOpen())
        close();
}

void Posix_QextSerialPort::fail(int err, const QString& what)
{
    m_LastError = err;
    setErrorString(QStringLiteral("%1 %2: %3").arg(what, m_PortName, QString::fromLocal8Bit(std::strerror(err))));
}

bool Posix_QextSerialPort::open(OpenMode mode)
{
    if (isOpen())
        return true;
    if (m_PortName.isEmpty()) {
        fail(ENOENT, QStringLiteral("open"));
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a carrier and makes later reads and writes return
    // at once; O_CLOEXEC keeps the descriptor out of programs started by exec.
    int flags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // ReadWrite is both mode bits together, so it is compared in full and before WriteOnly, which
    // it contains.
    if ((mode & ReadWrite) == ReadWrite)
        flags |= O_RDWR;
    else if (mode & WriteOnly)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    const int fd = ::open(m_PortName.toLocal8Bit().constData(), flags);
    if (fd < 0) {
        fail(errno, QStringLiteral("open"));
        return false;
    }
    // These attributes are what close() puts back. The call also fails on anything that is no
    // terminal.
    if (tcgetattr(fd, &m_OldTermios) != 0) {
        // The error is recorded before ::close, which may change errno.
        fail(errno, QStringLiteral("tcgetattr"));
        ::close(fd);
        return false;
    }
    // Must be set before applySettings(), which does nothing and reports success without a
    // descriptor.
    m_Fd = fd;
    if (!applySettings()) {
        ::close(fd);
        m_Fd = -1;
        return false;
    }
    // Stale bytes from before the open belong to no request of ours.
    tcflush(m_Fd, TCIOFLUSH);
    // Our own reads go straight to the device: bytesAvailable() stays exact.
    QIODevice::open(mode | Unbuffered);
    if (m_QueryMode == EventDriven) {
        // The notifier stays triggered while bytes are unread, so readyRead() comes again if a
        // slot leaves some behind.
        m_Notifier = new QSocketNotifier(m_Fd, QSocketNotifier::Read, this);
        connect(m_Notifier, &QSocketNotifier::activated, this, &QIODevice::readyRead);
    }
    m_LastError = 0;
    return true;
}

void Posix_QextSerialPort::close()
{
    // The notifier goes first, so that it never watches a closed or reused descriptor.
    delete m_Notifier;
    m_Notifier = nullptr;
    if (m_Fd >= 0) {
        // TCSANOW does not wait for queued output; call flush() before close() if the last bytes
        // must leave with the current settings.
        tcsetattr(m_Fd, TCSANOW, &m_OldTermios);
        ::close(m_Fd);
        m_Fd = -1;
    }
    QIODevice::close();
}

void Posix_QextSerialPort::flush()
{
    if (m_Fd >= 0)
        tcdrain(m_Fd);
}

qint64 Posix_QextSerialPort::bytesAvailable() const
{
    int n = 0;
    if (m_Fd < 0 || ioctl(m_Fd, FIONREAD, &n) != 0)
        n = 0;
    // Adds what QIODevice holds itself, such as bytes given back with ungetChar().
    return n + QIODevice::bytesAvailable();
}

bool Posix_QextSerialPort::applySettings()
{
    // No error: the value is stored already and open() applies it.
    if (m_Fd < 0)
        return true;
    struct termios t {};
    if (tcgetattr(m_Fd, &t) != 0) {
        fail(errno, QStringLiteral("tcgetattr"));
        return false;
    }
    // Comes before the port's own bits because it resets character size and parity too.
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // The old bits are cleared first, as character size is a field of several bits: on Linux CS7
    // or-ed onto CS8 would still be CS8.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CharSize(m_Settings.DataBits);
    if (m_Settings.Parity != PAR_NONE) {
        t.c_cflag |= PARENB;
        if (m_Settings.Parity == PAR_ODD)
            t.c_cflag |= PARODD;
        t.c_iflag |= INPCK;
    }
    if (m_Settings.StopBits == STOP_2)
        t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (m_Settings.FlowControl == FLOW_HARDWARE)
        t.c_cflag |= CRTSCTS;
    else if (m_Settings.FlowControl == FLOW_XONXOFF)
        t.c_iflag |= IXON | IXOFF;
    // Reads return at once; the time-out is waited for in readData.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, Speed(m_Settings.BaudRate));
    cfsetospeed(&t, Speed(m_Settings.BaudRate));
    if (tcsetattr(m_Fd, TCSANOW, &t) != 0) {
        fail(errno, QStringLiteral("tcsetattr"));
        return false;
    }
    return true;
}

// As in the other line setters, the result of applying is not returned; a failure shows in
// lastError() and errorString().
void Posix_QextSerialPort::setBaudRate(BaudRateType rate)
{
    m_Settings.BaudRate = rate;
    applySettings();
}

void Posix_QextSerialPort::setDataBits(DataBitsType bits)
{
    m_Settings.DataBits = bits;
    applySettings();
}

void Posix_QextSerialPort::setParity(ParityType parity)
{
    m_Settings.Parity = parity;
    applySettings();
}

void Posix_QextSerialPort::setStopBits(StopBitsType bits)
{
    m_Settings.StopBits = bits;
    applySettings();
}

void Posix_QextSerialPort::setFlowControl(FlowType flow)
{
    m_Settings.FlowControl = flow;
    applySettings();
}

void Posix_QextSerialPort::setTimeout(long millisec)
{
    // A negative time-out would make poll() wait without end.
    m_Settings.Timeout_Millisec = millisec < 0 ? 0 : millisec;
}

qint64 Posix_QextSerialPort::readData(char* data, qint64 maxSize)
{
    if (m_Fd < 0)
        return -1;
    // At most two reads with one wait between them. With a time-out of 50, an empty first read
    // waits up to 50 ms for a byte, then the second read fetches what has arrived, which may be
    // less than maxSize.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ssize_t n = ::read(m_Fd, data, static_cast<size_t>(maxSize));
        if (n > 0)
            return n;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            fail(errno, QStringLiteral("read"));
            return -1;
        }
        // Nothing there (a terminal without VMIN says so with 0 as well).
        if (attempt > 0 || m_Settings.Timeout_Millisec <= 0)
            return 0;
        struct pollfd p {m_Fd, POLLIN, 0};
        // A time-out and a failed poll both count as nothing read, not as an error.
        if (::poll(&p, 1, static_cast<int>(m_Settings.Timeout_Millisec)) <= 0)
            return 0;
    }
    return 0;
}

qint64 Posix_QextSerialPort::writeData(const char* data, qint64 maxSize)
{
    if (m_Fd < 0)
        return -1;
    qint64 done = 0;
    while (done < maxSize) {
        const ssize_t n = ::write(m_Fd, data + done, static_cast<size_t>(maxSize - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            fail(errno, QStringLiteral("write"));
            // Bytes already accepted are reported even though the write failed; -1 is returned
            // only if none went out.
            return done > 0 ? done : -1;
        }
        break;   // the output queue is full: the rest is the caller's to retry
    }
    // May be short: with 10 bytes and room for 6 the result is 6, and with a full queue 0.
    return done;
}
