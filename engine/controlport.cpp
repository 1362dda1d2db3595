#include "engine/controlport.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "engine/iothread.h"

#include <QMutexLocker>

namespace {

constexpr int kOutputs = 9;
constexpr int kSpareBit = 3;

// One poll thread per process: a later main window (tests build several)
// shares the first one's thread and port instead of polling the board twice.
IOThread* gPollThread = nullptr;

bool InputInverted(int index)
{
    return index >= 0 && index < 9 && gpWPara->m_InputInvert[index] != 0;
}

// The alarm as the machine sees it, wherever it is carried and whatever its
// idle state (the shadow bit alone is the level, not the alarm).
bool AlarmOn(int outBits)
{
    const int bit = gpWPara->m_Output4Use == Output4Use::Alarm ? kSpareBit : OutputIndex::Alarm;
    const bool level = (outBits >> bit) & 1;
    return level != (gpWPara->m_OutputInitState[OutputIndex::Alarm] != 0);
}

}  // namespace

ControlPort::ControlPort()
    : m_PrevIn{}, m_OutBits(0), m_InBits(0), m_Thread(nullptr)
{
    const bool first = gPollThread == nullptr;
    if (first)
        gPollThread = new IOThread();
    m_Thread = gPollThread;
    m_InBits = 0;
    if (first)
        ComInit();
    IOResetAllOut();
    IOFlashOut();
    if (first)
        m_Thread->start(QThread::InheritPriority);
}

ControlPort::~ControlPort() = default;

void ControlPort::IOSetOut(int index, int on)
{
    if (index < 0 || index >= kOutputs)
        return;
    int level = on ? 1 : 0;
    if (gpWPara->m_OutputInitState[index] != 0)
        level = 1 - level;
    const int bit = (gpWPara->m_Output4Use != 0 && gpWPara->m_Output4Use == index + 1) ? kSpareBit : index;
    if (level)
        m_OutBits |= 1 << bit;
    else
        m_OutBits &= ~(1 << bit);
}

void ControlPort::IOResetAllOut()
{
    for (int i = 0; i < kOutputs; ++i)
        IOSetOut(i, 0);
}

void ControlPort::IOFlashOut()
{
    QMutexLocker lock(pMutexIO);
    if (gDataOut == m_OutBits)
        return;
    gDataOut = m_OutBits;
    IOWakeForOutputs();
}

int ControlPort::IOState(int isOutput, int index)
{
    if (index < 0 || index >= 16)
        return 0;
    if (isOutput)
        return (m_OutBits >> index) & 1;
    const int level = (m_InBits >> index) & 1;
    return InputInverted(index) ? 1 - level : level;
}

int ControlPort::IOInTrigger(int index)
{
    if (index < 0 || index >= 16)
        return 0;
    {
        QMutexLocker lock(pMutexIO);
        m_InBits = gDataIn;
    }
    const int use = gpWPara->m_Input4Use;
    if (use >= Input4Use::MouldOpen && use <= Input4Use::EjectorBack) {
        const int bit = use - 1;
        m_InBits = (m_InBits & ~(1 << bit)) | (((m_InBits >> kSpareBit) & 1) << bit);
    }

    const int cur = (m_InBits >> index) & 1;
    const int prev = m_PrevIn[index];
    const int result = InputInverted(index) ? (prev == 1 && cur == 0) : (prev == 0 && cur == 1);

    // The door, whatever the index: its passage into the inactive level.
    const int door = (m_InBits >> InputIndex::SafetyDoor) & 1;
    const int doorPrev = m_PrevIn[InputIndex::SafetyDoor];
    const bool opened = InputInverted(InputIndex::SafetyDoor) ? (doorPrev == 0 && door == 1)
                                                               : (doorPrev == 1 && door == 0);
    if (opened) {
        if (AlarmOn(m_OutBits))
            IOSetOut(OutputIndex::Alarm, 0);
        IOFlashOut();
        gisSafeDoorOpen = true;
    }

    m_PrevIn[index] = static_cast<char>(cur);
    return result;
}
