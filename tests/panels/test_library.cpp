// The template library on the side bar: adding into a free or the oldest
// numbered slot, adding from the live image during an alarm, deleting the
// shown template, deleting all, stepping, and files a new view reads back.

#include "panelrig.h"

#include "core/lanstr.h"
#include "core/netreport.h"
#include "kit/kitfont.h"
#include "tools/common/mouldpicture.h"
#include "engine/engineglobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

// Drives the side bar's add, delete and step buttons and checks that three things stay in
// agreement: the view's slots (pixels, flags and count), the files in ./cammer11 and the notices
// sent through the NetReport hooks. A test sets the slots, opens the area or alarm page on the
// right image source, taps and compares. The hooks write into lists shared by the whole file,
// which SetUp clears. Slots, files and library size belong to the running window, so TearDown
// brings them back to a library with template 0 alone.
KIT_WINDOW();

namespace {

using KitTest::Tap;

// The hooks are plain functions without a context argument, so they collect into lists at
// namespace scope instead of fixture members.
QStringList gRecords, gTempPics, gDelTempPics;

void OnRecord(const QDateTime&, const QString&, const QString& text) { gRecords << text; }
void OnTempPic(const QString& path) { gTempPics << path; }
// Joins the notice into one string for easy comparison; camera and detection arrive counted from
// 1, so view 0 and detection 0 give "1 1 template3.bmp".
void OnDelTempPic(int camera, int detection, const QString& name)
{
    gDelTempPics << QStringLiteral("%1 %2 %3").arg(camera).arg(detection).arg(name);
}
const NetReport::Hooks kHooks = {OnRecord, nullptr, nullptr, OnTempPic, OnDelTempPic, nullptr};

QString File(int slot)
{
    return QStringLiteral("./cammer11/template%1.bmp").arg(slot);
}

class Library : public PanelRig::Panels
{
protected:
    void SetUp() override
    {
        PanelRig::Panels::SetUp();
        savedTempNum = gTempNum;
        savedPicNumNG = gPicNumNG;
        gRecords.clear();
        gTempPics.clear();
        gDelTempPics.clear();
        NetReport::Install(&kHooks);
        // These settings could put a login, a door check or other extra work between a tap and the
        // addition, so they are off unless a test turns them on.
        gpWPara->m_IsPswUsed = 0;
        gpWPara->m_PswProtectAddTemp = 0;
        gpWPara->m_AutoGenerateArea = 0;
        gpWPara->m_ShowMoldNo = 0;
        gpWPara->m_DetectEnable[0] = 1;
        gpWPara->m_TwoSameParam = 0;
        gpWPara->m_EnableDisarmBeforeOpen = 0;
        w->m_CurDetect = 0;
        w->m_CurCammer = 0;
        w->ChangeCammer();
        for (bool& r : bar->m_RetrainCam)
            r = false;
        kept.assign(v->m_TempImage[0][0], v->m_TempImage[0][0] + gColorLen);
        // Blank buffers, so that Holds cannot match a picture left from before. A slot that was
        // not used yet may have no buffer and is skipped.
        for (int s = 0; s < gTempNum; ++s)
            if (v->m_TempImage[0][s])
                std::memset(v->m_TempImage[0][s], 0, static_cast<size_t>(gColorLen));
        Answer(QDialog::Accepted);
    }
    void TearDown() override
    {
        // Taken out first, so that nothing done during the clean-up reaches the lists.
        NetReport::Install(nullptr);
        gTempNum = savedTempNum;
        gPicNumNG = savedPicNumNG;
        // Template 0 of the start back; the numbered ones go.
        QDir dir(QStringLiteral("./cammer11"));
        // entryList returns a finished list, so files can be removed while the loop runs over it.
        for (const QString& f : dir.entryList(QDir::Files))
            if (f != QLatin1String("template0.bmp") && f != QLatin1String("ignorepoint.bmp"))
                dir.remove(f);
        std::memcpy(v->m_TempImage[0][0], kept.data(), kept.size());
        // Needs the original template 0 to be in use again, whatever slots the test filled or
        // emptied.
        SetSlots({0});
        v->m_TempIndex = 0;
        v->m_SkipDetect[0] = false;
        v->m_CameraOk = true;
        w->m_FailImageState[0][0] = 0;
        for (bool& r : bar->m_RetrainCam)
            r = false;
        PanelRig::Panels::TearDown();
    }

    // Slots in use of detection 0; each gets a file, older by its place in `ages`.
    void SetSlots(const std::vector<int>& used)
    {
        // Clears up to the saved library size, because a test may have lowered gTempNum and higher
        // flags would stay set. Files are not touched here; a test that needs them calls Put.
        for (int s = 0; s < savedTempNum; ++s)
            v->m_TempValid[0][s] = 0;
        // A slot in use has its buffer, as a loaded or added template has.
        for (int s : used) {
            ASSERT_NE(v->TempBuffer(0, s), nullptr);
            v->m_TempValid[0][s] = 1;
        }
        // Keeps the count equal to the number of flags set, as the view's own bookkeeping has it.
        // One recycling case breaks this on purpose.
        v->m_TempCount[0] = static_cast<int>(used.size());
    }
    // Writes a template file with a modification time `minutesAgo` ago.
    void Put(const QString& name, int minutesAgo, int level = 40)
    {
        std::vector<unsigned char> frame(static_cast<size_t>(gColorLen), static_cast<unsigned char>(level));
        ASSERT_TRUE(SaveFrameImage(QStringLiteral("./cammer11/") + name, frame.data(), gisColor != 0));
        QFile f(QStringLiteral("./cammer11/") + name);
        // The time can be set on an open file only, and ReadWrite opens it without cutting off the
        // picture just saved.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // An age of 90 minutes becomes 90 * 60 = 5400 seconds before now. The ages decide which
        // file counts as the oldest.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime));
    }
    // The area page on the Recent NG source of view 0, NG frame 0 filled with `level`.
    void RecentNg(int level, int stored = 1)
    {
        // Frame k gets level + k, for example 90, 91 and 92, so that a test can tell which frame
        // is shown or added.
        for (int k = 0; k < 3; ++k)
            std::memset(v->m_RecentNg[0][k], level + k, static_cast<size_t>(gColorLen));
        // The count is set apart from the three filled frames, so a test can claim more or fewer
        // than there are.
        v->m_RecentNgCount[0] = stored;
        w->m_PageState = PageState::AreaAdjust;
        bar->Reset(false);
        ASSERT_EQ(w->m_EditDetect, 0);
        // Changed through the combo, so that its handler switches gSource as it does for the
        // operator; the next line checks that it did.
        bar->m_SourceCombo->setCurrentIndex(ImageSource::RecentNG);
        ASSERT_EQ(gSource, ImageSource::RecentNG);
        ASSERT_TRUE(bar->m_AddTempButton->isVisible());
    }
    // The area page on the Template source of view 0.
    void Templates()
    {
        w->m_PageState = PageState::AreaAdjust;
        // Reset on the area page is expected to start on the Template source, so the combo is not
        // touched here.
        bar->Reset(false);
        ASSERT_EQ(gSource, ImageSource::Template);
        ASSERT_TRUE(bar->m_TempDeleteButton->isVisible());
    }
    bool Holds(int slot, int level)
    {
        // Samples the first, middle and last byte, which is enough for frames of one level. The
        // slot must have a buffer, as there is no null check.
        const unsigned char* t = v->m_TempImage[0][slot];
        return t[0] == level && t[gColorLen / 2] == level && t[gColorLen - 1] == level;
    }
    int savedTempNum = 0;
    int savedPicNumNG = 0;
    std::vector<unsigned char> kept;
};

TEST_F(Library, AnAdditionTakesTheFirstFreeSlot)
{
    gTempNum = 3;
    // Slot 1 is a gap between used slots: the addition has to fill it and not append after slot 2.
    SetSlots({0, 2});
    RecentNg(90);
    Tap(bar->m_AddTempButton);
    EXPECT_EQ(asked, QStringList{Lan(108)});
    EXPECT_EQ(v->m_TempValid[0][1], 1);
    EXPECT_EQ(v->m_TempCount[0], 3);
    EXPECT_TRUE(Holds(1, 90));
    EXPECT_TRUE(QFileInfo::exists(File(1)));
    EXPECT_EQ(gTempPics, QStringList{QFileInfo(File(1)).absoluteFilePath()});
    // The record names the camera counted from 1, so view 0 gives arg(1).
    EXPECT_EQ(gRecords, QStringList{Lan(109).arg(1)});
    // Recent NG: retrained at the next commit only.
    EXPECT_TRUE(bar->m_RetrainCam[0]);
    EXPECT_EQ(w->m_PageState, PageState::AreaAdjust);
}

// A library, its files with their ages, and what an addition should do to them. Of the numbered
// files from 1 up the oldest is recycled: with ages 90, 10 and 30 for templates 0, 1 and 2 it is
// slot 2, as template 0 does not take part. If the oldest number lies outside the library, or no
// numbered file exists, the last slot is written, 9 of 10 or 3 of 4.
struct RecycleCase {
    const char* name;
    int tempNum;
    std::vector<int> used;
    // File names with their ages in minutes.
    std::vector<std::pair<const char*, int>> files;
    int slot;                  // the slot written
    QStringList gone;          // files deleted
    // Recycling reports the name without its extension, "template12", whereas deleting a template
    // reports "template3.bmp".
    QStringList notices;       // deletion notices
};
KIT_ROW_PRINTER(RecycleCase)

const RecycleCase kRecycle[] = {
    {"OldestNumberedNeverTemplateZero", 3, {0, 1, 2},
     {{"template0.bmp", 90}, {"template1.bmp", 10}, {"template2.bmp", 30}}, 2, {}, {}},
    {"ForeignAndNegativeNamesAreNoSlots", 3, {0, 1, 2},
     {{"template.bmp", 99}, {"template-1.bmp", 98}, {"templateX.bmp", 97}, {"template0.bmp", 96},
      {"template1.bmp", 20}, {"template2.bmp", 10}}, 1, {}, {}},
    {"LeftFromALargerLibrary", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     {{"template12.bmp", 80}, {"template0.bmp", 70}, {"template3.bmp", 60}}, 9, {"template12.bmp"},
     {"1 1 template12"}},
    {"NoNumberedFileLeft", 4, {0, 1, 2, 3}, {{"template0.bmp", 5}, {"template.bmp", 50}}, 3, {}, {}},
    {"NotFullButNoSlotFree", 4, {0, 1, 2, 3}, {{"template0.bmp", 5}, {"template2.bmp", 9}, {"template1.bmp", 3}}, 2,
     {}, {}},
};

class Recycling : public ::testing::WithParamInterface<RecycleCase>, public Library
{
};

TEST_P(Recycling, AFullLibraryRecyclesTheOldestNumberedFile)
{
    const RecycleCase& c = GetParam();
    gTempNum = c.tempNum;
    SetSlots(c.used);
    // A count of 3 with gTempNum 4 says there is room, but no flag is free. The addition must then
    // recycle as in a full library, here slot 2 with its age of 9 minutes.
    if (std::string(c.name) == "NotFullButNoSlotFree")
        v->m_TempCount[0] = 3;   // inconsistent: counted below the flags
    for (const auto& [name, age] : c.files)
        Put(QString::fromLatin1(name), age);
    // Taken after the change above: recycling replaces a template, so the count must come out as
    // it went in, even when it was wrong.
    const int count = v->m_TempCount[0];
    RecentNg(123);
    Tap(bar->m_AddTempButton);
    EXPECT_TRUE(Holds(c.slot, 123));
    EXPECT_EQ(v->m_TempCount[0], count);
    // No other slot may have received the new frame.
    for (int s = 0; s < c.tempNum; ++s)
        if (s != c.slot)
            EXPECT_FALSE(Holds(s, 123)) << s;
    // The file written holds the new template; the others are as they were.
    QImage written(File(c.slot));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(qGray(written.pixel(5, 5)), 123);
    for (const auto& [name, age] : c.files) {
        const QString n = QString::fromLatin1(name);
        if (c.gone.contains(n)) {
            EXPECT_FALSE(QFileInfo::exists(QStringLiteral("./cammer11/") + n)) << name;
        } else {
            ASSERT_TRUE(QFileInfo::exists(QStringLiteral("./cammer11/") + n)) << name;
            // 40 is the level Put writes by default, so a file still showing it was not
            // overwritten.
            if (n != QFileInfo(File(c.slot)).fileName())
                EXPECT_EQ(qGray(QImage(QStringLiteral("./cammer11/") + n).pixel(5, 5)), 40) << name;
        }
    }
    EXPECT_EQ(gDelTempPics, c.notices);
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("./cammer11/template0.bmp")));
}

KIT_TABLE(Recycling, kRecycle);

TEST_F(Library, RefusalsChangeNothing)
{
    // One slot only.
    gTempNum = 1;
    // With gTempNum 1 there is no slot beside template 0, so the tap leads to a notice in place of
    // the question.
    RecentNg(77);
    Tap(bar->m_AddTempButton);
    EXPECT_EQ(asked, QStringList{Lan(258)});
    EXPECT_EQ(v->m_TempCount[0], 1);
    // Declined question, refused login.
    gTempNum = 3;
    Answer(QDialog::Rejected);
    asked.clear();
    Tap(bar->m_AddTempButton);
    EXPECT_EQ(asked, QStringList{Lan(108)});
    // The login comes ahead of the question whether to add. The Rejected answer from above refuses
    // it too, so `asked` holds the login and nothing more.
    gpWPara->m_PswProtectAddTemp = 1;
    gpWPara->m_IsPswUsed = 1;
    asked.clear();
    Tap(bar->m_AddTempButton);
    EXPECT_EQ(asked, QStringList{QStringLiteral("<login>")});
    EXPECT_EQ(v->m_TempCount[0], 1);
    EXPECT_TRUE(gRecords.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(File(1)));
}

// The alarm page: the shown camera failed its detection.
class AlarmLibrary : public Library
{
protected:
    // Brings the window to a stopped alarm on view 0 with the live image as source. cameraOk tells
    // whether the shown camera passed, which decides whether an addition is accepted. The
    // corrected frame is filled with 150, the level a new template must then hold.
    void Alarm(bool cameraOk)
    {
        w->m_DetectState = DetectState::Stopped;
        w->m_PageState = PageState::AlarmStop;
        bar->Reset(false);
        w->m_CurCammer = 0;
        w->ChangeCammer();
        bar->m_CameraCombo->setCurrentIndex(0);
        ASSERT_EQ(gSource, ImageSource::Live);
        // Set after Reset and the camera change, so that neither can replace the alarm state
        // prepared here.
        v->m_CameraOk = cameraOk;
        w->m_FailImageState[0][0] = FailImageState::NgHeld;
        std::memset(v->m_CorrectedFrame, 150, static_cast<size_t>(gColorLen));
    }
};

TEST_F(AlarmLibrary, FromTheLiveImageRetrainsAtOnceAndRedetects)
{
    SetSlots({0});
    Alarm(false);
    ASSERT_TRUE(bar->m_AddTempButton->isVisible());
    int stateSeen = -1;
    NetReport::Hooks hooks = kHooks;
    // A lambda without captures can still use a static pointer, and through it reaches this test's
    // local variable. The pointer is set anew on each run.
    static int* seen = nullptr;
    seen = &stateSeen;
    // Records the fail state at the very moment the new file is reported, which shows the order of
    // the steps inside the slot.
    hooks.tempPic = [](const QString& p) {
        gTempPics << p;
        *seen = gpWin->m_FailImageState[0][0];
    };
    NetReport::Install(&hooks);
    QDir ngFolder = w->m_AlarmImageDir[0][0][0];
    // The folder may hold pictures of earlier alarms, so the test compares with the number found
    // before the tap.
    const int ngBefore = static_cast<int>(ngFolder.entryList({QStringLiteral("*.jpg")}, QDir::Files).size());
    gPicNumNG = std::max(gPicNumNG, 5);
    Tap(bar->m_AddTempButton);
    EXPECT_EQ(asked, QStringList{Lan(108)});
    EXPECT_TRUE(Holds(1, 150));
    EXPECT_EQ(v->m_TempCount[0], 2);
    EXPECT_EQ(stateSeen, FailImageState::NgHeld);   // the file is written first
    // Released by adding a template: the held NG image goes to the archiver.
    EXPECT_NE(w->m_FailImageState[0][0], FailImageState::NgHeld);
    // The picture is written in the background, so the folder is polled for up to 10 seconds
    // instead of being read once.
    QTRY_COMPARE_WITH_TIMEOUT(ngFolder.entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), ngBefore + 1, 10000);
    EXPECT_TRUE(v->m_SkipDetect[0]);
    // The flag is clear because the training was already done, unlike an addition from Recent NG,
    // which leaves it set for the next commit.
    EXPECT_FALSE(bar->m_RetrainCam[0]);
    // The re-detection passed: the alarm is over.
    EXPECT_NE(w->m_PageState, PageState::AlarmStop);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(gRecords.contains(Lan(109).arg(1)));
}

TEST_F(AlarmLibrary, APassingCameraOrAllCamerasShownAreRefused)
{
    SetSlots({0});
    Alarm(true);
    Tap(bar->m_AddTempButton);
    EXPECT_EQ(asked, QStringList{Lan(107)});
    v->m_CameraOk = false;
    w->m_CurCammer = numCamera;
    asked.clear();
    // The slot is called directly, so the refusal must come from the slot itself and not from a
    // hidden or disabled button.
    bar->SlotAddTemp();
    EXPECT_EQ(asked, QStringList{Lan(107)});
    // The door first, when the settings ask for it.
    w->m_CurCammer = 0;
    gpWPara->m_EnableDisarmBeforeOpen = 1;
    // m_CameraOk is still false and view 0 is shown again, so the addition would be accepted but
    // for the closed door. The single notice shows that this check comes before the question.
    gisSafeDoorOpen = false;
    asked.clear();
    bar->SlotAddTemp();
    EXPECT_EQ(asked, QStringList{Lan(195)});
    EXPECT_EQ(v->m_TempCount[0], 1);
    EXPECT_EQ(w->m_PageState, PageState::AlarmStop);
    EXPECT_EQ(w->m_FailImageState[0][0], FailImageState::NgHeld);
}

TEST_F(AlarmLibrary, AnAlarmEndedWhileTheQuestionWasOpenAddsNothing)
{
    SetSlots({0});
    Alarm(false);
    // The callback ends the alarm while the question is open, and the question is then accepted
    // all the same. The slot has to look at the state again after the dialog returns and not rely
    // on what it saw before.
    Answer(QDialog::Accepted, [&]() { bar->Restart(); gSource = ImageSource::None; });
    Tap(bar->m_AddTempButton);
    EXPECT_EQ(v->m_TempCount[0], 1);
    EXPECT_TRUE(gRecords.isEmpty());
}

TEST_F(Library, DeletingTheShownTemplate)
{
    SetSlots({0, 1, 2, 3, 4});
    for (int s = 0; s < 5; ++s)
        Put(QStringLiteral("template%1.bmp").arg(s), 10 - s, 10 + s);
    // Level 10 + s in memory as well as in the file, so the shown frame gives away its slot: 14
    // means slot 4.
    for (int s = 0; s < 5; ++s)
        std::memset(v->m_TempImage[0][s], 10 + s, static_cast<size_t>(gColorLen));
    Templates();
    // Slot 0 is resampled, never deleted here.
    Tap(bar->m_TempDeleteButton);
    // For slot 0 a notice comes in place of the question, and the count stays at 5.
    EXPECT_EQ(asked, QStringList{Lan(68)});
    EXPECT_EQ(v->m_TempCount[0], 5);

    v->m_TempIndex = 3;
    asked.clear();
    Tap(bar->m_TempDeleteButton);
    EXPECT_EQ(asked, QStringList{Lan(69)});
    EXPECT_EQ(v->m_TempValid[0][3], 0);
    EXPECT_EQ(v->m_TempCount[0], 4);
    EXPECT_FALSE(QFileInfo::exists(File(3)));
    EXPECT_EQ(gDelTempPics, QStringList{QStringLiteral("1 1 template3.bmp")});
    // Slot 3 is gone, so the view moves on to the next slot in use, 4, and shows its picture at
    // once.
    EXPECT_EQ(v->m_TempIndex, 4);
    EXPECT_EQ(v->m_ShowFrame[100], 14);
    // The record counts templates from 1, so slot 3 is the 4th, while the file and its notice keep
    // the number 3.
    EXPECT_EQ(gRecords, QStringList{Lan(70).arg(1).arg(4)});
    EXPECT_TRUE(bar->m_RetrainCam[0]);
    // Pins down the order of the two arguments in the text: camera first, then template.
    EXPECT_EQ(Lan(70).arg(1).arg(4), QStringLiteral("1号相机删除了第4张模板"));

    // The step after the last slot in use wraps to slot 0.
    SetSlots({0, 4});
    // Slot 4 is the last one in use, so the search for a successor has to start again from the
    // beginning.
    v->m_TempIndex = 4;
    Tap(bar->m_TempDeleteButton);
    EXPECT_EQ(v->m_TempIndex, 0);
    EXPECT_EQ(v->m_TempCount[0], 1);

    // Declined: nothing changes.
    SetSlots({0, 2});
    v->m_TempIndex = 2;
    Answer(QDialog::Rejected);
    Tap(bar->m_TempDeleteButton);
    EXPECT_EQ(v->m_TempCount[0], 2);
    EXPECT_TRUE(QFileInfo::exists(File(2)));
}

TEST_F(Library, DeleteAllKeepsTemplateZeroAndForeignNames)
{
    for (const char* f : {"template0.bmp", "template1.bmp", "template10.bmp", "template.bmp"})
        Put(QString::fromLatin1(f), 5);
    // Slot 5 is in use without a file, and template10.bmp is a file without a slot in use: flags
    // and files have to be cleared independently of each other.
    SetSlots({0, 1, 5});
    bar->SlotTempDeleteAll();
    // Sorted by name, so that the whole list can be compared; "template.bmp" comes first because
    // '.' sorts before '0'.
    QStringList left = QDir(QStringLiteral("./cammer11")).entryList({QStringLiteral("template*")}, QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("template.bmp"), QStringLiteral("template0.bmp")}));
    EXPECT_EQ(v->m_TempCount[0], 1);
    EXPECT_EQ(v->m_TempValid[0][0], 1);
    EXPECT_EQ(v->m_TempValid[0][5], 0);
    EXPECT_TRUE(gDelTempPics.contains(QStringLiteral("1 1 template1.bmp")));
    EXPECT_TRUE(gDelTempPics.contains(QStringLiteral("1 1 template10.bmp")));
    // There is one record for the whole deletion, though each deleted file has its own notice.
    EXPECT_EQ(gRecords, QStringList{Lan(71)});
}

TEST_F(Library, SteppingThroughTemplatesAndRecentNgFrames)
{
    SetSlots({0, 2, 5});
    for (int s : {0, 2, 5})
        std::memset(v->m_TempImage[0][s], 60 + s, static_cast<size_t>(gColorLen));
    Templates();
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        Tap(bar->m_TempNextButton);
        seen.push_back(v->m_TempIndex);
        EXPECT_EQ(v->m_ShowFrame[7], 60 + v->m_TempIndex);
    }
    // From slot 0 the steps pass over the unused slots 1, 3 and 4 and wrap after 5.
    EXPECT_EQ(seen, (std::vector<int>{2, 5, 0, 2}));
    v->m_TempIndex = 0;
    Tap(bar->m_TempLastButton);
    // One step back from slot 0 wraps to the highest slot in use.
    EXPECT_EQ(v->m_TempIndex, 5);

    // The stored count and the indices expected when stepping back from 0. A count of 5 wraps to
    // 2, since there are three frames; a count of 2 wraps to 1; with none stored the index stays
    // at 0.
    const struct {
        int stored;
        std::vector<int> previous;
    } rows[] = {{5, {2, 1, 0}}, {2, {1, 0}}, {0, {0, 0}}};
    for (const auto& r : rows) {
        RecentNg(30, r.stored);
        EXPECT_EQ(v->m_RecentNgIndex, 0);
        std::vector<int> got;
        for (size_t i = 0; i < r.previous.size(); ++i) {
            Tap(bar->m_TempLastButton);
            got.push_back(v->m_RecentNgIndex);
            EXPECT_EQ(v->m_ShowFrame[3], 30 + v->m_RecentNgIndex);
        }
        EXPECT_EQ(got, r.previous) << r.stored;
        // The steps back ended at index 0, so one step forward has to give 1.
        if (r.stored == 2) {
            Tap(bar->m_TempNextButton);
            EXPECT_EQ(v->m_RecentNgIndex, 1);
        }
    }
}

TEST_F(Library, FilesOfAnOddWidthReadBackByANewViewByteForByte)
{
    const int keepW = gImageW, keepH = gImageH, keepLen = gImageLen, keepColorLen = gColorLen, keepColor = gisColor;
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "grey");
        // A grey row of 61 bytes is padded to 64 in a BMP file, so writing or reading that ignores
        // the padding would shift the rows. Colour rows of 61 * 4 = 244 bytes need none.
        gImageW = 61;
        gImageH = 47;
        gImageLen = gImageW * gImageH;
        gisColor = colour ? 1 : 0;
        gColorLen = gImageLen * (colour ? 4 : 1);
        std::vector<unsigned char> frame(static_cast<size_t>(gColorLen));
        // The pattern changes along the row and from row to row, so a shifted or flipped picture
        // cannot pass the comparison.
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<unsigned char>(i * 7 + i / 61);
        // The fourth byte of each pixel is set to 0xff, as in an opaque Qt pixel, so that the
        // comparison can cover that byte too.
        if (colour)
            for (size_t i = 3; i < frame.size(); i += 4)
                frame[i] = 0xff;
        gTempNum = 3;
        SetSlots({0});
        RecentNg(0);
        // RecentNg fills the frames with flat levels, so the pattern is copied in afterwards.
        std::memcpy(v->m_RecentNg[0][0], frame.data(), frame.size());
        Tap(bar->m_AddTempButton);
        ASSERT_EQ(v->m_TempValid[0][1], 1);
        const QImage file(File(1));
        EXPECT_EQ(file.size(), QSize(61, 47));
        EXPECT_EQ(file.depth(), colour ? 32 : 8);
        if (!colour)
            EXPECT_EQ(file.colorTable(), *w->m_GrayTable);
        {
            // Reads the files in its constructor. The inner block ends the view before the image
            // sizes change back, so it lives with one size throughout.
            CammerWidget fresh(w, 0);
            ASSERT_TRUE(fresh.IsComplete());
            ASSERT_EQ(fresh.m_TempValid[0][1], 1);
            EXPECT_EQ(std::memcmp(fresh.m_TempImage[0][1], frame.data(), frame.size()), 0);
        }
        // The page is closed while the small sizes still hold; the window's own sizes come back
        // after that.
        bar->Restart();
        gSource = ImageSource::None;
        gImageW = keepW;
        gImageH = keepH;
        gImageLen = keepLen;
        gColorLen = keepColorLen;
        gisColor = keepColor;
        // Slot 1 must be free and without a file when the colour pass begins.
        QFile::remove(File(1));
    }
}

class LibraryShots : public ::testing::WithParamInterface<int>, public Library
{
};

TEST_P(LibraryShots, LooksFinished)
{
    gLan = GetParam();
    // The side bar's captions are made in the operator's language.
    DrawROIWidget* made = w->m_DrawROIWidget;
    auto* shown = new DrawROIWidget(w);
    // The window's pointer and the fixture's `bar` change together, so the window and the helpers
    // here work on the same side bar.
    w->m_DrawROIWidget = shown;
    bar = shown;
    SetSlots({0, 1, 2});
    for (int s = 0; s < 3; ++s)
        Put(QStringLiteral("template%1.bmp").arg(s), 3 - s);
    // Pictures of the mould as the camera takes them.
    const QImage mould = RenderMouldPicture(gImageW, gImageH).convertToFormat(QImage::Format_Grayscale8);
    for (int s = 0; s < 3; ++s)
        for (int y = 0; y < gImageH; ++y)
            std::memcpy(v->m_TempImage[0][s] + static_cast<size_t>(y) * gImageW, mould.constScanLine(y),
                        static_cast<size_t>(gImageW));
    for (int k = 0; k < 3; ++k)
        std::memcpy(v->m_RecentNg[0][k], v->m_TempImage[0][0], static_cast<size_t>(gColorLen));
    Templates();
    // Starting from slot 1, the tap moves to slot 2, so the shown picture is refreshed by the bar
    // itself.
    v->m_TempIndex = 1;
    Tap(bar->m_TempNextButton);
    QCoreApplication::processEvents();
    KitTest::Shot(w, QStringLiteral("library-templates"));
    bar->m_SourceCombo->setCurrentIndex(ImageSource::RecentNG);
    v->m_RecentNgCount[0] = 2;
    QCoreApplication::processEvents();
    KitTest::Shot(w, QStringLiteral("library-recentng"));
    // Every caption of the bar fits its button.
    for (auto* b : bar->findChildren<ColorButton*>()) {
        if (b->isHidden())
            continue;
        const QFont font = KitFont(QStringLiteral("wqy-microhei"), b->FontPoints());
        // The text is measured in the font size the button really uses, in the language of this
        // run.
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(b->text()), b->width()) << b->text().toStdString();
    }
    // The page is closed on the new bar first. Then both pointers return to the original one
    // before the delete, so that neither the window nor TearDown is left with a deleted bar.
    bar->Restart();
    gSource = ImageSource::None;
    w->m_DrawROIWidget = made;
    bar = made;
    delete shown;
}

INSTANTIATE_TEST_SUITE_P(Languages, LibraryShots, ::testing::Values(0, 1), KitTest::LanguageName);

}  // namespace
