#pragma once
// A serial port on a POSIX terminal device: raw, non-blocking, no controlling
// terminal. Reads never wait longer than the time-out setting.

#include "platform/serial/qextserialbase.h"

#include <termios.h>

class QSocketNotifier;

class Posix_QextSerialPort : public QextSerialBase
{
    Q_OBJECT
public:
    Posix_QextSerialPort();
    explicit Posix_QextSerialPort(const QString& name, QueryMode mode = Polling);
    Posix_QextSerialPort(const QString& name, const PortSettings& settings, QueryMode mode = Polling);
    ~Posix_QextSerialPort() override;

    // False (with lastError() and errorString()) when the name is empty, the
    // device does not open or is no terminal.
    bool open(OpenMode mode) override;
    void close() override;
    void flush() override;

    qint64 bytesAvailable() const override;

    void setBaudRate(BaudRateType rate) override;
    void setDataBits(DataBitsType bits) override;
    void setParity(ParityType parity) override;
    void setStopBits(StopBitsType bits) override;
    void setFlowControl(FlowType flow) override;
    void setTimeout(long millisec) override;

    // The descriptor while open, else -1.
    int handle() const { return m_Fd; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    bool applySettings();
    void fail(int err, const QString& what);

    int m_Fd = -1;
    struct termios m_OldTermios {};
    QSocketNotifier* m_Notifier = nullptr;
};
