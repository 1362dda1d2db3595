// "alarm.wav" and "volume.wav". The player takes the canonical 44-byte header
// as it is and plays the samples after it; a thread already playing keeps the
// format of the file it started with, so both files share one format:
// 44100 Hz, mono, 16-bit signed.

#include "tools/makeassets/makeassets.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 1;
constexpr int kBits = 16;
// Peak of the horn wave at this level is about -1 dBFS: the alarm has to
// carry over a moulding shop; the mixer volume sets the loudness.
constexpr float kLevel = 1.3f;

void Put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void Put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

bool WriteWav(const QString& path, const std::vector<float>& samples, QString* error)
{
    const quint32 dataBytes = static_cast<quint32>(samples.size() * kChannels * (kBits / 8));
    QByteArray b;
    b.reserve(static_cast<int>(44 + dataBytes));
    b.append("RIFF", 4);
    Put32(b, 36 + dataBytes);
    b.append("WAVE", 4);
    b.append("fmt ", 4);
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, kChannels);
    Put32(b, kRate);
    Put32(b, kRate * kChannels * (kBits / 8));
    Put16(b, kChannels * (kBits / 8));
    Put16(b, kBits);
    b.append("data", 4);
    Put32(b, dataBytes);
    for (float s : samples) {
        const int v = static_cast<int>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        Put16(b, static_cast<quint16>(static_cast<qint16>(v)));
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(b) != b.size()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

// Odd harmonics give the hard, carrying timbre of a horn, without the
// aliasing of a true square wave.
float Horn(double phase)
{
    return static_cast<float>((std::sin(phase) + 0.33 * std::sin(3 * phase) + 0.17 * std::sin(5 * phase) +
                               0.07 * std::sin(7 * phase)) /
                              1.32);
}

float Ramp(double t, double rise)
{
    return static_cast<float>(std::clamp(t / rise, 0.0, 1.0));
}

// Two-tone hi-lo alarm: 1000 Hz and 800 Hz, a quarter second each, six
// pairs. It starts and ends at silence on a whole pair, so the player's loop
// (one period of silence at each wrap) keeps the rhythm.
std::vector<float> Alarm()
{
    const double tone = 0.25;
    const int pairs = 6;
    const int n = static_cast<int>(kRate * tone * 2 * pairs);
    std::vector<float> out(static_cast<size_t>(n));
    double phase = 0.0;
    double freq = 1000.0;
    const double glide = std::exp(-1.0 / (0.0015 * kRate));  // ~1.5 ms change of pitch
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const bool high = static_cast<int>(t / tone) % 2 == 0;
        const double target = high ? 1000.0 : 800.0;
        freq = target + (freq - target) * glide;
        phase += 2 * M_PI * freq / kRate;
        if (phase > 2 * M_PI)
            phase -= 2 * M_PI;
        const double end = static_cast<double>(n - 1 - i) / kRate;
        const float env = std::min(Ramp(t, 0.006), Ramp(end, 0.008));
        out[static_cast<size_t>(i)] = kLevel * env * Horn(phase);
    }
    return out;
}

// Volume sample: the alarm's high tone at the alarm's level, so the operator
// hears how loud the alarm will be; under a second, with soft edges.
std::vector<float> VolumeSample()
{
    const double length = 0.9;
    const int n = static_cast<int>(kRate * length);
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double end = length - t;
        const float env = std::min(Ramp(t, 0.015), Ramp(end, 0.18));
        out[static_cast<size_t>(i)] = kLevel * env * Horn(2 * M_PI * 1000.0 * t);
    }
    return out;
}

}  // namespace

bool WriteSounds(const QString& stageDir, QString* error)
{
    return WriteWav(stageDir + QStringLiteral("/alarm.wav"), Alarm(), error) &&
           WriteWav(stageDir + QStringLiteral("/volume.wav"), VolumeSample(), error);
}
