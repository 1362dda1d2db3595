/*
 * Trains reference models from a camera's template images and judges each new frame against them.
 * Construction builds a position template, then an inspect mask and region models, for the enabled
 * detections. For each frame ShapeMatch has to run before Run, because it fills the corrected
 * frame that Run reads; Run then writes verdicts, values, rectangles and the defect map into the
 * shared CammerData. RunTest takes a shorter path over the editing copy of the regions and writes
 * into the same result fields. Image buffers are wrapped rather than copied, so the matrices here
 * are mostly windows onto memory owned by CammerData.
 */
#include "engine/cammerrecongnize.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/cammerdata.h"
#include "engine/engineglobals.h"
#include "engine/reconghost.h"

#include <opencv2/imgproc.hpp>

#include <QString>

#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>

namespace {

const WizardPara& Para()
{
    // Default settings stand in while the global ones do not exist, so callers need no null check.
    // The settings are looked up on each call, so a changed value takes effect at the next use.
    static const WizardPara fallback;
    return gpWPara ? *gpWPara : fallback;
}

bool InDetect(int d) { return d >= 0 && d < kRoiDetects; }

// The box {x1, y1, x2, y2} (inclusive) of the shape the region's kind names.
QRect ShapeBox(const CammerSingleton& s, int d, int r)
{
    switch (s.m_Shape[d][r]) {
    case RoiShape::Rect: return s.m_Rect[d][r].ImageRect();
    case RoiShape::Polygon: return s.m_Polygon[d][r].ImageRect();
    case RoiShape::Circle: return s.m_Circle[d][r].ImageRect();
    // An unknown kind yields a null QRect of width 0, which Clip turns into an empty region.
    default: return QRect();
    }
}

// A region's box clipped to the image (and to its mask's extent), with the
// mask cropped by the same offsets; width 0 when nothing is left.
struct Region {
    // In image coordinates and inside the image; the mask below has the same size, so both can be
    // combined pixel by pixel.
    cv::Rect box;
    cv::Mat mask;   // empty when the region has none
};

Region Clip(const QRect& b, const cv::Mat& mask)
{
    Region out;
    // QRect counts both edges: x1 = 10 and x2 = 19 give a width of 10, which is what the half-open
    // cv::Rect expects.
    const cv::Rect box(b.left(), b.top(), b.width(), b.height());
    if (box.width < 1 || box.height < 1)
        return out;
    cv::Rect c = box & cv::Rect(0, 0, gImageW, gImageH);
    // The mask's top left corner lies on the unclipped box, so its extent is placed there before
    // intersecting.
    if (!mask.empty())
        c &= cv::Rect(box.x, box.y, mask.cols, mask.rows);
    if (c.width < 1 || c.height < 1)
        return out;
    out.box = c;
    // The mask is cropped by what the box lost at its left and top. A box from x = -10 to 29 is 40
    // wide and clips to x = 0, width 30; the mask then starts at its column 10. The crop shares
    // pixels with the mask passed in.
    if (!mask.empty())
        out.mask = mask(cv::Rect(c.x - box.x, c.y - box.y, c.width, c.height));
    return out;
}

cv::Mat Plane(unsigned char* data)
{
    // Only a header over the caller's buffer: writes go straight through, the buffer must outlive
    // the matrix, and rows are taken to be gImageW bytes apart without padding. Null gives an
    // empty matrix, which callers test for.
    return data ? cv::Mat(gImageH, gImageW, CV_8UC1, data) : cv::Mat();
}

// One 8-bit channel of a 32-bit frame into the view's conversion buffer.
cv::Mat ToGray(CammerData* w, const unsigned char* frame)
{
    // The conversion buffer exists in colour mode only. There is one per camera, so each
    // conversion overwrites the previous one and every matrix still looking at it.
    if (!w->m_GrayFrame || !frame)
        return cv::Mat();
    if (gisGrayHue)
        RGBA2Gray(w->m_GrayFrame, frame, gImageW, gImageH);
    else
        RGBA2Hue(w->m_GrayFrame, frame, gImageW, gImageH);
    return Plane(w->m_GrayFrame);
}

// Largest filter sizes the region editor offers: the Defect region's A, and
// the general filter sizes and the spot count's A.
constexpr int kMaxDefectFilter = 10;
constexpr int kMaxFilter = 100;

// A stored or restored filter size is not bounded by the editor: a kernel
// larger than the box finds nothing more and costs seconds or gigabytes.
cv::Mat Kernel(int k, int most, cv::Size box)
{
    // The inner max keeps the upper bound at 1 or more, as std::clamp needs low <= high. With k =
    // 25, most = 100 and a box of 12 x 40 the kernel becomes 12 x 12.
    k = std::clamp(k, 1, std::max(1, std::min({most, box.width, box.height})));
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k), cv::Point(-1, -1));
}

// Error value of a region whose evaluation failed inside the image library.
constexpr int kErrorLibrary = -4;

bool IsSpot(int a)
{
    // These algorithms work on grey thresholds alone and need no trained model, which is why
    // RunTest can preview them.
    return a == RoiAlgorithm::SpotDet || a == RoiAlgorithm::BlackSpotArea || a == RoiAlgorithm::WhiteSpotArea
        || a == RoiAlgorithm::WhiteSpotCount;
}

// Pixel selection of the spot algorithms into output (zero-filled, box-sized),
// restricted to mask; returns the opening's kernel.
cv::Mat SelectSpots(int algorithm, int a, int b, const cv::Mat& image, const cv::Mat& mask, cv::Mat& output)
{
    int lo = 0, hi = 255;
    if (algorithm == RoiAlgorithm::SpotDet) {
        // SpotDet packs two grey bounds into the low bytes of A, in either order: A = 0x50C8 gives
        // 200 and 80, so greys 80 to 200 are selected, both ends included.
        const int g0 = a & 0xFF, g1 = (a >> 8) & 0xFF;
        lo = std::min(g0, g1);
        hi = std::max(g0, g1);
    } else if (algorithm == RoiAlgorithm::BlackSpotArea) {
        // Black spots are the greys from 0 to B, white spots those from B to 255; B itself counts
        // in both cases.
        hi = b & 0xFF;
    } else {
        lo = b & 0xFF;
    }
    cv::inRange(image, cv::Scalar(lo), cv::Scalar(hi), output);
    cv::bitwise_and(output, mask, output);
    // The area algorithms leave the selection as it is and only name the kernel for the caller's
    // opening.
    if (algorithm != RoiAlgorithm::WhiteSpotCount)
        return Kernel(Para().m_MinSpot, kMaxFilter, image.size());
    // For counting, the closing joins fragments that lie close together, so that a broken spot
    // counts once. The caller then opens with the same kernel, which removes specks smaller than
    // it.
    const cv::Mat k = Kernel(a, kMaxFilter, image.size());
    cv::morphologyEx(output, output, cv::MORPH_CLOSE, k, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
    return k;
}

}  // namespace

CammerRecong::CammerRecong(CammerSingleton* store, CammerData* widget, RecongHost* host)
    : m_Store(store)
    , m_Widget(widget)
    , m_Host(host)
{
    // Detections that are disabled now get no template, models or inspect mask. Enabling one later
    // takes a call of CreateShape and VarTrain for it.
    for (int d = 0; d < kRoiDetects; ++d) {
        m_SearchRect[d] = cv::Rect(0, 0, 0, 0);
        m_FindShape[d].Clear();
        if (Para().m_DetectEnable[d]) {
            CreateShape(d);
            VarTrain(d);
        }
    }
}

void CammerRecong::CreateShape(int d)
{
    if (!InDetect(d) || !m_Store || !m_Widget)
        return;
    m_Widget->LoadDetections();   // d may have come into use since the start
    const WizardPara& p = Para();
    // Returns before anything is cleared, so an earlier template and search rectangle stay.
    // ShapeMatch tests the same two settings and does not use them meanwhile.
    if (p.m_EnableCorrect == -1 || gisColor)
        return;

    cv::Rect box;
    cv::Mat mask;
    int param = 5;
    for (int r = 0; r < std::clamp(m_Store->m_RoiCount[d], 0, kMaxRoi); ++r) {
        if (m_Store->m_Algorithm[d][r] != RoiAlgorithm::Position)
            continue;
        // Only the first Position region counts; without a box the default one is used.
        const Region g = Clip(ShapeBox(*m_Store, d, r), m_Widget->m_LiveMask[d][r]);
        if (g.box.width > 0) {
            box = g.box;
            mask = g.mask;
            param = m_Store->m_ParamA[d][r];
        }
        break;
    }
    // Reached without a Position region and also when its box lies wholly outside the image. For
    // 640 x 480 the default is x 160, y 120, 480 x 360, touching the right and bottom edges, with
    // its centre at (400, 300).
    if (box.width < 1) {
        box = cv::Rect(gImageW / 4, gImageH / 4, (3 * gImageW) / 4, (3 * gImageH) / 4);
        mask = cv::Mat(box.height, box.width, CV_8UC1, cv::Scalar(255));
        param = 5;
    }
    m_TemplateCenterX[d] = box.x + box.width / 2;
    m_TemplateCenterY[d] = box.y + box.height / 2;

    // A range of 0 means no rotation. ShapeMatch applies the same 1 to 180 test when it chooses
    // between turning and shifting the frame, so the two conditions must change together.
    const int range = (p.m_RotateAngle >= 1 && p.m_RotateAngle <= 180) ? p.m_RotateAngle : 0;
    unsigned char* t0 = m_Widget->m_TempImage[d] ? m_Widget->m_TempImage[d][0] : nullptr;
    const cv::Rect inImage = box & cv::Rect(0, 0, gImageW, gImageH);
    m_FindShape[d].Clear();
    // Taking a box that leaves the image would throw. When template 0 has no buffer the shape
    // stays cleared, and ShapeMatch passes frames on uncorrected.
    if (t0 && inImage == box) {
        try {
            m_FindShape[d].CreateShape(Plane(t0)(box), 0.0, 0, range, m_TemplateCenterX[d], m_TemplateCenterY[d], false,
                                       255, mask, param, 0);
        } catch (const std::exception& e) {
            LOG(WARNING) << "camera " << m_Widget->m_CamIndex << " detection " << d << ": no position template: " << e.what();
            m_FindShape[d].Clear();
        }
    }

    // The search area is the box grown by the largest allowed offset and cut at the image edges.
    // With an offset of 50 the default box in 640 x 480 becomes x 110, y 70, 530 x 410. An empty
    // result is stored as zeros, which ShapeMatch takes as no search.
    const int m = p.m_MaxOffset;
    const int left = std::max(box.x - m, 0), top = std::max(box.y - m, 0);
    const int right = std::min(box.x + box.width + m, gImageW), bottom = std::min(box.y + box.height + m, gImageH);
    if (right - left < 1 || bottom - top < 1)
        m_SearchRect[d] = cv::Rect(0, 0, 0, 0);
    else
        m_SearchRect[d] = cv::Rect(left, top, right - left, bottom - top);
}

// A deferred report runs after its caller has returned, so it must capture what it needs by value
// and not by reference to locals.
void CammerRecong::Report(std::function<void()> what)
{
    if (m_Deferred)
        m_Reports.push_back(std::move(what));
    else
        what();
}

void CammerRecong::Flush()
{
    std::vector<std::function<void()>> reports;
    // Swapping the list out first means that a report which itself calls Report appends to a fresh
    // list and does not disturb this loop. While still deferred, such an entry waits for the next
    // Flush.
    reports.swap(m_Reports);
    for (auto& r : reports)
        r();
}

void CammerRecong::ShapeMatch()
{
    if (!m_Widget || !m_Widget->m_WorkFrame || !m_Widget->m_CorrectedFrame)
        return;
    const int d = m_Host ? std::clamp(m_Host->CurrentDetect(), 0, kRoiDetects - 1) : 0;
    const WizardPara& p = Para();
    const cv::Rect sr = m_SearchRect[d];
    // The last test requires the search rectangle to lie wholly inside the image as it is sized
    // now, since the geometry globals are read afresh on each call.
    if (p.m_EnableCorrect != -1 && m_FindShape[d].IsValid() && !gisColor && sr.width > 0 && sr.height > 0
        && (sr & cv::Rect(0, 0, gImageW, gImageH)) == sr) {
        const cv::Mat work = Plane(m_Widget->m_WorkFrame);
        cv::Mat corrected = Plane(m_Widget->m_CorrectedFrame);
        try {
            // copyTo reuses the member's memory while the rectangle keeps its size, so there is no
            // allocation per frame.
            work(sr).copyTo(m_SearchImage);
            int x = 0, y = 0;
            double score = 0.0, angle = 0.0;
            if (m_FindShape[d].Find(m_SearchImage, 0, x, y, score, angle)) {
                const int dx = x - sr.x, dy = y - sr.y;
                if (p.m_RotateAngle >= 1 && p.m_RotateAngle <= 180)
                    TransformImage(work, corrected, cv::Point(dx, dy), cv::Point(m_TemplateCenterX[d], m_TemplateCenterY[d]),
                                   angle);
                else
                    MoveImage(work, corrected, dx, dy);
                return;
            }
        } catch (const std::exception& e) {
            Report([cam = m_Widget->m_CamIndex, d, what = std::string(e.what())] {
                LOG(WARNING) << "camera " << cam << " detection " << d << ": not corrected: " << what;
            });
        }
    }
    // Each path without a successful match ends here, including an exception halfway through the
    // correction, so Run gets a whole frame in any case. The copy covers gColorLen bytes and
    // therefore serves colour frames too.
    std::memcpy(m_Widget->m_CorrectedFrame, m_Widget->m_WorkFrame, std::size_t(std::max(0, gColorLen)));
}

void CammerRecong::VarTrain(int d)
{
    if (!InDetect(d) || !m_Store || !m_Widget)
        return;
    m_Widget->LoadDetections();
    // All regions are cleared, not just those in use, so a removed region or one with a changed
    // algorithm keeps no old model.
    for (int r = 0; r < kMaxRoi; ++r) {
        m_GrayMatch[d][r].Clear();
        m_Surf[d][r].Clear();
    }
    m_Light[d].Clear();

    // While it is being built the mask has the sense of the ignore map, 255 meaning not inspected.
    // The inversion at the end turns that into 255 for inspected, the form in which the other
    // methods combine it with region masks.
    cv::Mat& inspect = m_InspectMask[d];
    inspect.create(gImageH, gImageW, CV_8UC1);
    if (m_Widget->m_IgnorePoint[d])
        Plane(m_Widget->m_IgnorePoint[d]).copyTo(inspect);
    else
        inspect.setTo(0);

    const int count = std::clamp(m_Store->m_RoiCount[d], 0, kMaxRoi);
    for (int r = 0; r < count; ++r) {
        if (m_Store->m_Algorithm[d][r] != RoiAlgorithm::IgnoreArea)
            continue;
        const Region g = Clip(ShapeBox(*m_Store, d, r), m_Widget->m_LiveMask[d][r]);
        if (g.box.width > 0 && !g.mask.empty())
            g.mask.copyTo(inspect(g.box));
    }
    cv::bitwise_not(inspect, inspect);

    try {
        TrainModels(d, count);
    } catch (const std::exception& e) {
        LOG(WARNING) << "camera " << m_Widget->m_CamIndex << " detection " << d << ": models not trained: " << e.what();
        // A failure can leave some models trained and others not, so all of them are dropped
        // together. The inspect mask is finished by then and stays, so the spot algorithms go on
        // working.
        for (int r = 0; r < kMaxRoi; ++r) {
            m_GrayMatch[d][r].Clear();
            m_Surf[d][r].Clear();
        }
        m_Light[d].Clear();
    }
}

void CammerRecong::TrainModels(int d, int count)
{
    const WizardPara& p = Para();
    const cv::Mat& inspect = m_InspectMask[d];
    // Create the models, then add each template to all of them, so that in
    // colour mode every template is converted once.
    struct Model { int r; cv::Rect box; bool defect; };
    // Holds just the regions whose model was created; the loops over templates and the final
    // training go through this list and never touch the others.
    std::vector<Model> models;
    for (int r = 0; r < count; ++r) {
        const int a = m_Store->m_Algorithm[d][r];
        if (a != RoiAlgorithm::Defect && a != RoiAlgorithm::Similarity)
            continue;
        const Region g = Clip(ShapeBox(*m_Store, d, r), m_Widget->m_LiveMask[d][r]);
        if (g.box.width < 1 || g.mask.empty())
            continue;
        // A region the library cannot take gets no model; the others still do.
        try {
            cv::Mat train;
            // A model learns only pixels that are inside the shape and not ignored. Run relies on
            // this and applies no further mask to Defect and Similarity regions.
            cv::bitwise_and(inspect(g.box), g.mask, train);
            if (a == RoiAlgorithm::Defect)
                m_GrayMatch[d][r].Create(g.box.width, g.box.height, train, 0);
            else
                m_Surf[d][r].Create(g.box.width, g.box.height, train.clone());
        } catch (const std::exception& e) {
            LOG(WARNING) << "camera " << m_Widget->m_CamIndex << " detection " << d << " region " << r << ": no model: " << e.what();
            continue;
        }
        models.push_back({r, g.box, a == RoiAlgorithm::Defect});
    }
    if (models.empty())
        return;
    const bool defects = std::any_of(models.begin(), models.end(), [](const Model& m) { return m.defect; });
    // The light reference covers the whole image, not one region, and is built only when a Defect
    // model will use it.
    if (defects)
        m_Light[d].Create(gImageW, gImageH, inspect);

    int added = 0;
    // Valid slots need not be adjacent, so the loop searches for flags until it has met
    // m_TempCount of them. With flags at slots 0, 3 and 7 and a count of 2, slots 0 and 3 are
    // used.
    for (int t = 0; t < gTempNum && m_Widget->m_TempImage[d] && m_Widget->m_TempValid[d]; ++t) {
        if (!m_Widget->m_TempValid[d][t])
            continue;
        ++added;
        // In colour mode all templates pass through the one conversion buffer, so each must be
        // handed to every model before the next is converted. The clone given to the similarity
        // model has its own pixels and is unaffected by that.
        const cv::Mat image = gisColor ? ToGray(m_Widget, m_Widget->m_TempImage[d][t]) : Plane(m_Widget->m_TempImage[d][t]);
        if (!image.empty()) {
            if (defects)
                m_Light[d].AddTemp(image);
            for (const Model& m : models) {
                const cv::Mat sub = image(m.box);
                if (m.defect)
                    m_GrayMatch[d][m.r].AddTemp(sub);
                else
                    m_Surf[d][m.r].AddTemp(sub.clone(), 1, 50, m_Store->m_ParamB[d][m.r]);
            }
        }
        if (added >= m_Widget->m_TempCount[d])
            break;
    }
    // Training comes last because it needs all templates added.
    for (const Model& m : models) {
        if (m.defect)
            m_GrayMatch[d][m.r].Train(m_Store->m_ParamB[d][m.r], p.m_DifferenceMultiplier, 100);
        else
            m_Surf[d][m.r].Train(0, 0, 0, 0);
    }
    if (defects)
        m_Light[d].Train();
}

void CammerRecong::Run(int d)
{
    if (!InDetect(d) || !m_Store || !m_Widget || !m_Widget->m_CorrectedFrame || !m_Widget->m_DefectMap)
        return;
    const WizardPara& p = Para();
    CammerData* w = m_Widget;
    const int count = std::clamp(m_Store->m_RoiCount[d], 0, kMaxRoi);
    // Verdicts start as good and are only ever lowered below, so one bad region is enough to fail
    // the camera.
    w->m_CameraOk = true;
    for (int r = 0; r < count; ++r)
        w->m_RoiOk[d][r] = true;

    const cv::Mat image = gisColor ? ToGray(w, w->m_CorrectedFrame) : Plane(w->m_CorrectedFrame);
    std::memset(w->m_DefectMap, 0, std::size_t(std::max(0, gImageLen)));
    // A window over the map just cleared: what the regions write into it is the stored defect map
    // itself.
    const cv::Mat defects = Plane(w->m_DefectMap);
    const bool collect = m_Host && m_Host->TriggerSource() != 0 && p.m_UseCntNet != 0;
    // The light of the whole scene, for the Defect models to take out.
    const LightChange light = m_Light[d].Measure(image);

    for (int r = 0; r < count; ++r) {
        const int alg = m_Store->m_Algorithm[d][r];
        // These two kinds steer the mask and the position correction and are not judged; zeros
        // remove any result left from an earlier algorithm.
        if (alg == RoiAlgorithm::IgnoreArea || alg == RoiAlgorithm::Position) {
            w->m_RoiValue[d][r] = 0;
            w->m_DefectRects[d][r][0][0] = 0;
            continue;
        }
        const cv::Mat& roiMask = w->m_LiveMask[d][r];
        const Region g = Clip(ShapeBox(*m_Store, d, r), roiMask);
        // Fails the whole camera and, with a host, records the reason. Camera 1, detection 0,
        // error -3 reads "REG RUN ERROR = 1, 0, -3". The text is built at once, so a deferred
        // report does not depend on this loop's variables.
        auto fail = [&](int error) {
            w->m_CameraOk = false;
            if (RecongHost* h = m_Host)
                Report([h, text = QStringLiteral("REG RUN ERROR = %1, %2, %3").arg(w->m_CamIndex).arg(d).arg(error)] {
                    h->InsertRecord(text);
                });
        };
        // The checks run from cause to effect: -1 the region has no mask, -2 the detection has no
        // inspect mask because VarTrain has not run for it, -3 nothing of the box is left in the
        // image or there is no image.
        if (roiMask.rows == 0 || roiMask.cols == 0) {
            fail(-1);
            continue;
        }
        if (m_InspectMask[d].rows == 0 || m_InspectMask[d].cols == 0) {
            fail(-2);
            continue;
        }
        if (g.box.width < 1 || g.box.height < 1 || image.empty()) {
            fail(-3);
            continue;
        }

        const cv::Rect& box = g.box;
        const int A = m_Store->m_ParamA[d][r], B = m_Store->m_ParamB[d][r], C = m_Store->m_ParamC[d][r];
        int score = 0;
        CBlobResult blobs;
        try {
            const cv::Mat sub = image(box);
            cv::Mat output(box.size(), CV_8UC1, cv::Scalar(0));
            // A 1 x 1 kernel makes the opening below change nothing; Similarity keeps it, the
            // other algorithms replace it.
            cv::Mat kernel = Kernel(1, 1, box.size());
            if (alg == RoiAlgorithm::Defect) {
                // With detail display on, the region's own A sets the filter size, otherwise the
                // general minimum size does. The area limit further down follows the same switch.
                kernel = p.m_EnableDisplayDetail ? Kernel(A, kMaxDefectFilter, box.size()) : Kernel(p.m_MinimumSize, kMaxFilter, box.size());
                if (m_GrayMatch[d][r].IsValid())
                    m_GrayMatch[d][r].Match(sub, output, light);
            } else if (alg == RoiAlgorithm::Similarity) {
                if (m_Surf[d][r].IsValid())
                    score = static_cast<int>(m_Surf[d][r].Match(sub.clone(), output));
            } else if (IsSpot(alg)) {
                // The models hold their training mask; only the spot selection needs it here.
                cv::Mat mask;
                cv::bitwise_and(m_InspectMask[d](box), g.mask, mask);
                kernel = SelectSpots(alg, A, B, sub, mask, output);
            }
            // A clean output opens to a clean result: no morphology, no blobs.
            cv::Mat defectWindow = defects(box);
            if (cv::countNonZero(output) > 0) {
                cv::morphologyEx(output, defectWindow, cv::MORPH_OPEN, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                                 cv::morphologyDefaultBorderValue());
                blobs = CBlobResult(defectWindow, cv::Mat(), 0);
            } else {
                defectWindow.setTo(0);  // over an earlier region's box too
            }
        } catch (const std::exception& e) {
            Report([cam = w->m_CamIndex, d, r, what = std::string(e.what())] {
                LOG(WARNING) << "camera " << cam << " detection " << d << " region " << r << ": " << what;
            });
            // Removes whatever was written into the map before the exception, so no half-finished
            // result is displayed.
            defects(box).setTo(0);
            fail(kErrorLibrary);
            continue;
        }

        int value = 0, n = 0;
        for (int i = 0; i < blobs.GetNumBlobs(); ++i) {
            const CBlob* b = blobs.GetBlob(i);
            // The sum is cut to a whole number after every blob: two areas of 10.5 give 10 and
            // then 20, not 21.
            value = static_cast<int>(b->Area() + value);
            // The value sums all blobs, but the count stops at 100 and the rectangles at 99, since
            // entry 0 of the 100 holds their number. With 120 blobs n is 100 and 99 rectangles are
            // stored.
            if (i < 100)
                ++n;
            if (i < 99) {
                const cv::Rect bb = b->GetBoundingBox();
                int* e = w->m_DefectRects[d][r][i + 1];
                e[0] = box.x + bb.x;
                e[1] = box.y + bb.y;
                // Right and bottom lie one past the last pixel: a blob at x = 5, 3 wide, in a box
                // starting at 100 gives left 105 and right 108.
                e[2] = box.x + bb.x + bb.width;
                e[3] = box.y + bb.y + bb.height;
            }
        }
        w->m_DefectRects[d][r][0][0] = std::min(n, 99);

        bool ng = false;
        int preMin = 0, preMax = C;
        switch (alg) {
        case RoiAlgorithm::Defect: {
            const int t = p.m_EnableDisplayDetail ? C : p.m_MinimumArea;
            // When the templates show bad parts the test turns round, and too little difference is
            // the fault. With a limit of 50 a value of 30 is then bad, while with good templates
            // it passes; exactly 50 passes either way.
            ng = p.m_TemplateIsNg ? value < t : value > t;
            break;
        }
        case RoiAlgorithm::SpotDet:
            // B and C are both still good; only values outside that range fail.
            ng = value < B || value > C;
            preMin = B;
            break;
        case RoiAlgorithm::BlackSpotArea:
        case RoiAlgorithm::WhiteSpotArea:
            ng = value > C;
            break;
        case RoiAlgorithm::WhiteSpotCount:
            // Replaces the summed area by the number of spots, which is then what is stored and
            // compared.
            value = n;
            ng = value > C;
            break;
        case RoiAlgorithm::Similarity:
            value = score;
            ng = score < B;
            preMin = B;
            // A similarity has only a lower limit; -1 takes the place of the upper one in the
            // collected record.
            preMax = -1;
            break;
        default:
            break;
        }
        w->m_RoiValue[d][r] = value;
        if (ng) {
            w->m_CameraOk = false;
            w->m_RoiOk[d][r] = false;
        }
        if (collect) {
            const param_roi item{w->m_CamIndex, d, r, alg, value, preMin, preMax, ng ? 0 : int(w->m_CameraOk)};
            // The list is global, so the append goes through Report and waits for Flush while
            // views are evaluated side by side.
            Report([item] { g_listParamROI.append(item); });
        }
    }
}

void CammerRecong::RunTest(int d, int r)
{
    if (!InDetect(d) || !m_Widget || !m_Widget->m_EditSet || !m_Widget->m_DefectMap)
        return;
    CammerData* w = m_Widget;
    cv::Mat image;
    // In colour mode the preview uses whatever the conversion buffer holds at the moment; it
    // converts nothing itself.
    if (gisColor)
        image = Plane(w->m_GrayFrame);
    else if (w->m_TempImage[d] && w->m_TempIndex >= 0 && w->m_TempIndex < gTempNum
             && w->m_TempImage[d][w->m_TempIndex])
        image = Plane(w->m_TempImage[d][w->m_TempIndex]);
    // Cleared before the region is checked, so an invalid index also wipes the previous preview
    // from the map.
    std::memset(w->m_DefectMap, 0, std::size_t(std::max(0, gImageLen)));

    const CammerSingleton& edit = *w->m_EditSet;
    if (r < 0 || r >= std::min(edit.m_RoiCount[d], kMaxRoi))
        return;
    const int alg = edit.m_Algorithm[d][r];
    if (!IsSpot(alg)) {
        // Other algorithms have no preview; their old result is zeroed so that it is not taken for
        // one.
        w->m_RoiValue[d][r] = 0;
        w->m_DefectRects[d][r][0][0] = 0;
        w->ResultsChanged();
        return;
    }
    const Region g = Clip(ShapeBox(edit, d, r), w->m_EditMask[d][r]);
    if (g.box.width < 1 || g.box.height < 1 || g.mask.empty() || image.empty())
        return;

    // The opening goes into a separate matrix and reaches the map only on success, so a failed
    // preview leaves the map black.
    cv::Mat result(g.box.size(), CV_8UC1, cv::Scalar(0));
    try {
        // Without a trained inspect mask every pixel of the shape counts.
        cv::Mat mask;
        if (m_InspectMask[d].empty())
            mask = g.mask.clone();
        else
            cv::bitwise_and(m_InspectMask[d](g.box), g.mask, mask);
        cv::Mat output(g.box.size(), CV_8UC1, cv::Scalar(0));
        const cv::Mat k = SelectSpots(alg, edit.m_ParamA[d][r], edit.m_ParamB[d][r], image(g.box), mask, output);
        cv::morphologyEx(output, result, cv::MORPH_OPEN, k, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                         cv::morphologyDefaultBorderValue());
    } catch (const std::exception& e) {
        LOG(WARNING) << "camera " << w->m_CamIndex << " preview of detection " << d << " region " << r << ": " << e.what();
        // The error code stands in place of a value, since a preview sets no verdict and writes no
        // error record.
        w->m_RoiValue[d][r] = kErrorLibrary;
        w->ResultsChanged();
        return;
    }
    result.copyTo(Plane(w->m_DefectMap)(g.box));

    int value = 0;
    CBlobResult blobs(result, cv::Mat(), 0);
    if (alg == RoiAlgorithm::WhiteSpotCount) {
        value = blobs.GetNumBlobs();
    } else {
        for (int i = 0; i < blobs.GetNumBlobs(); ++i)
            value = static_cast<int>(blobs.GetBlob(i)->Area() + value);
    }
    w->m_RoiValue[d][r] = value;
    // Set only after a completed preview; the early returns leave the flag as it was.
    w->m_TestShown = true;
    w->ResultsChanged();
}
