// The editor's preview of a spot-type region on the shown template.

#include "recong_rig.h"

namespace {

using rig::View;

// Runs RunTest on a View with trained regions. The settings sit behind the global gpWPara, so they
// are set again before each test, after rig::Reset; a test that varies one, as the first does with
// m_MinSpot, sets it in every case.
class RecongPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig::Reset();
        gpWPara->m_EnableCorrect = -1;
        gpWPara->m_DetectEnable[0] = 1;
        gpWPara->m_MinSpot = 1;
    }
};

TEST_F(RecongPreview, SpotRegionsOfTheEditCopyAreMeasuredOnTheShownTemplate)
{
    // Template slot 1: grey 90 with 120 separate bright spots of 3 x 3 in rows.
    cv::Mat spots(100, 200, CV_8UC1, cv::Scalar(90));
    // Five rows of 24 at a pitch of 8 leave 5 grey pixels between spots, so none merge. The last
    // ends at column 188, row 36, inside the picture; the bright area is 120 * 9 = 1080 pixels.
    for (int k = 0; k < 120; ++k)
        spots(cv::Rect(2 + (k % 24) * 8, 2 + (k / 24) * 8, 3, 3)).setTo(230);
    struct Case {
        const char* name;
        int alg, a, b;
        bool circle;
        int minSpot;
        int value;
    };
    const int disc = -1;  // the area of the disc as its shape builds it
    // A filter of 5 removes 3 x 3 spots entirely, hence the 0. Below the black limit of 100 lies
    // the whole grey 90 background: 20000 - 1080 = 18920 pixels.
    const Case cases[] = {
        {"white spot count: every spot", RoiAlgorithm::WhiteSpotCount, 1, 200, false, 1, 120},
        {"white spot area", RoiAlgorithm::WhiteSpotArea, 0, 200, false, 1, 120 * 9},
        {"white spot area, opened away", RoiAlgorithm::WhiteSpotArea, 0, 200, false, 5, 0},
        {"black spot area", RoiAlgorithm::BlackSpotArea, 0, 100, false, 1, 200 * 100 - 120 * 9},
        {"spot det bracketing every grey level of a disc", RoiAlgorithm::SpotDet, 0xFF00, 0, true, 1, disc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(200, 100, 2);
        gpWPara->m_MinSpot = c.minSpot;
        // Slot 0 is black: measured by mistake, it would give no white spots and a black area of
        // 20000.
        v.SetTemp(0, 0, cv::Mat(100, 200, CV_8UC1, cv::Scalar(0)));
        v.SetTemp(0, 1, spots);
        v.v->m_TempIndex = 1;
        // The live store holds a Defect region; the edit copy is what is previewed.
        const int r = c.circle ? v.AddCircle(0, RoiAlgorithm::Defect, {100, 50}, 20) : v.AddRect(0, RoiAlgorithm::Defect, {0, 0, 200, 100});
        v.Edit().m_Algorithm[0][r] = c.alg;
        v.Edit().m_ParamA[0][r] = c.a;
        v.Edit().m_ParamB[0][r] = c.b;
        v.Train();
        // Every pixel starts non-zero, so the count below also proves that old marks are cleared,
        // outside the disc too.
        v.Defects().setTo(7);
        v.v->m_DefectRects[0][r][0][0] = 42;
        v.v->m_TestShown = false;
        v.rec->RunTest(0, r);
        const int value = c.value == disc ? cv::countNonZero(v.v->m_EditMask[0][r]) : c.value;
        // A disc of radius 20 covers about 1257 pixels, so 1200 rules out an empty mask agreeing
        // with an empty result. The other cases may expect 0.
        ASSERT_GT(value, c.value == disc ? 1200 : -1);
        EXPECT_EQ(v.v->m_RoiValue[0][r], value);
        // The picture holds pixels even when the value counts spots: 1080 against 120.
        EXPECT_EQ(cv::countNonZero(v.Defects()), c.alg == RoiAlgorithm::WhiteSpotCount ? 120 * 9 : value);
        EXPECT_TRUE(v.v->m_TestShown);
        EXPECT_EQ(v.v->m_Shown, 1);                     // the view is told once
        EXPECT_EQ(v.v->m_DefectRects[0][r][0][0], 42);  // no rectangles recorded
        EXPECT_TRUE(v.v->m_RoiOk[0][r] == false);       // no decision made (constructor value)
    }
}

TEST_F(RecongPreview, OtherAlgorithmsAndMissingRegionsShowNothing)
{
    struct Case {
        const char* name;
        int alg;
        int index;       // region previewed
        bool cleared;    // value and rectangle count set to 0
    };
    const Case cases[] = {
        {"defect", RoiAlgorithm::Defect, 0, true},
        {"similarity", RoiAlgorithm::Similarity, 0, true},
        {"ignore area", RoiAlgorithm::IgnoreArea, 0, true},
        {"position", RoiAlgorithm::Position, 0, true},
        {"beyond the count", RoiAlgorithm::SpotDet, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(100, 80, 1);
        v.SetTemp(0, 0, cv::Mat(80, 100, CV_8UC1, cv::Scalar(0)));
        v.AddRect(0, c.alg, {10, 10, 50, 50}, 0xFF00, 0, 1000);
        v.Train();
        v.Defects().setTo(7);
        // Region 1 does not exist, but its slots are filled too, to tell values left alone from
        // values cleared.
        for (int r = 0; r < 2; ++r) {
            v.v->m_RoiValue[0][r] = 11;
            v.v->m_DefectRects[0][r][0][0] = 12;
        }
        v.v->m_TestShown = true;
        v.rec->RunTest(0, c.index);
        EXPECT_EQ(cv::countNonZero(v.Defects()), 0);
        EXPECT_EQ(v.v->m_RoiValue[0][c.index], c.cleared ? 0 : 11);
        EXPECT_EQ(v.v->m_DefectRects[0][c.index][0][0], c.cleared ? 0 : 12);
        EXPECT_EQ(v.v->m_Shown, c.cleared ? 1 : 0);   // a cleared value is shown too
        EXPECT_TRUE(v.v->m_TestShown);
    }
}

TEST_F(RecongPreview, InColourTheConversionBufferIsInspected)
{
    View v(80, 60, 1, true, 1);
    v.SetTemp(0, 0, cv::Mat(60, 80, CV_8UC4, cv::Scalar(0, 0, 0, 255)));
    const int r = v.AddRect(0, RoiAlgorithm::WhiteSpotArea, {0, 0, 80, 60}, 0, 200, 0);
    v.Train();
    // This header wraps the view's own buffer without copying, so the writes below reach the
    // recogniser. The template is black; only this buffer can yield 7 * 6 = 42.
    cv::Mat grey(60, 80, CV_8UC1, v.v->m_GrayFrame);
    grey.setTo(10);
    grey(cv::Rect(5, 5, 7, 6)).setTo(220);
    v.rec->RunTest(0, r);
    EXPECT_EQ(v.v->m_RoiValue[0][r], 42);
}

}  // namespace
