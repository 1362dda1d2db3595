#pragma once
// Shared set-up of the kit tests: one running main window per test program
// (it makes the keypads and the login box), kit widgets rebuilt in the
// language of each test, and finger-like taps.

#include "testenv.h"

#include "core/lanstr.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/kitglobals.h"
#include "kit/modalhook.h"
#include "kit/numberinput.h"
#include "kit/passwordbox.h"
#include "kit/warnbox.h"
#include "screens/mojuwizard.h"
#include "screens/screensglobals.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace KitTest {

// The main window lives for the whole test program.
class Window : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ModalHook::set([](QDialog*, const QString&) { return QDialog::Rejected; });
        new MoJuWizard(nullptr);
        ModalHook::set({});
        gpWin->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gpWin));
        gpWin->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(gpWin));
        // The order in which the window adopted its boxes and keypads.
        const QObjectList kids = gpWin->children();
        for (QObject* o : {static_cast<QObject*>(gpWarnBox), static_cast<QObject*>(gpChooseBox),
                           static_cast<QObject*>(gpNumPad), static_cast<QObject*>(gpNumCharPad),
                           static_cast<QObject*>(gpPasswordBox)})
            adoptedOrder().push_back(static_cast<int>(kids.indexOf(o)));
    }
    void TearDown() override
    {
        gCameraID = CameraKind::None;
        TestEnv::resetGlobals();
    }
    static std::vector<int>& adoptedOrder()
    {
        static std::vector<int> order;
        return order;
    }
};

// Keypads and login box as the main window makes them, in language `lan`.
inline void InstallKit(int lan)
{
    gLan = lan;
    delete gpPasswordBox;
    delete gpNumCharPad;
    delete gpNumPad;
    gpNumPad = new NumberInput(nullptr);
    gpNumCharPad = new NumCharInput(nullptr);
    gpPasswordBox = new PasswordBox(nullptr);
    gpNumPad->setParent(gpWin, gpNumPad->windowFlags());
    gpNumCharPad->setParent(gpWin, gpNumCharPad->windowFlags());
    gpPasswordBox->setParent(gpWin, gpPasswordBox->windowFlags());
}

// Gives the keypads back to the window before a test's host goes.
inline void ReclaimKeypads()
{
    for (QWidget* pad : {static_cast<QWidget*>(gpNumPad), static_cast<QWidget*>(gpNumCharPad)}) {
        if (pad && pad->parentWidget() != gpWin) {
            pad->hide();
            pad->setParent(gpWin, pad->windowFlags());
        }
    }
}

inline void Tap(QWidget* w, QPoint at = QPoint(-1, -1))
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at.x() < 0 ? w->rect().center() : at);
}

inline bool Large()
{
    return gShowW > 1024;
}

// Shows a box as the panel does: on top and active.
inline bool ShowActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// A full-screen page of the window to hold the widgets under test.
inline QWidget* NewPage()
{
    auto* page = new QWidget(gpWin);
    page->setGeometry(0, 0, gShowW, gShowH);
    page->show();
    return page;
}

// Saves a picture of `w` (or of `area` of it) into MM_SHOT_DIR when set.
inline void Shot(QWidget* w, const QString& name, const QRect& area = QRect())
{
    const QString dir = qEnvironmentVariable("MM_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab(area.isNull() ? QRect(QPoint(0, 0), QSize(-1, -1)) : area)
        .save(QStringLiteral("%1/%2-%3x%4-%5%6.png").arg(dir, name).arg(gShowW).arg(gShowH).arg(gLan ? "en" : "zh",
              qEnvironmentVariableIsSet("MM_TEST_DPI") ? QStringLiteral("-%1dpi").arg(qEnvironmentVariable("MM_TEST_DPI")) : QString()));
}

// The window's page and the kit rebuilt in a language, around each test.
class KitFixture
{
protected:
    void Begin(int lan)
    {
        InstallKit(lan);
        page = NewPage();
        gpWin->m_CurEdit = nullptr;
    }
    void End()
    {
        ReclaimKeypads();
        delete page;
        page = nullptr;
        gLan = 0;
    }
    QWidget* page = nullptr;
};

// A test run in each language.
class LanguageTest : public ::testing::TestWithParam<int>, protected KitFixture
{
protected:
    void SetUp() override { Begin(GetParam()); }
    void TearDown() override { End(); }
};

// A table-driven test; the rows do not depend on the language.
template <class Row>
class TableTest : public ::testing::TestWithParam<Row>, protected KitFixture
{
protected:
    void SetUp() override { Begin(0); }
    void TearDown() override { End(); }
};

inline std::string LanguageName(const ::testing::TestParamInfo<int>& i)
{
    return i.param ? "English" : "Chinese";
}

}  // namespace KitTest

#define KIT_LANGUAGES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Languages, Suite, ::testing::Values(0, 1), KitTest::LanguageName)

// Table rows print as their names (put it in the namespace of the rows).
#define KIT_ROW_PRINTER(Row) \
    [[maybe_unused]] void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

#define KIT_TABLE(Suite, rows) \
    INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::ValuesIn(rows), \
                             [](const auto& i) { return std::string(i.param.name); })

#define KIT_WINDOW() \
    static ::testing::Environment* const kKitWindow = ::testing::AddGlobalTestEnvironment(new KitTest::Window)
