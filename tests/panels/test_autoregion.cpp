// Automatic region generation from the resample templates of the product
// and the mould detection of the shown view.

#include "panelrig.h"

#include "engine/engineglobals.h"

#include <cmath>
#include <cstring>
#include <vector>

// Paints known pictures into the two resample templates of view 0, calls AutogenerationRegion and
// checks what it leaves in the edit set: region count, polygon, mask and parameters. The argument
// of the call picks the detection whose region is written. The tests work on the window's own
// buffers and globals, so SetUp copies the templates and TearDown puts pointers, pixels and
// settings back. Tests with another image size or pixel format point the template slots at local
// vectors for the duration of the call.
KIT_WINDOW();

namespace {

class AutoRegion : public PanelRig::Panels
{
protected:
    void SetUp() override
    {
        PanelRig::Panels::SetUp();
        w->m_CurCammer = 0;
        w->ChangeCammer();
        for (int d = 0; d < 2; ++d) {
            kept[d].assign(v->m_TempImage[d][0], v->m_TempImage[d][0] + gColorLen);
            v->m_EditSet->m_RoiCount[d] = 0;
        }
        // Distinct values that ExpectOneRegion can recognise in m_ParamA and m_ParamC. The
        // selection 3 and the Rect mode are there to be cleared by a generated region and to stay
        // when none is made.
        gpWPara->m_MinimumSize = 7;
        gpWPara->m_MinimumArea = 333;
        v->m_SelRoi = 3;
        w->m_DrawMode = DrawMode::Rect;
    }
    void TearDown() override
    {
        for (int d = 0; d < 2; ++d) {
            // The pointer goes back before the pixels: a test may have aimed the slot at a vector
            // that no longer exists, and the copy must land in the view's own buffer.
            v->m_TempImage[d][0] = slot0[d];
            std::memcpy(v->m_TempImage[d][0], kept[d].data(), kept[d].size());
            v->m_EditSet->m_RoiCount[d] = 0;
        }
        gisColor = 0;
        gisGrayHue = savedGrayHue;
        v->m_SelRoi = -1;
        w->m_DrawMode = DrawMode::None;
        PanelRig::Panels::TearDown();
    }
    // Grey templates: a base level and rectangles of another level.
    void Grey(int d, int level, const std::vector<std::pair<QRect, int>>& parts = {})
    {
        unsigned char* t = v->m_TempImage[d][0];
        std::memset(t, level, static_cast<size_t>(gImageLen));
        // QRect::bottom() is the last row inside the rectangle, hence <=. Parts are painted in
        // order, so a later one covers an earlier one where they overlap.
        for (const auto& [r, l] : parts)
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memset(t + static_cast<size_t>(y) * gImageW + r.left(), l, static_cast<size_t>(r.width()));
    }
    CammerSingleton& S() { return *v->m_EditSet; }
    // The generated region's box in image pixels.
    QRect Box(int d = 1) { return S().m_Polygon[d][0].ImageRect(); }
    void ExpectOneRegion(int d = 1)
    {
        // A failing ASSERT leaves this helper but not the calling test; it keeps the checks below
        // from reading a region that was not made.
        ASSERT_EQ(S().m_RoiCount[d], 1);
        EXPECT_EQ(S().m_Shape[d][0], RoiShape::Polygon);
        EXPECT_EQ(S().m_Algorithm[d][0], RoiAlgorithm::Defect);
        EXPECT_EQ(S().m_ParamA[d][0], 7);
        EXPECT_EQ(S().m_ParamC[d][0], 333);
        EXPECT_EQ(v->m_SelRoi, -1);
        EXPECT_EQ(w->m_DrawMode, DrawMode::None);
        const cv::Mat& m = v->m_EditMask[d][0];
        EXPECT_EQ(m.cols, Box(d).width());
        EXPECT_EQ(m.rows, Box(d).height());
        EXPECT_GT(cv::countNonZero(m), 0);
        EXPECT_LE(S().m_Polygon[d][0].Count(), kMaxPolygonPoints);
    }
    std::vector<unsigned char> kept[2];
    // Taken through gpWin while the fixture is constructed, before SetUp runs and before a test
    // can change the pointers.
    unsigned char* slot0[2] = {v0(0), v0(1)};
    int savedGrayHue = gisGrayHue;

private:
    static unsigned char* v0(int d) { return gpWin->m_CammerWidget[0]->m_TempImage[d][0]; }
};

TEST_F(AutoRegion, TemplatesDifferingBy80EverywhereGiveTheWholeImage)
{
    Grey(0, 100);
    Grey(1, 180);
    w->AutogenerationRegion(1);
    ExpectOneRegion();
    // The vertices are screen pixels: the box is the whole image at any
    // scale, to a pixel or to what one truncated screen pixel spans.
    const QRect box = Box();
    // At a scale of 0.5 one screen pixel spans 1 / 0.5 = 2 image pixels, so the right edge may be
    // 2 off; at scales of 1 and above the allowance is 1.
    const int ex = std::max(1, static_cast<int>(std::ceil(1.0 / gShowAW)));
    const int ey = std::max(1, static_cast<int>(std::ceil(1.0 / gShowAH)));
    EXPECT_LE(std::abs(box.left()), 1);
    EXPECT_LE(std::abs(box.top()), 1);
    EXPECT_LE(std::abs(box.right() - (gImageW - 1)), ex);
    EXPECT_LE(std::abs(box.bottom() - (gImageH - 1)), ey);
    if (gShowAW == 1.0f && gShowAH == 1.0f)
        EXPECT_EQ(box, QRect(0, 0, gImageW, gImageH));
    // One fifth of the difference: 80 / 5 = 16.
    EXPECT_EQ(S().m_ParamB[1][0], 16);
    EXPECT_EQ(S().m_RoiCount[0], 0);
    for (const QPoint& p : S().m_Polygon[1][0].m_Points) {
        EXPECT_LE(p.x(), gShowW);
        EXPECT_LE(p.y(), gShowH);
    }
}

TEST_F(AutoRegion, IdenticalTemplatesGiveNothing)
{
    Grey(0, 90, {{QRect(100, 100, 300, 300), 120}});
    Grey(1, 90, {{QRect(100, 100, 300, 300), 120}});
    w->AutogenerationRegion(1);
    EXPECT_EQ(S().m_RoiCount[1], 0);
    EXPECT_EQ(v->m_SelRoi, 3);
    EXPECT_EQ(w->m_DrawMode, DrawMode::Rect);
    // A difference of 50 is not above the threshold either.
    Grey(1, 140, {{QRect(100, 100, 300, 300), 170}});
    // The base (140 - 90) and the rectangle (170 - 120) both differ by exactly 50, so the limit
    // itself still counts as equal.
    w->AutogenerationRegion(1);
    EXPECT_EQ(S().m_RoiCount[1], 0);
}

TEST_F(AutoRegion, TwoBlobsGiveOneConvexPolygonOverBoth)
{
    const QRect a(200, 200, 200, 200), b(1400, 700, 200, 200);
    Grey(0, 60);
    Grey(1, 60, {{a, 160}, {b, 130}});
    w->AutogenerationRegion(0);
    ExpectOneRegion(0);
    const QRect box = Box(0);
    // Widened by the dilation (25 pixels each side), less what the 10-pixel
    // approximation and the screen pixels take off.
    const int ex = 10 + static_cast<int>(std::ceil(1.0 / gShowAW));
    const int ey = 10 + static_cast<int>(std::ceil(1.0 / gShowAH));
    // Even kernels shift a pixel or two.
    EXPECT_GE(box.left(), a.left() - 28);
    // At a scale of 0.5 ex is 10 + 2 = 12, so the left edge may lie from 200 - 28 = 172 to 200 -
    // 25 + 12 = 187.
    EXPECT_LE(box.left(), a.left() - 25 + ex);
    EXPECT_GE(box.top(), a.top() - 28);
    EXPECT_LE(box.top(), a.top() - 25 + ey);
    EXPECT_LE(box.right(), b.right() + 28);
    EXPECT_GE(box.right(), b.right() + 25 - ex);
    EXPECT_LE(box.bottom(), b.bottom() + 28);
    EXPECT_GE(box.bottom(), b.bottom() + 25 - ey);
    // Convex: both blobs and the space between them inside.
    const RePolygon& poly = S().m_Polygon[0][0];
    // The polygon is in screen pixels, so the image points are scaled first. The midpoint (899,
    // 549) lies where the templates are equal; a polygon around one blob would miss it.
    for (QPoint img : {a.center(), b.center(), (a.center() + b.center()) / 2})
        EXPECT_TRUE(poly.Contains(QPoint(int(img.x() * gShowAW), int(img.y() * gShowAH)))) << img.x();
    // One fifth of the mean difference of the differing pixels in the box.
    const int b16 = S().m_ParamB[0][0];
    EXPECT_GT(b16, 0);
    // The blobs have 200 x 200 = 40000 pixels each, so the mean is (100 + 70) / 2 = 85 and a fifth
    // of it 17; 1 is added for rounding.
    EXPECT_LE(b16, static_cast<int>(0.2 * (100 * 40000 + 70 * 40000) / 80000.0) + 1);
}

TEST_F(AutoRegion, ASensorAboveEightMegapixelsKeepsItsSensitivity)
{
    // 4000 x 3000 pixels differing by 200: 200 x 12 000 000 is beyond 32 bits.
    const int keepW = gImageW, keepH = gImageH, keepLen = gImageLen, keepColorLen = gColorLen;
    const float keepAW = gShowAW, keepAH = gShowAH;
    gImageW = 4000;
    gImageH = 3000;
    gImageLen = gColorLen = gImageW * gImageH;
    gShowAW = static_cast<float>(gShowW) / gImageW;
    gShowAH = static_cast<float>(gShowH) / gImageH;
    std::vector<unsigned char> t0(static_cast<size_t>(gImageLen), 20), t1(static_cast<size_t>(gImageLen), 220);
    v->m_TempImage[0][0] = t0.data();
    v->m_TempImage[1][0] = t1.data();
    w->AutogenerationRegion(1);
    // Everything goes back before the first ASSERT, which would leave the test at once: TearDown
    // does not restore the sizes and scales, and t0 and t1 end with this test.
    v->m_TempImage[0][0] = slot0[0];
    v->m_TempImage[1][0] = slot0[1];
    gImageW = keepW;
    gImageH = keepH;
    gImageLen = keepLen;
    gColorLen = keepColorLen;
    gShowAW = keepAW;
    gShowAH = keepAH;
    ASSERT_EQ(S().m_RoiCount[1], 1);
    // 200 / 5 = 40. The sum of 2,400,000,000 behind it exceeds the 2,147,483,647 of a signed
    // 32-bit integer, so it needs a wider type.
    EXPECT_EQ(S().m_ParamB[1][0], 40);
}

// A pair of uniform colour templates and whether they should count as different. HueSameRed
// differs clearly in brightness, yet with grayHue 0 no region is expected, since both colours have
// the same hue.
struct ColourCase {
    const char* name;
    int grayHue;
    QRgb a, b;
    bool region;
};
KIT_ROW_PRINTER(ColourCase)

const ColourCase kColourCases[] = {
    {"GreyChannelDifferentBrightness", 1, qRgb(60, 60, 60), qRgb(200, 200, 200), true},
    {"GreyChannelSameBrightness", 1, qRgb(100, 100, 100), qRgb(100, 100, 100), false},
    {"HueRedAgainstGreen", 0, qRgb(200, 30, 30), qRgb(30, 200, 30), true},
    {"HueSameRed", 0, qRgb(200, 30, 30), qRgb(120, 20, 20), false},
};

class ColourPair : public ::testing::WithParamInterface<ColourCase>, public AutoRegion
{
};

TEST_P(ColourPair, ReducedToOneChannelLikeTheRecogniser)
{
    const ColourCase& c = GetParam();
    // Colour templates of 4 bytes per pixel, as a colour camera's view holds them.
    std::vector<QRgb> t0(static_cast<size_t>(gImageLen), c.a), t1(static_cast<size_t>(gImageLen), c.b);
    gisColor = 1;
    gisGrayHue = c.grayHue;
    v->m_TempImage[0][0] = reinterpret_cast<unsigned char*>(t0.data());
    v->m_TempImage[1][0] = reinterpret_cast<unsigned char*>(t1.data());
    w->AutogenerationRegion(1);
    v->m_TempImage[0][0] = slot0[0];
    v->m_TempImage[1][0] = slot0[1];
    gisColor = 0;
    EXPECT_EQ(S().m_RoiCount[1], c.region ? 1 : 0);
    if (c.region)
        ExpectOneRegion();
}

KIT_TABLE(ColourPair, kColourCases);

}  // namespace
