// The recogniser's position template and correction, and its construction.

#include "recong_rig.h"

#include <QCoreApplication>

namespace {

using rig::View;

// The tests train a View on textured pictures and mostly feed ShapeMatch a moved copy to see what
// reaches Corrected(). Parameters and regions are set before Train, which builds the models from
// them. m_EnableCorrect of -1 switches correction off, while 0 counts as on.
class RecongPosition : public ::testing::Test
{
protected:
    void SetUp() override { rig::Reset(); }
};

// Size and type come first, so that mismatched matrices never reach the pixel comparison.
// reshape(1) spreads colour into a single channel, which countNonZero requires.
bool SameBytes(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
}

// Both ways of skipping correction leave no template behind: the model is invalid, the search
// rectangle and centre are zero. The shift of 7, -5 lies within the margin of 20, so a correction
// that did run would alter the picture.
TEST_F(RecongPosition, WithCorrectionOffOrInColourTheFrameIsCopiedAsItIs)
{
    struct Case {
        const char* name;
        int enableCorrect;
        bool colour;
    };
    const Case cases[] = {{"correction off", -1, false}, {"colour, correction on", 0, true}, {"colour, correction off", -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view(320, 240, 3, c.colour);
        gpWPara->m_EnableCorrect = c.enableCorrect;
        gpWPara->m_DetectEnable[0] = 1;
        gpWPara->m_MaxOffset = 20;
        const cv::Mat pic = rig::Textured(320, 240);
        cv::Mat frame = rig::Moved(pic, 7, -5, 0, cv::Point2d(160, 120));
        if (c.colour) {
            cv::Mat t, f;
            cv::cvtColor(pic, t, cv::COLOR_GRAY2BGRA);
            cv::cvtColor(frame, f, cv::COLOR_GRAY2BGRA);
            view.SetTemp(0, 0, t);
            frame = f;
        } else {
            view.SetTemp(0, 0, pic);
        }
        view.AddRect(0, RoiAlgorithm::Position, {80, 60, 160, 120}, 50);
        CammerRecong& rec = view.Train();
        EXPECT_FALSE(rec.m_FindShape[0].IsValid());
        EXPECT_EQ(rec.m_SearchRect[0], cv::Rect(0, 0, 0, 0));
        EXPECT_EQ(rec.m_TemplateCenterX[0], 0);
        view.SetFrame(frame);
        // Filled with 1 so that an unwritten result cannot pass for a copy.
        view.Corrected().setTo(1);
        rec.ShapeMatch();
        EXPECT_TRUE(SameBytes(view.Corrected(), frame));
    }
}

// With correction off, CreateShape leaves the trained state alone; training on the box moved to
// 10, 10 would give another search rectangle. Since the old model stays valid, ShapeMatch has to
// heed the setting and not just the model.
TEST_F(RecongPosition, SwitchingCorrectionOffKeepsTheTemplateButNoLongerUsesIt)
{
    View view(320, 240);
    gpWPara->m_EnableCorrect = 0;
    gpWPara->m_DetectEnable[0] = 1;
    gpWPara->m_MaxOffset = 20;
    const cv::Mat pic = rig::Textured(320, 240);
    view.SetTemp(0, 0, pic);
    view.AddRect(0, RoiAlgorithm::Position, {80, 60, 160, 120}, 50);
    CammerRecong& rec = view.Train();
    ASSERT_TRUE(rec.m_FindShape[0].IsValid());
    const cv::Rect search = rec.m_SearchRect[0];
    gpWPara->m_EnableCorrect = -1;
    view.Live().m_Rect[0][0] = ClustomRect(10, 10, 99, 99);
    view.Live().m_Rect[0][0].setImageRect(ScreenShapeArea());
    rec.CreateShape(0);
    EXPECT_EQ(rec.m_SearchRect[0], search);
    EXPECT_TRUE(rec.m_FindShape[0].IsValid());
    const cv::Mat frame = rig::Moved(pic, 4, 3, 0, cv::Point2d(160, 120));
    view.SetFrame(frame);
    rec.ShapeMatch();
    EXPECT_TRUE(SameBytes(view.Corrected(), frame));
}

// The search rectangle is the template box widened by the margin on each side and cut to the
// image; the centre is the box's origin plus half its size, rounded down. In the second case 200 -
// 30 = 170, 101 + 60 = 161 and the centre is 200 + 50 = 250. At the left edge 10 - 50 is cut to 0,
// so the width is 210 + 50 = 260.
TEST_F(RecongPosition, TemplateBoxCentreAndSearchRectangle)
{
    struct Case {
        const char* name;
        int w, h, margin;
        std::vector<std::pair<int, cv::Rect>> regions;  // algorithm, box
        cv::Point centre;
        cv::Rect search;
    };
    // The default box runs from a quarter of the image to its far edges: 320, 240, 960 x 720,
    // centre 800, 600. A margin of 50 puts the left at 270 while the right stays at 1280, hence
    // the width of 1010.
    const Case cases[] = {
        {"no Position region: the default box", 1280, 960, 50, {{RoiAlgorithm::Defect, {100, 100, 50, 50}}}, {800, 600}, {270, 190, 1010, 770}},
        {"the first Position region shapes it", 640, 480, 30,
         {{RoiAlgorithm::Defect, {0, 0, 40, 40}}, {RoiAlgorithm::Position, {200, 150, 101, 81}}, {RoiAlgorithm::Position, {20, 20, 60, 60}}},
         {250, 190}, {170, 120, 161, 141}},
        {"clipped at the left edge", 640, 480, 50, {{RoiAlgorithm::Position, {10, 200, 200, 100}}}, {110, 250}, {0, 150, 260, 200}},
        {"a margin past every edge", 640, 480, 8000, {{RoiAlgorithm::Position, {300, 200, 100, 100}}}, {350, 250}, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view(c.w, c.h, 1);
        gpWPara->m_EnableCorrect = 0;
        gpWPara->m_DetectEnable[0] = 1;
        gpWPara->m_MaxOffset = c.margin;
        view.SetTemp(0, 0, rig::Textured(c.w, c.h));
        for (const auto& [alg, box] : c.regions)
            view.AddRect(0, alg, box, 40);
        CammerRecong& rec = view.Train();
        EXPECT_TRUE(rec.m_FindShape[0].IsValid());
        EXPECT_EQ(rec.m_TemplateCenterX[0], c.centre.x);
        EXPECT_EQ(rec.m_TemplateCenterY[0], c.centre.y);
        EXPECT_EQ(rec.m_SearchRect[0], c.search);
    }
}

TEST_F(RecongPosition, ShiftedAndTurnedFramesAreCorrectedBackOntoTemplateZero)
{
    struct Case {
        const char* name;
        int w, h;
        bool defaultBox;
        int rotate;
        double dx, dy, angle;
    };
    const Case cases[] = {
        {"shift only", 640, 480, false, 0, 12, -9, 0},
        {"shift and turn", 640, 480, false, 10, -7, 6, 4.5},
        {"turned the other way", 640, 480, false, 10, 3, 8, -6},
        {"right and down with the default box", 1280, 960, true, 0, 30, 24, 0},
        {"right and down, turned, with the default box", 1280, 960, true, 5, 18, 15, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view(c.w, c.h, 1);
        gpWPara->m_EnableCorrect = 0;
        gpWPara->m_DetectEnable[0] = 1;
        gpWPara->m_MaxOffset = 50;
        gpWPara->m_RotateAngle = c.rotate;
        const cv::Mat pic = rig::Textured(c.w, c.h, 9);
        view.SetTemp(0, 0, pic);
        // Without a Position region this repeats the default box that training chooses by itself.
        const cv::Rect box = c.defaultBox ? cv::Rect(c.w / 4, c.h / 4, 3 * c.w / 4, 3 * c.h / 4) : cv::Rect(160, 120, 320, 240);
        if (!c.defaultBox)
            view.AddRect(0, RoiAlgorithm::Position, box, 50);
        CammerRecong& rec = view.Train();
        ASSERT_TRUE(rec.m_FindShape[0].IsValid());
        const cv::Point2d centre(rec.m_TemplateCenterX[0], rec.m_TemplateCenterY[0]);
        // The frame is turned about the trained centre, so Train has to come first.
        cv::Mat frame = rig::Moved(pic, c.dx, c.dy, c.angle, centre);
        view.SetFrame(frame);
        rec.ShapeMatch();

        // Inside the box (away from what moved out of view) the corrected
        // frame shows template 0 again, far better than the frame did.
        const cv::Rect inner(box.x + 40, box.y + 40, box.width - 80 - 40, box.height - 80 - 40);
        cv::Mat before, after;
        cv::absdiff(frame(inner), pic(inner), before);
        cv::absdiff(view.Corrected()(inner), pic(inner), after);
        EXPECT_LT(cv::mean(after)[0], 3.0);
        // The limit of 3 grey levels alone could be met by a texture too smooth to show a shift;
        // the ratio rules that out.
        EXPECT_GT(cv::mean(before)[0], 5 * cv::mean(after)[0]);
        if (c.rotate == 0) {
            // A pure shift moves the frame's own pixels.
            const int dx = -int(std::lround(c.dx)), dy = -int(std::lround(c.dy));
            // A shift of 12, -9 gives dx = -12 and dy = 9, so the rectangle compared in the frame
            // lies 12 to the right and 9 up. Equal bytes mean that no interpolation took place.
            EXPECT_TRUE(SameBytes(view.Corrected()(inner), frame(inner - cv::Point(dx, dy))));
        }
    }
}

// The template is valid, but seeds 1 and 2 give different pictures, so the search itself fails.
// The frame must still be copied, or Corrected() would not hold the current picture.
TEST_F(RecongPosition, APartThatIsNotFoundLeavesTheFrameUncorrected)
{
    View view(320, 240, 1);
    gpWPara->m_EnableCorrect = 0;
    gpWPara->m_DetectEnable[0] = 1;
    gpWPara->m_MaxOffset = 30;
    view.SetTemp(0, 0, rig::Textured(320, 240, 1));
    view.AddRect(0, RoiAlgorithm::Position, {80, 60, 160, 120}, 90);
    CammerRecong& rec = view.Train();
    ASSERT_TRUE(rec.m_FindShape[0].IsValid());
    const cv::Mat other = rig::Textured(320, 240, 2);
    view.SetFrame(other);
    rec.ShapeMatch();
    EXPECT_TRUE(SameBytes(view.Corrected(), other));
}

TEST_F(RecongPosition, TheCurrentDetectionChoosesTheTemplate)
{
    View view(320, 240, 1);
    gpWPara->m_EnableCorrect = 0;
    gpWPara->m_DetectEnable[0] = 1;
    gpWPara->m_DetectEnable[2] = 1;
    gpWPara->m_MaxOffset = 30;
    const cv::Mat pic = rig::Textured(320, 240, 4);
    view.SetTemp(0, 0, pic);
    view.SetTemp(2, 0, pic);
    view.AddRect(0, RoiAlgorithm::Position, {80, 60, 160, 120}, 50);
    view.AddRect(2, RoiAlgorithm::Position, {20, 20, 120, 100}, 50);
    CammerRecong& rec = view.Train();
    const cv::Mat frame = rig::Moved(pic, 6, 4, 0, cv::Point2d(160, 120));
    view.SetFrame(frame);
    // Detection 1 comes last, so that using the model left from detection 2 would show as a
    // shifted picture.
    for (int d : {0, 2, 1}) {
        SCOPED_TRACE(d);
        rig::host.m_CurDetect = d;
        view.Corrected().setTo(0);
        rec.ShapeMatch();
        if (d == 1) {  // not enabled: no template, the frame as it is
            EXPECT_TRUE(SameBytes(view.Corrected(), frame));
        } else {
            const cv::Rect inner(100, 80, 100, 60);
            EXPECT_TRUE(SameBytes(view.Corrected()(inner), frame(inner + cv::Point(6, 4))));
        }
    }
}

// Detections 0 and 3 both get a template and a region, but 3 alone is enabled and trained. It has
// no Position region, so its position model comes from the default box.
TEST_F(RecongPosition, ConstructionTrainsTheEnabledDetectionsOnlyAndCamerasShareNothing)
{
    View a(320, 240, 1), b(320, 240, 1);
    gpWPara->m_EnableCorrect = 0;
    gpWPara->m_MaxOffset = 30;
    gpWPara->m_DetectEnable[0] = 0;
    gpWPara->m_DetectEnable[3] = 1;
    for (View* v : {&a, &b}) {
        v->SetTemp(3, 0, rig::Textured(320, 240, 5));
        v->SetTemp(0, 0, rig::Textured(320, 240, 5));
        v->AddRect(3, RoiAlgorithm::Defect, {10, 10, 50, 50});
        v->AddRect(0, RoiAlgorithm::Defect, {10, 10, 50, 50});
    }
    CammerRecong& ra = a.Train();
    CammerRecong& rb = b.Train();
    for (int d = 0; d < kRoiDetects; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(ra.m_InspectMask[d].empty(), d != 3);
        EXPECT_EQ(ra.m_FindShape[d].IsValid(), d == 3);
        EXPECT_EQ(ra.m_GrayMatch[d][0].IsValid(), d == 3);
    }
    // Retraining one camera's detection with another region leaves the other camera's model alone.
    a.Live().m_Algorithm[3][0] = RoiAlgorithm::Similarity;
    // Going from Defect to Similarity swaps the kind of model: VarTrain drops the grey match and
    // builds m_Surf. The other camera keeps its models although both read the same gpWPara.
    ra.VarTrain(3);
    EXPECT_FALSE(ra.m_GrayMatch[3][0].IsValid());
    EXPECT_TRUE(ra.m_Surf[3][0].IsValid());
    EXPECT_TRUE(rb.m_GrayMatch[3][0].IsValid());
    EXPECT_FALSE(rb.m_Surf[3][0].IsValid());
}

}  // namespace
