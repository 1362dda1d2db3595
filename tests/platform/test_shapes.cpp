// The region shapes: range checks, image boxes and masks from screen
// geometry, hit tests, resizing, and their value semantics.

#include "platform/shapes/shapes.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fixes the geometry of the rectangle, ring and polygon regions. A shape lives in screen
// coordinates; setImageRect turns its bounds into a box in image pixels through a ShapeArea, and
// UpdateMask then builds a matrix of that box's size, non-zero inside the shape. The box is null
// until setImageRect has run, so that call comes before the mask is asked for. Unless a test calls
// Screen itself, one image pixel is two screen pixels wide and high, so expected boxes are the
// screen values halved and rounded down.
class Shapes : public ::testing::Test
{
protected:
    void SetUp() override { Screen(1920, 1080, 960, 540); }

    void Screen(int sw, int sh, int iw, int ih)
    {
        // Both scales are screen pixels per image pixel. The casts come before the division: 1080
        // / 1024 would be 1 in integers instead of about 1.055.
        area = ShapeArea{sw, sh, static_cast<float>(sw) / static_cast<float>(iw),
                         static_cast<float>(sh) / static_cast<float>(ih), iw, ih};
    }

    ShapeArea area;
};

TEST_F(Shapes, CheckInRangeKeepsCoordinatesOnTheScreen)
{
    struct Case {
        int value, axis, expected;
    };
    // Axis 1 is checked against the width, axis 0 against the height. The last valid coordinate is
    // the size less one, so 1500 would pass on axis 1 but becomes 1079 on axis 0.
    for (const Case& c : {Case{-1, 1, 0}, Case{0, 1, 0}, Case{1919, 1, 1919}, Case{1920, 1, 1919}, Case{5000, 1, 1919},
                          Case{-7, 0, 0}, Case{1079, 0, 1079}, Case{1080, 0, 1079}, Case{1500, 0, 1079}}) {
        int v = c.value;
        CheckInRange(&v, c.axis, area);
        EXPECT_EQ(v, c.expected) << c.value << " axis " << c.axis;
    }
    // The cast names the int overload, as there is another for QRect.
    CheckInRange(static_cast<int*>(nullptr), 1, area);   // nothing to do, no crash
}

TEST_F(Shapes, CheckInRangeShiftsAMovedRectangleAndClampsAResizedOne)
{
    struct Case {
        QRect in;
        // A moved rectangle keeps its size and is pushed back; a resized one has only the edges
        // beyond the screen cut off.
        bool move;
        QRect out;
    };
    // In the second case the right edge is 31 too far and the bottom 21, so the move gives 1850 -
    // 31 = 1819 and 1000 - 21 = 979. A rectangle larger than the screen cannot be pushed inside
    // and becomes the whole screen.
    const Case cases[] = {
        {QRect(QPoint(-10, 5), QPoint(90, 105)), true, QRect(QPoint(0, 5), QPoint(100, 105))},
        {QRect(QPoint(1850, 1000), QPoint(1950, 1100)), true, QRect(QPoint(1819, 979), QPoint(1919, 1079))},
        {QRect(QPoint(-10, 5), QPoint(90, 105)), false, QRect(QPoint(0, 5), QPoint(90, 105))},
        {QRect(QPoint(1850, 1000), QPoint(1950, 1100)), false, QRect(QPoint(1850, 1000), QPoint(1919, 1079))},
        {QRect(QPoint(-100, -100), QPoint(3000, 2000)), true, QRect(QPoint(0, 0), QPoint(1919, 1079))},
        {QRect(QPoint(90, 105), QPoint(10, 5)), false, QRect(QPoint(10, 5), QPoint(90, 105))},   // normalised
        {QRect(QPoint(10, 20), QPoint(30, 40)), true, QRect(QPoint(10, 20), QPoint(30, 40))},
    };
    for (const Case& c : cases) {
        QRect r = c.in;
        CheckInRange(&r, c.move, area);
        EXPECT_EQ(r, c.out) << c.in.left() << "," << c.in.top() << " move " << c.move;
    }
}

TEST_F(Shapes, ARectangleBoxCoversItsCornersInImagePixels)
{
    struct Case {
        int sw, sh, iw, ih;
        QRect screen;
        QRect box;
    };
    // Corners are divided by the scale and rounded down: 301 / 2 gives 150, and at 1280 x 1024,
    // 105 / 1.055 gives 99. Swapped corners give the same box, and a single point still gives a
    // box of one pixel.
    const Case cases[] = {
        {1920, 1080, 960, 540, QRect(QPoint(100, 60), QPoint(301, 181)), QRect(QPoint(50, 30), QPoint(150, 90))},
        {1920, 1080, 960, 540, QRect(QPoint(301, 181), QPoint(100, 60)), QRect(QPoint(50, 30), QPoint(150, 90))},
        {1920, 1080, 1280, 1024, QRect(QPoint(150, 105), QPoint(1919, 1079)), QRect(QPoint(100, 99), QPoint(1279, 1023))},
        {1024, 768, 1024, 768, QRect(QPoint(5, 6), QPoint(5, 6)), QRect(QPoint(5, 6), QPoint(5, 6))},
    };
    for (const Case& c : cases) {
        // Replaces the area from SetUp and must come before setImageRect, which reads it.
        Screen(c.sw, c.sh, c.iw, c.ih);
        ClustomRect r;
        r.m_Rect = c.screen;
        EXPECT_TRUE(r.ImageRect().isNull());
        r.setImageRect(area);
        EXPECT_EQ(r.ImageRect(), c.box);
        const cv::Mat m = r.UpdateMask();
        EXPECT_EQ(m.type(), CV_8UC1);
        // Both edges belong to the box, hence the + 1: columns 50 to 150 are 101.
        EXPECT_EQ(m.cols, c.box.right() - c.box.left() + 1);
        EXPECT_EQ(m.rows, c.box.bottom() - c.box.top() + 1);
        EXPECT_EQ(cv::countNonZero(m), m.cols * m.rows);
    }
}

TEST_F(Shapes, EachMaskIsANewMatrix)
{
    ClustomRect r(10, 10, 50, 50);
    r.setImageRect(area);
    cv::Mat a = r.UpdateMask();
    const cv::Mat b = r.UpdateMask();
    // Copies of a cv::Mat share their pixels, so if UpdateMask handed out a stored matrix,
    // clearing a would empty b too.
    a.setTo(0);
    EXPECT_EQ(cv::countNonZero(b), b.cols * b.rows);
    EXPECT_NE(a.data, b.data);
}

TEST_F(Shapes, ARingMasksThePixelsBetweenItsRadii)
{
    // First radius 40 (outer), second 20 (inner), centred at (400, 300) on the screen.
    Circle c(400, 300, 40, 20);
    // The rectangle reaches the outer radius on each side and includes both edges, so it is 81
    // pixels wide, not 80.
    EXPECT_EQ(c.m_Rect, QRect(QPoint(360, 260), QPoint(440, 340)));
    c.setImageRect(area);
    EXPECT_EQ(c.ImageRect(), QRect(QPoint(180, 130), QPoint(220, 170)));
    const cv::Mat m = c.UpdateMask();
    ASSERT_EQ(m.size(), cv::Size(41, 41));
    // Every mask pixel agrees with the ring at its centre, in screen coordinates.
    int inside = 0;
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x) {
            // Goes from mask to image by the box's corner (180, 130), to the pixel's middle by
            // 0.5, to the screen by the scale 2, then to the ring's centre. For x = 0, y = 20 this
            // gives (-39, 1), about 39 away and so in the ring.
            const double sx = (180 + x + 0.5) * 2 - 400, sy = (130 + y + 0.5) * 2 - 300;
            const double d = std::sqrt(sx * sx + sy * sy);
            const bool ring = d >= 20 && d <= 40;
            // ASSERT stops at the first wrong pixel; a shifted mask would otherwise report a great
            // many of them.
            ASSERT_EQ(m.at<unsigned char>(y, x) != 0, ring) << x << "," << y;
            // Counted for the area check below, which expects about 942. The margin of 40 allows
            // for pixels that the two edges cut through.
            inside += ring;
        }
    // About pi * (40^2 - 20^2) / 4 image pixels.
    EXPECT_NEAR(inside, 3.14159 * (1600 - 400) / 4, 40);
    EXPECT_TRUE(c.Contains(QPoint(430, 300)));
    EXPECT_FALSE(c.Contains(QPoint(405, 300)));   // the hole
    EXPECT_FALSE(c.Contains(QPoint(445, 300)));

    // A second radius larger than the first still makes the ring between them.
    Circle wide(400, 300, 10, 30);
    wide.setImageRect(area);
    // The box follows the larger radius, whichever field holds it: 400 - 30 = 370, halved to 185.
    EXPECT_EQ(wide.ImageRect(), QRect(QPoint(185, 135), QPoint(215, 165)));
    EXPECT_TRUE(wide.Contains(QPoint(420, 300)));
    EXPECT_FALSE(wide.Contains(QPoint(405, 300)));
}

TEST_F(Shapes, ARingMovesAndResizesByItsRectangle)
{
    Circle c(400, 300, 40, 20);
    c.m_Rect.translate(100, -50);
    // Only the rectangle was moved; UpdateAll takes the centre and the first radius from it.
    c.UpdateAll();
    EXPECT_EQ(c.m_Center, QPoint(500, 250));
    EXPECT_EQ(c.m_Radius1, 40);
    EXPECT_EQ(c.m_Radius2, 20);

    // Dragging the bottom-right control point 20 pixels out.
    int point = -1;
    // The corner is now at (540, 290). The point is one pixel off in each direction, so a near hit
    // counts.
    ASSERT_TRUE(c.PtInCtrl(QPoint(541, 289), &point));
    EXPECT_EQ(point, 7);
    // The edges move by the difference of the two points, here 20 each way. The width grows from
    // 80 to 100, which gives radius 50 and centre (510, 260).
    c.Resize(point, QPoint(540, 290), QPoint(560, 310));
    c.UpdateAll();
    EXPECT_EQ(c.m_Rect, QRect(QPoint(460, 210), QPoint(560, 310)));
    EXPECT_EQ(c.m_Center, QPoint(510, 260));
    EXPECT_EQ(c.m_Radius1, 50);

    // Shrinking below the second radius takes the second radius with it.
    c.m_Radius1 = 10;
    // Carries the new radius into the rectangle first. UpdateAll reads the rectangle, so without
    // this step it would bring the old radius of 50 back.
    c.UpdateRect();
    c.UpdateAll();
    EXPECT_EQ(c.m_Radius1, 10);
    EXPECT_EQ(c.m_Radius2, 10);
}

TEST_F(Shapes, ControlPointsOfARectangleAreNumberedRowByRow)
{
    ClustomRect r(100, 100, 300, 200);
    // The middle row has no point at the centre, so it holds only 3 and 4, and the bottom row
    // starts at 5.
    const QPoint at[8] = {{100, 100}, {200, 100}, {300, 100}, {100, 150}, {300, 150}, {100, 200}, {200, 200}, {300, 200}};
    for (int i = 0; i < 8; ++i) {
        int point = -1;
        EXPECT_TRUE(r.PtInCtrl(at[i] + QPoint(3, -3), &point)) << i;
        EXPECT_EQ(point, i);
    }
    int point = -1;
    EXPECT_FALSE(r.PtInCtrl(QPoint(150, 130), &point));
    // A miss leaves the caller's index as it was.
    EXPECT_EQ(point, -1);
    EXPECT_TRUE(r.Contains(QPoint(150, 130)));
    // The right and bottom edges belong to the rectangle; one pixel further does not.
    EXPECT_TRUE(r.Contains(QPoint(300, 200)));
    EXPECT_FALSE(r.Contains(QPoint(301, 200)));

    struct Case {
        int index;
        QRect after;
    };
    // A corner takes both parts of the drag (10, 5), a point in the middle of an edge only the
    // part across that edge: point 4 moves the right edge by 10 and ignores the 5.
    const Case cases[] = {
        {0, QRect(QPoint(110, 105), QPoint(300, 200))}, {1, QRect(QPoint(100, 105), QPoint(300, 200))},
        {2, QRect(QPoint(100, 105), QPoint(310, 200))}, {3, QRect(QPoint(110, 100), QPoint(300, 200))},
        {4, QRect(QPoint(100, 100), QPoint(310, 200))}, {5, QRect(QPoint(110, 100), QPoint(300, 205))},
        {6, QRect(QPoint(100, 100), QPoint(300, 205))}, {7, QRect(QPoint(100, 100), QPoint(310, 205))},
    };
    for (const Case& c : cases) {
        ClustomRect s = r;
        s.Resize(c.index, QPoint(0, 0), QPoint(10, 5));
        EXPECT_EQ(s.m_Rect, c.after) << c.index;
    }
    // Past the opposite edge the corners swap.
    ClustomRect s = r;
    // The right edge goes to 300 - 250 = 50, left of the fixed edge at 100, so the two change
    // places.
    s.Resize(4, QPoint(0, 0), QPoint(-250, 0));
    EXPECT_EQ(s.m_Rect, QRect(QPoint(50, 100), QPoint(100, 200)));
}

TEST_F(Shapes, APolygonMasksItsInsideAndMovesItsVertices)
{
    // A square with a notch cut from its lower edge up to (200, 200), which tells a true polygon
    // test from one of the bounding box.
    const QPoint pts[] = {{100, 100}, {300, 100}, {300, 300}, {200, 200}, {100, 300}};
    RePolygon g(5, pts);
    EXPECT_EQ(g.Count(), 5);
    g.setImageRect(area);
    EXPECT_EQ(g.ImageRect(), QRect(QPoint(50, 50), QPoint(150, 150)));
    const cv::Mat m = g.UpdateMask();
    ASSERT_EQ(m.size(), cv::Size(101, 101));
    // Mask indices are row, then column, counted from the box's corner at image (50, 50).
    EXPECT_EQ(m.at<unsigned char>(10, 50), 255);   // image (100, 60): inside
    EXPECT_EQ(m.at<unsigned char>(90, 50), 0);     // image (100, 140): in the notch
    EXPECT_EQ(m.at<unsigned char>(90, 5), 255);    // image (55, 140): the left leg
    EXPECT_TRUE(g.Contains(QPoint(200, 120)));
    EXPECT_FALSE(g.Contains(QPoint(200, 280)));
    EXPECT_EQ(g.Anchor(), QPoint(100, 100));

    int point = -1;
    ASSERT_TRUE(g.PtInCtrl(QPoint(205, 195), &point));
    EXPECT_EQ(point, 3);
    // This Resize also takes the area, as it keeps the vertex on the screen: 200 + 1800 = 2000 is
    // cut to 1079.
    g.Resize(point, QPoint(200, 200), QPoint(200, 2000), area);
    EXPECT_EQ(g.m_Points[3], QPoint(200, 1079));   // kept on the screen
    // The box has followed the vertex without another setImageRect: 1079 / 2 gives 539.
    EXPECT_EQ(g.ImageRect(), QRect(QPoint(50, 50), QPoint(150, 539)));

    // At most 8096 vertices.
    std::vector<QPoint> many(9000, QPoint(5, 5));
    // A count above the limit is cut to it and a negative one gives no vertices. The array really
    // holds 9000 points, so the count passed is valid for it.
    EXPECT_EQ(RePolygon(9000, many.data()).Count(), kMaxPolygonPoints);
    EXPECT_EQ(RePolygon(-3, many.data()).Count(), 0);
    RePolygon empty;
    empty.setImageRect(area);
    EXPECT_TRUE(empty.ImageRect().isNull());
    // Without vertices there is no box, and the mask is an empty matrix, which callers have to
    // expect.
    EXPECT_TRUE(empty.UpdateMask().empty());
}

TEST_F(Shapes, ShapesAreValuesWhoseEqualityIgnoresTheSelection)
{
    const QPoint pts[] = {{1, 2}, {3, 4}, {5, 0}};
    RePolygon a(3, pts);
    RePolygon b = a;
    b.SetSelected(true);
    EXPECT_TRUE(b.IsSelected());
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(a == b);
    // ry() returns a reference, so this changes the vertex in place.
    b.m_Points[2].ry() = 1;
    EXPECT_TRUE(a != b);
    EXPECT_EQ(a.m_Points[2], QPoint(5, 0));   // the copy has its own vertices

    ClustomRect r(1, 2, 3, 4), s = r;
    s.SetSelected(true);
    EXPECT_TRUE(r == s);
    // Only s gets a box; that of r is still null, and this alone makes them differ.
    s.setImageRect(area);
    EXPECT_TRUE(r != s);   // the box is part of the value

    Circle c(10, 10, 5, 2), d = c;
    d.SetSelected(true);
    EXPECT_TRUE(c == d);
    d.m_Radius2 = 3;
    EXPECT_TRUE(c != d);
}

TEST_F(Shapes, ShapesDrawInScreenCoordinatesWithThePainterPen)
{
    QImage img(600, 400, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setPen(Qt::green);
        ClustomRect(10, 10, 100, 60).Draw(&p);
        Circle(300, 200, 50, 20).Draw(&p);
        const QPoint pts[] = {{400, 50}, {550, 50}, {500, 150}};
        RePolygon g(3, pts);
        // Selected so that its handles are drawn too; the last check below looks for one.
        g.SetSelected(true);
        g.Draw(&p);
    }
    EXPECT_EQ(img.pixel(50, 10), QColor(Qt::green).rgb());     // the rectangle's top edge
    EXPECT_EQ(img.pixel(50, 30), QColor(Qt::black).rgb());     // its inside stays
    EXPECT_EQ(img.pixel(350, 200), QColor(Qt::green).rgb());   // the outer circle
    // On the inner circle, 300 + 20 = 320. The centre stays black, so the ring is drawn as two
    // outlines without a fill.
    EXPECT_EQ(img.pixel(320, 200), QColor(Qt::green).rgb());   // the inner circle
    EXPECT_EQ(img.pixel(300, 200), QColor(Qt::black).rgb());
    EXPECT_EQ(img.pixel(475, 50), QColor(Qt::green).rgb());    // the polygon's first edge
    // Three pixels above the vertex at (550, 50), where neither edge passes, so only the handle
    // can colour it.
    EXPECT_EQ(img.pixel(550, 47), QColor(Qt::green).rgb());    // a handle of the selected polygon
}

}  // namespace
