// The machine I/O layer with the I/O-board simulator on the far end of a real
// pseudo-terminal: output shadow, published outputs, input edges, spare
// substitution and the safety door.

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/controlport.h"
#include "engine/engineglobals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

QProcess* gSim = nullptr;
QString gSimLog;
// The input word last sent to the simulator. SetInputs compares against it, so it must change only
// together with the commands written there.
int gSimInputs = 0;

// The poll thread updates gDataIn, so it is read under the I/O mutex.
int DataIn()
{
    QMutexLocker lock(pMutexIO);
    return gDataIn;
}

// Sets the simulator's inputs (physical word) and waits until the poll thread has them.
void SetInputs(int word)
{
    // Sends a command only for bits that change, with inputs numbered from 1: going from 0x00A to
    // 0x002 writes just "0 in4=0".
    for (int b = 0; b < 10; ++b)
        if (((word ^ gSimInputs) >> b) & 1)
            gSim->write(QStringLiteral("0 in%1=%2\n").arg(b + 1).arg((word >> b) & 1).toLatin1());
    gSim->waitForBytesWritten(1000);
    gSimInputs = word;
    QElapsedTimer t;
    t.start();
    // The new word reaches gDataIn only after a poll of the board, so wait for it, at most 5
    // seconds. Returning earlier would let a test ask for edges on the old inputs.
    while (DataIn() != word && t.elapsed() < 5000)
        QThread::msleep(2);
    ASSERT_EQ(DataIn(), word);
}

// The outputs the simulator reported last, -1 before its first status frame.
int BoardOutputs()
{
    // Position and last value persist between calls, so each call parses only what the log has
    // gained, and returns the former value if there is no new status frame.
    static qint64 pos = 0;
    static int out = -1;
    QFile f(gSimLog);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(pos))
        return out;
    const QByteArray data = f.readAll();
    const int end = data.lastIndexOf('\n') + 1;   // whole lines only
    // Advances past complete lines only; a line still being written is read again in full by the
    // next call.
    pos += end;
    for (const QByteArray& line : data.left(end).split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        // Field 6 holds outputs 1 to 8 and the low two bits of field 7 the next two, both in hex:
        // 05 and 01 give 0x105. Later lines overwrite earlier ones, so the newest frame wins.
        if (w.size() == 10 && w[1] == "tx")
            out = (w[7].toInt(nullptr, 16) & 3) << 8 | w[6].toInt(nullptr, 16);
    }
    return out;
}

// Polls the log for up to 5 seconds, because an output word appears there only once the poll
// thread has sent it. False means the word was not the latest one at the end.
bool WaitBoardOutputs(int word)
{
    QElapsedTimer t;
    t.start();
    while (BoardOutputs() != word && t.elapsed() < 5000)
        QThread::msleep(5);
    return BoardOutputs() == word;
}

// One complete set of I/O settings. The defaults are all zero and Apply writes every field, so a
// table row names only what differs and inherits nothing from the row before.
struct Settings {
    std::array<int, 9> outInit{};
    int output4Use = 0;
    std::array<int, 9> invert{};
    int input4Use = 0;

    void Apply() const
    {
        for (int i = 0; i < 9; ++i) {
            gpWPara->m_OutputInitState[i] = outInit[i];
            gpWPara->m_InputInvert[i] = invert[i];
        }
        gpWPara->m_Output4Use = output4Use;
        gpWPara->m_Input4Use = input4Use;
    }
};

class ControlPortTest : public ::testing::Test
{
protected:
    // One simulator and one ControlPort for the whole program, as in the monitor.
    static void SetUpTestSuite()
    {
        const QString sim = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/iosim/iosim");
        gSimLog = TestEnv::installDir() + QStringLiteral("/iosim.log");
        gSim = new QProcess();
        // Standard output stays readable here because the simulator announces its port on it; its
        // error messages go to the test's own error stream.
        gSim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        gSim->start(sim, {QStringLiteral("--log"), gSimLog, QStringLiteral("-")});
        ASSERT_TRUE(gSim->waitForStarted(5000)) << sim.toStdString();
        QElapsedTimer t;
        t.start();
        // The first line printed is the path of the pseudo-terminal. It is awaited for up to 5
        // seconds and must be a /dev/ path before anything is opened.
        while (!gSim->canReadLine() && t.elapsed() < 5000)
            gSim->waitForReadyRead(100);
        const QByteArray port = gSim->readLine().trimmed();
        ASSERT_TRUE(port.startsWith("/dev/")) << port.toStdString();
        // Must come before the ControlPort is constructed, so that the port is already in the
        // environment when the I/O layer starts.
        qputenv("MOULD_SERIAL_PORT", port);

        gpWPara = new WizardPara();
        gpControlIO = new ControlPort();
    }

    static void TearDownTestSuite()
    {
        gSim->terminate();
        gSim->waitForFinished(3000);
    }

    void SetUp() override
    {
        // Resets only the settings and the door flag. The output shadow and the simulator's inputs
        // keep what the previous test left, so tests that depend on them set them first.
        Settings{}.Apply();
        gisSafeDoorOpen = false;
    }

    // Bound anew for each test object, which is created after SetUpTestSuite has assigned
    // gpControlIO.
    ControlPort& io = *gpControlIO;
};

TEST_F(ControlPortTest, StartsWithEveryOutputInItsIdleStateAndPollsTheBoard)
{
    // Holds only while nothing has touched the outputs, so this test has to stay the first of the
    // suite.
    EXPECT_EQ(io.m_OutBits, 0);
    EXPECT_NE(io.m_Thread, nullptr);
    EXPECT_TRUE(WaitBoardOutputs(0));
    // A later instance (another main window) shares the poll thread.
    ControlPort second;
    // The thread is shared but the output shadow belongs to the instance. The second object is
    // destroyed at the end of this test, and the later tests still rely on the thread running.
    EXPECT_EQ(second.m_Thread, io.m_Thread);
    EXPECT_EQ(second.m_OutBits, 0);
}

TEST_F(ControlPortTest, OutputShadowFollowsIdleStatesAndTheSpareOutput)
{
    struct Op {
        int index;
        int on;
    };
    struct Row {
        const char* name;
        Settings settings;
        int start;
        std::vector<Op> ops;
        int expected;
    };
    Settings alarmClose;
    // An idle level of 1 reverses the output: switching it on clears the bit and switching it off
    // sets it.
    alarmClose.outInit[2] = 1;
    Settings spareClamp;
    spareClamp.output4Use = Output4Use::ClampInterlock;
    Settings spareEjector;
    spareEjector.output4Use = Output4Use::EjectorInterlock;
    Settings spareAlarmClose;
    spareAlarmClose.output4Use = Output4Use::Alarm;
    spareAlarmClose.outInit[2] = 1;
    Settings regionClose;
    regionClose.outInit[4] = 1;
    // When output 4 is assigned a function, that function's call writes bit 3 and leaves its own
    // bit alone: 0x001 with the clamp switched on becomes 0x009. The idle level still comes from
    // the function's own output, so an alarm idling at 1 clears bit 3 when switched on, turning
    // 0x00C into 0x004.
    const Row rows[] = {
        {"idle Open: on sets the bit", {}, 0x000, {{2, 1}}, 0x004},
        {"idle Open: off clears it", {}, 0x1FF, {{2, 0}}, 0x1FB},
        {"idle Close: on clears bit 2", alarmClose, 0x004, {{2, 1}}, 0x000},
        {"idle Close: off sets bit 2", alarmClose, 0x000, {{2, 0}}, 0x004},
        {"spare carries the clamp: bit 3, bit 0 alone", spareClamp, 0x001, {{0, 1}}, 0x009},
        {"spare carries the clamp: off clears bit 3 only", spareClamp, 0x009, {{0, 0}}, 0x001},
        {"output 4 itself also writes bit 3: last call wins", spareEjector, 0x000, {{1, 1}, {3, 0}}, 0x000},
        {"spare alarm with idle Close: inverted on bit 3", spareAlarmClose, 0x00C, {{2, 1}}, 0x004},
        {"output 9", {}, 0x000, {{8, 1}}, 0x100},
        {"region output idle Close", regionClose, 0x000, {{4, 0}}, 0x010},
        {"indices outside 0..8 change nothing", {}, 0x005, {{9, 1}, {-1, 1}, {9, 0}}, 0x005},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.settings.Apply();
        // The start value goes straight into the shadow, and nothing here flushes it, so these
        // rows test pure bit logic without waiting for the board.
        io.m_OutBits = r.start;
        for (const Op& op : r.ops)
            io.IOSetOut(op.index, op.on);
        EXPECT_EQ(io.m_OutBits, r.expected);
        // With first argument 1, IOState returns the plain shadow bit without applying the idle
        // level. Index 9 lies beyond the nine outputs and reads 0.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(io.IOState(1, i), (r.expected >> i) & 1) << "output index " << i;
    }
}

TEST_F(ControlPortTest, ResetAllOutGivesEveryOutputItsIdleLevel)
{
    Settings s;
    s.outInit = {1, 0, 1, 0, 0, 0, 0, 0, 1};
    s.Apply();
    // Starts with bits 4 to 7 set, so the reset must clear as well as set. Outputs 0, 2 and 8 idle
    // at 1, which gives 1 + 4 + 0x100 = 0x105.
    io.m_OutBits = 0x0F0;
    io.IOResetAllOut();
    EXPECT_EQ(io.m_OutBits, 0x105);
}

TEST_F(ControlPortTest, NothingReachesTheBoardBeforeFlashOut)
{
    // Brings the board to a known 0 first, otherwise the unchanged value checked below would prove
    // nothing.
    io.IOResetAllOut();
    io.IOFlashOut();
    ASSERT_TRUE(WaitBoardOutputs(0));
    io.IOSetOut(OutputIndex::ClampInterlock, 1);
    io.IOSetOut(OutputIndex::RegionNg4, 1);
    // Leaves the running poll thread time to send the change if it took it from the shadow; the
    // board must still show 0. After the flush, bits 0 and 7 give 0x081.
    QThread::msleep(100);
    EXPECT_EQ(BoardOutputs(), 0);
    io.IOFlashOut();
    EXPECT_TRUE(WaitBoardOutputs(0x081));
    io.IOResetAllOut();
    io.IOFlashOut();
    EXPECT_TRUE(WaitBoardOutputs(0));
}

TEST_F(ControlPortTest, InputEdgesSpareInputAndTheSafetyDoor)
{
    struct Row {
        const char* name;
        Settings settings;
        int startIn;      // physical input word before
        bool alarm;       // alarm output on before
        int nextIn;       // physical input word after
        int index;        // input asked, twice
        int first;
        int second;
        int state;        // IOState(0, index) afterwards
        bool doorOpened;  // gisSafeDoorOpen afterwards
        bool alarmAfter;  // alarm output on afterwards
    };
    Settings inv0;
    inv0.invert[0] = 1;
    Settings inv1;
    inv1.invert[1] = 1;
    Settings spareMould;
    spareMould.input4Use = Input4Use::MouldOpen;
    Settings spareDoor;
    spareDoor.input4Use = Input4Use::SafetyDoor;
    Settings alarmClose;
    alarmClose.outInit[2] = 1;
    Settings alarmOn4;
    alarmOn4.output4Use = Output4Use::Alarm;
    Settings alarmOn4Close = alarmOn4;
    alarmOn4Close.outInit[2] = 1;
    // Once polarity is applied, a door input of 1 means closed and 0 open. Closing is thus a
    // rising edge and returns 1 like any input, while opening returns 0 but sets the door flag and
    // switches the alarm off. With the door on input 4, 0x00A to 0x002 drops bit 3 and opens it;
    // 0x00A to 0x008 drops only bit 1 and does not.
    const Row rows[] = {
        {"normal input rises: one edge", {}, 0x000, false, 0x001, 0, 1, 0, 1, false, false},
        {"normal input falls: no edge", {}, 0x001, false, 0x000, 0, 0, 0, 0, false, false},
        {"inverted input falls: one edge", inv0, 0x001, false, 0x000, 0, 1, 0, 1, false, false},
        {"inverted input rises: no edge", inv0, 0x000, false, 0x001, 0, 0, 0, 0, false, false},
        {"trigger input 5", {}, 0x000, false, 0x010, 4, 1, 0, 1, false, false},
        {"input 10 does not count as input 9", {}, 0x000, false, 0x200, 8, 0, 0, 0, false, false},
        {"spare input acts as mould open", spareMould, 0x000, false, 0x008, 0, 1, 0, 1, false, false},
        {"with the spare, input 1 itself is ignored", spareMould, 0x000, false, 0x001, 0, 0, 0, 0, false, false},
        {"door read from input 4: opening it", spareDoor, 0x00A, true, 0x002, 1, 0, 0, 0, true, false},
        {"door read from input 4: input 2 is not the door", spareDoor, 0x00A, true, 0x008, 1, 0, 0, 1, false, true},
        {"door closing does nothing", {}, 0x000, true, 0x002, 1, 1, 0, 1, false, true},
        {"door opening switches the alarm off", {}, 0x002, true, 0x000, 1, 0, 0, 0, true, false},
        {"door opening seen by the call for input 1", {}, 0x002, true, 0x000, 0, 0, 0, 0, true, false},
        {"door opening with the alarm off", {}, 0x002, false, 0x000, 1, 0, 0, 0, true, false},
        {"door opening, alarm idle Close", alarmClose, 0x002, true, 0x000, 1, 0, 0, 0, true, false},
        {"door opening, alarm on output 4", alarmOn4, 0x002, true, 0x000, 1, 0, 0, 0, true, false},
        {"door opening, alarm on output 4 idle Close", alarmOn4Close, 0x002, true, 0x000, 1, 0, 0, 0, true, false},
        {"inverted door opens from 0 to 1", inv1, 0x000, true, 0x002, 1, 0, 0, 0, true, false},
        {"inverted door closes from 1 to 0", inv1, 0x002, true, 0x000, 1, 1, 0, 1, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.settings.Apply();
        SetInputs(r.startIn);
        // Asking for each input brings the latch in line with the start word and uses up its
        // edges. This may itself register a door opening, so the outputs and the door flag are set
        // only afterwards.
        for (int i = 0; i < 10; ++i)
            io.IOInTrigger(i);
        io.m_OutBits = 0;
        io.IOResetAllOut();
        io.IOSetOut(OutputIndex::Alarm, r.alarm ? 1 : 0);
        io.IOFlashOut();
        gisSafeDoorOpen = false;
        const int before = io.m_OutBits;

        SetInputs(r.nextIn);
        // The first call updates the latch, so the second sees no change and returns 0 in every
        // row.
        EXPECT_EQ(io.IOInTrigger(r.index), r.first);
        EXPECT_EQ(io.IOInTrigger(r.index), r.second);
        EXPECT_EQ(io.IOState(0, r.index), r.state);
        EXPECT_EQ(gisSafeDoorOpen, r.doorOpened);

        // The alarm as the machine sees it: its level where it is carried, against its idle level.
        const int bit = r.settings.output4Use == Output4Use::Alarm ? 3 : 2;
        // On means different from idle. With the alarm on output 4 and an idle level of 1, bit 3
        // is 0 while the alarm sounds and must be back at 1 after the door opens.
        const int idle = r.settings.outInit[2] ? 1 : 0;
        EXPECT_EQ(((io.m_OutBits >> bit) & 1) != idle, r.alarmAfter);
        // Only the alarm output may have changed.
        EXPECT_EQ(io.m_OutBits & ~(1 << bit), before & ~(1 << bit));
        // The door's change is published at once.
        if (r.doorOpened) {
            // The test does not call IOFlashOut after the input change, so the new word can reach
            // the board only if handling the door publishes it.
            EXPECT_TRUE(WaitBoardOutputs(io.m_OutBits));
        }
    }
}

TEST_F(ControlPortTest, InputStateIsTheLatchWithPolarityApplied)
{
    Settings s;
    s.invert[2] = 1;
    s.Apply();
    SetInputs(0x005);
    for (int i = 0; i < 10; ++i)
        io.IOInTrigger(i);
    // The latch keeps the physical levels; inversion is applied when IOState reads it. Bits 0 and
    // 2 are high, so inverted input 2 reads 0 here.
    EXPECT_EQ(io.m_InBits, 0x005);
    EXPECT_EQ(io.IOState(0, 0), 1);
    EXPECT_EQ(io.IOState(0, 1), 0);
    EXPECT_EQ(io.IOState(0, 2), 0);   // high but inverted
    EXPECT_EQ(io.IOState(0, 3), 0);
    SetInputs(0x000);
    // Refreshes the latch with the new inputs before IOState is asked again; the inverted input,
    // now low, then reads 1.
    for (int i = 0; i < 10; ++i)
        io.IOInTrigger(i);
    EXPECT_EQ(io.IOState(0, 2), 1);
}

}  // namespace
