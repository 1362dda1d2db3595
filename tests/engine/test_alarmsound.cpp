// The alarm sound on a real ALSA "default" device: the test programs' ALSA
// configuration makes it a file device (out-<rate>-<channels>-<bits>.raw over
// a null device), so the played bytes can be read back.

#include "testenv.h"

#include "core/wizardpara.h"
#include "core/coreglobals.h"
#include "engine/alsatools.h"
#include "engine/wavheader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Appends the low byte first, the little-endian order RIFF files use: 8000 (0x1F40) becomes 40 1F.
// Bits above the lowest 16 are dropped.
void Put16(QByteArray& b, int v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

// The low half goes first, so the four bytes come out little-endian as well: 8000 gives 40 1F 00
// 00.
void Put32(QByteArray& b, quint32 v)
{
    Put16(b, int(v & 0xffff));
    Put16(b, int(v >> 16));
}

// Recipe for a WAV file. The defaults describe a valid header for 16 bit stereo at 8000 Hz, so a
// test changes just the fields it is about.
struct Wav {
    QByteArray riff = "RIFF";
    QByteArray wave = "WAVE";
    int format = 1;
    int channels = 2;
    quint32 rate = 8000;
    int bits = 16;
    int blockAlign = -1;          // -1: channels x bits / 8
    QByteArray extra;             // a chunk between fmt and data
    bool data = true;
    QByteArray samples;
    // Below 16 the fmt chunk is cut short; above 16 nothing is added, because the chunk is trimmed
    // and not padded.
    int fmtSize = 16;

    // Builds from the inside out, since each chunk's size stands before its content. With the
    // defaults and 64 sample bytes the body is 4 + 8 + 16 + 8 + 64 = 100 bytes, and "RIFF" with
    // its size makes 108, so the samples start at offset 44.
    QByteArray bytes() const
    {
        QByteArray fmt;
        Put16(fmt, format);
        Put16(fmt, channels);
        Put32(fmt, rate);
        // 24 bit stereo gives 2 x 24 / 8 = 6 bytes a frame. The byte rate below uses the same
        // value, so an overridden block align changes both fields together.
        const int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
        Put32(fmt, rate * quint32(align));
        Put16(fmt, align);
        Put16(fmt, bits);
        // Cut before the size is written, so a short chunk still states its true length and the
        // chunks after it can be found.
        fmt = fmt.left(fmtSize);
        QByteArray body = wave + "fmt ";
        Put32(body, quint32(fmt.size()));
        body += fmt + extra;
        if (data) {
            body += "data";
            Put32(body, quint32(samples.size()));
            body += samples;
        }
        QByteArray all = riff;
        Put32(all, quint32(body.size()));
        return all + body;
    }
};

// Samples that never look like silence and differ from frame to frame.
QByteArray Samples(int bytes, int seed)
{
    // Values run from 1 to 251: seed 1 starts 2, 9, 16. No byte is zero, and the loop test relies
    // on that to tell samples from 16 bit silence.
    QByteArray s(bytes, 0);
    for (int i = 0; i < bytes; ++i)
        s[i] = char(((i * 7 + seed) % 251) + 1);
    return s;
}

// A failed assertion only leaves this helper; the calling test carries on. The file is closed on
// return, so its content is complete for whoever opens it next.
void WriteFile(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

// Must match the name pattern in the ALSA configuration. Each format gets a file of its own, which
// lets a test see which format the device was opened with.
QString Out(int rate, int channels, int bits)
{
    return TestEnv::soundDir() + QStringLiteral("/out-%1-%2-%3.raw").arg(rate).arg(channels).arg(bits);
}

// A file that cannot be opened reads as empty, so the size checks in the tests fail instead of
// comparing nothing.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sleeps without running the event loop, so it suits conditions changed by the playing thread or
// seen in a file. The condition is asked once more at the end, so it must stay true once it holds.
bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QThread::msleep(2);
    return done();
}

class AlarmSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Outputs of an earlier test are removed before the player exists: a leftover file would
        // satisfy the size waits at once and break the check that nothing was played.
        TestEnv::freshInstall();
        for (const QString& f : QDir(TestEnv::soundDir()).entryList({QStringLiteral("out-*")}))
            QFile::remove(TestEnv::soundDir() + QLatin1Char('/') + f);
        sound = new ALSATools(nullptr);
    }
    void TearDown() override
    {
        delete sound;
    }
    ALSATools* sound = nullptr;
};

}  // namespace

TEST(WavCheck, HeadersAreTakenOrRefusedWithTheReason)
{
    TestEnv::freshInstall();
    struct Case {
        const char* name;
        Wav wav;
        bool ok;
        const char* why;   // part of the reason
    };
    // Starts from a valid file with 64 sample bytes and applies one case's change, so a refusal
    // can be traced to that change.
    auto w = [](auto change) {
        Wav v;
        v.samples = Samples(64, 1);
        change(v);
        return v;
    };
    // The extra chunk has an odd content length: 4 + 4 + 5 bytes and one pad byte make 14. The
    // length is passed explicitly because the zeros inside would end the string early.
    const Case cases[] = {
        {"16 bit stereo", w([](Wav&) {}), true, ""},
        {"8 bit mono", w([](Wav& v) { v.bits = 8; v.channels = 1; }), true, ""},
        {"24 bit stereo", w([](Wav& v) { v.bits = 24; }), true, ""},
        {"a chunk before the data", w([](Wav& v) { v.extra = QByteArray("LIST\x05\0\0\0abcde\0", 14); }), true, ""},
        {"not RIFF", w([](Wav& v) { v.riff = "RIFX"; }), false, "RIFF"},
        {"not WAVE", w([](Wav& v) { v.wave = "AVI "; }), false, "RIFF"},
        {"float samples", w([](Wav& v) { v.format = 3; }), false, "not PCM"},
        {"32 bits", w([](Wav& v) { v.bits = 32; }), false, "bits"},
        {"12 bits", w([](Wav& v) { v.bits = 12; v.blockAlign = 3; }), false, "bits"},
        {"block align wrong", w([](Wav& v) { v.blockAlign = 2; }), false, "block align"},
        {"no channels", w([](Wav& v) { v.channels = 0; }), false, "channels"},
        {"short fmt chunk", w([](Wav& v) { v.fmtSize = 12; }), false, "fmt"},
        {"no data chunk", w([](Wav& v) { v.data = false; }), false, "no data"},
    };
    for (const Case& c : cases) {
        WriteFile(QStringLiteral("t.wav"), c.wav.bytes());
        std::FILE* f = std::fopen("t.wav", "rb");
        ASSERT_NE(f, nullptr);
        WavFormat fmt;
        std::string why;
        EXPECT_EQ(CheckWav(f, fmt, why), c.ok) << c.name << ": " << why;
        std::fclose(f);
        if (c.ok) {
            EXPECT_EQ(fmt.channels, c.wav.channels) << c.name;
            EXPECT_EQ(fmt.bits, c.wav.bits) << c.name;
            // The size is expected as the header states it, even for 24 bit stereo, where 64 is
            // not a multiple of the 6 byte frame.
            EXPECT_EQ(fmt.dataSize, 64) << c.name;
            // 44 is the header without extra chunks; the LIST case moves the data to 44 + 14 = 58.
            EXPECT_EQ(fmt.dataOffset, 44 + c.wav.extra.size()) << c.name;
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        }
    }
}

TEST_F(AlarmSound, AFileFailingTheCheckIsNotPlayedAndSaysWhy)
{
    Wav v;
    v.format = 3;
    v.samples = Samples(256, 2);
    WriteFile(QStringLiteral("alarm.wav"), v.bytes());
    testing::internal::CaptureStdout();
    sound->RunAudio(QStringLiteral("alarm.wav"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("not played: alarm.wav: audio format 3 is not PCM"), std::string::npos) << out;
    EXPECT_FALSE(sound->isRunning());
    EXPECT_EQ(sound->m_File, nullptr);
    // No output in the format the header declares, so none of the samples reached the device.
    EXPECT_FALSE(QFileInfo::exists(Out(8000, 2, 16)));
}

TEST_F(AlarmSound, PlaysTheDataChunkOnceToTheDevice)
{
    struct Case {
        int channels, bits;
        quint32 rate;
        QByteArray extra;
    };
    for (const Case& c : {Case{2, 16, 8000, {}}, Case{1, 8, 11025, {}}, Case{2, 24, 22050, QByteArray("LIST\x04\0\0\0abcd", 12)}}) {
        Wav v;
        v.channels = c.channels;
        v.bits = c.bits;
        v.rate = c.rate;
        v.extra = c.extra;
        // 1000 frames in each format: 4000, 1000 and 6000 bytes.
        v.samples = Samples(c.channels * c.bits / 8 * 1000, c.bits);
        WriteFile(QStringLiteral("alarm.wav"), v.bytes());
        // One player serves all three rounds, so the flags are set again before each.
        sound->m_StopRequested = false;
        sound->m_Loop = false;
        sound->RunAudio(QStringLiteral("alarm.wav"));
        // Without looping the thread ends by itself. The output is read only after that, when
        // nothing more is being written.
        ASSERT_TRUE(sound->wait(5000));
        const QByteArray played = ReadAll(Out(int(c.rate), c.channels, c.bits));
        // All samples, none of the header, then at most a period of silence.
        ASSERT_GE(played.size(), v.samples.size()) << c.bits;
        EXPECT_EQ(played.left(v.samples.size()), v.samples) << c.bits;
        // 8 bit WAV samples are unsigned with their midpoint at 0x80; the wider formats are signed
        // and rest at zero.
        const char silence = c.bits == 8 ? char(0x80) : 0;
        for (char b : played.mid(v.samples.size()))
            ASSERT_EQ(b, silence) << c.bits;
        EXPECT_EQ(sound->m_File, nullptr);
        EXPECT_TRUE(sound->m_StopAtEnd);
    }
}

TEST_F(AlarmSound, TheAlarmLoopsUntilTheStopRequest)
{
    Wav v;
    v.samples = Samples(4 * 500, 3);
    WriteFile(QStringLiteral("alarm.wav"), v.bytes());
    sound->m_StopRequested = false;
    sound->m_Loop = true;
    sound->RunAudio(QStringLiteral("alarm.wav"));
    const QString out = Out(8000, 2, 16);
    // More than four file lengths, 8000 bytes here, cannot come from a single pass over the
    // samples.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(out).size() > 4 * v.samples.size(); }));
    EXPECT_TRUE(sound->isRunning());
    sound->m_StopRequested = true;
    ASSERT_TRUE(sound->wait(5000));

    // The file again and again, a period of silence at each wrap.
    const QByteArray played = ReadAll(out);
    // Compares one whole round, then skips the zeros behind it. The samples hold no zero, so the
    // skip stops exactly at the next round, whatever the length of the silence.
    int pos = 0, rounds = 0;
    while (pos + v.samples.size() <= played.size()) {
        ASSERT_EQ(played.mid(pos, v.samples.size()), v.samples) << "round " << rounds;
        pos += v.samples.size();
        ++rounds;
        while (pos < played.size() && played.at(pos) == 0)
            ++pos;
    }
    EXPECT_GE(rounds, 4);
    // What is left is the start of one more round.
    EXPECT_EQ(played.mid(pos), v.samples.left(played.size() - pos));
    // The ended thread leaves neither the loop nor the stop request set, so they do not carry over
    // into the next play.
    EXPECT_FALSE(sound->m_Loop);
    EXPECT_FALSE(sound->m_StopRequested);
    EXPECT_TRUE(sound->m_StopAtEnd);
}

TEST_F(AlarmSound, AnotherFormatOpensTheDeviceAnew)
{
    // After a volume sample the thread holds the device, writing silence.
    Wav a;
    a.samples = Samples(4 * 300, 4);
    WriteFile(QStringLiteral("volume.wav"), a.bytes());
    Wav b;
    b.channels = 1;
    b.bits = 8;
    b.rate = 11025;
    b.samples = Samples(700, 5);
    WriteFile(QStringLiteral("alarm.wav"), b.bytes());

    sound->m_PlaySampleOnVolume = true;
    sound->setVolume(60);   // no mixer here: only the sample plays
    EXPECT_TRUE(sound->m_PlaySampleOnVolume);
    const QString outA = Out(8000, 2, 16);
    // Growth past twice the sample's 1200 bytes shows that the thread keeps writing after the
    // sample has ended.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(outA).size() > 2 * a.samples.size(); }));
    EXPECT_TRUE(sound->isRunning());

    // A volume sample leaves this flag false, which keeps the thread alive. It is set here so that
    // the thread ends after the second file and the wait below can succeed.
    sound->m_StopAtEnd = true;
    sound->RunAudio(QStringLiteral("alarm.wav"));
    ASSERT_TRUE(sound->wait(5000));
    const QByteArray playedA = ReadAll(outA);
    EXPECT_EQ(playedA.left(a.samples.size()), a.samples);
    // Everything after the first sample is zero, so no byte of the second file went out in the old
    // format.
    EXPECT_EQ(playedA.mid(a.samples.size()).count('\0'), playedA.size() - a.samples.size());
    const QByteArray playedB = ReadAll(Out(11025, 1, 8));
    ASSERT_GE(playedB.size(), b.samples.size());
    EXPECT_EQ(playedB.left(b.samples.size()), b.samples);
}

TEST_F(AlarmSound, AMissingFileEndsThePlayingThread)
{
    Wav a;
    a.samples = Samples(4 * 300, 6);
    WriteFile(QStringLiteral("a.wav"), a.bytes());
    sound->m_Loop = true;
    sound->RunAudio(QStringLiteral("a.wav"));
    // The thread must really be playing before the missing file is requested; otherwise its end
    // would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(Out(8000, 2, 16)).size() > 0; }));
    testing::internal::CaptureStdout();
    sound->RunAudio(QStringLiteral("missing.wav"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("open file failed:\nNo such file or directory"), std::string::npos) << out;
    // Looping was on, so the thread ends here only because the failed open stopped it.
    EXPECT_TRUE(sound->wait(5000));
    EXPECT_FALSE(sound->m_Loop);
}

TEST_F(AlarmSound, WithoutAMixerTheVolumeOnlyPlaysTheSample)
{
    testing::internal::CaptureStdout();
    sound->InitVolume();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("snd_mixer_find_selem Err"), std::string::npos) << out;
    EXPECT_FALSE(sound->m_MixerReady);
    EXPECT_EQ(sound->m_Mixer, nullptr);

    Wav a;
    a.samples = Samples(400, 7);
    // The sample file exists, so a thread that does not start below is due to the flag and not to
    // a missing file.
    WriteFile(QStringLiteral("volume.wav"), a.bytes());
    sound->m_PlaySampleOnVolume = false;   // applied silently once
    sound->setVolume(70);
    EXPECT_FALSE(sound->isRunning());
    // The silent call switches the flag back on, so the next volume change is heard.
    EXPECT_TRUE(sound->m_PlaySampleOnVolume);
    EXPECT_FALSE(sound->m_Loop);
    EXPECT_FALSE(sound->m_StopAtEnd);
}

TEST_F(AlarmSound, EnabledAlertSetsTheCardUpAndLogs)
{
    WizardPara para;
    para.m_EnableScreenAlert = 1;
    // Set before the player is built, because the constructor is what sets the card up. It is
    // cleared again below, since it points to a local object.
    gpWPara = &para;
    testing::internal::CaptureStdout();
    ALSATools tools(nullptr);
    testing::internal::GetCapturedStdout();
    gpWPara = nullptr;
    const QStringList actions = TestEnv::sandboxLog(QStringLiteral("actions.log"));
    EXPECT_TRUE(actions.contains(QStringLiteral("amixer -c 0 sset Master,0 100%, 100% unmute")));
    EXPECT_TRUE(actions.contains(QStringLiteral("amixer -c 0 sset PCM,0 100% unmute")));
    EXPECT_TRUE(TestEnv::programLog().filter(QStringLiteral("Init ALSA")).size() >= 1);
}

TEST_F(AlarmSound, ADeviceThatFailsToOpenIsReported)
{
    const QByteArray saved = qgetenv("ALSA_CONFIG_PATH");
    WriteFile(QStringLiteral("broken.conf"), "pcm.!default { type hw card 97 }\n");
    qputenv("ALSA_CONFIG_PATH", QDir::current().absoluteFilePath(QStringLiteral("broken.conf")).toLocal8Bit());
    Wav a;
    a.samples = Samples(400, 8);
    WriteFile(QStringLiteral("alarm.wav"), a.bytes());
    testing::internal::CaptureStdout();
    sound->RunAudio(QStringLiteral("alarm.wav"));
    // The result is left unchecked. Waiting before the capture ends makes sure a message printed
    // by the thread is included.
    sound->wait(5000);
    const std::string out = testing::internal::GetCapturedStdout();
    // Put back before the expectations, so later tests get the file device again whatever the
    // outcome here.
    qputenv("ALSA_CONFIG_PATH", saved);
    EXPECT_NE(out.find("\nopen PCM device failed:"), std::string::npos) << out;
    EXPECT_FALSE(sound->isRunning());
}
