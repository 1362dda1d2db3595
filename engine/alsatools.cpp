/*
 * Plays WAV files from a worker thread and drives the mixer from the calling side. RunAudio opens
 * and checks a file, publishes it with its format under m_Lock, and starts the thread only if
 * m_Playing is false. The thread then takes one period at a time: read under the lock, write to
 * the device without it, so a file can be swapped between periods. What happens when the data runs
 * out depends on m_Loop and m_StopAtEnd, which go back to play-once when a playback loop finishes.
 */
#include "engine/alsatools.h"

#include "core/wizardpara.h"
#include "core/coreglobals.h"
#include "platform/sysaction.h"

#include <alsa/asoundlib.h>
#include <glog/logging.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

void Console(const char* text, const char* detail = "")
{
    // Flushed at once, because stdout is block buffered when it goes to a pipe or file.
    std::printf("%s%s\n", text, detail);
    std::fflush(stdout);
}

// Maps the sample width of a WAV to the ALSA layout. 8-bit WAV samples are unsigned while wider
// ones are signed, and 24-bit ones are packed in 3 bytes, hence S24_3LE and not the 4-byte S24_LE.
snd_pcm_format_t SampleFormat(int bits)
{
    switch (bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_UNKNOWN;   // refused by CheckWav before
    }
}

}  // namespace

ALSATools::ALSATools(QObject* parent)
    : QThread(parent)
{
    // When this is skipped, m_Mixer stays null until someone calls InitVolume; setVolume then
    // leaves the mixer alone but still plays its sample.
    if (gpWPara && gpWPara->m_EnableScreenAlert) {
        SysAction::run(QStringLiteral("amixer"), {QStringLiteral("-c"), QStringLiteral("0"), QStringLiteral("sset"),
                                                  QStringLiteral("Master,0"), QStringLiteral("100%,"), QStringLiteral("100%"),
                                                  QStringLiteral("unmute")});
        SysAction::run(QStringLiteral("amixer"), {QStringLiteral("-c"), QStringLiteral("0"), QStringLiteral("sset"),
                                                  QStringLiteral("PCM,0"), QStringLiteral("100%"), QStringLiteral("unmute")});
        InitVolume();
        LOG(INFO) << "Init ALSA";
    }
}

ALSATools::~ALSATools()
{
    // The thread must have ended before m_File is closed, since it reads from that file. It sees
    // the flag at its next pass or failed write.
    m_StopRequested = true;
    wait();
    if (m_File) {
        std::fclose(m_File);
        m_File = nullptr;
    }
    if (m_Mixer) {
        snd_mixer_close(m_Mixer);
        m_Mixer = nullptr;
        m_MasterElem = nullptr;
        m_MixerReady = false;
    }
}

// Can be called again: an earlier mixer is closed first. m_MixerReady becomes true only at the
// very end, once m_MasterElem is valid, and each failure leaves m_Mixer null.
void ALSATools::InitVolume()
{
    m_MixerReady = false;
    if (m_Mixer) {
        snd_mixer_close(m_Mixer);
        m_Mixer = nullptr;
        // Elements belong to their mixer handle, so the pointer is dead once the handle is closed.
        m_MasterElem = nullptr;
    }
    if (snd_mixer_open(&m_Mixer, 0) < 0) {
        m_Mixer = nullptr;
        Console("snd_mixer_open Err");
        return;
    }
    // After the first failing step the later ones are skipped and found stays null, so both a
    // failed setup and a missing "Master" end in the cleanup below.
    int err = snd_mixer_attach(m_Mixer, "default");
    if (err >= 0)
        err = snd_mixer_selem_register(m_Mixer, nullptr, nullptr);
    if (err >= 0)
        err = snd_mixer_load(m_Mixer);
    snd_mixer_elem_t* found = nullptr;
    if (err >= 0)
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(m_Mixer); e; e = snd_mixer_elem_next(e))
            if (std::strcmp(snd_mixer_selem_get_name(e), "Master") == 0) {
                found = e;
                break;
            }
    if (!found) {
        Console("snd_mixer_find_selem Err");
        snd_mixer_close(m_Mixer);
        m_Mixer = nullptr;
        return;
    }
    snd_mixer_handle_events(m_Mixer);
    m_MasterElem = found;
    m_MixerReady = true;
}

void ALSATools::setVolume(int v)
{
    // The value goes to the element in its own raw units, not as a percentage: 51 is passed on as
    // 51, 50 becomes 0.
    const long volume = v > 50 ? v : 0;
    if (m_MixerReady && m_MasterElem) {
        if (snd_mixer_selem_is_playback_mono(m_MasterElem)) {
            snd_mixer_selem_set_playback_volume(m_MasterElem, SND_MIXER_SCHN_MONO, volume);
        } else {
            snd_mixer_selem_set_playback_volume(m_MasterElem, SND_MIXER_SCHN_FRONT_LEFT, volume);
            snd_mixer_selem_set_playback_volume(m_MasterElem, SND_MIXER_SCHN_FRONT_RIGHT, volume);
        }
        long left = 0, right = 0;
        snd_mixer_selem_get_playback_volume(m_MasterElem, SND_MIXER_SCHN_FRONT_LEFT, &left);
        snd_mixer_selem_get_playback_volume(m_MasterElem, SND_MIXER_SCHN_FRONT_RIGHT, &right);
    }
    // With both flags off the thread goes on writing silence after the sample, so the device stays
    // open and the next volume step can be swapped in. This also applies to a sound already
    // playing, even when no sample follows.
    m_Loop = false;
    m_StopAtEnd = false;
    if (m_PlaySampleOnVolume)
        RunAudio(QStringLiteral("volume.wav"));
    m_PlaySampleOnVolume = true;
}

// Swaps the file under m_Lock, so the thread never reads from a closed one. The old file is closed
// before the new one is tried: if opening or checking fails, m_File stays null and the old sound
// ends too.
void ALSATools::RunAudio(const QString& path)
{
    bool start = false;
    {
        QMutexLocker lock(&m_Lock);
        if (m_File) {
            std::fclose(m_File);
            m_File = nullptr;
        }
        std::FILE* f = std::fopen(path.toUtf8().constData(), "rb");
        if (!f) {
            Console("open file failed:\n", std::strerror(errno));
            return;   // a running thread ends at its next pass
        }
        std::memset(m_Header, 0, sizeof m_Header);
        const size_t got = std::fread(m_Header, 1, sizeof m_Header, f);
        (void)got;
        WavFormat fmt;
        std::string why;
        if (!CheckWav(f, fmt, why)) {
            std::fclose(f);
            Console(("not played: " + path.toStdString() + ": ").c_str(), why.c_str());
            return;
        }
        // The header reads have moved the file position, so it is set to the first sample byte
        // explicitly.
        std::fseek(f, fmt.dataOffset, SEEK_SET);
        m_File = f;
        m_Format = fmt;
        m_DataLeft = fmt.dataSize;
        m_NewFile = true;
        // m_Playing is tested and set under the same lock under which run() clears it, so either
        // the running thread picks up the new file or a new thread is started.
        if (!m_Playing) {
            m_Playing = true;
            start = true;
        }
    }
    if (start) {
        // run() clears m_Playing shortly before it returns, and QThread::start does nothing while
        // the thread still counts as running.
        wait();   // a previous run may still be returning
        QThread::start(QThread::InheritPriority);
    }
}

// Each step runs only if the previous one succeeded; step names the failing one and doubles as the
// error flag. On failure m_Pcm is closed and null again. Callers hold m_Lock.
bool ALSATools::OpenDevice(const WavFormat& fmt)
{
    int err = snd_pcm_open(&m_Pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) {
        m_Pcm = nullptr;
        Console("\nopen PCM device failed:", snd_strerror(err));
        return false;
    }
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    const char* step = nullptr;
    unsigned int rate = fmt.rate;
    snd_pcm_uframes_t period = 0;
    int dir = 0;
    if ((err = snd_pcm_hw_params_any(m_Pcm, hw)) < 0)
        step = "\nsnd_pcm_hw_params_any:";
    else if ((err = snd_pcm_hw_params_set_access(m_Pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        step = "\nsed_pcm_hw_set_access:";
    else if ((err = snd_pcm_hw_params_set_format(m_Pcm, hw, SampleFormat(fmt.bits))) < 0)
        step = "\nsnd_pcm_hw_params_set_format:";
    else if ((err = snd_pcm_hw_params_set_channels(m_Pcm, hw, static_cast<unsigned int>(fmt.channels))) < 0)
        step = "\nsnd_pcm_hw_params_set_channels:";
    else if ((err = snd_pcm_hw_params_set_rate_near(m_Pcm, hw, &rate, nullptr)) < 0)
        step = "\nsnd_pcm_hw_params_set_rate_near:";
    if (!step) {
        // Bounded latency: a stop is heard within the buffer, whatever the
        // device's own maximum (hints only; the device may keep its own).
        unsigned int buffer = 200000, periodTime = 50000;
        snd_pcm_hw_params_set_buffer_time_near(m_Pcm, hw, &buffer, nullptr);
        snd_pcm_hw_params_set_period_time_near(m_Pcm, hw, &periodTime, nullptr);
        if ((err = snd_pcm_hw_params(m_Pcm, hw)) < 0)
            step = "\nsnd_pcm_hw_params: ";
        else if ((err = snd_pcm_hw_params_get_period_size(hw, &period, &dir)) < 0)
            step = "\nsnd_pcm_hw_params_get_period_size:";
    }
    if (step) {
        Console(step, snd_strerror(err));
        CloseDevice();
        return false;
    }
    // Chunk size and write loop depend on this, so it is kept at 1 or more.
    m_PeriodFrames = period > 0 ? period : 1;
    m_DeviceFormat = fmt;
    return true;
}

void ALSATools::CloseDevice()
{
    if (!m_Pcm)
        return;
    // Blocks until the frames already queued have been played, so the end of a sound isn't cut
    // off.
    snd_pcm_drain(m_Pcm);
    snd_pcm_close(m_Pcm);
    m_Pcm = nullptr;
}

// The outer loop opens the device for the current file; the inner one plays period by period until
// stopped, out of data or without a file.
void ALSATools::run()
{
    std::vector<unsigned char> chunk;
    for (;;) {
        m_Lock.lock();
        if (!m_File || !OpenDevice(m_Format)) {
            // File and flags stay as they are; the next RunAudio replaces the file.
            m_Playing = false;
            m_Lock.unlock();
            return;
        }
        m_NewFile = false;
        m_Lock.unlock();

        bool deviceLost = false;
        for (;;) {
            if (m_StopRequested)
                break;
            m_Lock.lock();
            if (!m_File) {
                m_Lock.unlock();
                break;
            }
            if (m_NewFile) {
                m_NewFile = false;
                // With an equal format the open device is kept, and the new file follows without a
                // gap for reopening.
                if (!m_Format.sameDevice(m_DeviceFormat)) {
                    // Another rate, width or channel count needs the device set up anew.
                    CloseDevice();
                    if (!OpenDevice(m_Format)) {
                        deviceLost = true;
                        m_Lock.unlock();
                        break;
                    }
                }
            }
            const WavFormat fmt = m_DeviceFormat;
            // For example, a blockAlign of 4 and 2205 frames per period give 8820 bytes.
            const size_t chunkBytes = static_cast<size_t>(fmt.blockAlign) * m_PeriodFrames;
            chunk.assign(chunkBytes, 0);
            // Zero bytes are not silence for unsigned 8-bit samples, whose midpoint is 0x80. The
            // count is in samples, so frames times channels.
            snd_pcm_format_set_silence(SampleFormat(fmt.bits), chunk.data(),
                                       static_cast<unsigned int>(m_PeriodFrames * static_cast<unsigned long>(fmt.channels)));
            // Limited to the sample data, so chunks that follow it in the file aren't played as
            // noise. With 10000 bytes left and 8820 per chunk, the passes read 8820, 1180 and then
            // 0.
            const size_t want = std::min<size_t>(chunkBytes, static_cast<size_t>(m_DataLeft));
            const size_t got = want > 0 ? std::fread(chunk.data(), 1, want, m_File) : 0;
            m_DataLeft -= static_cast<long>(got);
            if (got == 0) {
                if (m_StopRequested) {
                    m_Lock.unlock();
                    break;
                }
                // The rewind takes effect on the next pass; this pass still writes its period of
                // silence, which separates the repeats.
                if (m_Loop) {
                    std::fseek(m_File, m_Format.dataOffset, SEEK_SET);
                    m_DataLeft = m_Format.dataSize;
                } else if (m_StopAtEnd) {
                    m_Lock.unlock();
                    break;
                }
                // neither: keep the device busy with silence
            }
            // Released before writing, because snd_pcm_writei blocks while the buffer is full and
            // RunAudio would have to wait.
            m_Lock.unlock();

            // One period; a short last chunk goes out padded with silence.
            const unsigned char* p = chunk.data();
            snd_pcm_uframes_t left = m_PeriodFrames;
            while (left > 0) {
                const snd_pcm_sframes_t w = snd_pcm_writei(m_Pcm, p, left);
                // A write may take fewer frames than offered; w counts frames, while p moves in
                // bytes.
                if (w >= 0) {
                    left -= static_cast<snd_pcm_uframes_t>(w);
                    p += static_cast<size_t>(w) * static_cast<size_t>(fmt.blockAlign);
                    continue;
                }
                if (m_StopRequested)
                    break;
                // Makes the stream usable again, for instance after an underrun, and the same
                // frames are then retried.
                snd_pcm_recover(m_Pcm, static_cast<int>(w), 1);
                QThread::msleep(2);
            }
        }

        // Draining takes time, so it is done without the lock. A RunAudio in that interval still
        // finds m_Playing true and starts no thread, which is why m_NewFile is checked afterwards.
        CloseDevice();
        QMutexLocker lock(&m_Lock);
        // A file handed in while the loop was ending is still played.
        if (!deviceLost && m_NewFile && m_File && !m_StopRequested)
            continue;
        // Back to playing once; a caller who wants looping must set m_Loop again for the next run.
        m_Loop = false;
        m_StopRequested = false;
        m_StopAtEnd = true;
        if (m_File) {
            std::fclose(m_File);
            m_File = nullptr;
        }
        m_Playing = false;
        return;
    }
}
