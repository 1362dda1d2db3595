#pragma once
// The serial port interface the I/O-board link is written against: a sequential
// QIODevice with its line settings. Posix_QextSerialPort carries it out.

#include <QIODevice>
#include <QString>

enum BaudRateType { BAUD1200, BAUD2400, BAUD4800, BAUD9600, BAUD19200, BAUD38400, BAUD57600, BAUD115200 };
enum DataBitsType { DATA_5, DATA_6, DATA_7, DATA_8 };
enum ParityType { PAR_NONE, PAR_ODD, PAR_EVEN };
enum StopBitsType { STOP_1, STOP_2 };
enum FlowType { FLOW_OFF, FLOW_HARDWARE, FLOW_XONXOFF };

struct PortSettings {
    BaudRateType BaudRate = BAUD115200;
    DataBitsType DataBits = DATA_8;
    ParityType Parity = PAR_NONE;
    StopBitsType StopBits = STOP_1;
    FlowType FlowControl = FLOW_OFF;
    long Timeout_Millisec = 0;
};

class QextSerialBase : public QIODevice
{
    Q_OBJECT
public:
    // Polling: the caller asks bytesAvailable() and reads. EventDriven: readyRead()
    // is also emitted from the event loop of the thread that opened the port.
    enum QueryMode { Polling, EventDriven };

    explicit QextSerialBase(const QString& name = QString(), QueryMode mode = Polling);
    ~QextSerialBase() override;

    // Takes effect at the next open.
    void setPortName(const QString& name);
    QString portName() const;
    void setQueryMode(QueryMode mode);
    QueryMode queryMode() const;

    // Applied at once when the port is open, otherwise at open.
    virtual void setBaudRate(BaudRateType rate) = 0;
    virtual void setDataBits(DataBitsType bits) = 0;
    virtual void setParity(ParityType parity) = 0;
    virtual void setStopBits(StopBitsType bits) = 0;
    virtual void setFlowControl(FlowType flow) = 0;
    // How long a read waits for a first byte when none is there (0: not at all).
    virtual void setTimeout(long millisec) = 0;

    BaudRateType baudRate() const { return m_Settings.BaudRate; }
    DataBitsType dataBits() const { return m_Settings.DataBits; }
    ParityType parity() const { return m_Settings.Parity; }
    StopBitsType stopBits() const { return m_Settings.StopBits; }
    FlowType flowControl() const { return m_Settings.FlowControl; }
    long timeout() const { return m_Settings.Timeout_Millisec; }

    // Waits until everything written has left the port.
    virtual void flush() = 0;

    // errno of the last failed operation, 0 when none failed.
    int lastError() const { return m_LastError; }

    bool isSequential() const override { return true; }

protected:
    QString m_PortName;
    QueryMode m_QueryMode;
    PortSettings m_Settings;
    int m_LastError = 0;
};
