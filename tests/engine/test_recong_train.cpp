// The recogniser's training: the inspect mask from the ignore map and the
// IgnoreArea regions, and which templates the region models learn.

#include "recong_rig.h"

namespace {

using rig::View;

// Trains a View, then either reads the masks and models directly or judges a painted frame with
// ShapeMatch and Run. m_EnableDisplayDetail is 1 so that a Defect region filters by its own A, not
// by the general m_MinimumSize.
class RecongTrain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig::Reset();
        gpWPara->m_EnableCorrect = -1;
        gpWPara->m_DetectEnable[0] = 1;
        gpWPara->m_MinSpot = 1;
        gpWPara->m_EnableDisplayDetail = 1;
    }
};

// Tests pixel centres against a centre on a pixel corner. For centre (50, 45) and radius 20, row
// 45 runs from column 30 (19.5 away) to 69, one short of the 41-wide box, whose column 70 stays
// outside the disc.
cv::Mat Disc(cv::Size s, cv::Point c, int r)
{
    cv::Mat m(s, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if ((x + 0.5 - c.x) * (x + 0.5 - c.x) + (y + 0.5 - c.y) * (y + 0.5 - c.y) <= double(r) * r)
                m.at<uchar>(y, x) = 255;
    return m;
}

TEST_F(RecongTrain, TheInspectMaskComesFromTheIgnoreMapAndTheIgnoreAreas)
{
    const cv::Size size(120, 90);
    // Ignore map: a marked block that the circle covers and overhangs.
    cv::Mat marked(size, CV_8UC1, cv::Scalar(0));
    marked(cv::Rect(20, 20, 60, 50)).setTo(255);
    const cv::Rect rectBox(40, 10, 30, 30);
    const cv::Point circleCentre(50, 45);
    const int radius = 20;
    const cv::Rect circleBox(30, 25, 41, 41);
    const cv::Mat inCircle = Disc(size, circleCentre + cv::Point(0, 0), radius) & [&] {
        cv::Mat b(size, CV_8UC1, cv::Scalar(0));
        b(circleBox).setTo(255);
        return b;
    }();

    struct Case {
        const char* name;
        bool map;
        std::vector<int> order;  // 0 the rectangle, 1 the circle
    };
    // Later regions overwrite earlier ones. Pixel (68, 26) lies in the rectangle and in the
    // circle's box, but 18.5 off the centre both ways, so outside the disc: it is inspected when
    // the circle comes last and ignored when the rectangle does.
    const Case cases[] = {
        {"nothing ignored", false, {}},
        {"the map only", true, {}},
        {"a circle over marks: corners of its box inspected again", true, {1}},
        {"rectangle then circle: the circle decides the overlap", false, {0, 1}},
        {"circle then rectangle: the rectangle decides the overlap", false, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(size.width, size.height, 1);
        v.SetTemp(0, 0, cv::Mat(size, CV_8UC1, cv::Scalar(90)));
        if (c.map)
            marked.copyTo(v.Ignore(0));
        cv::Mat ignored = c.map ? marked.clone() : cv::Mat(size, CV_8UC1, cv::Scalar(0));
        for (int k : c.order) {
            if (k == 0) {
                v.AddRect(0, RoiAlgorithm::IgnoreArea, rectBox);
                ignored(rectBox).setTo(255);
            } else {
                v.AddCircle(0, RoiAlgorithm::IgnoreArea, circleCentre, radius);
                // A circle rewrites its whole box: first everything is inspected again, then the
                // disc is ignored. Setting the disc alone would keep earlier marks in the corners.
                ignored(circleBox).setTo(0);
                ignored.setTo(255, inCircle);
            }
        }
        CammerRecong& rec = v.Train();
        // Stops on a wrong size, since the comparison below throws on matrices of different sizes.
        ASSERT_EQ(rec.m_InspectMask[0].size(), size);
        // The mask is 255 where inspected and 0 where ignored, and is compared by exact value.
        EXPECT_EQ(cv::countNonZero(rec.m_InspectMask[0] != (255 - ignored)), 0);
    }
}

TEST_F(RecongTrain, IgnoredPixelsAreNeitherLearntNorInspected)
{
    View v(100, 80, 1);
    v.SetTemp(0, 0, cv::Mat(80, 100, CV_8UC1, cv::Scalar(60)));
    // Must precede Train, which builds the inspect mask from this map. Both regions straddle
    // column 50, so either blob lies inside both boxes and only the mask decides the result.
    v.Ignore(0)(cv::Rect(0, 0, 50, 80)).setTo(255);
    const int defect = v.AddRect(0, RoiAlgorithm::Defect, {10, 10, 80, 60}, 1, 25, 0);
    const int spots = v.AddRect(0, RoiAlgorithm::WhiteSpotArea, {10, 10, 80, 60}, 0, 200, 0);
    v.Train();
    struct Case {
        cv::Rect blob;
        bool ok;
    };
    const Case cases[] = {{{20, 20, 10, 10}, true}, {{60, 20, 10, 10}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blob.x);
        // The View is trained once for both cases, so the whole frame is repainted to remove the
        // previous blob.
        v.Work().setTo(60);
        v.Work()(c.blob).setTo(250);
        // ShapeMatch goes first: it brings the Work() frame to Corrected(), as the colour test
        // below checks, before Run judges the regions.
        v.rec->ShapeMatch();
        v.rec->Run(0);
        EXPECT_EQ(v.v->m_RoiOk[0][defect], c.ok);
        EXPECT_EQ(v.v->m_RoiOk[0][spots], c.ok);
        EXPECT_EQ(v.v->m_RoiValue[0][spots], c.ok ? 0 : 100);
    }
}

// Slots are taken in rising order until the count is reached. With 100 and 140 learnt and a B of
// 25, a patch of 160 is 20 above the range and passes; 200 is 60 above and fails with all its 20 *
// 20 = 400 pixels.
TEST_F(RecongTrain, TheModelsLearnTheTemplatesInUseUpToTheirCount)
{
    // Flat templates of 100 (slot 0), 140 (slot 3) and 200 (slot 7); the frame
    // has a patch of p: p passes when it lies within the learnt range.
    struct Case {
        const char* name;
        std::vector<int> inUse;
        int count;
        int background;  // the learnt templates' mean: no light change
        int patch;
        bool ok;
    };
    const Case cases[] = {
        {"slots 0, 3, 7 with a count of 2: 0 and 3 learnt", {0, 3, 7}, 2, 120, 160, true},
        {"slots 0, 3, 7 with a count of 2: 7 not learnt", {0, 3, 7}, 2, 120, 200, false},
        {"slots 0, 3, 7 with a count of 3", {0, 3, 7}, 3, 147, 200, true},
        {"a count of 0 with slot 0 in use: slot 0 learnt", {0}, 0, 100, 110, true},
        {"a count of 0 with slot 0 in use: only slot 0", {0}, 0, 100, 160, false},
    };
    // Indexed by slot; only entries 0, 3 and 7 are read.
    const int grey[10] = {100, 0, 0, 140, 0, 0, 0, 200, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(120, 90, 10);
        for (int t : c.inUse)
            v.SetTemp(0, t, cv::Mat(90, 120, CV_8UC1, cv::Scalar(grey[t])));
        // Set after the templates are stored and before Train, so that the case's count is the one
        // that limits learning.
        v.v->m_TempCount[0] = c.count;
        const int r = v.AddRect(0, RoiAlgorithm::Defect, {10, 10, 100, 70}, 1, 25, 0);
        v.Train();
        v.Work().setTo(c.background);
        v.Work()(cv::Rect(40, 30, 20, 20)).setTo(c.patch);
        v.rec->ShapeMatch();
        v.rec->Run(0);
        EXPECT_EQ(v.v->m_RoiOk[0][r], c.ok);
        EXPECT_EQ(v.v->m_RoiValue[0][r], c.ok ? 0 : 400);
    }
}

TEST_F(RecongTrain, InColourTheModelsLearnTheGreyOrTheHueChannel)
{
    // A red part; the frame has a green patch of the same grey level.
    struct Case {
        int grayHue;
        bool ok;
    };
    // With the usual weights, red 255 gives grey 76 and green 131 gives 77, so the patch vanishes
    // in grey (1). In hue (0) the colours are a third of the circle apart and all 100 pixels
    // differ.
    const Case cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grayHue);
        View v(80, 60, 2, true, c.grayHue);
        const cv::Mat red(60, 80, CV_8UC4, cv::Scalar(0, 0, 255, 255));
        v.SetTemp(0, 1, red);
        v.v->m_TempValid[0][0] = 0;  // slot 0 empty: the walk goes on to slot 1
        // The count is of templates learnt, not of slots visited: with 1, slot 1 is still reached
        // past the empty slot 0.
        v.v->m_TempCount[0] = 1;
        const int r = v.AddRect(0, RoiAlgorithm::Defect, {5, 5, 70, 50}, 1, 25, 0);
        v.Train();
        ASSERT_TRUE(v.rec->m_GrayMatch[0][r].IsValid());
        red.copyTo(v.Work());
        v.Work()(cv::Rect(20, 20, 10, 10)).setTo(cv::Scalar(0, 131, 0, 255));
        v.rec->ShapeMatch();
        // countNonZero takes a single channel, so both pictures are reshaped to one, which
        // compares all four channels.
        EXPECT_EQ(cv::countNonZero(v.Corrected().reshape(1) != v.Work().reshape(1)), 0);
        v.rec->Run(0);
        EXPECT_EQ(v.v->m_RoiOk[0][r], c.ok);
        EXPECT_EQ(v.v->m_RoiValue[0][r], c.ok ? 0 : 100);
    }
}

TEST_F(RecongTrain, AChangedAlgorithmLosesItsModelAndAnEmptyBoxGetsNone)
{
    View v(100, 80, 1);
    v.SetTemp(0, 0, rig::Textured(100, 80));
    const int a = v.AddRect(0, RoiAlgorithm::Defect, {10, 10, 40, 40});
    const int b = v.AddRect(0, RoiAlgorithm::Similarity, {50, 10, 40, 40}, 0, 80);
    // Widened only while the box at column 200 is added. Back at 100, before Train, that box lies
    // wholly outside the picture and leaves nothing to learn.
    gImageW = 300;
    const int outside = v.AddRect(0, RoiAlgorithm::Defect, {200, 10, 40, 40});
    gImageW = 100;
    CammerRecong& rec = v.Train();
    EXPECT_TRUE(rec.m_GrayMatch[0][a].IsValid());
    EXPECT_TRUE(rec.m_Surf[0][b].IsValid());
    EXPECT_FALSE(rec.m_GrayMatch[0][outside].IsValid());
    // The second training runs on the object that still holds the first models. Region a turns
    // into a type without a grey model; region b must drop its m_Surf entry and gain a grey model
    // in the same pass.
    v.Live().m_Algorithm[0][a] = RoiAlgorithm::SpotDet;
    v.Live().m_Algorithm[0][b] = RoiAlgorithm::Defect;
    rec.VarTrain(0);
    EXPECT_FALSE(rec.m_GrayMatch[0][a].IsValid());
    EXPECT_FALSE(rec.m_Surf[0][b].IsValid());
    EXPECT_TRUE(rec.m_GrayMatch[0][b].IsValid());
}

}  // namespace
