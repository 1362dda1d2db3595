#pragma once
// The serial link to the I/O board: one poll thread asks the board for its
// state every 5 ms, takes the inputs into gDataIn and sends gDataOut whenever
// the board reports other outputs (both words under pMutexIO); a change of
// gDataOut ends the pause between passes early.

#include <QString>
#include <QThread>

class IOThread : public QThread
{
protected:
    void run() override;
};

// Called after gDataOut changed: the poll thread's pause ends early.
void IOWakeForOutputs();

// Monotonic milliseconds at which the board last sent a valid status frame
// (before the first one: when the poll thread started; 0 before that).
qint64 IOLastAnswerMs();

// "/dev/ttyS%1" of a serial-port setting (0 COM1, 1 COM3, ... 6 COM8).
QString ComDeviceName(int setting);

// The device ComInit opens: on the device the one of gisCOM; elsewhere the one
// named by MOULD_SERIAL_PORT, none when that is unset.
QString ComPortName();

// Creates gpCom and opens it: read-write, 115200 8N1, no flow control, polled.
// A port that does not open simply delivers nothing.
void ComInit();

// Writes one command frame to the port.
void ComSend(int command, int value);
