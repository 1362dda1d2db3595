// Vision benchmark. Generates a textured 1920x1080 mould picture, trains a
// camera slot's recogniser on it (Position region of 800x500, correction on,
// 50 pixels margin, 10 degrees; three noisy templates; Defect regions A 3,
// B 25, C 100 with the display detail on) and prints:
//   detection: false alarms over OK variants (noise 3, shift up to 20
//   pixels, turn up to 5 degrees) and misses over NG variants (a 12x12 blob of
//   +-40 in a Defect region), with the brightness +-10, and again under a
//   shift's light (offset +-30, gain 0.85..1.15), where a foreign part that
//   fills one region must fail too;
//   correction accuracy over the frame;
//   speed: FindShape against cv::matchTemplate over the same search
//   rectangle, in the middle of the frame and for a large Position region at
//   the right and bottom edges whose part hangs out of the frame; the
//   evaluation of 50 Defect regions against the same OpenCV operations
//   written directly, on a clean frame and on one with a defect in every
//   region, with the absolute medians.
// The quality figures are seeded and deterministic: a missed blob, an alarm
// on an OK variant, a correction worse than 1 px or positions that disagree
// end the program with status 1. Timings are printed, never judged.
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
// The region a user draws first: most of the frame, to its right and bottom edges.
const cv::Rect kEdgeBox(480, 270, 1440, 810);
constexpr int kEdgeDx = 15, kEdgeDy = 9;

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
// correction takes each pixel from against where it truly lies; centre is
// the template's centre, about which both the part and the correction turn.
double MapError(int x, int y, double angle, const cv::Rect& sr, double dx, double dy, double turn,
                cv::Point2d centre = kPartCentre)
{
    const double a = angle * CV_PI / 180.0;
    double e = 0.0;
    for (const cv::Point2d p : {cv::Point2d(0, 0), cv::Point2d(kW - 1, 0), cv::Point2d(0, kH - 1), cv::Point2d(kW - 1, kH - 1), centre}) {
        const cv::Point2d d = p - centre;
        const cv::Point2d q(std::cos(a) * d.x - std::sin(a) * d.y + centre.x - (x - sr.x),
                            std::sin(a) * d.x + std::cos(a) * d.y + centre.y - (y - sr.y));
        const cv::Point2d t = scene::MovedPoint(p, dx, dy, turn, centre);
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
    gDNum = 3;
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
    gpWPara->m_DetectEnable[2] = 1;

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
    // limit is 50); detection 1: 50 Defect regions for the evaluation timing;
    // detection 2: the Position region at the edges.
    CammerSingleton& store = *view.m_LiveSet;
    AddRect(store, view, 0, kPositionBox, RoiAlgorithm::Position, 5, 0, 0);
    const std::vector<cv::Rect> boxes0 = DefectBoxes(49), boxes1 = DefectBoxes(50);
    for (const cv::Rect& b : boxes0)
        AddRect(store, view, 0, b, RoiAlgorithm::Defect, 3, 25, 100);
    for (const cv::Rect& b : boxes1)
        AddRect(store, view, 1, b, RoiAlgorithm::Defect, 3, 25, 100);
    AddRect(store, view, 2, kEdgeBox, RoiAlgorithm::Position, 5, 0, 0);

    auto t0 = Clock::now();
    CammerRecong rec(&store, &view, nullptr);
    const double trainMs = Ms(t0);
    view.m_Recong = &rec;
    const cv::Rect sr = rec.m_SearchRect[0];
    std::printf("vision benchmark (%s), one core\n", quick ? "short form" : "full");
    std::printf("set-up: position template %s, %d levels; search rectangle %dx%d; training the detections %.0f ms\n",
                rec.m_FindShape[0].IsValid() ? "valid" : "NOT VALID", rec.m_FindShape[0].Levels(), sr.width, sr.height, trainMs);

    // ------------------------------------------------------------ detection
    // The sets: OK frames and frames with a 12 x 12 blob of +-40 in a Defect
    // region under the light of one cycle to the next (+-10); then, under the
    // light of a shift (offset +-30 and gain 0.85..1.15, drawn from their own
    // generator), OK frames, a blob brighter than a dark spot or darker than a
    // bright one, and a foreign part of even grey, 40 levels off the region's
    // mean, that fills one region.
    enum class Kind { Ok, Blob, Fill };
    struct Set {
        const char* name;
        Kind kind;
        bool drift;
    };
    struct Figures {
        int misses = 0, falseAlarms = 0, otherNg = 0, smallestNg = 1 << 30, largestOk = 0;
    };
    const int variants = quick ? 10 : 500;
    double worstErr = 0.0, sumErr = 0.0;
    int errCount = 0, frames = 0;
    cv::Mat work(kH, kW, CV_8UC1, view.m_WorkFrame);
    cv::RNG driftRng(2025);
    auto runSet = [&](const Set& set, cv::RNG& g) {
        Figures f;
        for (int i = 0; i < variants; ++i) {
            const double dx = g.uniform(-20.0, 20.0), dy = g.uniform(-20.0, 20.0);
            const double turn = g.uniform(-5.0, 5.0);
            double gain = 1.0, light = 0.0;
            if (set.drift) {
                gain = g.uniform(0.85, 1.15);
                light = g.uniform(-30.0, 30.0);
            } else {
                light = g.uniform(-10.0, 10.0);
            }
            cv::Mat part = pic;
            int region = -1;
            if (set.kind != Kind::Ok) {
                part = pic.clone();
                region = g.uniform(0, int(boxes0.size()));
                const cv::Rect& b = boxes0[std::size_t(region)];
                const double mean = cv::mean(pic(b))[0];
                if (set.kind == Kind::Fill) {
                    scene::Plate(part, b, int(std::lround(mean < 128 ? mean + 40 : mean - 40)));
                } else {
                    const cv::Point at(b.x + g.uniform(0, b.width - 12 + 1), b.y + g.uniform(0, b.height - 12 + 1));
                    const int sign = g.uniform(0, 2) ? 1 : -1;
                    const double local = cv::mean(pic(cv::Rect(at, cv::Size(12, 12))))[0];
                    scene::Blob(part, at, 12, set.drift ? (local < 128 ? 40 : -40) : 40 * sign);
                }
            }
            cv::Mat frame = scene::Moved(part, dx, dy, turn, kPartCentre);
            if (set.drift)
                scene::Lit(frame, gain, light, 3, g);
            else
                scene::Expose(frame, light, 3, g);
            frame.copyTo(work);

            rec.ShapeMatch();
            rec.Run(0);

            int x = 0, y = 0;
            double score = 0, angle = 0;
            const cv::Mat search = work(sr).clone();
            ++frames;
            if (rec.m_FindShape[0].Find(search, 0, x, y, score, angle)) {
                const double e = MapError(x, y, angle, sr, dx, dy, turn);
                worstErr = std::max(worstErr, e);
                sumErr += e;
                ++errCount;
            }
            int ngRegions = 0;
            for (std::size_t r = 1; r <= boxes0.size(); ++r)
                ngRegions += view.m_RoiOk[0][r] ? 0 : 1;
            if (region >= 0) {
                const bool found = !view.m_RoiOk[0][region + 1];
                f.misses += found ? 0 : 1;
                f.smallestNg = std::min(f.smallestNg, view.m_RoiValue[0][region + 1]);
                f.otherNg += ngRegions - (found ? 1 : 0);
            } else {
                f.falseAlarms += view.m_CameraOk ? 0 : 1;
                for (std::size_t r = 1; r <= boxes0.size(); ++r)
                    f.largestOk = std::max(f.largestOk, view.m_RoiValue[0][r]);
                f.otherNg += ngRegions;
            }
        }
        return f;
    };
    const Set sets[] = {
        {"OK, light +-10", Kind::Ok, false},
        {"12x12 blob of +-40, light +-10", Kind::Blob, false},
        {"OK, light +-30 and gain 0.85..1.15", Kind::Ok, true},
        {"12x12 blob against its spot, light +-30 and gain 0.85..1.15", Kind::Blob, true},
        {"a part filling a region, light +-30 and gain 0.85..1.15", Kind::Fill, true},
    };
    int misses = 0, falseAlarms = 0;
    std::printf("detection (Defect limit 100; NG regions without a defect counted apart):\n");
    for (const Set& set : sets) {
        const Figures f = runSet(set, set.drift ? driftRng : rng);
        misses += f.misses;
        falseAlarms += f.falseAlarms;
        if (set.kind == Kind::Ok)
            std::printf("  %-62s %d false alarms in %d, largest area of a region %d (other NG regions %d)\n", set.name, f.falseAlarms,
                        variants, f.largestOk, f.otherNg);
        else
            std::printf("  %-62s %d misses in %d, smallest area of its region %d (other NG regions %d)\n", set.name, f.misses, variants,
                        f.smallestNg, f.otherNg);
    }
    std::printf("correction accuracy: worst %.2f px, mean %.2f px over the frame's corners (found in %d of %d frames)\n",
                worstErr, errCount ? sumErr / errCount : 0.0, errCount, frames);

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

    // ------------------------------------------------------------ correction at the edges
    // The part shifted right and down: a strip of it leaves the frame, and the
    // search rectangle, clipped by the frame, holds no complete copy of it.
    const cv::Rect esr = rec.m_SearchRect[2];
    const cv::Point2d edgeCentre(rec.m_TemplateCenterX[2], rec.m_TemplateCenterY[2]);
    const cv::Mat edgeTempl = temps[std::size_t(2 * gTempNum)](kEdgeBox);
    std::vector<double> tEdgeFind, tEdgeMatch;
    double edgeErr = 0.0, edgeMatchErr = 0.0;
    int edgeFound = 0;
    cv::RNG edgeRng(77);
    for (int i = 0; i < reps; ++i) {
        cv::Mat frame = scene::Moved(pic, kEdgeDx, kEdgeDy, 0.0, kPartCentre);
        scene::Expose(frame, edgeRng.uniform(-10.0, 10.0), 3, edgeRng);
        frame.copyTo(work);
        const cv::Mat search = work(esr).clone();

        int x = 0, y = 0;
        double score = 0, angle = 0;
        auto t = Clock::now();
        const bool found = rec.m_FindShape[2].Find(search, 0, x, y, score, angle);
        tEdgeFind.push_back(Ms(t));
        if (found) {
            ++edgeFound;
            edgeErr = std::max(edgeErr, MapError(x, y, angle, esr, kEdgeDx, kEdgeDy, 0.0, edgeCentre));
        } else {
            edgeErr = 1e9;
        }

        cv::Mat result;
        t = Clock::now();
        cv::matchTemplate(search, edgeTempl, result, cv::TM_CCOEFF_NORMED);
        cv::Point loc;
        cv::minMaxLoc(result, nullptr, nullptr, nullptr, &loc);
        tEdgeMatch.push_back(Ms(t));
        const int mdx = kEdgeBox.x - esr.x - loc.x, mdy = kEdgeBox.y - esr.y - loc.y;
        edgeMatchErr = std::max(edgeMatchErr, double(std::max(std::abs(mdx + kEdgeDx), std::abs(mdy + kEdgeDy))));
    }
    const double edgeFind = Median(tEdgeFind), edgeMatch = Median(tEdgeMatch);
    std::printf("correction at the edges (Position region %dx%d at (%d, %d), part shifted (+%d, +%d) out of the frame, search rectangle %dx%d):\n",
                kEdgeBox.width, kEdgeBox.height, kEdgeBox.x, kEdgeBox.y, kEdgeDx, kEdgeDy, esr.width, esr.height);
    std::printf("  FindShape %.2f ms, found in %d of %d, worst error %.2f px over the frame; cv::matchTemplate %.2f ms, %.0f px off "
                "(it cannot see a part that left its rectangle): %.1f times faster (target at least 10)\n",
                edgeFind, edgeFound, reps, edgeErr, edgeMatch, edgeMatchErr, edgeMatch / edgeFind);

    // ------------------------------------------------------------ evaluation speed
    // Detection 1 on two corrected frames: clean, and with a 12 x 12 blob of
    // +-40 in every region. The direct OpenCV form does what Run does per
    // region: the difference to the template beyond the sensitivity, and for a
    // region that has any, the opening (A 3) into the defect map and the blobs.
    cv::RNG evalRng(99);
    cv::Mat okFrame = pic.clone(), ngFrame;
    scene::Expose(okFrame, 0, 3, evalRng);
    ngFrame = okFrame.clone();
    for (const cv::Rect& b : boxes1)
        scene::Blob(ngFrame, cv::Point(b.x + evalRng.uniform(0, b.width - 12 + 1), b.y + evalRng.uniform(0, b.height - 12 + 1)), 12,
                    evalRng.uniform(0, 2) ? 40 : -40);
    cv::Mat corrected(kH, kW, CV_8UC1, view.m_CorrectedFrame);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
    const cv::Mat templ1(kH, kW, CV_8UC1, view.m_TempImage[1][0]);
    cv::Mat baseMap(kH, kW, CV_8UC1);
    struct EvalFigures {
        double run = 0, base = 0;
        int ngRegions = 0, baseRegions = 0;
    };
    auto evaluate = [&](const cv::Mat& frame) {
        frame.copyTo(corrected);
        std::vector<double> tRun, tBase;
        EvalFigures f;
        for (int i = 0; i < reps; ++i) {
            auto t = Clock::now();
            rec.Run(1);
            tRun.push_back(Ms(t));

            t = Clock::now();
            baseMap.setTo(0);
            cv::Mat diff, bin, labels, stats, centroids;
            int regions = 0;
            for (const cv::Rect& b : boxes1) {
                cv::absdiff(corrected(b), templ1(b), diff);
                cv::threshold(diff, bin, 25, 255, cv::THRESH_BINARY);
                if (cv::countNonZero(bin) == 0)
                    continue;
                cv::Mat window = baseMap(b);
                cv::morphologyEx(bin, window, cv::MORPH_OPEN, kernel);
                const int n = cv::connectedComponentsWithStats(window, labels, stats, centroids, 8, CV_32S);
                int area = 0;
                for (int k = 1; k < n; ++k)
                    area += stats.at<int>(k, cv::CC_STAT_AREA);
                regions += area > 100 ? 1 : 0;
            }
            tBase.push_back(Ms(t));
            f.baseRegions = regions;
        }
        for (std::size_t r = 0; r < boxes1.size(); ++r)
            f.ngRegions += view.m_RoiOk[1][r] ? 0 : 1;
        f.run = Median(tRun);
        f.base = Median(tBase);
        return f;
    };
    const EvalFigures ok = evaluate(okFrame), ng = evaluate(ngFrame);
    std::printf("evaluation of 50 Defect regions of 100x100 (NG regions: Run / direct):\n");
    std::printf("  clean frame:           Run %.2f ms, direct OpenCV %.2f ms: %.2f times (NG %d / %d)\n", ok.run, ok.base,
                ok.run / ok.base, ok.ngRegions, ok.baseRegions);
    std::printf("  a defect in each region: Run %.2f ms, direct OpenCV %.2f ms: %.2f times (NG %d / %d) (target at most 1.5; below 5 ms)\n",
                ng.run, ng.base, ng.run / ng.base, ng.ngRegions, ng.baseRegions);

    // Quality decides the exit status; the speed targets are only reported.
    const int evalMisses = int(boxes1.size()) - ng.ngRegions;
    const bool quality = misses == 0 && falseAlarms == 0 && worstErr <= 1.0 && agree == reps && edgeFound == reps
        && edgeErr <= 1.0 && evalMisses == 0 && ok.ngRegions == 0;
    const bool speed = match / find >= 10.0 && edgeMatch / edgeFind >= 10.0 && Median(tShapeTurned) < 20.0
        && ng.run / ng.base <= 1.5 && ng.run < 5.0;
    std::printf("quality: %s\n", quality ? "all met" : "LOST");
    if (!quality)
        std::printf("  misses %d, false alarms %d, correction %.2f px, positions agree %d of %d, edge case found %d of %d at %.2f px, "
                    "evaluation frame: %d regions missed, %d alarms\n",
                    misses, falseAlarms, worstErr, agree, reps, edgeFound, reps, edgeErr, evalMisses, ok.ngRegions);
    std::printf("speed targets (not judged): %s\n", speed ? "all met" : "some missed");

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
    return quality ? 0 : 1;
}
