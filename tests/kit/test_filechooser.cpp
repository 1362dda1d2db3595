// The touch file chooser of the program update: the archives of the stick in
// rows, picked by a tap and Confirm, in the interface language.

#include "kittest.h"

#include "kit/colorbutton.h"
#include "kit/edit.h"
#include "kit/filechooser.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>

// Builds a small folder tree that stands for the stick and checks which archives the chooser
// lists, in what order, and how a choice is made. SetUp writes the tree anew for each test and
// TearDown removes it, so file times and sizes are known exactly. Two tests show the box and tap
// it directly; the last one sends exec() through ModalHook, which answers without a user.
KIT_WINDOW();

namespace {

// Creates missing parent folders, fills the file with `bytes` characters and dates it. A failed
// assertion returns from this helper only; SetUp goes on after it.
void Write(const QString& path, int bytes, const QDateTime& when)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(QByteArray(bytes, 'x'));
    f.close();
    // The time is set on a second opening, after close() has flushed the data, because a later
    // write would stamp the file with the present. ReadWrite does not truncate, so the size stays.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

class Chooser : public KitTest::LanguageTest
{
protected:
    void SetUp() override
    {
        LanguageTest::SetUp();
        stick = TestEnv::sandbox() + QStringLiteral("/stick");
        // Clears what an interrupted run may have left, since a stray archive would change the
        // expected list.
        QDir(stick).removeRecursively();
        const QDateTime t0(QDate(2026, 3, 1), QTime(8, 30));
        Write(stick + QStringLiteral("/old.tar.gz"), 2048, t0);
        Write(stick + QStringLiteral("/monitor-2.4.tar.gz"), 3 * 1024 * 1024, t0.addDays(5));
        Write(stick + QStringLiteral("/releases/monitor-2.5.tar.gz"), 100, t0.addDays(9));
        Write(stick + QStringLiteral("/readme.txt"), 10, t0);
        Write(stick + QStringLiteral("/a/b/deep.tar.gz"), 10, t0);
        QFile::link(stick + QStringLiteral("/old.tar.gz"), stick + QStringLiteral("/link.tar.gz"));
        Write(TestEnv::sandbox() + QStringLiteral("/outside.tar.gz"), 10, t0);
        QDir().mkpath(stick + QStringLiteral("/up"));
        // This link leads out of the stick to a folder that holds a matching archive and the stick
        // itself. A search that followed links would offer outside.tar.gz or go round in circles.
        QFile::link(TestEnv::sandbox(), stick + QStringLiteral("/up/root"));
    }
    void TearDown() override
    {
        // The hook goes first because it may refer to locals of the finished test. Removing the
        // tree deletes the links themselves, not what they point to.
        ModalHook::set({});
        QDir(stick).removeRecursively();
        LanguageTest::TearDown();
    }
    QString stick;
};
KIT_LANGUAGES(Chooser);

TEST_P(Chooser, ListsTheArchivesNewestFirstInLargeRows)
{
    FileChooser box(gpWin, Lan(581), stick, {QStringLiteral("*.tar.gz")});
    ASSERT_TRUE(KitTest::ShowActive(&box));
    // The dates are nine days, five days and no days after t0, so the newest file comes first
    // although it lies in a subfolder.
    KitTest::Shot(&box, QStringLiteral("update-chooser"));
    // Links and files two folders down or of another kind are not offered.
    EXPECT_EQ(box.files(), (QStringList{stick + "/releases/monitor-2.5.tar.gz", stick + "/monitor-2.4.tar.gz",
                                        stick + "/old.tar.gz"}));
    QTableWidget* list = box.m_List;
    ASSERT_EQ(list->rowCount(), 3);
    // Names are shown relative to the stick, so a file from a subfolder keeps its folder part.
    // Sizes use steps of 1024: 3 * 1024 * 1024 bytes read 3.0 MB and 2048 bytes 2.0 KB.
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("releases/monitor-2.5.tar.gz"));
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("3.0 MB"));
    EXPECT_EQ(list->item(2, 1)->text(), QStringLiteral("2.0 KB"));
    EXPECT_EQ(list->item(2, 2)->text(), QStringLiteral("2026-03-01 08:30"));
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), Lan(583));
    EXPECT_EQ(box.m_ConfirmButton->text(), Lan(121));
    EXPECT_EQ(box.m_CancelButton->text(), Lan(124));
    // Rows a finger hits, the whole name shown, everything inside the box on the screen.
    EXPECT_GE(list->rowHeight(0), KitTest::Large() ? 70 : 48);
    EXPECT_GE(list->font().pixelSize(), 20);
    const QFontMetrics fm(list->font());
    EXPECT_LE(fm.horizontalAdvance(list->item(0, 0)->text()), list->columnWidth(0));
    EXPECT_TRUE(QRect(0, 0, gShowW, gShowH).contains(box.geometry()));
    for (QWidget* c : {static_cast<QWidget*>(list), static_cast<QWidget*>(box.m_ConfirmButton),
                       static_cast<QWidget*>(box.m_CancelButton)})
        EXPECT_TRUE(box.rect().contains(c->geometry()));
    EXPECT_FALSE(box.m_ConfirmButton->geometry().intersects(list->geometry()));
    box.hide();
}

TEST_P(Chooser, ATapOnARowAndConfirmChooseItCancelChoosesNothing)
{
    FileChooser box(gpWin, Lan(581), stick, {QStringLiteral("*.tar.gz")});
    ASSERT_TRUE(KitTest::ShowActive(&box));
    EXPECT_TRUE(box.selectedFile().isEmpty());
    EXPECT_FALSE(box.m_ConfirmButton->isEnabled()) << "nothing chosen yet";
    // A tap on the disabled button must do nothing, so the box is still open.
    KitTest::Tap(box.m_ConfirmButton);
    EXPECT_TRUE(box.isVisible());
    QTableWidget* list = box.m_List;
    // visualItemRect() is in viewport coordinates, so the tap goes to the viewport and not to the
    // table. The date column is hit to show that a whole row is the target, not just the name.
    const QRect row1 = list->visualItemRect(list->item(1, 2));
    KitTest::Tap(list->viewport(), row1.center());
    EXPECT_EQ(box.selectedFile(), stick + QStringLiteral("/monitor-2.4.tar.gz"));
    ASSERT_TRUE(box.m_ConfirmButton->isEnabled());
    KitTest::Tap(box.m_ConfirmButton);
    EXPECT_EQ(box.result(), int(QDialog::Accepted));
    EXPECT_FALSE(box.isVisible());

    ASSERT_TRUE(KitTest::ShowActive(&box));
    KitTest::Tap(box.m_CancelButton);
    EXPECT_EQ(box.result(), int(QDialog::Rejected));
    // The file exists and fits the pattern, but it is not in the list, so it cannot be selected.
    EXPECT_FALSE(box.selectFile(TestEnv::sandbox() + QStringLiteral("/outside.tar.gz")));
}

TEST_P(Chooser, AnEmptyStickSaysSoAndOnlyCancelEnds)
{
    // This folder was never created; the chooser must treat it as an empty list.
    FileChooser box(gpWin, Lan(581), stick + QStringLiteral("/releases/none"), {QStringLiteral("*.tar.gz")});
    EXPECT_TRUE(box.files().isEmpty());
    EXPECT_FALSE(box.m_ConfirmButton->isEnabled());
    // The box runs through the hook like every other.
    QString asked;
    // Accepting only this very box, the hook returns -1 for any other dialog, which would fail the
    // check on exec().
    ModalHook::set([&](QDialog* d, const QString& text) {
        asked = text;
        return d == &box ? int(QDialog::Rejected) : -1;
    });
    EXPECT_EQ(box.exec(), int(QDialog::Rejected));
    EXPECT_EQ(asked, Lan(581));
}

}  // namespace
