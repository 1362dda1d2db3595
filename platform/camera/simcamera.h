#pragma once
// The simulated camera behind the three vendor stand-ins. MOULD_CAMERAS=
// <family>:<folder> makes the family's stand-in report one camera per
// sub-folder cam0..cam7 of <folder>; a camera folder holds "serial", "model",
// "mono", "fps", "nonoise", "stall", "trigger", the range files and
// "frame.png", whose size is the sensor's.

#include <QString>
#include <QVector>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace SimCam {

// Pixel formats the stand-ins deliver (GigE Vision codes).
constexpr unsigned kMono8 = 0x01080001;
constexpr unsigned kBayerRG8 = 0x01080009;
constexpr unsigned kRGB8 = 0x02180014;

struct Range {
    int min = 0;
    int max = 0;
};

struct Info {
    int index = 0;           // k of cam<k>
    QString folder;
    QString serial;
    QString model;
    bool mono = false;       // "mono" file
    int width = 0;           // sensor = frame.png
    int height = 0;
};

// The cameras of `family` ("ueye", "mindvision", "mvs") now present.
QVector<Info> enumerate(const char* family);

// A camera's ranges: "<name>range" file or the default.
Range range(const QString& folder, const char* name, Range fallback);

// The camera behind an opened handle: picture, pacing, values.
class Camera
{
public:
    explicit Camera(const Info& info);

    const Info& info() const { return m_Info; }

    // What the opening asked for: pixel format, window on the sensor, mirror.
    void setFormat(unsigned pixelFormat);
    unsigned format() const { return m_Format; }
    void setWindow(int x, int y, int w, int h);
    void setMirror(int direction, bool on);
    bool mirror(int direction) const { return direction ? m_MirrorV : m_MirrorH; }
    void setTrigger(bool on) { m_Trigger = on; }
    bool trigger() const { return m_Trigger; }
    void setFps(double fps) { m_FpsOverride = fps; }

    // Waits up to `timeoutMs` for the next frame and renders it. False when
    // none came (stalled, vanished, trigger not given, time ran out).
    bool nextFrame(std::vector<std::uint8_t>& out, int& w, int& h, int timeoutMs);

    // Values kept as set (exposure, gain, ...), read back by the getters.
    void set(const std::string& name, double v);
    double get(const std::string& name, double fallback = 0.0) const;

    bool present() const;

private:
    bool loadPicture();
    bool frameDue();

    Info m_Info;
    unsigned m_Format = kMono8;
    int m_WinX = 0, m_WinY = 0, m_WinW = -1, m_WinH = -1;
    bool m_MirrorH = false;
    bool m_MirrorV = false;
    bool m_Trigger = false;
    double m_FpsOverride = 0.0;
    std::chrono::steady_clock::time_point m_Next;
    std::vector<std::uint8_t> m_Rgb;   // picture as R, G, B
    int m_PicW = 0, m_PicH = 0;
    qint64 m_PicStamp = -1;
    qint64 m_PicSize = -1;
    std::uint32_t m_Noise = 0x9e3779b9u;
    mutable std::mutex m_ValueLock;
    std::map<std::string, double> m_Values;
};

}  // namespace SimCam
