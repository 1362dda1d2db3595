#include "engine/iothread.h"

#include "core/coreglobals.h"
#include "engine/engineglobals.h"
#include "engine/framescanner.h"
#include "platform/serial/posix_qextserialport.h"
#include "platform/sysaction.h"
#include "platform/tickcount.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QWaitCondition>

#include <atomic>

namespace {
constexpr int kBufferSize = 1024;
constexpr unsigned long kPollMs = 5;
// How often the poll thread looks for the board's answer within a pass.
constexpr unsigned long kAnswerStepUs = 250;
std::atomic<qint64> gLastAnswerMs{0};
// Never destroyed: the poll thread runs until the process is gone.
QWaitCondition& OutputsWanted()
{
    static QWaitCondition* wanted = new QWaitCondition;
    return *wanted;
}
}  // namespace

void IOWakeForOutputs()
{
    OutputsWanted().wakeAll();
}

qint64 IOLastAnswerMs()
{
    return gLastAnswerMs.load();
}

QString ComDeviceName(int setting)
{
    // The board has no COM2: settings from 1 on skip it.
    return QStringLiteral("/dev/ttyS%1").arg(setting == 0 ? 0 : setting + 1);
}

QString ComPortName()
{
    if (SysAction::isDevice())
        return ComDeviceName(gisCOM);
    return qEnvironmentVariable("MOULD_SERIAL_PORT");
}

void ComInit()
{
    if (!gpCom)
        gpCom = new Posix_QextSerialPort(ComPortName(), QextSerialBase::Polling);
    if (gpCom->isOpen())
        return;
    gpCom->setPortName(ComPortName());
    gpCom->open(QIODevice::ReadWrite);
    gpCom->setBaudRate(BAUD115200);
    gpCom->setDataBits(DATA_8);
    gpCom->setParity(PAR_NONE);
    gpCom->setStopBits(STOP_1);
    gpCom->setFlowControl(FLOW_OFF);
    gpCom->setTimeout(1);
}

void ComSend(int command, int value)
{
    // Without a port there is nothing to write to (and Qt would warn each time).
    if (!gpCom || !gpCom->isOpen())
        return;
    unsigned char frame[kCommandFrameLen];
    BuildCommandFrame(frame, command, value);
    gpCom->write(reinterpret_cast<const char*>(frame), kCommandFrameLen);
}

void IOThread::run()
{
    unsigned char sData[kBufferSize];
    int sLen = 0;
    unsigned char sDataB[kBufferSize];
    gLastAnswerMs = static_cast<qint64>(GetTickCount());

    // What the board sent: its inputs into gDataIn, and the outputs sent again
    // when it reports others than wanted.
    auto take = [&] {
        int out;
        {
            QMutexLocker lock(pMutexIO);
            out = gDataOut;
        }
        const qint64 waiting = gpCom ? gpCom->bytesAvailable() : 0;
        if (waiting > 0) {
            const qint64 n = gpCom->read(reinterpret_cast<char*>(sDataB), waiting < kBufferSize ? waiting : kBufferSize);
            if (n > 0)
                AppendBytes(sData, &sLen, kBufferSize, sDataB, static_cast<int>(n));
        }
        const StatusScan scan = ScanStatusFrames(sData, &sLen, out);
        if (scan.frames > 0) {
            gLastAnswerMs = static_cast<qint64>(GetTickCount());
            QMutexLocker lock(pMutexIO);
            gDataIn = scan.inputs;
        }
        if (scan.outputsDiffer)
            ComSend(kCmdSetOutputs, out);
        return out;
    };

    while (!isInterruptionRequested()) {
        int out = take();
        ComSend(kCmdStatusRequest, 0);
        QDeadlineTimer pause(kPollMs, Qt::PreciseTimer);
        // The answer is taken as soon as it is in, not a pause later: an input
        // edge reaches gDataIn within the round trip, and outputs the board
        // does not show yet go out at once.
        if (gpCom && gpCom->isOpen()) {
            while (gpCom->bytesAvailable() < kStatusFrameLen && !pause.hasExpired())
                QThread::usleep(kAnswerStepUs);
            if (gpCom->bytesAvailable() > 0)
                out = take();
        }
        // The pause between passes ends early when new outputs are wanted, so
        // a release reaches the board with the next status answer instead of
        // up to one pause later.
        QMutexLocker lock(pMutexIO);
        while (gDataOut == out && !pause.hasExpired())
            OutputsWanted().wait(pMutexIO, pause);
    }
}
