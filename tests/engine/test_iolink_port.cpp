// The serial port class on a real pseudo-terminal: raw bytes both ways,
// non-blocking reads, the line settings, failures to open.

#include "testenv.h"

#include "platform/serial/posix_qextserialport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

class SerialPort : public ::testing::Test
{
protected:
    // Each test gets a new terminal, so no bytes or line settings carry over from one to the next.
    void SetUp() override
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave = QString::fromLocal8Bit(ptsname(master));
    }
    void TearDown() override
    {
        if (master >= 0)
            ::close(master);
    }

    // Returns as soon as n bytes are there, or with fewer once `ms` is over. A lost byte thus
    // fails the caller's comparison instead of hanging the test.
    QByteArray ReadMaster(int n, int ms = 2000)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < ms) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char buf[512];
                const ssize_t r = ::read(master, buf, sizeof buf);
                if (r > 0)
                    got.append(buf, static_cast<int>(r));
            }
        }
        return got;
    }

    // The full range holds the values a terminal treats specially unless it is raw, such as 0x03,
    // 0x0A, 0x0D, 0x11 and 0x13.
    static QByteArray AllBytes()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(static_cast<char>(i));
        return all;
    }

    int master = -1;
    QString slave;
};

TEST_F(SerialPort, OpensRaw115200With8N1AndNoFlowControl)
{
    Posix_QextSerialPort port(slave, QextSerialBase::Polling);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    port.setBaudRate(BAUD115200);
    port.setDataBits(DATA_8);
    port.setParity(PAR_NONE);
    port.setStopBits(STOP_1);
    port.setFlowControl(FLOW_OFF);

    // The settings are read back from the terminal through the port's own descriptor, so the test
    // sees what really took effect and not what the class remembers.
    termios t{};
    ASSERT_EQ(tcgetattr(port.handle(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B115200));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // All three bits clear means no parity, one stop bit and no hardware flow control.
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_NE(fcntl(port.handle(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_TRUE(port.isSequential());
}

TEST_F(SerialPort, EveryByteValuePassesUnchangedBothWays)
{
    Posix_QextSerialPort port(slave);
    // No line setting is made after this, so open() alone must put the terminal into raw mode.
    // Otherwise carriage returns, control characters and the like would be changed or swallowed on
    // the way.
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    const QByteArray all = AllBytes();

    ASSERT_EQ(port.write(all), all.size());
    EXPECT_EQ(ReadMaster(all.size()), all);

    ASSERT_EQ(::write(master, all.constData(), static_cast<size_t>(all.size())), all.size());
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // The bytes may arrive in pieces, so they are collected until all 256 are there or 2 s have
    // passed.
    while (got.size() < all.size() && t.elapsed() < 2000) {
        if (port.bytesAvailable() > 0)
            got += port.read(port.bytesAvailable());
        else
            QThread::msleep(2);
    }
    EXPECT_EQ(got, all);
}

TEST_F(SerialPort, ReadsDoNotWaitAndCountWhatIsWaiting)
{
    Posix_QextSerialPort port(slave);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    port.setTimeout(1);
    char buf[16];
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(port.bytesAvailable(), 0);
    // With nothing waiting, a read gives 0 and not an error.
    EXPECT_EQ(port.read(buf, sizeof buf), 0);
    EXPECT_LT(t.elapsed(), 500);

    ASSERT_EQ(::write(master, "0123456789", 10), 10);
    t.restart();
    while (port.bytesAvailable() < 10 && t.elapsed() < 2000)
        QThread::msleep(2);
    EXPECT_EQ(port.bytesAvailable(), 10);
    // A short read takes only what it asked for: of 10 bytes waiting, 4 are read and 6 must still
    // be counted.
    EXPECT_EQ(port.read(buf, 4), 4);
    EXPECT_EQ(port.bytesAvailable(), 6);
}

TEST_F(SerialPort, ATimeoutWaitsForTheFirstByteOnly)
{
    Posix_QextSerialPort port(slave);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    port.setTimeout(300);
    char buf[16];
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(port.read(buf, sizeof buf), 0);
    // The bound lies below the 300 ms set, to leave room for coarse timing.
    EXPECT_GE(t.elapsed(), 200);
}

TEST_F(SerialPort, EventDrivenPortSignalsIncomingBytes)
{
    Posix_QextSerialPort port(slave, QextSerialBase::EventDriven);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    // The spy must be connected before the byte is written, or the signal could be missed. Its
    // wait() runs an event loop, in which the port can notice the input.
    QSignalSpy spy(&port, &QIODevice::readyRead);
    ASSERT_EQ(::write(master, "x", 1), 1);
    EXPECT_TRUE(spy.wait(2000));
    EXPECT_EQ(port.readAll(), QByteArray("x"));
}

TEST_F(SerialPort, StaleBytesFromBeforeTheOpenAreDropped)
{
    // Something must hold the terminal open for it to keep input.
    const int holder = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    termios t{};
    tcgetattr(holder, &t);
    // Without raw mode the terminal would hold "old" back until a line end came, and the test
    // would find no bytes whether or not open() dropped them.
    cfmakeraw(&t);
    tcsetattr(holder, TCSANOW, &t);
    ASSERT_EQ(::write(master, "old", 3), 3);
    // Gives the bytes time to reach the input queue. Were they to arrive after the open, they
    // would count as new input.
    QThread::msleep(50);

    Posix_QextSerialPort port(slave);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    EXPECT_EQ(port.bytesAvailable(), 0);
    ::close(holder);
}

TEST_F(SerialPort, OpenFailsWithoutAUsableTerminal)
{
    struct Row {
        QString name;
    };
    // An empty name, a path that doesn't exist, and a file that can be opened but is no terminal.
    // For the last one the port has to give up a descriptor it could already have obtained, hence
    // the check that handle() is -1.
    const Row rows[] = {{QString()}, {QStringLiteral("/nonexistent/ttyS9")}, {QStringLiteral("/dev/null")}};
    for (const Row& r : rows) {
        Posix_QextSerialPort port(r.name);
        EXPECT_FALSE(port.open(QIODevice::ReadWrite)) << r.name.toStdString();
        EXPECT_FALSE(port.isOpen());
        EXPECT_NE(port.lastError(), 0);
        EXPECT_FALSE(port.errorString().isEmpty());
        EXPECT_EQ(port.handle(), -1);
        EXPECT_EQ(port.bytesAvailable(), 0);
    }
}

TEST_F(SerialPort, CloseGivesTheDescriptorBack)
{
    Posix_QextSerialPort port(slave);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    // The number is kept because handle() no longer gives it after close().
    const int fd = port.handle();
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.handle(), -1);
    // fcntl fails on a closed descriptor, which shows that it was really closed and not merely
    // forgotten. The same object must then be able to open again.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_TRUE(port.open(QIODevice::ReadWrite));
}

}  // namespace
