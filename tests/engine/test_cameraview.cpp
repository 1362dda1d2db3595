// The camera view's templates, ignore maps and masks in a fresh installation.

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/modalhook.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Fixture that gives each test a fresh installation and a modal hook answering Rejected, so a
// dialog routed through the hook ends at once instead of waiting for a user. TearDown resets the
// globals and clears the hook, because the window, the parameters and the hook are process-wide
// and would otherwise carry over into the next test.
class CameraViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        ModalHook::set([](QDialog*, const QString&) { return QDialog::Rejected; });
    }
    void TearDown() override
    {
        TestEnv::resetGlobals();
        ModalHook::set({});
    }
};

// Deterministic bytes for comparing images. The i / 61 term adds one more for each row of a
// 61-byte-wide image: with seed 1, byte 0 is 13 and byte 61 is (427 + 13 + 1) & 0xff = 185.
// Neighbouring rows therefore differ, and a shifted or repeated row shows up in the comparison.
std::vector<unsigned char> Pattern(size_t n, int seed)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>((i * 7 + seed * 13 + i / 61) & 0xff);
    return v;
}

TEST_F(CameraViewTest, OddWidthTemplatesAndIgnoreMapsRoundTripRowByRow)
{
    // The pointer is not kept: the tests reach the window through gpWin, which has to be set by
    // the time the constructor returns.
    new MoJuWizard(nullptr);
    ASSERT_NE(gpWin, nullptr);
    const int keepW = gImageW, keepH = gImageH, keepLen = gImageLen, keepColor = gisColor;
    // The width is deliberately no multiple of 4. An 8-bit BMP pads its 61-byte rows to 64 bytes
    // while the frame buffer is packed, so copying the image as one block would shift each row
    // after the first. In colour a row has 244 bytes and needs no padding.
    gImageW = 61;
    gImageH = 47;
    gImageLen = gImageW * gImageH;
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "grey");
        // 61 x 47 gives 2867 bytes in grey and 11468 in colour, at four bytes per pixel.
        const size_t n = static_cast<size_t>(gImageLen) * (colour ? 4 : 1);
        std::vector<unsigned char> frame = Pattern(n, colour ? 2 : 1);
        if (colour)
            for (size_t i = 3; i < n; i += 4)
                frame[i] = 0xff;   // the ignored byte of RGB32 reads back opaque
        const QString path = QDir::currentPath() + (colour ? "/t32.bmp" : "/t8.bmp");
        ASSERT_TRUE(SaveFrameImage(path, frame.data(), colour));
        const QImage img(path);
        EXPECT_EQ(img.depth(), colour ? 32 : 8);
        std::vector<unsigned char> back(n, 0);
        ASSERT_TRUE(LoadFrameImage(path, back.data(), colour));
        EXPECT_EQ(back, frame);
        // The other depth is no template of this mode.
        EXPECT_FALSE(LoadFrameImage(path, back.data(), !colour));
    }
    gImageW = keepW;
    gImageH = keepH;
    gImageLen = keepLen;
    gisColor = keepColor;
}

TEST_F(CameraViewTest, TemplatesDefaultTemplateZeroAndIgnoreMapsAtStart)
{
    // No camera: 1920 x 1080 grey; template 1 and 2 of detection 1 present, 0 missing.
    QDir().mkpath("cammer11");
    // Templates 0 to 4 are removed first, so the validity flags checked below depend only on the
    // files this test writes.
    QFile::remove("cammer11/template0.bmp");
    for (int t = 0; t < 5; ++t)
        QFile::remove(QStringLiteral("cammer11/template%1.bmp").arg(t));
    QImage grey(1920, 1080, QImage::Format_Indexed8);
    QVector<QRgb> table(256);
    // An identity palette makes the palette index equal the grey value, so fill(77) must arrive in
    // the template buffer as byte 77.
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    grey.setColorTable(table);
    grey.fill(77);
    ASSERT_TRUE(grey.save("cammer11/template1.bmp"));
    ASSERT_TRUE(grey.save("cammer11/template2.bmp"));
    QImage(1920, 1080, QImage::Format_RGB32).save("cammer11/template3.bmp");   // wrong depth
    QImage ignore = grey.copy();
    ignore.fill(0);
    // Marks x = 100 to 199 on row 50. The checks below use x = 150 as a marked pixel and x = 99 as
    // the unmarked one just before the run.
    for (int x = 100; x < 200; ++x)
        ignore.setPixel(x, 50, 255);
    ASSERT_TRUE(ignore.save("cammer11/ignorepoint.bmp"));

    new MoJuWizard(nullptr);
    CammerWidget* v = gpWin->m_CammerWidget[0];
    ASSERT_TRUE(v->IsComplete());
    EXPECT_FALSE(gpWin->m_CammerWidget[1]->IsComplete());
    EXPECT_NE(v->m_Recong, nullptr);
    // Guards the index 3 used below. Slot 3 has a file, but a 32-bit one, which must stay invalid
    // in grey mode; the count of 3 comes from templates 0, 1 and 2.
    ASSERT_GE(gTempNum, 4);
    EXPECT_EQ(v->m_TempValid[0][0], 1);
    EXPECT_EQ(v->m_TempValid[0][1], 1);
    EXPECT_EQ(v->m_TempValid[0][2], 1);
    EXPECT_EQ(v->m_TempValid[0][3], 0);
    EXPECT_EQ(v->m_TempCount[0], 3);
    EXPECT_EQ(v->m_TempImage[0][1][12345], 77);
    // Default template 0: white middle from W/4 to 3W/4, both ends included.
    const unsigned char* t0 = v->m_TempImage[0][0];
    // The bounds are 1920 / 4 = 480 and 1440 across, 1080 / 4 = 270 and 810 down. Both corners are
    // white, while column 479 and row 269, one step outside, are black.
    EXPECT_EQ(t0[270 * 1920 + 480], 255);
    EXPECT_EQ(t0[810 * 1920 + 1440], 255);
    EXPECT_EQ(t0[270 * 1920 + 479], 0);
    EXPECT_EQ(t0[269 * 1920 + 480], 0);
    EXPECT_EQ(v->m_IgnorePoint[0][50 * 1920 + 150], 255);
    EXPECT_EQ(v->m_IgnorePoint[0][50 * 1920 + 99], 0);

    // DeleteROI: region 1 of 3 in detection 0; its box clears the ignore marks.
    CammerSingleton& e = *v->m_EditSet;
    // Starts from a copy of the live set, so fields not assigned below hold real settings.
    e = *v->m_LiveSet;
    // DeleteROI takes only a region index; the detection it works on is the one selected here.
    gpWin->m_EditDetect = 0;
    e.m_RoiCount[0] = 3;
    // Each region gets its own parameter, output and mask value, so after the deletion a slot's
    // content tells which region moved into it. Region 2 carries 102, output 2 and mask value 3.
    for (int r = 0; r < 3; ++r) {
        e.m_Shape[0][r] = RoiShape::Rect;
        e.m_Rect[0][r] = ClustomRect(10 * r, 0, 10 * r + 5, 5);
        e.m_ParamA[0][r] = 100 + r;
        e.m_OutputPoint[r] = r;
        v->m_EditMask[0][r] = cv::Mat(3, 3, CV_8UC1, cv::Scalar(r + 1));
    }
    e.m_Rect[0][1].setImageRect(ScreenShapeArea());
    const QRect box = e.m_Rect[0][1].ImageRect();
    ASSERT_FALSE(box.isNull());
    // QRect's right() and bottom() are the last pixels inside the box, so marking both corners
    // checks that clearing includes the far edges.
    v->m_IgnorePoint[0][box.top() * 1920 + box.left()] = 255;
    v->m_IgnorePoint[0][box.bottom() * 1920 + box.right()] = 255;
    const ClustomRect last = e.m_Rect[0][2];
    // Removing the middle region moves region 2 into slot 1 with its rectangle, parameter, output
    // and mask. The marks on row 50 lie outside the box and must survive, in memory and in the
    // file.
    v->DeleteROI(1);
    EXPECT_EQ(v->m_IgnorePoint[0][box.top() * 1920 + box.left()], 0);
    EXPECT_EQ(v->m_IgnorePoint[0][box.bottom() * 1920 + box.right()], 0);
    EXPECT_EQ(v->m_IgnorePoint[0][50 * 1920 + 150], 255);
    EXPECT_EQ(e.m_RoiCount[0], 2);
    EXPECT_EQ(e.m_ParamA[0][1], 102);
    EXPECT_EQ(e.m_OutputPoint[1], 2);
    EXPECT_TRUE(e.m_Rect[0][1] == last);
    EXPECT_EQ(v->m_EditMask[0][1].at<unsigned char>(0, 0), 3);
    EXPECT_EQ(QImage("cammer11/ignorepoint.bmp").pixelIndex(150, 50), 255);
    // The last one only lowers the count.
    v->DeleteROI(1);
    EXPECT_EQ(e.m_RoiCount[0], 1);
    // Slot 1 was the last of two, so nothing moves down and its old value stays. The count, not
    // the slot content, decides which regions exist.
    EXPECT_EQ(e.m_ParamA[0][1], 102);
    // Beyond the count: nothing removed.
    v->DeleteROI(5);
    EXPECT_EQ(e.m_RoiCount[0], 1);
}

// Sets value `index` (from 1) of a row of numbers in PARAM.db.
void SetValue(const QString& row, int index, const QString& value)
{
    // The row holds several numbers in one space-separated string, so one value is replaced in the
    // list and the whole string is written back with its neighbours unchanged.
    QStringList v = TestEnv::queryRows(QStringLiteral("PARAM.db"),
                                       QStringLiteral("SELECT value FROM sysparam WHERE name = '%1'").arg(row))
                        .value(0)
                        .split(QLatin1Char(' '));
    ASSERT_GE(v.size(), index);
    v[index - 1] = value;
    TestEnv::SaveOnConnection(QStringLiteral("setvalue"), [&](QSqlQuery& q) {
        q.prepare(QStringLiteral("UPDATE sysparam SET value = ? WHERE name = ?"));
        q.addBindValue(v.join(QLatin1Char(' ')));
        q.addBindValue(row);
        ASSERT_TRUE(q.exec());
    });
}

// Resident memory of this process in kB, taken from Linux's /proc, or -1 if the file or its VmRSS
// line is not there. The text after the label, such as "123456 kB", is cut at the space to leave
// the number.
long RssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

TEST_F(CameraViewTest, OnlyTemplatesThatExistTakeMemory)
{
    // Eight detections of fifty templates each; detection 1 has templates 0 and 7.
    SetValue(QStringLiteral("numFailDetect"), 1, QStringLiteral("4"));
    // These settings have to be in the database before the window is built; the assertions on
    // gTempNum and gDNum confirm that it picked them up.
    SetValue(QStringLiteral("system8"), 1, QStringLiteral("8"));
    SetValue(QStringLiteral("system2"), 2, QStringLiteral("50"));
    for (int d = 1; d <= 8; ++d)
        QDir(QStringLiteral("cammer1%1").arg(d)).removeRecursively();
    QDir().mkpath("cammer11");
    QImage grey(1920, 1080, QImage::Format_Indexed8);
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    grey.setColorTable(table);
    grey.fill(33);
    ASSERT_TRUE(grey.save("cammer11/template0.bmp"));
    ASSERT_TRUE(grey.save("cammer11/template7.bmp"));

    // Taken right before construction, so the difference covers the entire window and not only the
    // templates. The nine templates expected here need about 18 MiB, which leaves wide room below
    // the 300 MiB limit.
    const long before = RssKb();
    new MoJuWizard(nullptr);
    const long grown = RssKb() - before;
    ASSERT_EQ(gTempNum, 50);
    ASSERT_EQ(gDNum, 8);
    CammerWidget* v = gpWin->m_CammerWidget[0];
    ASSERT_TRUE(v->IsComplete());
    // Every slot of 8 x 50 filled would be 800 MiB of 1920 x 1080 grey.
    EXPECT_LT(grown, 300 * 1024) << "kB grown by the window";
    for (int d = 0; d < 8; ++d)
        for (int t = 0; t < 50; ++t) {
            // Template 0 is valid in all eight detections, even in the seven without a folder,
            // because a default stands in for the file. That gives a count of 2 for detection
            // index 0 and 1 for index 5.
            const bool there = t == 0 || (d == 0 && t == 7);
            EXPECT_EQ(v->m_TempValid[d][t] != 0, there) << d << " " << t;
            EXPECT_EQ(v->m_TempImage[d][t] != nullptr, there) << d << " " << t;
        }
    EXPECT_EQ(v->m_TempImage[0][7][4321], 33);
    EXPECT_EQ(v->m_TempCount[0], 2);
    EXPECT_EQ(v->m_TempCount[5], 1);

    // A new template gets its buffer, once, black until written.
    unsigned char* b = v->TempBuffer(3, 9);
    // The second call must return the same pointer, since a fresh buffer would lose what was
    // already written. Indices one past the end, template 50 or detection 8, yield null.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, v->m_TempImage[3][9]);
    EXPECT_EQ(v->TempBuffer(3, 9), b);
    EXPECT_EQ(b[gColorLen - 1], 0);
    EXPECT_EQ(v->TempBuffer(3, 50), nullptr);
    EXPECT_EQ(v->TempBuffer(8, 0), nullptr);
}

TEST_F(CameraViewTest, RestorMaskSkipsThePairedDetections)
{
    new MoJuWizard(nullptr);
    CammerWidget* v = gpWin->m_CammerWidget[0];
    ASSERT_GE(gDNum, 2);
    struct Row {
        int twoSame, enable0;
        bool copied1;
    };
    // Detection 1 is left out only when both flags are set: the parameters are shared and
    // detection 0 is enabled. With either flag at 0 its edit mask goes live as usual.
    for (const Row& r : {Row{0, 1, true}, Row{1, 1, false}, Row{1, 0, true}}) {
        gpWPara->m_SystemFunction = SystemFunction::Standard;
        gpWPara->m_TwoSameParam = r.twoSame;
        gpWPara->m_DetectEnable[0] = r.enable0;
        const cv::Mat live1(2, 2, CV_8UC1, cv::Scalar(9));
        // Assigning a cv::Mat shares its pixel buffer, so comparing data pointers tells whether
        // the live slot took over the edit mask or kept this one. New matrices on each pass keep
        // an earlier row's result from counting.
        v->m_LiveMask[1][0] = live1;
        v->m_EditMask[0][0] = cv::Mat(2, 2, CV_8UC1, cv::Scalar(1));
        v->m_EditMask[1][0] = cv::Mat(2, 2, CV_8UC1, cv::Scalar(2));
        v->RestorMask();
        EXPECT_EQ(v->m_LiveMask[0][0].data, v->m_EditMask[0][0].data);
        EXPECT_EQ(v->m_LiveMask[1][0].data == v->m_EditMask[1][0].data, r.copied1);
    }
    v->BackMask();
    EXPECT_EQ(v->m_EditMask[1][0].data, v->m_LiveMask[1][0].data);
}

}  // namespace
