// The picture help: pages by name from the folder of the language, stepping
// with wrap-around, the alarm page, the page limit, no pages at all, and how
// the command panel and the alarm side bar open it.

#include "../kit/kittest.h"

#include "kit/edit.h"

#include "kit/colorbutton.h"
#include "screens/drawroiwidget.h"
#include "settings/helpwidget.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

KIT_WINDOW();

namespace {

using KitTest::Tap;

// A page is a flat picture of one colour, so the page drawn can be told by a pixel.
QColor PageColour(int i)
{
    return QColor::fromHsv((i * 37) % 360, 200, 100 + (i % 5) * 30);
}

void MakePages(const QString& folder, int count, int colourBase = 0)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(PageColour(colourBase + i));
        // Names sort as the pages should, not as they were written.
        ASSERT_TRUE(img.save(QStringLiteral("%1/p%2.png").arg(folder).arg(i, 3, 10, QLatin1Char('0'))));
    }
}

// The page colour that was painted (below the button band).
QRgb Painted(HelpWidget* h)
{
    return h->grab().toImage().pixel(200, 200);
}

QRgb Page(int i)
{
    return PageColour(i).rgb();
}

// The installed pages back, for the tests after a test's own.
void RestorePages()
{
    for (const QString& folder : {QStringLiteral("help"), QStringLiteral("help-en")}) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QDir from(QStringLiteral(MM_STAGE_DIR "/") + folder);
        for (const QString& f : from.entryList(QDir::Files))
            QFile::copy(from.filePath(f), folder + QLatin1Char('/') + f);
    }
}

class HelpTest : public ::testing::Test, protected KitTest::KitFixture
{
protected:
    void SetUp() override
    {
        Begin(0);
        gHelpC = 0;
    }
    void TearDown() override
    {
        delete help;
        help = nullptr;
        RestorePages();
        End();
        gHelpC = 0;
    }
    HelpWidget* Make(int lan)
    {
        gLan = lan;
        delete help;
        help = new HelpWidget(gpWin);
        help->show();
        return help;
    }
    HelpWidget* help = nullptr;
};

TEST_F(HelpTest, StepsWrapAroundAndAlarmShowsTheSeventhPage)
{
    MakePages(QStringLiteral("./help"), 10);
    Make(0);
    ASSERT_EQ(help->m_PageCount, 10);
    gHelpC = 9;
    Tap(help->m_NextButton);
    EXPECT_EQ(gHelpC, 0);
    EXPECT_EQ(Painted(help), Page(0));
    Tap(help->m_LastButton);
    EXPECT_EQ(gHelpC, 9);
    EXPECT_EQ(Painted(help), Page(9));
    Tap(help->m_AlarmButton);
    EXPECT_EQ(gHelpC, 6);
    EXPECT_EQ(Painted(help), Page(6));
    Tap(help->m_ReturnButton);
    EXPECT_FALSE(help->isVisible());
    // Opened again on the page shown last.
    help->show();
    EXPECT_EQ(Painted(help), Page(6));
}

TEST_F(HelpTest, OnlyTheFirstFiftyFilesByNameArePages)
{
    MakePages(QStringLiteral("./help"), 60);
    // Not pictures of the pattern: left out.
    QFile(QStringLiteral("./help/readme.txt")).open(QIODevice::WriteOnly);
    Make(0);
    EXPECT_EQ(help->m_PageCount, 50);
    gHelpC = 49;
    EXPECT_EQ(Painted(help), Page(49));
    Tap(help->m_NextButton);
    EXPECT_EQ(gHelpC, 0);
}

TEST_F(HelpTest, EnglishPagesComeFromTheirOwnFolderOnly)
{
    MakePages(QStringLiteral("./help"), 10, 0);
    MakePages(QStringLiteral("./help-en"), 3, 20);
    Make(1);
    EXPECT_EQ(help->m_PageCount, 3);
    EXPECT_EQ(Painted(help), Page(20));
    Make(0);
    EXPECT_EQ(help->m_PageCount, 10);
}

TEST_F(HelpTest, AlarmWithFewerThanSevenPagesShowsTheFirst)
{
    MakePages(QStringLiteral("./help"), 5);
    Make(0);
    gHelpC = 3;
    Tap(help->m_AlarmButton);
    EXPECT_EQ(gHelpC, 0);
    EXPECT_EQ(Painted(help), Page(0));
    // The side bar asks for page 6 of the same five.
    gHelpC = 6;
    EXPECT_EQ(Painted(help), Page(0));
    EXPECT_EQ(gHelpC, 0);
}

TEST_F(HelpTest, WithoutPagesOnlyTheButtonsShowAndDoNothing)
{
    QDir(QStringLiteral("./help")).removeRecursively();
    QDir().mkpath(QStringLiteral("./help"));
    Make(0);
    EXPECT_EQ(help->m_PageCount, 0);
    gHelpC = 4;
    for (ColorButton* b : {help->m_NextButton, help->m_LastButton, help->m_AlarmButton}) {
        Tap(b);
        EXPECT_EQ(gHelpC, 4);
    }
    help->grab();   // paints nothing but the band
    EXPECT_EQ(help->ShownPage(), -1);
    Tap(help->m_ReturnButton);
    EXPECT_FALSE(help->isVisible());
}

TEST_F(HelpTest, ButtonsInOneRowOnTheScreen)
{
    MakePages(QStringLiteral("./help"), 2);
    Make(0);
    const int w = KitTest::Large() ? 150 : 80, h = KitTest::Large() ? 60 : 30;
    EXPECT_EQ(help->geometry(), QRect(0, 0, gShowW, gShowH));
    const ColorButton* order[] = {help->m_LastButton, help->m_NextButton, help->m_AlarmButton, help->m_ReturnButton};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(order[i]->geometry(), QRect(10 + i * (w + 5), 5, w, h)) << i;
    // The grey band lies behind all four.
    const QImage img = help->grab().toImage();
    const QPoint band = KitTest::Large() ? QPoint(629, 69) : QPoint(354, 39);
    EXPECT_EQ(img.pixelColor(band), QColor(Qt::gray));
    EXPECT_NE(img.pixelColor(band + QPoint(1, 1)), QColor(Qt::gray));
}

// The installed pages, as the window made them at start, in both languages.
TEST_F(HelpTest, TheWindowOpensTheHelpFromThePanelAndTheAlarmBar)
{
    ASSERT_NE(gpWin->m_HelpWidget, nullptr);
    EXPECT_FALSE(gpWin->m_HelpWidget->isVisible());
    EXPECT_EQ(gpWin->m_HelpWidget->m_PageCount, 10);
    gHelpC = 2;
    gpWin->SlotHelp();
    EXPECT_TRUE(gpWin->m_HelpWidget->isVisible());
    EXPECT_EQ(gHelpC, 2);
    gpWin->m_HelpWidget->SlotReturn();
    gpWin->m_DrawROIWidget->SlotHelp();
    EXPECT_TRUE(gpWin->m_HelpWidget->isVisible());
    EXPECT_EQ(gHelpC, 6);
    // On top of everything else of the window.
    EXPECT_EQ(gpWin->children().last(), gpWin->m_HelpWidget);
    gpWin->m_HelpWidget->SlotReturn();
}

class HelpShots : public KitTest::LanguageTest
{
};

TEST_P(HelpShots, InstalledAlarmPage)
{
    gHelpC = 0;
    HelpWidget h(gpWin);
    h.show();
    Tap(h.m_AlarmButton);
    EXPECT_EQ(gHelpC, 6);
    EXPECT_EQ(h.m_PageCount, 10);
    KitTest::Shot(&h, QStringLiteral("help-alarm"));
    gHelpC = 0;
}
KIT_LANGUAGES(HelpShots);

}  // namespace
