// Vision benchmark. Generates a textured 1920x1080 mould picture, trains a
// camera slot's recogniser on it (Position region of 800x500, correction on,
// 50 pixels margin, 10 degrees; three noisy templates; Defect regions A 3,
// B 25, C 100 with the display detail on) and prints:
//   detection: misses over NG variants (a 12x12 blob of +-40 in a Defect
//   region) and false alarms over OK variants (noise 3, brightness +-10,
//   shift up to 20 pixels, turn up to 5 degrees);
//   correction accuracy over the frame;
//   speed: FindShape against cv::matchTemplate over the same search
//   rectangle, and the evaluation of 50 Defect regions against the same
//   OpenCV operations written directly, with the absolute medians.
// Usage: bench_vision [--short]   (the short form runs a few variants only)

#include "bench/vision/mouldscene.h"

#include "core/cammersingleton.h"
#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/wizardpara.h"
#include "engine/cammerdata.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr int kW = 1920, kH = 1080, kMargin = 50;
const cv::Rect kPositionBox(560, 290, 800, 500);
const cv::Point2d kPartCentre(960, 540);

// Defect region boxes: a grid over the part of the frame that stays in view.
std::vector<cv::Rect> DefectBoxes(int n)
{
    std::vector<cv::Rect> boxes;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 10; ++c)
            boxes.emplace_back(150 + c * 152, 130 + r * 170, 100, 100);
    boxes.resize(std::size_t(n));
    return boxes;
}

void AddRect(CammerSingleton& s, CammerData& v, int d, cv::Rect b, int algorithm, int a, int bb, int c)
{
    const int r = s.m_RoiCount[d]++;
    s.m_Algorithm[d][r] = algorithm;
    s.m_ParamA[d][r] = a;
    s.m_ParamB[d][r] = bb;
    s.m_ParamC[d][r] = c;
    s.m_Shape[d][r] = RoiShape::Rect;
    s.m_Rect[d][r] = ClustomRect(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1);
    s.m_Rect[d][r].setImageRect(ScreenShapeArea());
    v.m_LiveMask[d][r] = s.m_Rect[d][r].UpdateMask();
}

// Chebyshev error, over the frame's corners and centre, of where the
// correction takes each pixel from against where it truly lies.
double MapError(int x, int y, double angle, const cv::Rect& sr, double dx, double dy, double turn)
{
    const double a = angle * CV_PI / 180.0;
    double e = 0.0;
    for (const cv::Point2d p : {cv::Point2d(0, 0), cv::Point2d(kW - 1, 0), cv::Point2d(0, kH - 1), cv::Point2d(kW - 1, kH - 1), kPartCentre}) {
        const cv::Point2d d = p - kPartCentre;
        const cv::Point2d q(std::cos(a) * d.x - std::sin(a) * d.y + kPartCentre.x - (x - sr.x),
                            std::sin(a) * d.x + std::cos(a) * d.y + kPartCentre.y - (y - sr.y));
        const cv::Point2d t = scene::MovedPoint(p, dx, dy, turn, kPartCentre);
        e = std::max(e, std::max(std::abs(q.x - t.x), std::abs(q.y - t.y)));
    }
    return e;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    cv::setNumThreads(1);

    gImageW = kW;
    gImageH = kH;
    gImageLen = kW * kH;
    gColorLen = gImageLen;
    gisColor = 0;
    gTempNum = 3;
    gDNum = 2;
    gShowW = kW;
    gShowH = kH;
    gShowAW = gShowAH = 1.0f;
    gpWPara = new WizardPara();
    gpWPara->m_EnableCorrect = 0;
    gpWPara->m_MaxOffset = kMargin;
    gpWPara->m_RotateAngle = 10;
    gpWPara->m_EnableDisplayDetail = 1;
    gpWPara->m_DetectEnable[0] = 1;
    gpWPara->m_DetectEnable[1] = 1;

    const cv::Mat pic = scene::MouldPicture(kW, kH);
    cv::RNG rng(2024);

    // The slot's data: three noisy templates per detection, no ignore marks.
    CammerData view(0);
    view.MakeComplete(nullptr);
    std::vector<cv::Mat> temps;
    for (int d = 0; d < gDNum; ++d) {
        view.m_TempImage[d] = new unsigned char*[std::size_t(gTempNum)];
        view.m_TempValid[d] = new int[std::size_t(gTempNum)];
        for (int t = 0; t < gTempNum; ++t) {
            cv::Mat img = pic.clone();
            scene::Expose(img, 0, 3, rng);
            temps.push_back(img);
            view.m_TempImage[d][t] = temps.back().data;
            view.m_TempValid[d][t] = 1;
        }
        view.m_TempCount[d] = gTempNum;
        view.m_IgnorePoint[d] = new unsigned char[std::size_t(gImageLen)]();
    }
    // Detection 0: the Position region and 49 Defect regions (the store's
    // limit is 50); detection 1: 50 Defect regions for the evaluation timing.
    CammerSingleton& store = *view.m_LiveSet;
    AddRect(store, view, 0, kPositionBox, RoiAlgorithm::Position, 5, 0, 0);
    const std::vector<cv::Rect> boxes0 = DefectBoxes(49), boxes1 = DefectBoxes(50);
    for (const cv::Rect& b : boxes0)
        AddRect(store, view, 0, b, RoiAlgorithm::Defect, 3, 25, 100);
    for (const cv::Rect& b : boxes1)
        AddRect(store, view, 1, b, RoiAlgorithm::Defect, 3, 25, 100);

    auto t0 = Clock::now();
    CammerRecong rec(&store, &view, nullptr);
    const double trainMs = Ms(t0);
    view.m_Recong = &rec;
    const cv::Rect sr = rec.m_SearchRect[0];
    std::printf("vision benchmark (%s), one core\n", quick ? "short form" : "full");
    std::printf("set-up: position template %s, %d levels; search rectangle %dx%d; training both detections %.0f ms\n",
                rec.m_FindShape[0].IsValid() ? "valid" : "NOT VALID", rec.m_FindShape[0].Levels(), sr.width, sr.height, trainMs);

    // ------------------------------------------------------------ detection
    const int variants = quick ? 10 : 500;
    int misses = 0, falseAlarms = 0, otherNg = 0, smallestNg = 1 << 30, largestOk = 0;
    double worstErr = 0.0, sumErr = 0.0;
    int errCount = 0;
    cv::Mat work(kH, kW, CV_8UC1, view.m_WorkFrame);
    for (int i = 0; i < 2 * variants; ++i) {
        const bool ng = i >= variants;
        const double dx = rng.uniform(-20.0, 20.0), dy = rng.uniform(-20.0, 20.0);
        const double turn = rng.uniform(-5.0, 5.0), light = rng.uniform(-10.0, 10.0);
        cv::Mat part = pic;
        int blobRegion = -1;
        if (ng) {
            part = pic.clone();
            blobRegion = rng.uniform(0, int(boxes0.size()));
            const cv::Rect& b = boxes0[std::size_t(blobRegion)];
            const cv::Point at(b.x + rng.uniform(0, b.width - 12 + 1), b.y + rng.uniform(0, b.height - 12 + 1));
            scene::Blob(part, at, 12, rng.uniform(0, 2) ? 40 : -40);
        }
        cv::Mat frame = scene::Moved(part, dx, dy, turn, kPartCentre);
        scene::Expose(frame, light, 3, rng);
        frame.copyTo(work);

        rec.ShapeMatch();
        rec.Run(0);

        int x = 0, y = 0;
        double score = 0, angle = 0;
        const cv::Mat search = work(sr).clone();
        if (rec.m_FindShape[0].Find(search, 0, x, y, score, angle)) {
            const double e = MapError(x, y, angle, sr, dx, dy, turn);
            worstErr = std::max(worstErr, e);
            sumErr += e;
            ++errCount;
        }
        int ngRegions = 0;
        for (std::size_t r = 1; r <= boxes0.size(); ++r)
            ngRegions += view.m_RoiOk[0][r] ? 0 : 1;
        if (ng) {
            const bool found = !view.m_RoiOk[0][blobRegion + 1];
            misses += found ? 0 : 1;
            smallestNg = std::min(smallestNg, view.m_RoiValue[0][blobRegion + 1]);
            otherNg += ngRegions - (found ? 1 : 0);
        } else {
            falseAlarms += view.m_CameraOk ? 0 : 1;
            for (std::size_t r = 1; r <= boxes0.size(); ++r)
                largestOk = std::max(largestOk, view.m_RoiValue[0][r]);
            otherNg += ngRegions;
        }
    }
    std::printf("detection: %d misses in %d NG variants, %d false alarms in %d OK variants (NG regions without a blob: %d)\n",
                misses, variants, falseAlarms, variants, otherNg);
    std::printf("  defect area (limit 100): smallest of a blob's region %d, largest of a region in an OK frame %d\n", smallestNg, largestOk);
    std::printf("correction accuracy: worst %.2f px, mean %.2f px over the frame's corners (found in %d of %d frames)\n",
                worstErr, errCount ? sumErr / errCount : 0.0, errCount, 2 * variants);

    // ------------------------------------------------------------ correction speed
    const int reps = quick ? 3 : 31;
    std::vector<double> tFind, tMatch, tShape, tShapeTurned;
    int agree = 0;
    const cv::Mat templ0 = temps[0](kPositionBox);
    for (int i = 0; i < reps; ++i) {
        const int dx = rng.uniform(-20, 21), dy = rng.uniform(-20, 21);
        cv::Mat frame = scene::Moved(pic, dx, dy, 0.0, kPartCentre);
        scene::Expose(frame, rng.uniform(-10.0, 10.0), 3, rng);
        frame.copyTo(work);
        const cv::Mat search = work(sr).clone();

        int x = 0, y = 0;
        double score = 0, angle = 0;
        auto t = Clock::now();
        const bool found = rec.m_FindShape[0].Find(search, 0, x, y, score, angle);
        tFind.push_back(Ms(t));

        cv::Mat result;
        t = Clock::now();
        cv::matchTemplate(search, templ0, result, cv::TM_CCOEFF_NORMED);
        cv::Point loc;
        cv::minMaxLoc(result, nullptr, nullptr, nullptr, &loc);
        tMatch.push_back(Ms(t));
        const int mdx = kPositionBox.x - sr.x - loc.x, mdy = kPositionBox.y - sr.y - loc.y;
        if (found && std::abs((x - sr.x) - mdx) <= 1 && std::abs((y - sr.y) - mdy) <= 1)
            ++agree;

        t = Clock::now();
        rec.ShapeMatch();
        tShape.push_back(Ms(t));

        cv::Mat turned = scene::Moved(pic, dx, dy, rng.uniform(-5.0, 5.0), kPartCentre);
        scene::Expose(turned, 0, 3, rng);
        turned.copyTo(work);
        t = Clock::now();
        rec.ShapeMatch();
        tShapeTurned.push_back(Ms(t));
    }
    const double find = Median(tFind), match = Median(tMatch);
    std::printf("correction: FindShape %.2f ms, cv::matchTemplate %.2f ms: %.1f times faster (target at least 10); same position within 1 px in %d of %d\n",
                find, match, match / find, agree, reps);
    std::printf("correction with the frame written: ShapeMatch %.2f ms shifted, %.2f ms turned (target below 20 ms)\n",
                Median(tShape), Median(tShapeTurned));

    // ------------------------------------------------------------ evaluation speed
    std::vector<double> tRun, tBase;
    const cv::Mat corrected(kH, kW, CV_8UC1, view.m_CorrectedFrame);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
    long long sink = 0;
    for (int i = 0; i < reps; ++i) {
        auto t = Clock::now();
        rec.Run(1);
        tRun.push_back(Ms(t));

        t = Clock::now();
        cv::Mat diff, bin, open, labels, stats, centroids;
        for (const cv::Rect& b : boxes1) {
            cv::absdiff(corrected(b), temps[0](b), diff);
            cv::threshold(diff, bin, 25, 255, cv::THRESH_BINARY);
            cv::morphologyEx(bin, open, cv::MORPH_OPEN, kernel);
            const int n = cv::connectedComponentsWithStats(open, labels, stats, centroids, 8, CV_32S);
            for (int k = 1; k < n; ++k)
                sink += stats.at<int>(k, cv::CC_STAT_AREA);
        }
        tBase.push_back(Ms(t));
    }
    const double run = Median(tRun), base = Median(tBase);
    std::printf("evaluation of 50 Defect regions of 100x100: Run %.2f ms, direct OpenCV %.2f ms: %.2f times (target at most 1.5; below 5 ms)%s\n",
                run, base, run / base, sink < 0 ? "" : "");

    const bool met = misses == 0 && falseAlarms == 0 && worstErr <= 1.0 && match / find >= 10.0 && agree == reps
        && Median(tShapeTurned) < 20.0 && run / base <= 1.5 && run < 5.0;
    std::printf("targets: %s\n", met ? "all met" : "SOME MISSED");

    view.m_Recong = nullptr;
    for (int d = 0; d < gDNum; ++d) {
        delete[] view.m_TempImage[d];  // the pixels belong to temps
        delete[] view.m_TempValid[d];
        delete[] view.m_IgnorePoint[d];
        view.m_TempImage[d] = nullptr;
        view.m_TempValid[d] = nullptr;
        view.m_IgnorePoint[d] = nullptr;
    }
    delete gpWPara;
    gpWPara = nullptr;
    return 0;
}
