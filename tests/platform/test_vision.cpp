// The vision facilities: colour converters, image moving, position template,
// region models and blob analysis, on generated images.

#include "platform/vision/grdx.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

// A non-repeating textured picture: patches of many grey levels and fine grain.
cv::Mat Textured(int w, int h, unsigned seed = 3)
{
    // The seed fixes the picture, so tests can ask for the same one again or, with another seed,
    // for an unrelated one.
    cv::RNG rng(seed);
    cv::Mat img(h, w, CV_8UC1, cv::Scalar(110));
    // The number of patches grows with the area: 640 x 480 gives 102, while 97 x 61 gives a single
    // one and relies on the grain for its texture.
    for (int i = 0; i < (w * h) / 3000; ++i) {
        const cv::Point p(rng.uniform(0, w), rng.uniform(0, h));
        const int g = rng.uniform(50, 200);
        if (i % 2)
            cv::rectangle(img, cv::Rect(p, cv::Size(rng.uniform(6, 60), rng.uniform(6, 60))), cv::Scalar(g), cv::FILLED);
        else
            cv::circle(img, p, rng.uniform(3, 30), cv::Scalar(g), cv::FILLED);
    }
    // The grain has negative values, so it is added in signed 16 bits; the conversion back to 8
    // bits then clips instead of wrapping round.
    cv::Mat grain(h, w, CV_16S);
    rng.fill(grain, cv::RNG::NORMAL, 0, 8);
    cv::Mat f;
    img.convertTo(f, CV_16S);
    f += grain;
    f.convertTo(img, CV_8U);
    cv::GaussianBlur(img, img, cv::Size(0, 0), 0.8);
    // Keeping the levels within 40 to 215 leaves 40 levels free at both ends, so the tests can add
    // or take off up to 40 without clipping.
    cv::max(img, 40, img);
    cv::min(img, 215, img);
    return img;
}

// frame(R (p - c) + c + d) = pic(p): the part turned about c, then shifted.
cv::Mat Moved(const cv::Mat& pic, double dx, double dy, double angle, cv::Point2d c)
{
    const double a = angle * CV_PI / 180.0, co = std::cos(a), si = std::sin(a);
    // The last column is c + d - R c, which keeps c in place before the shift is added. warpAffine
    // takes this as the forward map and inverts it itself, as no inverse flag is given.
    const cv::Matx23d fwd(co, -si, c.x + dx - (co * c.x - si * c.y), si, co, c.y + dy - (si * c.x + co * c.y));
    cv::Mat out;
    cv::warpAffine(pic, out, fwd, pic.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

// The same map as in Moved, for a single point, so tests can compare positions without searching
// the image. With c = (80, 60), no shift and 90 degrees, the point (90, 60) goes to (80, 70).
cv::Point2d MovedPoint(cv::Point2d p, double dx, double dy, double angle, cv::Point2d c)
{
    const double a = angle * CV_PI / 180.0, co = std::cos(a), si = std::sin(a);
    const cv::Point2d q = p - c;
    return cv::Point2d(co * q.x - si * q.y + c.x + dx, si * q.x + co * q.y + c.y + dy);
}

// The offset is the mean of the noise, so one call can both change the brightness and add grain.
// The sum is made in 16 bits and clipped to 0 to 255 on the way back.
void AddNoise(cv::Mat& img, double offset, double sigma, unsigned seed)
{
    cv::RNG rng(seed);
    cv::Mat n(img.size(), CV_16S), f;
    rng.fill(n, cv::RNG::NORMAL, offset, sigma);
    img.convertTo(f, CV_16S);
    f += n;
    f.convertTo(img, CV_8U);
}

// A mask that leaves every pixel in.
cv::Mat Full(cv::Size s) { return cv::Mat(s, CV_8UC1, cv::Scalar(255)); }

// ---------------------------------------------------------------- converters

TEST(VisionColour, ConvertersGiveTheChannelsOfEachPixel)
{
    struct Case {
        unsigned char r, g, b;
        int grey;
        int hue;
    };
    // The greys fit weights of 77, 150 and 29 out of 256, rounded: pure red gives 77 * 255 / 256 =
    // 76.7, so 77. The hue maps the full circle to 256 steps: green at a third gives 85, blue at
    // two thirds 171. Pixels without colour have hue 0.
    const Case cases[] = {
        {255, 0, 0, 77, 0},       {0, 255, 0, 149, 85},     {0, 0, 255, 29, 171},
        {128, 128, 128, 128, 0},  {255, 255, 0, 226, 43},   {0, 0, 0, 0, 0},
        {255, 255, 255, 255, 0},  {255, 0, 255, 106, 213},
    };
    const int n = int(std::size(cases));
    const std::size_t count = std::size_t(n);
    // The converters write through plain pointers, so each target is sized beforehand, with four
    // bytes a pixel where it holds RGBA.
    std::vector<unsigned char> rgb, rgba(count * 4), grey(count), hue(count), back(count * 4);
    for (const Case& c : cases) {
        rgb.push_back(c.r);
        rgb.push_back(c.g);
        rgb.push_back(c.b);
    }
    // The outputs are chained: grey and hue are made from the converted pixels and the last step
    // from the grey, so an error in the first converter shows up in the later checks too.
    RGB2RGBA(rgba.data(), rgb.data(), n, 1);
    RGBA2Gray(grey.data(), rgba.data(), n, 1);
    RGBA2Hue(hue.data(), rgba.data(), n, 1);
    Gray2RGBA(back.data(), grey.data(), n, 1);
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // The four bytes of a pixel lie in the order blue, green, red, 255, the reverse of the
        // three-byte input.
        EXPECT_EQ(rgba[std::size_t(i) * 4 + 0], c.b);
        EXPECT_EQ(rgba[std::size_t(i) * 4 + 1], c.g);
        EXPECT_EQ(rgba[std::size_t(i) * 4 + 2], c.r);
        EXPECT_EQ(rgba[std::size_t(i) * 4 + 3], 255);
        EXPECT_EQ(grey[std::size_t(i)], c.grey);
        EXPECT_EQ(hue[std::size_t(i)], c.hue);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(back[std::size_t(i) * 4 + std::size_t(k)], c.grey);
        EXPECT_EQ(back[std::size_t(i) * 4 + 3], 255);
    }
}

// ---------------------------------------------------------------- moving

TEST(VisionMove, MoveImageShiftsAndRepeatsTheEdges)
{
    const cv::Mat src = Textured(97, 61);
    // On a 97 x 61 image, 96 and -60 are the largest shifts that still keep one column or row; the
    // shifts of 500 push the whole picture out.
    const cv::Point shifts[] = {{0, 0}, {5, -3}, {-7, 4}, {96, 0}, {0, -60}, {500, 500}, {-500, 3}};
    for (const cv::Point& d : shifts) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y);
        cv::Mat dst(src.size(), CV_8UC1, cv::Scalar(1));
        const uchar* before = dst.data;
        MoveImage(src, dst, d.x, d.y);
        EXPECT_EQ(dst.data, before);  // written in place
        // Differences are counted and checked once, so a broken shift gives one failure instead of
        // thousands.
        int wrong = 0;
        for (int y = 0; y < src.rows; ++y)
            for (int x = 0; x < src.cols; ++x) {
                // A target pixel comes from the place d before it, held inside the image. With a
                // shift of (500, 500) all of them read the top left pixel.
                const int sx = std::clamp(x - d.x, 0, src.cols - 1), sy = std::clamp(y - d.y, 0, src.rows - 1);
                wrong += dst.at<uchar>(y, x) != src.at<uchar>(sy, sx);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(VisionMove, TransformImageTurnsAboutTheCentreAndShifts)
{
    const cv::Mat src = Textured(160, 120);
    struct Case {
        cv::Point shift;
        cv::Point centre;
        double angle;
        // Whole shifts and quarter turns land on source pixels and must be exact; other angles
        // interpolate and may round one level differently.
        int tolerance;  // grey levels against an exact reference
    };
    const Case cases[] = {
        {{4, -6}, {80, 60}, 0.0, 0},
        {{0, 0}, {80, 60}, 90.0, 0},
        {{3, 2}, {70, 50}, -90.0, 0},
        {{-5, 7}, {80, 60}, 7.3, 1},
        {{2, 1}, {40, 90}, -3.1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        cv::Mat dst(src.size(), CV_8UC1, cv::Scalar(0));
        TransformImage(src, dst, c.shift, c.centre, c.angle);
        const double a = c.angle * CV_PI / 180.0;
        const double co = std::cos(a), si = std::sin(a);
        int worst = 0;
        for (int y = 0; y < src.rows; ++y)
            for (int x = 0; x < src.cols; ++x) {
                // The source place of a target pixel is the pixel turned about the centre by the
                // angle, less the shift. With shift (4, -6) and no turn, target (10, 10) reads
                // source (6, 16). Since the turn is applied to the lookup, the picture itself
                // turns the other way, which is how a turn made by Moved is undone.
                const double qx = co * (x - c.centre.x) - si * (y - c.centre.y) + c.centre.x - c.shift.x;
                const double qy = si * (x - c.centre.x) + co * (y - c.centre.y) + c.centre.y - c.shift.y;
                if (qx < 0 || qy < 0 || qx > src.cols - 1 || qy > src.rows - 1)
                    continue;  // the edge fill is checked below
                // The cap keeps the right and lower neighbours inside the image. At qx = 159 in
                // 160 columns ix is 158 and fx is 1, so the last column is still read exactly.
                const int ix = std::min(int(qx), src.cols - 2), iy = std::min(int(qy), src.rows - 2);
                const double fx = qx - ix, fy = qy - iy;
                // Bilinear mean of the four neighbours, rounded only when it is compared.
                const double v = (1 - fy) * ((1 - fx) * src.at<uchar>(iy, ix) + fx * src.at<uchar>(iy, ix + 1)) +
                                 fy * ((1 - fx) * src.at<uchar>(iy + 1, ix) + fx * src.at<uchar>(iy + 1, ix + 1));
                worst = std::max(worst, int(std::abs(std::lround(v) - dst.at<uchar>(y, x))));
            }
        EXPECT_LE(worst, c.tolerance);
    }
    // Uncovered pixels repeat the nearest edge pixel.
    cv::Mat dst(src.size(), CV_8UC1, cv::Scalar(0));
    // A shift of 30 to the right leaves columns 0 to 29 without a source, so each of them must
    // hold column 0 of its own row.
    TransformImage(src, dst, cv::Point(30, 0), cv::Point(80, 60), 0.0);
    for (int y = 0; y < src.rows; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(dst.at<uchar>(y, x), src.at<uchar>(y, 0));
}

// ---------------------------------------------------------------- position template

cv::Rect SearchRect(cv::Rect box, int m, cv::Size img)
{
    // The box grown by m on each side and cut at the image border. Box (10, 300, 400, 300) with m
    // = 50 in 1280 x 960 gives (0, 250, 460, 400): the left side gains only 10. Callers must
    // therefore use the returned corner, not box.x - m, to read a result.
    const int l = std::max(box.x - m, 0), t = std::max(box.y - m, 0);
    const int r = std::min(box.x + box.width + m, img.width), b = std::min(box.y + box.height + m, img.height);
    return cv::Rect(l, t, r - l, b - t);
}

TEST(VisionFindShape, FindsShiftedAndTurnedPartsAndMovesThemBack)
{
    const cv::Size size(1280, 960);
    const cv::Mat pic = Textured(size.width, size.height, 5);
    // This box reaches the right and lower border of the frame, so a move right or down pushes
    // part of the template out of sight.
    const cv::Rect defaultBox(320, 240, 960, 720);
    struct Case {
        const char* name;
        cv::Rect box;
        // The range is the largest turn searched in degrees, either way; 0 searches for shifts
        // alone.
        int range;
        double dx, dy, angle;
    };
    const Case cases[] = {
        {"shift only", {400, 300, 480, 360}, 0, 13.0, -9.0, 0.0},
        {"turned", {400, 300, 480, 360}, 10, -6.0, 11.0, 4.0},
        {"turned the other way", {400, 300, 480, 360}, 10, 3.4, -4.6, -8.5},
        {"right and down out of the frame", defaultBox, 0, 30.0, 25.0, 0.0},
        {"right and down, turned", defaultBox, 5, 22.0, 18.0, 2.0},
        {"left and up", defaultBox, 0, -35.0, -20.0, 0.0},
        {"out of the left edge", {10, 300, 400, 300}, 0, -8.0, 5.0, 0.0},
        {"not moved, turnable", {400, 300, 480, 360}, 10, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One whole-pixel centre serves the template, the simulated move and the correction; the
        // shift and the angle mean the same thing only if all three turn about it.
        const cv::Point centre(c.box.x + c.box.width / 2, c.box.y + c.box.height / 2);
        cv::Mat temp0 = pic.clone();
        // Template and frame get noise from different seeds, and the frame is also 6 levels
        // brighter, so the match never rests on equal pixels.
        AddNoise(temp0, 0, 2, 11);
        FindShape fs;
        ASSERT_EQ(fs.CreateShape(temp0(c.box), 0.0, 0, c.range, centre.x, centre.y, false, 255, Full(c.box.size()), 5, 0), 1);
        ASSERT_TRUE(fs.IsValid());

        cv::Mat frame = Moved(pic, c.dx, c.dy, c.angle, centre);
        AddNoise(frame, 6, 3, 12);
        const cv::Rect sr = SearchRect(c.box, 50, size);
        // The angle starts at a value no case expects, so a Find that left it unset would fail.
        int x = 0, y = 0;
        double score = 0, angle = 99;
        ASSERT_TRUE(fs.Find(frame(sr).clone(), 0, x, y, score, angle));
        // The values from Find still contain the corner of the search window. Taking it off leaves
        // the correction, which is the move reversed: a part moved by (13, -9) should give (-13,
        // 9).
        const cv::Point shift(x - sr.x, y - sr.y);
        EXPECT_GE(score, 80.0);
        if (c.range == 0) {
            // Without a turn range the angle must be exactly zero; the tolerance below would let a
            // small turn pass.
            EXPECT_EQ(angle, 0.0);
        }
        EXPECT_NEAR(angle, c.angle, 0.05);

        // Every point of the frame lands within a pixel of where it belongs.
        const double a = angle * CV_PI / 180.0;
        // The corners lie farthest from the centre and show an angle error most. With the centre
        // at (640, 480), an error of 0.05 degrees moves a corner by about 0.56 pixels vertically,
        // which leaves less than half a pixel for rounding the shift.
        for (const cv::Point2d p : {cv::Point2d(0, 0), cv::Point2d(size.width - 1, 0), cv::Point2d(0, size.height - 1),
                                    cv::Point2d(size.width - 1, size.height - 1), cv::Point2d(centre)}) {
            const cv::Point2d d = p - cv::Point2d(centre);
            // This is where the correction reads its source for point p, by the same formula as
            // TransformImage; truth is where Moved put that point.
            const cv::Point2d q(std::cos(a) * d.x - std::sin(a) * d.y + centre.x - shift.x,
                                std::sin(a) * d.x + std::cos(a) * d.y + centre.y - shift.y);
            const cv::Point2d truth = MovedPoint(p, c.dx, c.dy, c.angle, centre);
            EXPECT_LE(std::max(std::abs(q.x - truth.x), std::abs(q.y - truth.y)), 1.0) << p;
        }

        // And the corrected frame shows the template image again.
        cv::Mat corrected(size, CV_8UC1);
        if (c.range > 0)
            TransformImage(frame, corrected, shift, centre, angle);
        else
            MoveImage(frame, corrected, shift.x, shift.y);
        // The margin of 40 keeps out strips that left the frame and cannot come back. With the
        // default box the compared area ends at column 1240, while a part moved 30 to the right
        // has lost its columns from 1250 on.
        const cv::Rect inner = cv::Rect(c.box.x + 40, c.box.y + 40, c.box.width - 80, c.box.height - 80) & cv::Rect(0, 0, size.width - 40, size.height - 40);
        cv::Mat diff;
        cv::absdiff(corrected(inner), pic(inner), diff);
        // The limit has to cover the 6 levels of added brightness, the noise and the
        // interpolation.
        EXPECT_LT(cv::mean(diff)[0], 10.0);
    }
}

TEST(VisionFindShape, ReportsNothingWhenThePartIsNotThere)
{
    const cv::Mat pic = Textured(640, 480, 5);
    const cv::Rect box(200, 150, 240, 180);
    const cv::Point centre(box.x + box.width / 2, box.y + box.height / 2);
    struct Case {
        const char* name;
        cv::Mat search;
        int minScore;
        bool anyPolarity;
        bool found;
    };
    cv::Mat inverted = 255 - pic;
    // The unrelated picture has the size of a real search window, 340 x 280, so only its content
    // can make the search fail. The last row has a minimum score of 0, and a search image smaller
    // than the template must still give no match.
    const Case cases[] = {
        {"another picture", Textured(340, 280, 99), 60, false, false},
        {"the picture itself", pic(SearchRect(box, 50, pic.size())).clone(), 95, false, true},
        {"inverted contrast", inverted(SearchRect(box, 50, pic.size())).clone(), 60, false, false},
        {"inverted contrast accepted", inverted(SearchRect(box, 50, pic.size())).clone(), 90, true, true},
        {"too small", cv::Mat(3, 3, CV_8UC1, cv::Scalar(9)), 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindShape fs;
        // The minimum score is fixed when the template is made; the search itself gets no
        // threshold from the row.
        ASSERT_EQ(fs.CreateShape(pic(box), 0.0, 0, 0, centre.x, centre.y, c.anyPolarity, 255, Full(box.size()), c.minScore, 0), 1);
        int x = -1, y = -1;
        double score = -1, angle = -1;
        EXPECT_EQ(fs.Find(c.search, 0, x, y, score, angle), c.found);
        if (c.found) {
            // The box is more than 50 pixels from every border, so the window's corner is exactly
            // box.x - 50 and box.y - 50. A part that did not move leaves a correction of zero.
            EXPECT_EQ(x - (box.x - 50), 0);
            EXPECT_EQ(y - (box.y - 50), 0);
            EXPECT_GE(score, 95.0);
        }
    }
}

// Templates are rebuilt in place on every retraining: each rebuild must match
// as a fresh template does, whatever the object held before.
TEST(VisionFindShape, ARebuiltTemplateFindsAsAFreshOne)
{
    const cv::Mat pic = Textured(640, 480, 5);
    const cv::Mat other = Textured(640, 480, 17);
    const cv::Rect box(200, 150, 240, 180);
    const cv::Point centre(box.x + box.width / 2, box.y + box.height / 2);
    const cv::Rect sr = SearchRect(box, 50, pic.size());
    cv::Mat moved;
    // The part moves 15 left and 10 down, so the correction expected below is 15 and -10.
    MoveImage(pic, moved, -15, 10);
    FindShape reused;
    for (int build = 0; build < 4; ++build) {
        SCOPED_TRACE(build);
        // Odd builds take another picture first, so the object carries other values.
        if (build % 2)
            ASSERT_EQ(reused.CreateShape(other(box), 0.0, 0, 0, centre.x, centre.y, false, 255, Full(box.size()), 50, 0), 1);
        ASSERT_EQ(reused.CreateShape(pic(box), 0.0, 0, 0, centre.x, centre.y, false, 255, Full(box.size()), 50, 0), 1);
        ASSERT_TRUE(reused.IsValid());
        FindShape fresh;
        // The fresh template gets the same picture and settings as the last build of the reused
        // one, so a difference can only come from what the reused object kept.
        ASSERT_EQ(fresh.CreateShape(pic(box), 0.0, 0, 0, centre.x, centre.y, false, 255, Full(box.size()), 50, 0), 1);
        int x = 0, y = 0, fx = 0, fy = 0;
        double score = 0, angle = 0, fscore = 0, fangle = 0;
        ASSERT_TRUE(reused.Find(moved(sr).clone(), 0, x, y, score, angle));
        ASSERT_TRUE(fresh.Find(moved(sr).clone(), 0, fx, fy, fscore, fangle));
        EXPECT_EQ(x - sr.x, 15);
        EXPECT_EQ(y - sr.y, -10);
        EXPECT_EQ(x, fx);
        EXPECT_EQ(y, fy);
        // Positions are whole numbers and must be equal; the score is floating point and gets a
        // tiny tolerance.
        EXPECT_NEAR(score, fscore, 1e-6);
    }
}

TEST(VisionFindShape, AFlatOrMaskedOutTemplateIsNotValid)
{
    const cv::Mat pic = Textured(320, 240);
    const cv::Rect box(60, 40, 200, 160);
    struct Case {
        const char* name;
        cv::Mat templ;
        cv::Mat mask;
        int valid;
    };
    // Each invalid row lacks something different: contrast, mask pixels, or a mask that fits the
    // template. The last row shows that a mask pixel counts when it is not zero, not just at 255.
    const Case cases[] = {
        {"flat", cv::Mat(160, 200, CV_8UC1, cv::Scalar(128)), Full(box.size()), 0},
        {"empty mask", pic(box), cv::Mat(box.size(), CV_8UC1, cv::Scalar(0)), 0},
        {"mask of another size", pic(box), Full(cv::Size(10, 10)), 0},
        {"textured", pic(box), Full(box.size()), 1},
        {"textured, mask of value 1", pic(box), cv::Mat(box.size(), CV_8UC1, cv::Scalar(1)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindShape fs;
        EXPECT_EQ(fs.CreateShape(c.templ, 0.0, 0, 10, 160, 120, false, 255, c.mask, 5, 0), c.valid);
        // The return value and IsValid must agree, since callers may rely on either.
        EXPECT_EQ(fs.IsValid(), c.valid == 1);
        int x, y;
        double s, a;
        if (!c.valid) {
            // An invalid template must refuse the search even though the picture does contain the
            // box.
            EXPECT_FALSE(fs.Find(pic, 0, x, y, s, a));
        }
    }
}

TEST(VisionFindShape, OnlyTheMaskedPartIsMatched)
{
    // The left half of the box is the part; the right half changes completely.
    const cv::Mat pic = Textured(640, 480, 8);
    const cv::Rect box(160, 120, 320, 240);
    const cv::Point centre(box.x + box.width / 2, box.y + box.height / 2);
    cv::Mat mask(box.size(), CV_8UC1, cv::Scalar(0));
    // Columns 0 to 159 of the box take part; the other 160 are left out.
    mask(cv::Rect(0, 0, box.width / 2, box.height)).setTo(255);
    FindShape fs;
    ASSERT_EQ(fs.CreateShape(pic(box), 0.0, 0, 0, centre.x, centre.y, false, 255, mask, 50, 0), 1);
    cv::Mat frame = Moved(pic, 9, -7, 0, centre);
    // The cover starts where the right half of the moved part begins, 160 + 160 + 9 = 329, and
    // reaches 30 pixels above and below the moved box. None of the old right half stays visible,
    // so a search that used it would lose score or settle elsewhere.
    Textured(box.width / 2 + 60, box.height + 60, 77).copyTo(frame(cv::Rect(box.x + box.width / 2 + 9, box.y - 37, box.width / 2 + 60, box.height + 60)));
    const cv::Rect sr = SearchRect(box, 40, pic.size());
    int x, y;
    double s, a;
    ASSERT_TRUE(fs.Find(frame(sr).clone(), 0, x, y, s, a));
    // The part moved by (9, -7), so the correction has both signs reversed.
    EXPECT_EQ(x - sr.x, -9);
    EXPECT_EQ(y - sr.y, 7);
}

// ---------------------------------------------------------------- Defect model

struct GrayCase {
    const char* name;
    double offset;      // brightness of the inspected image, measured as the scene's light
    double sigma;       // its noise
    double subShift;    // sub-pixel shift of the inspected image
    int blob;           // contrast of a 12 x 12 blob at (40, 44), 0 none
    bool blobMasked;    // the blob lies outside the mask
    // Bounds on the count of marked pixels. A 12 x 12 blob has 144; 120 lets some go unmarked.
    int minMarked, maxMarked;
};

TEST(VisionGrayMatch, MarksWhatDiffersAndToleratesLightNoiseAndEdges)
{
    // The copy gets memory of its own, so views and continuous rows behave as in a stand-alone
    // image.
    const cv::Mat patch = Textured(300, 300, 21)(cv::Rect(100, 100, 100, 100)).clone();
    const GrayCase cases[] = {
        {"identical", 0, 0, 0, 0, false, 0, 0},
        {"noise and brighter", 10, 3, 0, 0, false, 0, 0},
        {"noise and darker", -10, 3, 0, 0, false, 0, 0},
        {"half a pixel off", 0, 0, 0.5, 0, false, 0, 0},
        {"bright blob", 0, 3, 0, 40, false, 120, 144},
        {"dark blob in a brighter frame", 10, 3, 0, -40, false, 120, 144},
        {"bright blob in a darker frame", -10, 3, 0, 40, false, 120, 144},
        {"blob outside the mask", 0, 0, 0, 40, true, 0, 0},
    };
    cv::Mat mask(100, 100, CV_8UC1, cv::Scalar(255));
    // The hole surrounds the blob with 4 pixels to spare on each side: columns 36 to 55 around 40
    // to 51, rows 40 to 59 around 44 to 55.
    mask(cv::Rect(36, 40, 20, 20)).setTo(0);
    cv::Mat fullMask = Full(mask.size());
    for (const GrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        GrayMatch gm;
        ASSERT_TRUE(gm.Create(100, 100, c.blobMasked ? mask : fullMask, 0));
        for (unsigned s = 0; s < 3; ++s) {
            cv::Mat t = patch.clone();
            // Each template has its own noise, so the model learns from three slightly different
            // images of the part.
            AddNoise(t, 0, 3, 100 + s);
            ASSERT_TRUE(gm.AddTemp(t));
        }
        ASSERT_TRUE(gm.Train(25, 0, 100));
        ASSERT_TRUE(gm.IsValid());

        cv::Mat img = c.subShift != 0 ? Moved(patch, c.subShift, c.subShift, 0, cv::Point2d(50, 50)) : patch.clone();
        AddNoise(img, c.offset, c.sigma, 7);
        if (c.blob) {
            // r is a view into img. Writing back with the same size and type reuses its memory,
            // which is how the blob gets into img itself.
            cv::Mat r = img(cv::Rect(40, 44, 12, 12)), f;
            r.convertTo(f, CV_16S);
            f += c.blob;
            f.convertTo(r, CV_8U);
        }
        // The output starts at 7 everywhere, so a pixel that Match left untouched would count as a
        // mark and break the next check.
        cv::Mat out(100, 100, CV_8UC1, cv::Scalar(7));
        // The light is handed over as the known offset here; measuring it has a test of its own.
        const int n = gm.Match(img, out, LightChange{1.0, c.offset});
        EXPECT_EQ(n, cv::countNonZero(out));
        EXPECT_GE(n, c.minMarked);
        EXPECT_LE(n, c.maxMarked);
        if (n > 0) {  // every mark lies in the blob
            EXPECT_EQ(cv::countNonZero(out(cv::Rect(40, 44, 12, 12))), n);
        }
    }
}

TEST(VisionGrayMatch, SeveralTemplatesWidenWhatIsNormal)
{
    const cv::Mat patch = Textured(200, 200, 4)(cv::Rect(50, 50, 80, 60)).clone();
    cv::Mat darker, brighter, image;
    // The image at +18 lies 38 from the dark template, beyond the sensitivity of 25, but only 2
    // from the bright one. One template must therefore mark it, both together must not.
    patch.convertTo(darker, CV_8U, 1.0, -20);
    patch.convertTo(brighter, CV_8U, 1.0, 20);
    patch.convertTo(image, CV_8U, 1.0, 18);
    struct Case {
        const char* name;
        std::vector<cv::Mat> temps;
        bool marks;
    };
    const Case cases[] = {
        {"one dark template", {darker}, true},
        {"dark and bright templates", {darker, brighter}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrayMatch gm;
        ASSERT_TRUE(gm.Create(80, 60, Full(cv::Size(80, 60)), 0));
        for (const cv::Mat& t : c.temps)
            gm.AddTemp(t);
        ASSERT_TRUE(gm.Train(25, 0, 0));  // no light compensation
        cv::Mat out;
        const int n = gm.Match(image, out);
        // The two checks leave no middle ground: either more than 1000 of the 4800 pixels are
        // marked or none.
        EXPECT_EQ(n > 1000, c.marks) << n;
        EXPECT_EQ(n == 0, !c.marks) << n;
    }
}

TEST(VisionGrayMatch, AFilledRegionDiffersAndOnlyTheScenesLightIsTakenOut)
{
    // A smooth part, so that a change of the whole region shows in every pixel.
    cv::Mat smooth(100, 100, CV_8UC1);
    // The levels run from 60 to 60 + 24 + 19 = 103, rising by single steps, so there is hardly an
    // edge at which a model could allow more.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            smooth.at<uchar>(y, x) = uchar(60 + x / 4 + y / 5);
    const cv::Mat textured = Textured(200, 200, 6)(cv::Rect(40, 40, 100, 100)).clone();
    struct Case {
        const char* name;
        int sensitivity, multiplier, lightPercent;
        bool smoothPart;
        int change;      // added to the whole region
        // When this equals change, the whole scene drifted; when it differs, the region itself was
        // altered and the difference must remain.
        int sceneLight;  // the light measured over the whole scene
        int blob;        // contrast of a 12 x 12 blob, 0 none
        int minMarked, maxMarked;
    };
    const int all = 100 * 100;
    // The tolerances fit sensitivity * (1 + multiplier / 2): 25 with multiplier 3 gives 62.5, and
    // 10 with multiplier 2 gives 20, where a change of exactly 20 still passes. Light is taken out
    // first: +27 in a scene 5 darker leaves 32, and half of +10 leaves 5, within 8.
    const Case cases[] = {
        // Tolerances 25, 38, 50, 63: a region filled just beyond them differs everywhere,
        // also while the scene's light is taken out.
        {"filled +27, multiplier 0", 25, 0, 100, true, 27, 0, 0, all, all},
        {"filled -27, multiplier 0", 25, 0, 100, true, -27, 0, 0, all, all},
        {"filled +40, multiplier 1", 25, 1, 100, true, 40, 0, 0, all, all},
        {"filled -40, multiplier 1", 25, 1, 100, true, -40, 0, 0, all, all},
        {"filled +52, multiplier 2", 25, 2, 100, true, 52, 0, 0, all, all},
        {"filled -52, multiplier 2", 25, 2, 100, true, -52, 0, 0, all, all},
        {"filled +65, multiplier 3", 25, 3, 100, true, 65, 0, 0, all, all},
        {"filled -65, multiplier 3", 25, 3, 100, true, -65, 0, 0, all, all},
        {"filled +27 in a scene 5 darker", 25, 0, 100, true, 27, -5, 0, all, all},
        {"filled just inside the tolerance", 25, 0, 100, true, 24, 0, 0, 0, 0},
        // The whole scene drifts by the light: taken out.
        {"scene +10", 25, 0, 100, false, 10, 10, 0, 0, 0},
        {"scene -10", 25, 0, 100, false, -10, -10, 0, 0, 0},
        {"scene +10, the sensitivity at 8", 8, 0, 100, false, 10, 10, 0, 0, 0},
        {"scene +10, light not taken out at 8", 8, 0, 0, false, 10, 10, 0, 1, all},
        {"scene +10, half taken out at 8", 8, 0, 50, false, 10, 10, 0, 0, 0},
        // No more than a drift's 40 levels are taken out: +70 leaves 30 beyond 25.
        {"scene +70", 25, 0, 100, false, 70, 70, 0, 1, all},
        {"scene +30 leaves 20", 25, 0, 100, false, 30, 30, 0, 0, 0},
        {"scene +60 leaves 20", 25, 0, 100, false, 60, 60, 0, 0, 0},
        {"scene +30, the sensitivity at 8", 8, 0, 100, false, 30, 30, 0, 0, 0},
        // A blob in a drifted scene.
        {"12 x 12 blob +40 in a scene +10", 25, 0, 100, false, 10, 10, 40, 120, 144},
        {"12 x 12 blob -40 in a scene -10", 25, 0, 100, false, -10, -10, -40, 120, 144},
        // The multiplier widens the tolerance.
        {"+20 at 10", 10, 0, 0, false, 20, 0, 0, 1, all},
        {"+20 at 10, multiplier 2", 10, 2, 0, false, 20, 0, 0, 0, 0},
        {"+24 at 10, multiplier 3", 10, 3, 0, false, 24, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat& patch = c.smoothPart ? smooth : textured;
        GrayMatch gm;
        ASSERT_TRUE(gm.Create(100, 100, Full(patch.size()), 0));
        gm.AddTemp(patch);
        ASSERT_TRUE(gm.Train(c.sensitivity, c.multiplier, c.lightPercent));
        cv::Mat img, out;
        // The change goes into every pixel of the region before the blob is added, so a blob's
        // contrast is measured against its drifted surroundings.
        patch.convertTo(img, CV_8U, 1.0, c.change);
        if (c.blob) {
            cv::Mat r = img(cv::Rect(40, 44, 12, 12)), f;
            r.convertTo(f, CV_16S);
            f += c.blob;
            f.convertTo(r, CV_8U);
        }
        // Only the scene's light is told to Match; it never learns the change of the region.
        const int n = gm.Match(img, out, LightChange{1.0, double(c.sceneLight)});
        EXPECT_EQ(n, cv::countNonZero(out));
        EXPECT_GE(n, c.minMarked);
        EXPECT_LE(n, c.maxMarked);
    }
}

TEST(VisionGrayMatch, TakesOutTheScenesGainAndOffsetAndReadsSaturatedPixelsAsBounds)
{
    // The light falling on the part, before the sensor saturates: a glint of
    // 320 that the templates show as 255 and a frame at gain 0.85 still does.
    cv::Mat light;
    // Kept in floating point, because values above 255 must survive until the simulated sensor
    // clips them.
    Textured(300, 300, 21)(cv::Rect(100, 100, 100, 100)).convertTo(light, CV_32F);
    cv::circle(light, {75, 25}, 10, cv::Scalar(320), cv::FILLED);
    // The second square lies wholly inside the glint: its farthest corner is about 8.5 pixels from
    // the centre of a circle of radius 10.
    const cv::Rect blobAt(40, 44, 12, 12), onGlint(69, 19, 12, 12);
    struct Case {
        const char* name;
        double gain, offset;  // frame = gain * light + offset
        LightChange measured;
        int lightPercent;
        cv::Rect blob;
        int blobChange;
        int minMarked, maxMarked;
    };
    // At gain 0.85 the glint gives 320 * 0.85 = 272 and stays at 255, though the template's 255
    // would suggest 217; this must not count as a defect. With 120 taken off it gives 200 * 0.85 =
    // 170, which is 47 below even that 217, so it must be marked.
    const Case cases[] = {
        {"gain 1.15", 1.15, 0, {1.15, 0}, 100, {}, 0, 0, 0},
        {"gain 0.85, the glint still saturated", 0.85, 0, {0.85, 0}, 100, {}, 0, 0, 0},
        {"gain 1.15, +30, the bright parts saturate", 1.15, 30, {1.15, 30}, 100, {}, 0, 0, 0},
        {"gain 0.85, -30", 0.85, -30, {0.85, -30}, 100, {}, 0, 0, 0},
        {"gain 1.25, -40", 1.25, -40, {1.25, -40}, 100, {}, 0, 0, 0},
        {"blob +40 at gain 1.15, -30", 1.15, -30, {1.15, -30}, 100, blobAt, 40, 120, 144},
        {"blob -40 at gain 0.85, +30", 0.85, 30, {0.85, 30}, 100, blobAt, -40, 120, 144},
        {"a dark part on the glint at gain 0.85", 0.85, 0, {0.85, 0}, 100, onGlint, -120, 100, 144},
        {"gain 1.15 not taken out", 1.15, 0, {1.15, 0}, 0, {}, 0, 1, 100 * 100},
        {"gain 1.5: beyond a drift", 1.5, 0, {1.5, 0}, 100, {}, 0, 1, 100 * 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrayMatch gm;
        ASSERT_TRUE(gm.Create(100, 100, Full(light.size()), 0));
        // The sensor's noise comes before its saturation.
        auto sensor = [](const cv::Mat& f, unsigned seed) {
            cv::Mat noise(f.size(), CV_32F), out;
            cv::RNG(seed).fill(noise, cv::RNG::NORMAL, 0, 1);
            // The conversion to 8 bits clips at 0 and 255 and so plays the sensor's saturation.
            // Clipping before adding the noise would leave grain on pixels that should be flat
            // white.
            cv::Mat(f + noise).convertTo(out, CV_8U);
            return out;
        };
        for (unsigned s = 0; s < 3; ++s)
            ASSERT_TRUE(gm.AddTemp(sensor(light, 30 + s)));
        ASSERT_TRUE(gm.Train(25, 0, c.lightPercent));
        // The light is shared by all rows, so the blob goes into a copy; the addition below writes
        // through the view into that image.
        cv::Mat part = light.clone(), out;
        // Rows without a blob have an empty rectangle, whose width is 0.
        if (c.blob.width)
            part(c.blob) += c.blobChange;
        // The blob is part of the light, so the gain scales it too: -40 at gain 0.85 arrives as
        // -34, still beyond the sensitivity of 25.
        const cv::Mat img = sensor(part * c.gain + c.offset, 5);
        const int n = gm.Match(img, out, c.measured);
        EXPECT_EQ(n, cv::countNonZero(out));
        EXPECT_GE(n, c.minMarked);
        EXPECT_LE(n, c.maxMarked);
        if (c.blob.width) {  // every mark lies in the blob
            EXPECT_EQ(cv::countNonZero(out(c.blob)), n);
        }
    }
}

TEST(VisionLight, TheWholeScenesMedianChangeNotThatOfAPart)
{
    const cv::Mat pic = Textured(320, 240, 9);
    cv::Mat mask(pic.size(), CV_8UC1, cv::Scalar(255));
    mask(cv::Rect(0, 0, 160, 240)).setTo(0);  // the left half is ignored
    struct Case {
        const char* name;
        int scene;        // change of the whole image
        cv::Rect part;    // a part changed by partChange
        int partChange;
        int want;
        double gain = 1.0;  // of the whole image, before its change
    };
    // The want column holds the offset alone. Filled regions and the ignored half must leave it as
    // it is, because the light is that of the inspected scene as a whole.
    const Case cases[] = {
        {"as trained", 0, {}, 0, 0},
        {"scene +10", 10, {}, 0, 10},
        {"scene -10", -10, {}, 0, -10},
        {"a region of the inspected half filled +60", 0, {180, 20, 60, 60}, 60, 0},
        {"a region filled -40 in a scene +7", 7, {180, 20, 60, 60}, -40, 7},
        {"the ignored half +80", 0, {0, 0, 160, 240}, 80, 0},
        {"scene +30", 30, {}, 0, 30},
        {"gain 1.15", 0, {}, 0, 0, 1.15},
        {"gain 0.85, +30", 30, {}, 0, 30, 0.85},
        {"gain 1.15, +30: the brightest saturate", 30, {}, 0, 30, 1.15},
        {"gain 1.15, -30, a region filled +60", -30, {180, 20, 60, 60}, 60, -30, 1.15},
    };
    LightReference light;
    // Before it is set up, a reference reports no offset, so a caller can pass the result on
    // without a check.
    EXPECT_EQ(light.Measure(pic).offset, 0.0);
    ASSERT_TRUE(light.Create(320, 240, mask));
    EXPECT_FALSE(light.Train());  // no template
    for (unsigned s = 0; s < 3; ++s) {
        cv::Mat t = pic.clone();
        AddNoise(t, 0, 3, 40 + s);
        ASSERT_TRUE(light.AddTemp(t));
    }
    // A colour image is refused, and the templates added before still let the training succeed.
    EXPECT_FALSE(light.AddTemp(cv::Mat(240, 320, CV_8UC3)));
    ASSERT_TRUE(light.Train());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat img;
        // The gain is applied and clipped first; the offset comes with the noise afterwards. At
        // gain 1.15 a level of 215 becomes 247, and a further +30 takes it past 255.
        pic.convertTo(img, CV_8U, c.gain);
        AddNoise(img, c.scene, 3, 7);
        if (c.part.width) {
            cv::Mat r = img(c.part), f;
            r.convertTo(f, CV_16S);
            f += c.partChange;
            f.convertTo(r, CV_8U);
        }
        const LightChange measured = light.Measure(img);
        // Gain and offset can stand in for each other: a gain wrong by 0.02 shifts level 130 by
        // 2.6. The offset alone is therefore held less tightly when the gain changed.
        EXPECT_NEAR(measured.offset, c.want, c.gain == 1.0 ? 1.0 : 3.0);
        // A part that covers a tenth of what is inspected tilts the light a little.
        const bool part = c.part.width && c.part.x >= 160;
        // The wider tolerance applies only to a part in the inspected half, from column 160 on; a
        // change in the ignored half gets none.
        EXPECT_NEAR(measured.gain, c.gain, part ? 0.03 : 0.02);
        // What that light makes of the scene's grey levels.
        for (int level : {60, 130, 200}) {
            // This is the check that matters for matching: errors in gain and offset may cancel,
            // but the level they predict has to be right across dark, middle and bright.
            EXPECT_NEAR(measured.gain * level + measured.offset, c.gain * level + c.want, part ? 3.0 : 1.5) << level;
        }
    }
    // A scene of one grey level tells no gain.
    LightReference flat;
    ASSERT_TRUE(flat.Create(320, 240, mask));
    // With a single grey level, one pair of values fits many gains. The gain must then stay 1 and
    // the whole change from 120 to 150 count as offset.
    flat.AddTemp(cv::Mat(240, 320, CV_8UC1, cv::Scalar(120)));
    ASSERT_TRUE(flat.Train());
    const LightChange brighter = flat.Measure(cv::Mat(240, 320, CV_8UC1, cv::Scalar(150)));
    EXPECT_EQ(brighter.gain, 1.0);
    EXPECT_NEAR(brighter.offset, 30.0, 0.5);
    // An image one column too wide cannot be compared, and the answer is the neutral light, gain 1
    // and offset 0.
    const LightChange other = light.Measure(cv::Mat(240, 321, CV_8UC1, cv::Scalar(200)));
    EXPECT_EQ(other.gain, 1.0);
    EXPECT_EQ(other.offset, 0.0);
    EXPECT_FALSE(LightReference().Create(320, 240, cv::Mat(10, 10, CV_8UC1)));
}

TEST(VisionGrayMatch, AModelWithoutTemplatesOrOfAnotherSizeMatchesNothing)
{
    GrayMatch gm;
    EXPECT_FALSE(gm.IsValid());
    ASSERT_TRUE(gm.Create(20, 10, Full(cv::Size(20, 10)), 0));
    EXPECT_FALSE(gm.AddTemp(cv::Mat(10, 20, CV_8UC3)));
    // Training fails because the colour image was refused, so no template is there.
    EXPECT_FALSE(gm.Train(25, 0, 100));
    EXPECT_FALSE(gm.IsValid());
    cv::Mat out;
    // The result -1 means that no comparison was possible, which callers must keep apart from 0,
    // no difference found.
    EXPECT_EQ(gm.Match(cv::Mat(10, 20, CV_8UC1, cv::Scalar(0)), out), -1);
    ASSERT_TRUE(gm.AddTemp(cv::Mat(10, 20, CV_8UC1, cv::Scalar(100))));
    ASSERT_TRUE(gm.Train(25, 0, 100));
    EXPECT_EQ(gm.Match(cv::Mat(11, 20, CV_8UC1, cv::Scalar(0)), out), -1);
    // All 20 x 10 pixels differ by 100 and no light is given, so each one is marked.
    EXPECT_EQ(gm.Match(cv::Mat(10, 20, CV_8UC1, cv::Scalar(200)), out), 200);
    gm.Clear();
    // Clearing makes the model invalid again, even though it was trained.
    EXPECT_FALSE(gm.IsValid());
    EXPECT_FALSE(gm.Create(0, 10, cv::Mat(), 0));
}

// ---------------------------------------------------------------- Similarity model

TEST(VisionSurf, ScoresTheSimilarityOfARegion)
{
    const cv::Mat pic = Textured(300, 300, 13);
    const cv::Mat patch = pic(cv::Rect(100, 100, 90, 70)).clone();
    cv::Mat lighter, shifted, other = pic(cv::Rect(10, 200, 90, 70)).clone(), inverted = 255 - patch;
    // The score must ignore a linear change of light. The brightest levels, 215 * 1.2 + 10 = 268,
    // clip at 255, and the row accepts 99 instead of a full 100.
    patch.convertTo(lighter, CV_8U, 1.2, 10);
    // Cut one pixel to the right and one up from the patch.
    shifted = pic(cv::Rect(101, 99, 90, 70)).clone();
    struct Case {
        const char* name;
        cv::Mat image;
        double minScore, maxScore;
        bool marks;
    };
    // The inverted patch must score exactly 0: an opposite pattern does not go below the scale.
    const Case cases[] = {
        {"identical", patch, 100.0, 100.0, false},
        {"lighter and more contrast", lighter, 99.0, 100.0, false},
        {"a pixel off", shifted, 99.0, 100.0, false},
        {"another region", other, 0.0, 50.0, true},
        {"inverted", inverted, 0.0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SURF sf;
        ASSERT_TRUE(sf.Create(90, 70, Full(patch.size())));
        ASSERT_TRUE(sf.AddTemp(patch.clone(), 1, 50, 80));
        ASSERT_TRUE(sf.Train(0, 0, 0, 0));
        // Filled with 3 beforehand, so a good match passes only if Match clears the whole output.
        cv::Mat out(70, 90, CV_8UC1, cv::Scalar(3));
        const double s = sf.Match(c.image.clone(), out);
        EXPECT_GE(s, c.minScore);
        EXPECT_LE(s, c.maxScore);
        EXPECT_EQ(cv::countNonZero(out) > 0, c.marks);
    }
}

TEST(VisionSurf, TheBestTemplateCountsAndAnInvalidModelScoresZero)
{
    const cv::Mat pic = Textured(300, 300, 17);
    const cv::Mat a = pic(cv::Rect(20, 20, 60, 60)).clone(), b = pic(cv::Rect(150, 150, 60, 60)).clone();
    SURF sf;
    cv::Mat out;
    // Neither set up nor trained, the model answers 0 and needs no check by the caller; the same
    // holds after the failed training below.
    EXPECT_EQ(sf.Match(a, out), 0.0);
    ASSERT_TRUE(sf.Create(60, 60, Full(a.size())));
    EXPECT_FALSE(sf.Train(0, 0, 0, 0));
    EXPECT_EQ(sf.Match(a, out), 0.0);
    sf.AddTemp(a.clone(), 1, 50, 80);
    sf.AddTemp(b.clone(), 1, 50, 80);
    ASSERT_TRUE(sf.Train(0, 0, 0, 0));
    // Both pictures are templates, so each must score in full. An average over the two or the last
    // template alone would fail one of these lines.
    EXPECT_EQ(sf.Match(b.clone(), out), 100.0);
    EXPECT_EQ(sf.Match(a.clone(), out), 100.0);
    // One row too many: a region of another size scores 0 instead of being cut or scaled.
    EXPECT_EQ(sf.Match(cv::Mat(61, 60, CV_8UC1, cv::Scalar(0)), out), 0.0);
    // Flat regions: the same grey level matches, another does not.
    SURF flat;
    // A flat region has no pattern to compare, so the grey level decides: 100 is close enough to
    // 90, while 200 is not and has all 100 pixels marked.
    ASSERT_TRUE(flat.Create(10, 10, Full(cv::Size(10, 10))));
    flat.AddTemp(cv::Mat(10, 10, CV_8UC1, cv::Scalar(90)), 1, 50, 80);
    ASSERT_TRUE(flat.Train(0, 0, 0, 0));
    EXPECT_EQ(flat.Match(cv::Mat(10, 10, CV_8UC1, cv::Scalar(100)), out), 100.0);
    EXPECT_EQ(flat.Match(cv::Mat(10, 10, CV_8UC1, cv::Scalar(200)), out), 0.0);
    EXPECT_EQ(cv::countNonZero(out), 100);
}

// ---------------------------------------------------------------- blobs

TEST(VisionBlob, FindsEightConnectedBlobsWithAreaAndBox)
{
    cv::Mat img(40, 60, CV_8UC1, cv::Scalar(0));
    img(cv::Rect(5, 5, 10, 10)).setTo(255);
    // The values 255, 1 and 9 show that a pixel belongs to a blob by differing from the
    // background, however little.
    img(cv::Rect(30, 2, 3, 4)).setTo(1);
    img.at<uchar>(30, 50) = 9;
    img.at<uchar>(31, 51) = 9;  // touches diagonally: one blob
    struct Case {
        const char* name;
        cv::Mat source;
        cv::Mat mask;
        unsigned char background;
        std::vector<std::pair<double, cv::Rect>> blobs;  // in any order
    };
    // White and black are swapped while 1 and 9 stay. Both conditions look at img, not at onWhite;
    // testing onWhite in the second step would turn the new background black again.
    cv::Mat onWhite = img.clone();
    onWhite.setTo(255, img == 0);
    onWhite.setTo(0, img == 255);
    cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(255));
    // The cleared corner covers the 10 x 10 blob completely, so it must vanish without changing
    // the others.
    mask(cv::Rect(0, 0, 20, 20)).setTo(0);
    const Case cases[] = {
        {"on black", img, cv::Mat(), 0, {{100, {5, 5, 10, 10}}, {12, {30, 2, 3, 4}}, {2, {50, 30, 2, 2}}}},
        {"on white", onWhite, cv::Mat(), 255, {{100, {5, 5, 10, 10}}, {12, {30, 2, 3, 4}}, {2, {50, 30, 2, 2}}}},
        {"masked", img, mask, 0, {{12, {30, 2, 3, 4}}, {2, {50, 30, 2, 2}}}},
        {"empty", cv::Mat(8, 8, CV_8UC1, cv::Scalar(0)), cv::Mat(), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBlobResult blobs(c.source, c.mask, c.background);
        // With equal counts and different expected blobs, finding each of them below proves that
        // there are no others.
        ASSERT_EQ(blobs.GetNumBlobs(), int(c.blobs.size()));
        std::vector<std::pair<double, cv::Rect>> got;
        for (int i = 0; i < blobs.GetNumBlobs(); ++i)
            got.emplace_back(blobs.GetBlob(i)->Area(), blobs.GetBlob(i)->GetBoundingBox());
        for (const auto& want : c.blobs)
            EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want.first;
        // One before the first and one past the last index give null, not a blob.
        EXPECT_EQ(blobs.GetBlob(-1), nullptr);
        EXPECT_EQ(blobs.GetBlob(blobs.GetNumBlobs()), nullptr);
    }
}

TEST(VisionBlob, AgreesWithALabellingPassInOrderAreaAndBox)
{
    // Random speckle of several densities, on images of odd sizes and as a
    // window of a larger image: the blobs of a labelling pass, in the order
    // of their first pixel row by row.
    struct Case {
        int w, h;
        double density;
        bool window;
    };
    const Case cases[] = {{100, 100, 0.02, false}, {37, 61, 0.3, false}, {64, 48, 0.55, true}, {1, 9, 0.5, false}, {200, 3, 0.4, true}};
    // One generator runs through all cases, so adding or reordering cases changes the images of
    // those after it.
    cv::RNG rng(5);
    using Blob = std::tuple<int, int, int, int, double>;  // top, left, width, height, area
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.density);
        cv::Mat big(c.h + 10, c.w + 10, CV_8UC1), noise(big.size(), CV_32F);
        rng.fill(noise, cv::RNG::UNIFORM, 0.0, 1.0);
        big.setTo(0);
        // The noise is uniform from 0 to 1, so the density is the share of pixels set: about 200
        // of 10000 in the first case.
        big.setTo(200, noise < c.density);
        // A window keeps the row step of the larger image and has set pixels just outside it. Code
        // that takes rows as adjoining, or looks past the edge for neighbours, gives wrong blobs
        // here; the copy has neither trait.
        const cv::Mat img = c.window ? big(cv::Rect(5, 5, c.w, c.h)) : big(cv::Rect(0, 0, c.w, c.h)).clone();
        cv::Mat labels, stats, centroids;
        const int n = cv::connectedComponentsWithStats(img, labels, stats, centroids, 8, CV_32S);
        std::vector<Blob> want, got;
        // Label 0 is the background, so the blobs start at 1.
        for (int i = 1; i < n; ++i)
            want.emplace_back(stats.at<int>(i, cv::CC_STAT_TOP), stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_WIDTH),
                              stats.at<int>(i, cv::CC_STAT_HEIGHT), double(stats.at<int>(i, cv::CC_STAT_AREA)));
        const CBlobResult blobs(img, cv::Mat(), 0);
        for (int i = 0; i < blobs.GetNumBlobs(); ++i) {
            const cv::Rect b = blobs.GetBlob(i)->GetBoundingBox();
            got.emplace_back(b.y, b.x, b.width, b.height, blobs.GetBlob(i)->Area());
            if (i > 0) {
                // The order is checked before sorting: a blob's first pixel in row order lies in
                // its top row, so the tops may not decrease.
                EXPECT_LE(std::get<0>(got[std::size_t(i - 1)]), b.y);
            }
        }
        // Sorting both lists by top, left, size and area makes the comparison independent of how
        // either side numbers blobs that start in the same row.
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }
}

}  // namespace
