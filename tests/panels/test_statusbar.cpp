// The I/O status bar: which lamps stand where and show what, the login text,
// the clock and cycle text, and the logout by a press; checked on grabs.

#include "panelrig.h"

#include "core/lanstr.h"
#include "engine/controlport.h"
#include "engine/engineglobals.h"

#include <QImage>

// Checks the status bar from two sides: the lamp list and text position that IOStatusWidget works
// out, and the pixels of a grabbed picture of the widget. The tests write the global settings, the
// language and the window's fields first, then ask for the lamps or the picture, so each answer
// belongs to the settings just made. Lamp positions are written out for both the large and the
// small layout, while texts are found by searching for their first red or green pixel.
KIT_WINDOW();

namespace {

using KitTest::Large;

// A channel must be above 120 and lead both others by more than 60. Grey and white therefore count
// as neither colour, and nor does yellow: with red and green both at 255, neither leads the other.
bool Green(QRgb c) { return qGreen(c) > 120 && qGreen(c) > qRed(c) + 60 && qGreen(c) > qBlue(c) + 60; }
bool Red(QRgb c) { return qRed(c) > 120 && qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60; }

class StatusBar : public PanelRig::Panels
{
protected:
    void SetUp() override
    {
        // The base runs first, so the settings below have the last word.
        PanelRig::Panels::SetUp();
        gpWPara->m_IsPswUsed = 0;
        gpWPara->m_ThimblePulseNoAlarm = 0;
        // Outputs 0, 2, 4, 6 and 8 are on and the odd ones off. Neighbours always differ, so a
        // lamp that shows the state of the output beside it is noticed.
        for (int k = 0; k < 10; ++k)
            gpControlIO->IOSetOut(k, k % 2 == 0 ? 1 : 0);
    }
    void TearDown() override
    {
        // The outputs belong to the global I/O object, so the pattern from SetUp is cleared here.
        gpControlIO->IOResetAllOut();
        PanelRig::Panels::TearDown();
        // Runs after the base TearDown, so the names are set up from the settings which that
        // leaves, not from those of the test.
        gpWPara->SetupNames();
    }
    // The fixed format has no alpha, so whole pixel values can be compared, as ExpectLamps does
    // with the background. Widget coordinates serve directly as pixel coordinates, which needs a
    // device pixel ratio of 1.
    QImage Grab() { return status->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Every lamp stands where `xs` says (in drawing order: inputs, outputs),
    // at the row's y, and shows its signal's state; no lamp elsewhere.
    void ExpectLamps(const std::vector<int>& inputs, const std::vector<int>& inX, int inY,
                     const std::vector<int>& outputs, const std::vector<int>& outX, int outY)
    {
        const int lw = Large() ? 70 : 30, lh = Large() ? 80 : 40;
        const QVector<IOStatusWidget::Lamp> lamps = IOStatusWidget::Lamps();
        // Stops before the loop can index past a shorter list. A failed ASSERT leaves only this
        // helper; the calling test goes on.
        ASSERT_EQ(lamps.size(), static_cast<int>(inputs.size() + outputs.size()));
        const QImage img = Grab();
        for (size_t i = 0; i < inputs.size() + outputs.size(); ++i) {
            const bool out = i >= inputs.size();
            // The outputs follow the inputs in one list, so their index starts again at 0: with
            // four inputs, i = 5 is the second output, j = 1.
            const size_t j = out ? i - inputs.size() : i;
            const int index = out ? outputs[j] : inputs[j];
            const QRect r(out ? outX[j] : inX[j], out ? outY : inY, lw, lh);
            const IOStatusWidget::Lamp& l = lamps[static_cast<int>(i)];
            EXPECT_EQ(l.output, out) << i;
            EXPECT_EQ(l.index, index) << i;
            EXPECT_EQ(l.rect, r) << i;
            // The lamp's ball sits in the upper middle of its picture.
            const QRgb ball = img.pixel(r.x() + lw / 2, r.y() + lh * 35 / 100);
            const bool on = gpControlIO->IOState(out ? 1 : 0, index) == 1;
            // Only "on" is tied to a colour: a lamp that is off must merely not be green.
            EXPECT_EQ(Green(ball), on) << (out ? "output " : "input ") << index;
            // Nothing drawn just left of a lamp (the pitch leaves 5 pixels).
            const QRgb before = img.pixel(r.x() - 3, r.y() + lh / 2);
            // Fails on green, or on a middle grey (21 to 199) that differs from the background
            // pixel taken near the upper right corner. Three pixels left of a lamp lies inside the
            // gap between two lamps.
            EXPECT_FALSE(Green(before) || qGray(before) > 20 && qGray(before) < 200 && before != img.pixel(gShowW - 2, 1))
                << "left of " << i;
        }
    }

    // Leftmost pixel of a colour in the text band right of the last lamp.
    int FirstX(const QImage& img, bool (*colour)(QRgb), int from)
    {
        // The band covers rows 125 to 155 in the large layout and 27 to 40 in the small one. It is
        // searched column by column, so the first hit is the leftmost.
        const int base = Large() ? 155 : 40, h = Large() ? 30 : 13;
        for (int x = from; x < img.width(); ++x)
            for (int y = base - h; y <= base; ++y)
                if (colour(img.pixel(x, y)))
                    return x;
        // Callers also use -1 as proof that a colour is absent.
        return -1;
    }
};

TEST_F(StatusBar, PlacedAlongTheBottomAndVisible)
{
    const int hb = Large() ? 180 : 50;
    EXPECT_EQ(status->geometry(), QRect(0, gShowH - hb, gShowW, hb));
    EXPECT_TRUE(status->isVisible());
}

TEST_F(StatusBar, StandardFourInputsAndFourOutputs)
{
    // Within a group the lamps are 75 or 35 pixels apart; between inputs and outputs there are 15
    // more, as in 112 + 35 + 15 = 162.
    gpWPara->m_SystemFunction = SystemFunction::Standard;
    if (Large())
        ExpectLamps({0, 1, 2, 3}, {7, 82, 157, 232}, 95, {0, 1, 2, 3}, {322, 397, 472, 547}, 95);
    else
        ExpectLamps({0, 1, 2, 3}, {7, 42, 77, 112}, 5, {0, 1, 2, 3}, {162, 197, 232, 267}, 5);
    // The text starts 150 or 40 pixels right of the last lamp's left edge: 547 + 150 = 697 and 267
    // + 40 = 307.
    EXPECT_EQ(IOStatusWidget::TextX(IOStatusWidget::Lamps()), Large() ? 697 : 307);
    const QVector<IOStatusWidget::Lamp> lamps = IOStatusWidget::Lamps();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(lamps[k].name, gaName[k]);
        EXPECT_EQ(lamps[4 + k].name, gaName[4 + k]);
        // The name lies over the foot of the lamp's picture and ends level with it: 157 + 18 = 95
        // + 80 and 33 + 12 = 5 + 40.
        EXPECT_EQ(lamps[k].nameRect, QRect(lamps[k].rect.x(), Large() ? 157 : 33, Large() ? 70 : 30, Large() ? 18 : 12));
    }
}

TEST_F(StatusBar, MultiDetectWithoutInputZeroKeepsItsPlace)
{
    gpWPara->m_SystemFunction = SystemFunction::MultiDetect;
    // Input 1 is named several times but gets one lamp, and the lamps come in rising order
    // although 2 and 4 are set first.
    const int trig[8] = {2, 4, 6, 1, 1, 1, 1, 8};
    for (int d = 0; d < 8; ++d)
        gpWPara->m_DetectTrigIn[d] = trig[d];
    gpWPara->m_DetectSlotNum = 5;   // inputs 6 and 8 need more slots; outputs 4 and 5 shown
    // The first place, x = 7, stays empty for input 0. The missing input 3 leaves no such hole:
    // input 4 follows directly after input 2.
    if (Large()) {
        // Two rows: the inputs above, the outputs from x = 7 below.
        ExpectLamps({1, 2, 4}, {82, 157, 232}, 10, {0, 1, 2, 3, 4, 5}, {7, 82, 157, 232, 307, 382}, 95);
        EXPECT_EQ(IOStatusWidget::TextX(IOStatusWidget::Lamps()), 532);
        EXPECT_EQ(IOStatusWidget::Lamps()[0].nameRect.y(), 70);
        EXPECT_EQ(IOStatusWidget::Lamps()[3].nameRect.y(), 154);
    } else {
        ExpectLamps({1, 2, 4}, {42, 77, 112}, 5, {0, 1, 2, 3, 4, 5}, {162, 197, 232, 267, 302, 337}, 5);
        EXPECT_EQ(IOStatusWidget::TextX(IOStatusWidget::Lamps()), 377);
    }
    const QVector<IOStatusWidget::Lamp> lamps = IOStatusWidget::Lamps();
    // Inputs take their name at their own index; in this mode the output names start at 9, so
    // output 5 has gaName[14].
    EXPECT_EQ(lamps[2].name, gaName[4]);
    EXPECT_EQ(lamps[3].name, gaName[9]);
    EXPECT_EQ(lamps[8].name, gaName[14]);
}

TEST_F(StatusBar, RegionNgLampsShowOutputsFiveToEight)
{
    gpWPara->m_ThimblePulseNoAlarm = 1;
    for (int f : {SystemFunction::Standard, SystemFunction::MultiDetect}) {
        gpWPara->m_SystemFunction = f;
        gpWPara->m_DetectSlotNum = 6;
        for (int d = 0; d < 8; ++d)
            gpWPara->m_DetectTrigIn[d] = 0;
        const QVector<IOStatusWidget::Lamp> lamps = IOStatusWidget::Lamps();
        ASSERT_GE(lamps.size(), 4);
        const int p = Large() ? 75 : 35;
        // The last lamp before the four region lamps. Measuring from it lets one check serve both
        // modes, whatever number of lamps comes first.
        const IOStatusWidget::Lamp& before = lamps[lamps.size() - 5];
        for (int n = 0; n < 4; ++n) {
            const IOStatusWidget::Lamp& l = lamps[lamps.size() - 4 + n];
            EXPECT_TRUE(l.output);
            EXPECT_EQ(l.index, 4 + n) << f;
            EXPECT_EQ(l.name, QStringLiteral(" N %1 ").arg(n + 1));
            EXPECT_EQ(l.rect.x(), before.rect.x() + (n + 1) * p);
        }
        // One absolute position as an anchor: the last standard output stands at 267, and 267 + 35
        // = 302.
        if (f == SystemFunction::Standard && !Large())
            EXPECT_EQ(lamps[lamps.size() - 4].rect.x(), 302);
        // The ball follows the output's state.
        const QImage img = Grab();
        for (int n = 0; n < 4; ++n) {
            const QRect r = lamps[lamps.size() - 4 + n].rect;
            // SetUp has outputs 4 and 6 on, 5 and 7 off, so both states are seen.
            EXPECT_EQ(Green(img.pixel(r.center().x(), r.y() + r.height() * 35 / 100)), gpControlIO->IOState(1, 4 + n) == 1);
        }
    }
}

TEST_F(StatusBar, LoginTextOnlyWithPasswordsThenTheClockAndCycle)
{
    gpWPara->m_SystemFunction = SystemFunction::Standard;
    const int x = IOStatusWidget::TextX(IOStatusWidget::Lamps());
    // Passwords off: the green clock text starts where the login text would.
    QImage img = Grab();
    EXPECT_EQ(FirstX(img, Red, x - 20), -1);
    const int clock = FirstX(img, Green, x - 20);
    // The search finds the first strongly coloured pixel, not the text's origin, so a few pixels
    // are allowed for the first letter's own margin.
    EXPECT_GE(clock, x - 1);
    EXPECT_LE(clock, x + 6);

    gpWPara->m_IsPswUsed = 1;
    for (int lan : {0, 1}) {
        gLan = lan;
        w->m_LoginLevel = LoginLevel::None;
        img = Grab();
        const int red = FirstX(img, Red, x - 20);
        EXPECT_GE(red, x - 1);
        EXPECT_LE(red, x + 6);
        // The clock moves right to make room for the login text, 20 pixels more in language 1: in
        // the small layout it starts at 367 or 387.
        const int advance = (Large() ? 150 : 60) + 20 * lan;
        // With nobody logged in the login text is red, so the first green pixel already belongs to
        // the clock.
        const int after = FirstX(img, Green, x - 20);
        EXPECT_GE(after, x + advance - 1);
        EXPECT_LE(after, x + advance + 6);
    }
    gLan = 0;
}

TEST_F(StatusBar, APressLogsOut)
{
    gpWPara->m_IsPswUsed = 1;
    w->m_LoginLevel = LoginLevel::Primary;
    const int x = IOStatusWidget::TextX(IOStatusWidget::Lamps());
    QImage img = Grab();
    EXPECT_EQ(FirstX(img, Red, x - 20), -1);   // "Logged" in green
    const int green = FirstX(img, Green, x - 20);
    EXPECT_LE(green, x + 6);
    // Aimed at the middle of the bar, not at the login text. No release is sent, so the press
    // alone must log out.
    QTest::mousePress(status, Qt::LeftButton, {}, QPoint(gShowW / 2, status->height() / 2));
    EXPECT_EQ(w->m_LoginLevel, LoginLevel::None);
    // grab() renders the widget anew, so there is no paint event to wait for.
    img = Grab();
    EXPECT_LE(FirstX(img, Red, x - 20), x + 6);
    EXPECT_GE(FirstX(img, Red, x - 20), x - 1);
}

TEST_F(StatusBar, CycleTimeRightAlignedInFourCharacters)
{
    const QString now = QStringLiteral("2026-12-19 10.11.12");
    const struct {
        // Tenths of a second. Shorter numbers are padded on the left to four characters, longer
        // ones are kept whole: 5 gives " 0.5", 1234 gives "123.4".
        int tenths;
        const char* shown;
    } rows[] = {{5, " 0.5"}, {123, "12.3"}, {1234, "123.4"}, {0, " 0.0"}, {99999, "9999.9"}};
    for (gLan = 0; gLan < 2; ++gLan)
        for (const auto& r : rows)
            EXPECT_EQ(IOStatusWidget::CycleText(r.tenths, now), Lan(110).arg(now, QString::fromLatin1(r.shown)));
    gLan = 1;
    // The loop above uses Lan(110) on both sides and cannot notice a changed template; this
    // literal can. One of the two spaces before 0.5 is the padding.
    EXPECT_EQ(IOStatusWidget::CycleText(5, now), QStringLiteral("2026-12-19 10.11.12  Cycle  0.5s"));
    gLan = 0;
    // The bar paints the window's cycle time: a longer text reaches further right.
    gpWPara->m_IsPswUsed = 0;
    const int x = IOStatusWidget::TextX(IOStatusWidget::Lamps());
    auto lastGreen = [&]() {
        const QImage img = Grab();
        // Runs from the right edge and stops short of x, so green lamps left of the text are not
        // counted.
        for (int px = img.width() - 1; px > x; --px)
            for (int y = 0; y < img.height(); ++y)
                if (Green(img.pixel(px, y)))
                    return px;
        return -1;
    };
    w->m_CycleTime = 5;
    const int shortEnd = lastGreen();
    // Shown as 1234.5, two characters longer than the padded 0.5.
    w->m_CycleTime = 12345;
    const int longEnd = lastGreen();
    w->m_CycleTime = 0;
    EXPECT_GT(longEnd, shortEnd);
}

// Adds the language as a parameter to the StatusBar fixture, whose SetUp and TearDown still apply.
class StatusShots : public ::testing::WithParamInterface<int>, public StatusBar
{
};

TEST_P(StatusShots, LooksFinished)
{
    gLan = GetParam();
    gpWPara->m_IsPswUsed = 1;
    w->m_CycleTime = 123;
    w->m_CurCammer = 0;
    w->ChangeCammer();
    const int hb = Large() ? 180 : 50;
    // Ten rows above the bar are included, so the shot shows how it meets what lies over it.
    const QRect area(0, gShowH - hb - 10, gShowW, hb + 10);
    gpWPara->m_SystemFunction = SystemFunction::Standard;
    gpWPara->m_ThimblePulseNoAlarm = 1;
    // The settings are plain fields, so writing them schedules no repaint by itself.
    status->update();
    KitTest::Shot(w, QStringLiteral("statusbar"), area);
    gpWPara->m_ThimblePulseNoAlarm = 0;
    gpWPara->m_SystemFunction = SystemFunction::MultiDetect;
    gpWPara->m_DetectSlotNum = 4;
    const int trig[8] = {0, 2, 3, 4, 0, 0, 0, 0};
    for (int d = 0; d < 8; ++d)
        gpWPara->m_DetectTrigIn[d] = trig[d];
    // The mode and the triggers are set before this call, so the names belong to the lamps that
    // the loop below checks.
    gpWPara->SetupNames();
    w->m_LoginLevel = LoginLevel::Primary;
    KitTest::Shot(w, QStringLiteral("statusbar-multi"), area);
    // Every lamp has its name.
    for (const IOStatusWidget::Lamp& l : IOStatusWidget::Lamps())
        EXPECT_FALSE(l.name.trimmed().isEmpty()) << l.index;
    w->m_CycleTime = 0;
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusShots, ::testing::Values(0, 1), KitTest::LanguageName);

}  // namespace
