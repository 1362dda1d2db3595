#pragma once
// The complete data of a camera slot for the recogniser's tests, filled by
// the test itself: image size, templates, ignore maps, regions with their
// masks (live and edit copy), and the cycle's side (current detection, trigger
// source, operation log). Shapes are drawn in image pixels (screen = image).
// No widget: these tests run on a core application.

#include "core/cammersingleton.h"
#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/wizardpara.h"
#include "engine/cammerdata.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "engine/reconghost.h"

#include <opencv2/imgproc.hpp>

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace rig {

// A non-repeating textured picture: patches of many grey levels and fine grain.
inline cv::Mat Textured(int w, int h, unsigned seed = 3)
{
    cv::RNG rng(seed);
    cv::Mat img(h, w, CV_8UC1, cv::Scalar(110));
    for (int i = 0; i < (w * h) / 3000 + 4; ++i) {
        const cv::Point p(rng.uniform(0, w), rng.uniform(0, h));
        const int g = rng.uniform(50, 200);
        if (i % 2)
            cv::rectangle(img, cv::Rect(p, cv::Size(rng.uniform(6, 60), rng.uniform(6, 60))), cv::Scalar(g), cv::FILLED);
        else
            cv::circle(img, p, rng.uniform(3, 30), cv::Scalar(g), cv::FILLED);
    }
    cv::Mat grain(h, w, CV_16S), f;
    rng.fill(grain, cv::RNG::NORMAL, 0, 8);
    img.convertTo(f, CV_16S);
    f += grain;
    f.convertTo(img, CV_8U);
    cv::GaussianBlur(img, img, cv::Size(0, 0), 0.8);
    cv::max(img, 40, img);
    cv::min(img, 215, img);
    return img;
}

// frame(R (p - c) + c + d) = pic(p): the part turned about c, then shifted.
inline cv::Mat Moved(const cv::Mat& pic, double dx, double dy, double angle, cv::Point2d c)
{
    const double a = angle * CV_PI / 180.0, co = std::cos(a), si = std::sin(a);
    const cv::Matx23d fwd(co, -si, c.x + dx - (co * c.x - si * c.y), si, co, c.y + dy - (si * c.x + co * c.y));
    cv::Mat out;
    cv::warpAffine(pic, out, fwd, pic.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

// The cycle's side as the recogniser sees it: the test sets the current
// detection and the trigger source and reads the log lines it was handed.
class Host : public RecongHost
{
public:
    int CurrentDetect() const override { return m_CurDetect; }
    int TriggerSource() const override { return m_TrigSource; }
    void InsertRecord(QString text) override { m_Records << text; }

    int m_CurDetect = 0;
    int m_TrigSource = 0;
    QStringList m_Records;
};

inline Host host;

// Every test starts from a fresh record, host and network list.
inline void Reset()
{
    if (!gpWPara)
        gpWPara = new WizardPara();
    *gpWPara = WizardPara();
    gpWPara->m_DetectEnable[1] = 0;
    host = Host();
    g_listParamROI.clear();
}

inline QStringList LogLines()
{
    return host.m_Records;
}

// The slot's data as a view holds it, counting the requests to show results.
class Data : public CammerData
{
public:
    using CammerData::CammerData;
    void ResultsChanged() override { ++m_Shown; }
    int m_Shown = 0;
};

class View
{
public:
    View(int w, int h, int temps = 3, bool colour = false, int grayHue = 1)
    {
        gImageW = w;
        gImageH = h;
        gImageLen = w * h;
        gisColor = colour ? 1 : 0;
        gisGrayHue = grayHue;
        gColorLen = colour ? gImageLen * 4 : gImageLen;
        gTempNum = temps;
        gDNum = kRoiDetects;
        gShowW = w;
        gShowH = h;
        gShowAW = gShowAH = 1.0f;
        v = new Data(0);
        v->MakeComplete(nullptr);
        for (int d = 0; d < kRoiDetects; ++d) {
            v->m_TempImage[d] = new unsigned char*[std::size_t(temps)];
            v->m_TempValid[d] = new int[std::size_t(temps)];
            for (int t = 0; t < temps; ++t) {
                v->m_TempImage[d][t] = new unsigned char[std::size_t(gColorLen)]();
                v->m_TempValid[d][t] = 0;
            }
            v->m_TempCount[d] = 0;
            v->m_IgnorePoint[d] = new unsigned char[std::size_t(gImageLen)]();
        }
        std::memset(v->m_WorkFrame, 0, std::size_t(gColorLen));
        std::memset(v->m_CorrectedFrame, 0, std::size_t(gColorLen));
        std::memset(v->m_DefectMap, 0, std::size_t(gImageLen));
    }
    ~View()
    {
        delete rec;
        for (int d = 0; d < kRoiDetects; ++d) {
            for (int t = 0; t < gTempNum && v->m_TempImage[d]; ++t)
                delete[] v->m_TempImage[d][t];
            delete[] v->m_TempImage[d];
            delete[] v->m_TempValid[d];
            delete[] v->m_IgnorePoint[d];
            v->m_TempImage[d] = nullptr;
            v->m_TempValid[d] = nullptr;
            v->m_IgnorePoint[d] = nullptr;
        }
        v->m_Recong = nullptr;
        delete v;
    }
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    CammerSingleton& Live() { return *v->m_LiveSet; }
    CammerSingleton& Edit() { return *v->m_EditSet; }

    static cv::Mat Grey(unsigned char* p) { return cv::Mat(gImageH, gImageW, CV_8UC1, p); }
    static cv::Mat Colour(unsigned char* p) { return cv::Mat(gImageH, gImageW, CV_8UC4, p); }
    cv::Mat Work() { return gisColor ? Colour(v->m_WorkFrame) : Grey(v->m_WorkFrame); }
    cv::Mat Corrected() { return gisColor ? Colour(v->m_CorrectedFrame) : Grey(v->m_CorrectedFrame); }
    cv::Mat Defects() { return Grey(v->m_DefectMap); }
    cv::Mat Ignore(int d) { return Grey(v->m_IgnorePoint[d]); }
    cv::Mat Temp(int d, int t) { return gisColor ? Colour(v->m_TempImage[d][t]) : Grey(v->m_TempImage[d][t]); }

    // A template slot in use, in frame format (8-bit grey, or BGRA in colour mode).
    void SetTemp(int d, int t, const cv::Mat& img)
    {
        img.copyTo(Temp(d, t));
        if (!v->m_TempValid[d][t])
            ++v->m_TempCount[d];
        v->m_TempValid[d][t] = 1;
    }
    void SetFrame(const cv::Mat& img) { img.copyTo(Work()); }

    // Appends a region to the live store and the edit copy, with its mask.
    int AddRect(int d, int alg, cv::Rect b, int a = 3, int pb = 25, int c = 100)
    {
        return Add(d, alg, a, pb, c, [&](CammerSingleton& s, int r) {
            s.m_Shape[d][r] = RoiShape::Rect;
            s.m_Rect[d][r] = ClustomRect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1);
            s.m_Rect[d][r].setImageRect(ScreenShapeArea());
            return s.m_Rect[d][r].UpdateMask();
        });
    }
    int AddCircle(int d, int alg, cv::Point c, int radius, int a = 3, int pb = 25, int pc = 100)
    {
        return Add(d, alg, a, pb, pc, [&](CammerSingleton& s, int r) {
            s.m_Shape[d][r] = RoiShape::Circle;
            s.m_Circle[d][r] = Circle(c.x, c.y, radius, 0);
            s.m_Circle[d][r].setImageRect(ScreenShapeArea());
            return s.m_Circle[d][r].UpdateMask();
        });
    }

    CammerRecong& Train()
    {
        delete rec;
        rec = new CammerRecong(v->m_LiveSet, v, &host);
        v->m_Recong = rec;
        return *rec;
    }

    Data* v = nullptr;
    CammerRecong* rec = nullptr;

private:
    template <class Shape>
    int Add(int d, int alg, int a, int b, int c, Shape shape)
    {
        int r = -1;
        for (CammerSingleton* s : {v->m_LiveSet, v->m_EditSet}) {
            r = s->m_RoiCount[d]++;
            s->m_Algorithm[d][r] = alg;
            s->m_ParamA[d][r] = a;
            s->m_ParamB[d][r] = b;
            s->m_ParamC[d][r] = c;
            (s == v->m_LiveSet ? v->m_LiveMask : v->m_EditMask)[d][r] = shape(*s, r);
        }
        return r;
    }
};

}  // namespace rig
