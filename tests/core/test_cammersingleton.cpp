// The region store of a camera slot in table "cammer%1" of a real "PARAM.db":
// the row formats, loading with its defaults and limits, the masks it builds,
// saving with its deletions, and the store a main window's view 0 loads.

#include "testenv.h"

#include "core/cammersingleton.h"
#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "engine/engineglobals.h"
#include "kit/modalhook.h"
#include "kit/warnbox.h"
#include "kit/kitglobals.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs one statement on a connection of its own. The inner block destroys the query and the
// database handle before removeDatabase, which must not find them in use. A failed ASSERT leaves
// this function but not the test that called it.
void Exec(const QString& sql, const QVariantList& binds = {})
{
    const QString name = QStringLiteral("test-write");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral("PARAM.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant& v : binds)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// Deleting first leaves exactly one row of that name, whether or not one was there. The slot is
// put into the text because SQL cannot bind a table name.
void PutRow(int slot, const QString& name, const QString& value)
{
    Exec(QStringLiteral("DELETE FROM cammer%1 WHERE name = ?").arg(slot), {name});
    Exec(QStringLiteral("INSERT INTO cammer%1 (name, value) VALUES (?, ?)").arg(slot), {name, value});
}

// Gives the table as "name|value" strings sorted by name, so the result does not depend on the
// order of insertion.
QStringList Rows(int slot)
{
    return TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT name, value FROM cammer%1 ORDER BY name").arg(slot));
}

// Anything but exactly one match returns a text such as "<0 rows>", so a missing or doubled row
// shows up as a readable mismatch, and a test can also expect it.
QString Value(int slot, const QString& name)
{
    const QStringList rows = TestEnv::queryRows(
        QStringLiteral("PARAM.db"), QStringLiteral("SELECT value FROM cammer%1 WHERE name = '%2'").arg(slot).arg(name));
    return rows.size() == 1 ? rows[0] : QStringLiteral("<%1 rows>").arg(rows.size());
}

// The masks of one store, as a view holds them.
struct Masks {
    // Indexed by detection, then region, which is the layout LoadDatafromFile fills.
    cv::Mat m[kRoiDetects][kMaxRoi];
};

// Two empty masks count as equal, an empty and a filled one do not. Size and type are compared
// before the pixels because a != b needs matching matrices.
bool SameMask(const cv::Mat& a, const cv::Mat& b)
{
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    return a.size == b.size && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

// Gives each test a fresh database, a fixed scale between screen and image, and dialogs that
// answer themselves. Load and Save open the "dbIn" connection for one operation and close it
// again, so the helpers that read and write rows directly never meet it open.
class RegionStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        // A 1920 x 1080 screen over a 960 x 540 image: two screen pixels per image pixel.
        gShowW = 1920;
        gShowH = 1080;
        gImageW = 960;
        gImageH = 540;
        // The scale is 1920 / 960 = 2, so screen x 100 falls on image x 50.
        gShowAW = 2.0f;
        gShowAH = 2.0f;
        gLan = 1;
        // The hook keeps the text of each dialog and answers 1 at once. It captures this fixture,
        // so TearDown has to remove it.
        ModalHook::set([this](QDialog*, const QString& text) {
            notices << text;
            return 1;
        });
        gpWarnBox = new WarnBox(nullptr);
    }

    void TearDown() override
    {
        // Closes a connection that a test left open by calling Query() directly.
        Close();
        ModalHook::set({});
        delete gpWarnBox;
        gpWarnBox = nullptr;
        gLan = 0;
    }

    // Opens the connection on first use and hands back the same query until Close(). The reference
    // is not to be used for statements after that.
    QSqlQuery& Query()
    {
        if (!m_Open) {
            QSqlDatabase in = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbIn"));
            in.setDatabaseName(QStringLiteral("PARAM.db"));
            EXPECT_TRUE(in.open());
            m_Query = QSqlQuery(in);
            m_Open = true;
        }
        return m_Query;
    }

    void Close()
    {
        if (!m_Open)
            return;
        // The query is replaced first, because it holds on to the connection. The false in the
        // next line fetches the handle without reopening the database, and that handle is gone
        // again before removeDatabase runs.
        m_Query = QSqlQuery();
        QSqlDatabase::database(QStringLiteral("dbIn"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("dbIn"));
        m_Open = false;
    }

    // Builds a new store for the slot and fills it and the masks from the database. The connection
    // is closed before returning, so the test can go on to change or read rows.
    std::unique_ptr<CammerSingleton> Load(int slot, Masks& masks)
    {
        auto s = std::make_unique<CammerSingleton>(slot);
        s->LoadDatafromFile(Query(), masks.m);
        Close();
        return s;
    }

    // Returns what SaveDatatoFile reports; many tests ignore it and look at the stored rows
    // instead.
    bool Save(CammerSingleton& s)
    {
        const bool saved = s.SaveDatatoFile(Query());
        Close();
        return saved;
    }

    // Dialog texts in the order they came up. A test that loops over several loads has to clear
    // the list itself.
    QStringList notices;
    QSqlQuery m_Query;
    bool m_Open = false;
};

// A store with one region of each kind in detection 1 and a ring in detection 6.
std::unique_ptr<CammerSingleton> Sample(int slot)
{
    // Whatever is not set below is expected to stay 0; the detect rows in the storage test depend
    // on that.
    auto s = std::make_unique<CammerSingleton>(slot);
    s->m_RoiCount[1] = 4;
    // The second index is the cavity. With the region count in front, detection 1 is stored as "4
    // 0 2 0 0 0 0 0 2".
    s->m_CavityFlags[1][1] = 2;
    s->m_CavityFlags[1][7] = 2;
    s->m_CavityFlags[3][0] = 2;

    s->m_ParamA[1][0] = 5, s->m_ParamB[1][0] = 30, s->m_ParamC[1][0] = 400, s->m_Algorithm[1][0] = RoiAlgorithm::Defect;
    s->m_Shape[1][0] = RoiShape::Rect;
    s->m_Rect[1][0] = ClustomRect(100, 60, 301, 181);
    // Output channels are indexed by region alone, not by detection. Region 0 of detection 6
    // therefore shares this channel 3, and its row shows it.
    s->m_OutputPoint[0] = 3;

    // 0x3200 is 12800, the decimal form expected in the row.
    s->m_ParamA[1][1] = 0x3200, s->m_ParamB[1][1] = 80, s->m_ParamC[1][1] = 500, s->m_Algorithm[1][1] = RoiAlgorithm::SpotDet;
    s->m_Shape[1][1] = RoiShape::Circle;
    // Centre, first radius and second radius. A row packs both radii into one number: 80 * 65536 +
    // 40 = 5242920.
    s->m_Circle[1][1] = Circle(200, 150, 40, 80);
    s->m_OutputPoint[1] = 8;

    const QPoint tri[] = {{400, 100}, {600, 100}, {500, 300}};
    // The negative parameter A checks that the sign survives storing.
    s->m_ParamA[1][2] = -7, s->m_ParamB[1][2] = 200, s->m_ParamC[1][2] = 100, s->m_Algorithm[1][2] = RoiAlgorithm::WhiteSpotArea;
    s->m_Shape[1][2] = RoiShape::Polygon;
    s->m_Polygon[1][2] = RePolygon(3, tri);

    s->m_ParamA[1][3] = 1, s->m_ParamB[1][3] = 2, s->m_ParamC[1][3] = 3, s->m_Algorithm[1][3] = RoiAlgorithm::Position;
    s->m_Shape[1][3] = 3;   // a kind without geometry

    s->m_RoiCount[6] = 1;
    s->m_Shape[6][0] = RoiShape::Circle;
    // With a second radius of 0 the packed number is simply 30.
    s->m_Circle[6][0] = Circle(1000, 500, 30, 0);
    // The round-trip test calls UpdateMask on these shapes for its expected masks, so they are
    // given their drawing area here as a loaded shape would have it.
    s->m_Rect[1][0].setImageRect(ScreenShapeArea());
    s->m_Circle[1][1].setImageRect(ScreenShapeArea());
    s->m_Polygon[1][2].setImageRect(ScreenShapeArea());
    s->m_Circle[6][0].setImageRect(ScreenShapeArea());
    return s;
}

TEST_F(RegionStore, RowsOfEveryShapeKindAsStored)
{
    auto s = Sample(2);
    Save(*s);
    // A region row holds parameters A, B and C, the algorithm, the shape (1 rectangle, 2 polygon,
    // 4 circle), the output channel, the vertex count or 0, and then the geometry. The polygon row
    // and the row of shape 3 end in a space; shape 3 stops after the channel.
    const QStringList expected = {
        "ROI1-0|5 30 400 0 1 3 0 100 60 301 181",
        "ROI1-1|12800 80 500 1 4 8 0 200 150 5242920",
        "ROI1-2|-7 200 100 5 2 0 3 400 100 600 100 500 300 ",
        "ROI1-3|1 2 3 3 3 0 ",
        "ROI6-0|0 0 0 0 4 3 0 1000 500 30",
        "detect0|0 0 0 0 0 0 0 0 0",
        "detect1|4 0 2 0 0 0 0 0 2",
        "detect2|0 0 0 0 0 0 0 0 0",
        "detect3|0 2 0 0 0 0 0 0 0",
        "detect4|0 0 0 0 0 0 0 0 0",
        "detect5|0 0 0 0 0 0 0 0 0",
        "detect6|1 0 0 0 0 0 0 0 0",
        "detect7|0 0 0 0 0 0 0 0 0",
    };
    EXPECT_EQ(Rows(2), expected);
    // Eight rows are the detect0 to detect7 that a fresh table starts with.
    EXPECT_EQ(Rows(3).size(), 8);   // the other slots are not touched
}

TEST_F(RegionStore, SavedRegionsLoadBackToTheSameGeometryBoxAndMask)
{
    auto s = Sample(4);
    Save(*s);
    Masks masks;
    auto t = Load(4, masks);
    EXPECT_TRUE(notices.isEmpty());
    for (int d = 0; d < kRoiDetects; ++d)
        EXPECT_EQ(t->m_RoiCount[d], s->m_RoiCount[d]) << d;
    // Detections 1 and 6 are the ones Sample() gives regions.
    for (int d : {1, 6})
        for (int r = 0; r < s->m_RoiCount[d]; ++r) {
            SCOPED_TRACE(QStringLiteral("region %1-%2").arg(d).arg(r).toStdString());
            EXPECT_EQ(t->m_Shape[d][r], s->m_Shape[d][r]);
            EXPECT_EQ(t->m_ParamA[d][r], s->m_ParamA[d][r]);
            EXPECT_EQ(t->m_ParamB[d][r], s->m_ParamB[d][r]);
            EXPECT_EQ(t->m_ParamC[d][r], s->m_ParamC[d][r]);
            EXPECT_EQ(t->m_Algorithm[d][r], s->m_Algorithm[d][r]);
            // Stays empty for the shape without geometry, so SameMask then demands that loading
            // made no mask either.
            cv::Mat expected;
            switch (s->m_Shape[d][r]) {
            case RoiShape::Rect:
                EXPECT_EQ(t->m_Rect[d][r], s->m_Rect[d][r]);
                expected = s->m_Rect[d][r].UpdateMask();
                break;
            case RoiShape::Circle:
                EXPECT_EQ(t->m_Circle[d][r], s->m_Circle[d][r]);
                expected = s->m_Circle[d][r].UpdateMask();
                break;
            case RoiShape::Polygon:
                EXPECT_EQ(t->m_Polygon[d][r], s->m_Polygon[d][r]);
                expected = s->m_Polygon[d][r].UpdateMask();
                break;
            default:
                break;
            }
            EXPECT_TRUE(SameMask(masks.m[d][r], expected));
        }
    // The whole store compares equal, output channels and cavity flags included.
    EXPECT_TRUE(*t == *s);

    // Boxes in image pixels, both ends included, and masks of exactly that size.
    EXPECT_EQ(t->m_Rect[1][0].ImageRect(), QRect(QPoint(50, 30), QPoint(150, 90)));
    // The corners halve with the fraction dropped: 301 / 2 = 150 and 181 / 2 = 90. Counting both
    // ends, that is 150 - 50 + 1 = 101 columns and 90 - 30 + 1 = 61 rows.
    EXPECT_EQ(masks.m[1][0].cols, 101);
    EXPECT_EQ(masks.m[1][0].rows, 61);
    EXPECT_EQ(cv::countNonZero(masks.m[1][0]), 101 * 61);
    EXPECT_EQ(t->m_Circle[1][1].m_Radius1, 40);
    EXPECT_EQ(t->m_Circle[1][1].m_Radius2, 80);
    // The box follows the larger radius: (200 - 80) / 2 = 60 to (200 + 80) / 2 = 140 across, so 81
    // pixels.
    EXPECT_EQ(t->m_Circle[1][1].ImageRect(), QRect(QPoint(60, 35), QPoint(140, 115)));
    EXPECT_EQ(masks.m[1][1].size(), cv::Size(81, 81));
    // at() takes the row first, and positions count from the corner of the region's box, not of
    // the image.
    EXPECT_EQ(masks.m[1][1].at<unsigned char>(40, 40), 0);     // the ring's hole
    EXPECT_EQ(masks.m[1][1].at<unsigned char>(40, 10), 255);   // 60 screen pixels left of the centre
    EXPECT_EQ(t->m_Polygon[1][2].ImageRect(), QRect(QPoint(200, 50), QPoint(300, 150)));
    // Row 10, column 50 is image point (250, 60), or (500, 120) on the screen, inside the
    // triangle. Row 90, column 5 is (410, 280) on the screen, left of its slanting edge.
    EXPECT_EQ(masks.m[1][2].at<unsigned char>(10, 50), 255);
    EXPECT_EQ(masks.m[1][2].at<unsigned char>(90, 5), 0);
    EXPECT_TRUE(masks.m[1][3].empty());   // no geometry, no mask
    EXPECT_EQ(t->m_OutputPoint[0], 3);
    EXPECT_EQ(t->m_OutputPoint[1], 8);
    EXPECT_EQ(t->m_CavityFlags[1][7], 2);
}

TEST_F(RegionStore, AMissingRegionRowLoadsAsTheDefaultRegion)
{
    // The count says two regions but a row is stored just for the first, so region 1 has to come
    // from the defaults.
    PutRow(0, QStringLiteral("detect0"), QStringLiteral("2 2 0 0 0 0 0 0 0"));
    PutRow(0, QStringLiteral("ROI0-0"), QStringLiteral("9 9 9 6 2 5 3 10 10 40 10 10 40 "));
    Masks masks;
    auto s = Load(0, masks);
    EXPECT_EQ(s->m_RoiCount[0], 2);
    EXPECT_EQ(s->m_CavityFlags[0][0], 2);
    EXPECT_EQ(s->m_OutputPoint[0], 5);
    EXPECT_EQ(s->m_ParamA[0][1], 3);
    EXPECT_EQ(s->m_ParamB[0][1], 25);
    EXPECT_EQ(s->m_ParamC[0][1], 100);
    EXPECT_EQ(s->m_Algorithm[0][1], RoiAlgorithm::Defect);
    EXPECT_EQ(s->m_Shape[0][1], RoiShape::Rect);
    EXPECT_EQ(s->m_Rect[0][1].m_Rect, QRect(QPoint(50, 50), QPoint(100, 100)));
    EXPECT_EQ(s->m_Rect[0][1].ImageRect(), QRect(QPoint(25, 25), QPoint(50, 50)));
    // Image pixels 25 to 50 with both ends counted make 26.
    EXPECT_EQ(masks.m[0][1].size(), cv::Size(26, 26));
    Save(*s);
    // Saving turns the default into an ordinary stored row, so the next load no longer has to fill
    // it in.
    EXPECT_EQ(Value(0, QStringLiteral("ROI0-1")), QStringLiteral("3 25 100 0 1 0 0 50 50 100 100"));
}

// The vertex count written in the row, and whether the polygon is expected to load or to give way
// to the default region.
struct PolygonCase {
    int n;
    bool loads;
};

TEST_F(RegionStore, APolygonLoadsWithAtMost8096Vertices)
{
    // Takes both sides of each limit: 8096 loads and 8097 does not, 1 loads and 0 does not.
    for (const PolygonCase& c : {PolygonCase{8096, true}, PolygonCase{8097, false}, PolygonCase{0, false},
                                 PolygonCase{-1, false}, PolygonCase{1, true}}) {
        SCOPED_TRACE(c.n);
        // Each case needs its own database, or the row of the case before would still be there.
        TestEnv::freshInstall();
        // The row begins with A 1, B 2, C 3, algorithm 4, shape 2, channel 6 and the vertex count.
        // These differ from the default region's values, so the checks below can tell which of the
        // two was loaded.
        QStringList v{"1", "2", "3", "4", "2", "6", QString::number(c.n)};
        // The points stay within x 100 to 599 and y 100 to 499, inside the drawing area. None is
        // clamped, and the saved row can be compared with the input text.
        for (int i = 0; i < std::max(c.n, 0); ++i)
            v << QString::number(100 + i % 500) << QString::number(100 + (i * 7) % 400);
        PutRow(1, QStringLiteral("detect0"), QStringLiteral("1 0 0 0 0 0 0 0 0"));
        PutRow(1, QStringLiteral("ROI0-0"), v.join(QLatin1Char(' ')) + QLatin1Char(' '));
        Masks masks;
        auto s = Load(1, masks);
        if (c.loads) {
            EXPECT_EQ(s->m_Shape[0][0], RoiShape::Polygon);
            EXPECT_EQ(s->m_Polygon[0][0].Count(), c.n);
            // For 8096 vertices the last index is 8095, which gives x 100 + 95 = 195 and y 100 +
            // 265 = 365.
            EXPECT_EQ(s->m_Polygon[0][0].m_Points.back(), QPoint(100 + (c.n - 1) % 500, 100 + ((c.n - 1) * 7) % 400));
            EXPECT_EQ(s->m_ParamA[0][0], 1);
            EXPECT_EQ(s->m_Algorithm[0][0], 4);
            EXPECT_EQ(s->m_OutputPoint[0], 6);
            EXPECT_FALSE(masks.m[0][0].empty());
            Save(*s);
            EXPECT_EQ(Value(1, QStringLiteral("ROI0-0")), v.join(QLatin1Char(' ')) + QLatin1Char(' '));
        } else {
            // A bad vertex count discards the whole row: parameter A is the default 3, not the
            // stored 1, and channel 6 is lost too.
            EXPECT_EQ(s->m_Shape[0][0], RoiShape::Rect);
            EXPECT_EQ(s->m_Algorithm[0][0], RoiAlgorithm::Defect);
            EXPECT_EQ(s->m_ParamA[0][0], 3);
            EXPECT_EQ(s->m_OutputPoint[0], 0);
            EXPECT_EQ(s->m_Polygon[0][0].Count(), 0);
            EXPECT_EQ(masks.m[0][0].size(), cv::Size(26, 26));
        }
    }
}

// One stored row, what loading should make of it, and the text a save should write back. For a row
// without a rectangle, rect is not compared.
struct RowCase {
    const char* name;
    QString row;
    int shape, out;
    QRect rect;   // screen corners for a rectangle
    QString saved;
};

TEST_F(RegionStore, RegionRowsAreReadWithTheirLimits)
{
    // Channels 0 to 8 are kept and others become 0. Corners are pulled into 0 to 1919 and 0 to
    // 1079, so 2500 becomes 1919. A missing second corner reads as (0, 0), and the corners are not
    // swapped into order. An empty row gives shape 0, not the default region that a missing row
    // gives.
    const std::vector<RowCase> cases = {
        {"missing numbers read as 0", "1 2 3 0 1 0 0 60 70", RoiShape::Rect, 0, QRect(QPoint(60, 70), QPoint(0, 0)),
         "1 2 3 0 1 0 0 60 70 0 0"},
        {"output channel 9", "1 2 3 0 1 9 0 10 10 20 20", RoiShape::Rect, 0, QRect(QPoint(10, 10), QPoint(20, 20)),
         "1 2 3 0 1 0 0 10 10 20 20"},
        {"output channel -1", "1 2 3 0 1 -1 0 10 10 20 20", RoiShape::Rect, 0, QRect(QPoint(10, 10), QPoint(20, 20)),
         "1 2 3 0 1 0 0 10 10 20 20"},
        {"output channel 8", "1 2 3 0 1 8 0 10 10 20 20", RoiShape::Rect, 8, QRect(QPoint(10, 10), QPoint(20, 20)),
         "1 2 3 0 1 8 0 10 10 20 20"},
        {"a corner beyond the drawing area", "1 2 3 0 1 0 0 -5 100 2500 1200", RoiShape::Rect, 0,
         QRect(QPoint(0, 100), QPoint(1919, 1079)), "1 2 3 0 1 0 0 0 100 1919 1079"},
        {"an empty row", "", 0, 0, QRect(), "0 0 0 0 0 0 "},
        {"an unknown algorithm is kept", "4 5 6 99 1 2 0 10 12 30 40", RoiShape::Rect, 2,
         QRect(QPoint(10, 12), QPoint(30, 40)), "4 5 6 99 1 2 0 10 12 30 40"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::freshInstall();
        // A bare count is enough; the cavity flags that are absent read as 0.
        PutRow(5, QStringLiteral("detect2"), QStringLiteral("1"));
        PutRow(5, QStringLiteral("ROI2-0"), c.row);
        Masks masks;
        auto s = Load(5, masks);
        EXPECT_EQ(s->m_Shape[2][0], c.shape);
        EXPECT_EQ(s->m_OutputPoint[0], c.out);
        if (c.shape == RoiShape::Rect)
            EXPECT_EQ(s->m_Rect[2][0].m_Rect, c.rect);
        else
            EXPECT_TRUE(masks.m[2][0].empty());
        Save(*s);
        // The row is written back with the limits applied, so a clamped value replaces the one
        // that was stored.
        EXPECT_EQ(Value(5, QStringLiteral("ROI2-0")), c.saved);
    }
}

TEST_F(RegionStore, ARingKeepsBothRadiiAndItsClampedCentre)
{
    // 0x7FFF0028: second radius 32767, first radius 40; a centre off the area.
    PutRow(3, QStringLiteral("detect0"), QStringLiteral("2"));
    PutRow(3, QStringLiteral("ROI0-0"), QStringLiteral("0 0 0 0 4 0 0 200 150 5242920"));
    // As a signed int 0xFFFF0028 is -65496. The upper half is read back without a sign as 65535,
    // the lower half as 40.
    PutRow(3, QStringLiteral("ROI0-1"), QStringLiteral("0 0 0 0 4 0 0 3000 -20 %1").arg(static_cast<int>(0xFFFF0028u)));
    Masks masks;
    auto s = Load(3, masks);
    EXPECT_EQ(s->m_Circle[0][0].m_Center, QPoint(200, 150));
    EXPECT_EQ(s->m_Circle[0][0].m_Radius1, 40);
    EXPECT_EQ(s->m_Circle[0][0].m_Radius2, 80);
    // This screen rectangle is built on the first radius, 200 - 40 = 160 to 240, whereas ImageRect
    // follows the larger one.
    EXPECT_EQ(s->m_Circle[0][0].m_Rect, QRect(QPoint(160, 110), QPoint(240, 190)));
    EXPECT_EQ(s->m_Circle[0][1].m_Center, QPoint(1919, 0));
    EXPECT_EQ(s->m_Circle[0][1].m_Radius1, 40);
    EXPECT_EQ(s->m_Circle[0][1].m_Radius2, 65535);
    // A huge ring's box stays inside the image.
    EXPECT_EQ(s->m_Circle[0][1].ImageRect(), QRect(QPoint(0, 0), QPoint(959, 539)));
    EXPECT_EQ(masks.m[0][1].size(), cv::Size(960, 540));
    Save(*s);
    // The centre is stored as clamped, and the packed radii come back as the same negative number.
    EXPECT_EQ(Value(3, QStringLiteral("ROI0-1")), QStringLiteral("0 0 0 0 4 0 0 1919 0 -65496"));
}

TEST_F(RegionStore, RowsAtOrAboveTheCountAreDeleted)
{
    // Covers a partial deletion, a complete one, and a full detection where nothing may go.
    for (int count : {3, 0, 50}) {
        SCOPED_TRACE(count);
        TestEnv::freshInstall();
        for (int r = 0; r < 50; ++r)
            PutRow(0, QStringLiteral("ROI0-%1").arg(r), QStringLiteral("0 0 0 0 1 0 0 1 1 9 9"));
        // Detection 1 has a count of 0, so this row must disappear in each of the three cases.
        PutRow(0, QStringLiteral("ROI1-7"), QStringLiteral("0 0 0 0 1 0 0 1 1 9 9"));
        PutRow(0, QStringLiteral("detect0"), QStringLiteral("50"));
        Masks masks;
        auto s = Load(0, masks);
        ASSERT_EQ(s->m_RoiCount[0], 50);
        // Changing the count touches memory only; the rows above it are removed by the save that
        // follows.
        s->m_RoiCount[0] = count;
        Save(*s);
        // Sorting by rowid keeps the order of insertion. Sorting by name would put ROI0-10 before
        // ROI0-2 and break the comparison.
        QStringList names = TestEnv::queryRows(QStringLiteral("PARAM.db"),
                                               QStringLiteral("SELECT name FROM cammer0 WHERE name LIKE 'ROI%' ORDER BY rowid"));
        QStringList expected;
        for (int r = 0; r < count; ++r)
            expected << QStringLiteral("ROI0-%1").arg(r);
        EXPECT_EQ(names, expected);
    }
}

TEST_F(RegionStore, ADetectionCountOutOfRangeIsReportedAndLoadsTheStoredRegions)
{
    // 51 lies just above the largest count accepted, 50, and -1 just below the smallest. Each of
    // the two rows raises its own notice.
    PutRow(6, QStringLiteral("detect1"), QStringLiteral("51 2 2 2 2 2 2 2 2"));
    PutRow(6, QStringLiteral("detect3"), QStringLiteral("-1"));
    PutRow(6, QStringLiteral("detect4"), QStringLiteral("1 0 2"));
    PutRow(6, QStringLiteral("ROI1-0"), QStringLiteral("0 0 0 0 1 0 0 1 1 9 9"));
    PutRow(6, QStringLiteral("ROI4-0"), QStringLiteral("7 0 0 0 1 0 0 10 20 30 40"));
    Masks masks;
    auto s = Load(6, masks);
    EXPECT_EQ(notices, (QStringList{QStringLiteral("Camera parameter file error!"), QStringLiteral("Camera parameter file error!")}));
    // The one region row stored for detection 1 is loaded; detection 3 has none.
    EXPECT_EQ(s->m_RoiCount[1], 1);
    EXPECT_EQ(s->m_RoiCount[3], 0);
    EXPECT_FALSE(masks.m[1][0].empty());
    EXPECT_EQ(s->m_RoiCount[4], 1);
    EXPECT_EQ(s->m_CavityFlags[4][1], 2);
    EXPECT_EQ(s->m_ParamA[4][0], 7);
    // Screen 10 to 30 becomes image 5 to 15, and 20 to 40 becomes 10 to 20, 11 pixels either way.
    EXPECT_EQ(masks.m[4][0].size(), cv::Size(11, 11));
}

// A count row that cannot be read: the notice, the regions whose rows are
// stored (a gap loads as the default region, as a missing row below a count
// does), and the next save keeps every one of them and mends the count.
TEST_F(RegionStore, AnUnreadableCountLoadsTheStoredRegionsAndASaveKeepsThem)
{
    // Covers words, hexadecimal, both limits, a number too large for an int, and digits followed
    // by a letter. "3x" is refused as a whole, not read as 3.
    const char* counts[] = {"abc def", "0x4", "51", "-1", "99999999999", "3x"};
    for (const char* count : counts) {
        SCOPED_TRACE(count);
        TestEnv::freshInstall();
        // The fixture lives through the whole loop, so notices from the case before would spoil
        // the comparison.
        notices.clear();
        PutRow(2, QStringLiteral("detect0"), QStringLiteral("%1 0 2 0 0 0 0 0 0").arg(QLatin1String(count)));
        PutRow(2, QStringLiteral("ROI0-0"), QStringLiteral("7 25 100 0 1 0 0 10 20 30 40"));
        PutRow(2, QStringLiteral("ROI0-1"), QStringLiteral("8 25 100 0 1 0 0 50 20 70 40"));
        PutRow(2, QStringLiteral("ROI0-3"), QStringLiteral("9 25 100 0 1 0 0 90 20 110 40"));
        Masks masks;
        auto s = Load(2, masks);
        EXPECT_EQ(notices, QStringList{QStringLiteral("Camera parameter file error!")});
        // The count is rebuilt as the highest stored region number plus one: rows 0, 1 and 3 give
        // 4. Counting the rows would give 3 and lose region 3.
        ASSERT_EQ(s->m_RoiCount[0], 4);
        EXPECT_EQ(s->m_ParamA[0][0], 7);
        EXPECT_EQ(s->m_ParamA[0][1], 8);
        EXPECT_EQ(s->m_ParamA[0][2], 3);   // the gap: the default region
        EXPECT_EQ(s->m_ParamA[0][3], 9);
        for (int r = 0; r < 4; ++r)
            EXPECT_FALSE(masks.m[0][r].empty()) << r;
        // The flags follow the count's word; "abc def" is two of them.
        const bool oneWord = !QByteArray(count).contains(' ');
        // In "abc def 0 2 ..." the first word is taken as the count and "def" as flag 0, which
        // moves the 2 from flag 1 to flag 2.
        EXPECT_EQ(s->m_CavityFlags[0][oneWord ? 1 : 2], 2);

        ASSERT_TRUE(Save(*s));
        // The save replaces the bad word with 4 and writes the flags as they were loaded, shifted
        // or not.
        EXPECT_EQ(Value(2, QStringLiteral("detect0")), QLatin1String(oneWord ? "4 0 2 0 0 0 0 0 0" : "4 0 0 2 0 0 0 0 0"));
        EXPECT_EQ(Value(2, QStringLiteral("ROI0-0")), QStringLiteral("7 25 100 0 1 0 0 10 20 30 40"));
        EXPECT_EQ(Value(2, QStringLiteral("ROI0-1")), QStringLiteral("8 25 100 0 1 0 0 50 20 70 40"));
        EXPECT_EQ(Value(2, QStringLiteral("ROI0-3")), QStringLiteral("9 25 100 0 1 0 0 90 20 110 40"));
    }
}

// Parameter B feeds the tolerance of the grey comparison; far beyond any
// slider's range it overflowed there.
TEST_F(RegionStore, ParameterBIsBoundedWhereItIsLoaded)
{
    // Parameter B is held within 0 to 99999. The cases cover a value far above, the upper limit
    // itself, one below 0 and an ordinary one.
    const struct {
        const char* b;
        int loaded;
    } cases[] = {{"2147483647", 99999}, {"99999", 99999}, {"-5", 0}, {"25", 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b);
        TestEnv::freshInstall();
        PutRow(0, QStringLiteral("detect0"), QStringLiteral("1 0 0 0 0 0 0 0 0"));
        PutRow(0, QStringLiteral("ROI0-0"), QStringLiteral("3 %1 100 0 1 0 0 10 20 30 40").arg(QLatin1String(c.b)));
        Masks masks;
        auto s = Load(0, masks);
        EXPECT_EQ(s->m_ParamB[0][0], c.loaded);
    }
}

TEST_F(RegionStore, AMissingDetectionRowIsCreatedAndLaterSaved)
{
    Exec(QStringLiteral("DELETE FROM cammer7 WHERE name = 'detect5'"));
    Masks masks;
    auto s = Load(7, masks);
    // Loading itself inserts the missing row, with the bare value "0". The save further down
    // depends on that row being there.
    EXPECT_EQ(Value(7, QStringLiteral("detect5")), QStringLiteral("0"));
    EXPECT_EQ(s->m_RoiCount[5], 0);
    s->m_RoiCount[5] = 1;
    s->m_Shape[5][0] = RoiShape::Rect;
    s->m_Rect[5][0] = ClustomRect(1, 2, 3, 4);
    Save(*s);
    EXPECT_EQ(Value(7, QStringLiteral("detect5")), QStringLiteral("1 0 0 0 0 0 0 0 0"));
    EXPECT_EQ(Value(7, QStringLiteral("ROI5-0")), QStringLiteral("0 0 0 0 1 0 0 1 2 3 4"));

    // Saving alone never creates a detection row.
    Exec(QStringLiteral("DELETE FROM cammer7 WHERE name = 'detect6'"));
    // Detection 6 was loaded, but its row is gone by now. The save updates detection rows and does
    // not insert them, so the row stays missing.
    Save(*s);
    EXPECT_EQ(Value(7, QStringLiteral("detect6")), QStringLiteral("<0 rows>"));
}

TEST_F(RegionStore, TheTableNameComesOnlyFromASlotNumber)
{
    // Valid slots are 0 to 7; these values lie below, just above and further above.
    for (int slot : {-1, 8, 12}) {
        SCOPED_TRACE(slot);
        auto s = Sample(slot);
        Masks masks;
        // Calls the store directly because Load() would make a new one. This one already holds
        // regions, and a count that is still 4 shows that loading left it alone.
        s->LoadDatafromFile(Query(), masks.m);
        s->SaveDatatoFile(Query());
        Close();
        EXPECT_EQ(s->m_RoiCount[1], 4);   // nothing was read
    }
    // Eight rows in each table show that the refused saves did not land in another slot's table
    // either.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(Rows(slot).size(), 8) << slot;
}

TEST_F(RegionStore, WithoutItsTableAStoreLoadsEmptyAndSavesNothing)
{
    // With the table gone, both directions must get by without it: loading leaves the counts at 0,
    // and saving must not create the table again.
    Exec(QStringLiteral("DROP TABLE cammer2"));
    Masks masks;
    auto s = Load(2, masks);
    for (int d = 0; d < kRoiDetects; ++d)
        EXPECT_EQ(s->m_RoiCount[d], 0);
    auto t = Sample(2);
    Save(*t);
    EXPECT_TRUE(TestEnv::queryRows(QStringLiteral("PARAM.db"), QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'cammer2'")).isEmpty());
}

TEST_F(RegionStore, StoresCompareWholeButOnlyOverTheVerticesHeld)
{
    auto a = Sample(1);
    auto b = std::make_unique<CammerSingleton>(*a);
    EXPECT_TRUE(*a == *b);
    b->m_Polygon[1][2].SetSelected(true);
    b->m_Rect[1][0].SetSelected(true);
    EXPECT_TRUE(*a == *b);   // selection is not part of the store's value

    // A single edit and its name for the failure message. Any one of them must be enough to make
    // two stores differ.
    struct Change {
        const char* name;
        std::function<void(CammerSingleton&)> apply;
    };
    // Entries such as [7][49] lie beyond the region counts, which shows that the arrays are
    // compared in full. For polygons the vertices held are compared, and their number counts too.
    const std::vector<Change> changes = {
        {"a vertex", [](CammerSingleton& s) { s.m_Polygon[1][2].m_Points[1].rx() += 1; }},
        {"one vertex more", [](CammerSingleton& s) { s.m_Polygon[1][2].m_Points.push_back({1, 1}); }},
        {"a slot beyond the count", [](CammerSingleton& s) { s.m_ParamB[7][49] = 1; }},
        {"a shape beyond the count", [](CammerSingleton& s) { s.m_Circle[7][49].m_Radius2 = 1; }},
        {"a cavity flag", [](CammerSingleton& s) { s.m_CavityFlags[0][0] = 2; }},
        {"an output channel", [](CammerSingleton& s) { s.m_OutputPoint[49] = 1; }},
        {"the slot", [](CammerSingleton& s) { s.m_Camera = 0; }},
    };
    for (const Change& c : changes) {
        // A new copy for each edit keeps the changes from adding up and leaves the original as the
        // reference.
        CammerSingleton changed(*a);
        c.apply(changed);
        EXPECT_FALSE(changed == *a) << c.name;
    }

    // A copy shares nothing: changing it leaves the original alone.
    CammerSingleton copy(1);
    // Exercises assignment; the copies above came from the copy constructor.
    copy = *a;
    copy.m_Polygon[1][2].m_Points[0] = QPoint(0, 0);
    EXPECT_EQ(a->m_Polygon[1][2].m_Points[0], QPoint(400, 100));
}

TEST_F(RegionStore, ViewZeroOfTheMainWindowLoadsItsStoreAndTheOthersStayBare)
{
    PutRow(0, QStringLiteral("detect1"), QStringLiteral("1 0 2"));
    PutRow(0, QStringLiteral("ROI1-0"), QStringLiteral("4 5 6 0 1 1 0 100 100 201 301"));
    // Slot 1 gets a region as well, so an empty mask in view 1 later means it was not loaded, not
    // that there was nothing to load.
    PutRow(1, QStringLiteral("detect0"), QStringLiteral("1"));
    PutRow(1, QStringLiteral("ROI0-0"), QStringLiteral("4 5 6 0 1 1 0 100 100 201 301"));
    // The main window brings its own notice box in this global, so the fixture's box is deleted
    // before the pointer is replaced.
    delete gpWarnBox;
    gpWarnBox = nullptr;
    // Replaces the fixture's hook, so dialogs raised during construction are answered with 0 and
    // not collected.
    ModalHook::set([](QDialog*, const QString&) { return 0; });
    new MoJuWizard(nullptr);
    ASSERT_NE(gpWin, nullptr);
    CammerWidget* v0 = gpWin->m_CammerWidget[0];
    ASSERT_NE(v0, nullptr);
    ASSERT_TRUE(v0->IsComplete());
    EXPECT_EQ(v0->parentWidget(), gpWin);
    EXPECT_EQ(v0->m_LiveSet->m_RoiCount[1], 1);
    EXPECT_EQ(v0->m_LiveSet->m_CavityFlags[1][1], 2);
    EXPECT_EQ(v0->m_LiveSet->m_Rect[1][0].m_Rect, QRect(QPoint(100, 100), QPoint(201, 301)));
    // The mask is measured against the box the store reports rather than fixed numbers, so the
    // check does not depend on the scale in force after the main window is built.
    const QRect box = v0->m_LiveSet->m_Rect[1][0].ImageRect();
    EXPECT_EQ(v0->m_LiveMask[1][0].cols, box.width());
    EXPECT_EQ(v0->m_LiveMask[1][0].rows, box.height());
    // Without this, an empty box and an empty mask would agree at 0.
    EXPECT_GT(box.width(), 0);
    // The editing copy is made but not loaded.
    ASSERT_NE(v0->m_EditSet, nullptr);
    EXPECT_EQ(v0->m_EditSet->m_RoiCount[1], 0);
    EXPECT_EQ(v0->m_EditSet->m_Camera, 0);
    EXPECT_TRUE(v0->m_EditMask[1][0].empty());
    EXPECT_NE(v0->m_WorkFrame, nullptr);
    EXPECT_NE(v0->m_CorrectedFrame, nullptr);
    // Views 1 to 7 have their number and a capture frame but no work frame, and they do not count
    // as complete.
    for (int slot = 1; slot < 8; ++slot) {
        CammerWidget* v = gpWin->m_CammerWidget[slot];
        ASSERT_NE(v, nullptr) << slot;
        EXPECT_EQ(v->m_CamIndex, slot);
        EXPECT_FALSE(v->IsComplete()) << slot;
        EXPECT_EQ(v->m_WorkFrame, nullptr) << slot;
        EXPECT_NE(v->m_CaptureFrame, nullptr) << slot;
        EXPECT_TRUE(v->m_LiveMask[0][0].empty()) << slot;
    }
    ModalHook::set({});
    TestEnv::resetGlobals();
}

}  // namespace
