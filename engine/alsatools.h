#pragma once
// The alarm sound: plays one PCM WAV file on the ALSA "default" device in a
// thread of its own (once, looped, or until stopped) and sets the "Master"
// playback volume.

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdio>

#include "engine/wavheader.h"

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;
typedef struct _snd_pcm snd_pcm_t;

class ALSATools : public QThread
{
public:
    explicit ALSATools(QObject* parent);
    ~ALSATools() override;

    // Opens the mixer of the "default" card and looks for "Master".
    void InitVolume();
    // Starts playing `path`; a running thread goes on with the new file.
    void RunAudio(const QString& path);
    // Sets the "Master" playback volume (50 and below mute) and plays
    // "volume.wav" unless m_PlaySampleOnVolume was cleared for this once.
    void setVolume(int v);

    // The flags are set by the GUI thread and read by the playback thread once
    // per pass.
    std::atomic<bool> m_PlaySampleOnVolume{true};
    std::atomic<bool> m_MixerReady{false};
    std::atomic<bool> m_StopRequested{false};
    std::atomic<bool> m_Loop{false};
    std::atomic<bool> m_StopAtEnd{true};
    QMutex m_Lock;                        // m_File, m_Format
    std::FILE* m_File = nullptr;
    unsigned char m_Header[44] = {};
    snd_mixer_elem_t* m_MasterElem = nullptr;
    snd_mixer_t* m_Mixer = nullptr;

protected:
    void run() override;

private:
    // Opens and sets up the device for `fmt`; prints the failing step.
    bool OpenDevice(const WavFormat& fmt);
    void CloseDevice();

    WavFormat m_Format;                   // of m_File, under m_Lock
    bool m_NewFile = false;               // RunAudio swapped m_File, under m_Lock
    snd_pcm_t* m_Pcm = nullptr;           // playback thread only
    WavFormat m_DeviceFormat;             // what m_Pcm is set up for
    unsigned long m_PeriodFrames = 0;
    long m_DataLeft = 0;                  // sample bytes still to read, under m_Lock
    bool m_Playing = false;               // the thread has been started and not yet ended, under m_Lock
};
