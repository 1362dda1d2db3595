// The login box: operator password, service code and its timed form, wrong
// entries, hints, the service-code setting, and how the box is reached.

#include "kittest.h"

#include "core/coreglobals.h"
#include "core/password.h"
#include "core/wizardpara.h"
#include "kit/colorbutton.h"
#include "kit/edit.h"
#include "kit/servicecode.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTimer>

#include <cstring>

// Drives the shared password box, mostly by taps on the on-screen keypad, and then checks the
// login level, whether box and keypad are open, and which hint the field shows. The Login table
// covers what an entry gives with passwords on or off; the per-language fixtures cover geometry,
// exec, the wrong mark, hiding and the stored service code. Box, keypad, window and parameters are
// globals that outlive a test, so each TearDown hides the box and sets the level back to None. The
// service code tests also rewrite the file behind the code and call LoadServiceCode after each
// change, so that the box's copy follows the file.
KIT_WINDOW();

namespace {

using KitTest::Large;
using KitTest::Tap;

// Keys 1 to 9 sit at indexes 0 to 8 and the 0 key at index 9, so '7' taps index 6. The text must
// hold digits only: for other characters digitValue() is -1, which would give index -2.
void TypeOnKeypad(const QString& digits)
{
    for (QChar d : digits)
        Tap(gpNumPad->m_Digit[d == QLatin1Char('0') ? 9 : d.digitValue() - 1]);
}

// Without an AM/PM mark in the format, hh runs from 00 to 23: at 15:20 on 9 March, offset 0 gives
// 030915 and offset -1 gives 030914. The shift is made on the full date and time, so it also
// carries over midnight and the end of a month.
QString Hour(int offsetHours)
{
    return QDateTime::currentDateTime().addSecs(offsetHours * 3600).toString(QStringLiteral("MMddhh"));
}

// The memset clears the last byte too, which strncpy is not allowed to reach, so the stored text
// ends in a zero even when it fills the array.
void StorePassword(const char* stored)
{
    std::memset(gpWPara->m_Password, 0, sizeof gpWPara->m_Password);
    std::strncpy(gpWPara->m_Password, stored, sizeof gpWPara->m_Password - 1);
}

// Hashing is slow on purpose: once per clear text.
QByteArray Hashed(const QByteArray& clear)
{
    static QHash<QByteArray, QByteArray> made;
    if (!made.contains(clear))
        made.insert(clear, HashPassword(QString::fromLatin1(clear)));
    return made.value(clear);
}

// The ways an entry is handed in: the keypad's confirm key, the box's own button, or a tap on the
// bare box after the keypad was hidden.
enum class Submit { KeypadConfirm, BoxConfirm, Background };

struct LoginCase {
    const char* name;
    // Goes into m_IsPswUsed. In the rows below, 0 accepts the bare service code and refuses its
    // timed form, and 1 does the reverse; the user password passes with either.
    int pswUsed;
    QByteArray stored;   // "hash:<clear>" stores the hash of <clear>
    QString entry;       // "<svc>" is replaced by 7258, "<hour>" / "<lasthour>" by MMddhh
    Submit submit;
    // The level expected after the submit. None also means that the box must still be open with an
    // empty field and the wrong-entry hint.
    int level;
};
KIT_ROW_PRINTER(LoginCase)

const LoginCase kLoginCases[] = {
    {"ServiceCodeWithPasswordsOff", 0, "hash:1234", "<svc>", Submit::KeypadConfirm, LoginLevel::Advanced},
    {"TimedServiceCodeWithPasswordsOffIsRefused", 0, "hash:1234", "<svc><hour>", Submit::KeypadConfirm, LoginLevel::None},
    {"ServiceCodeAloneWithPasswordsOnIsRefused", 1, "hash:1234", "<svc>", Submit::KeypadConfirm, LoginLevel::None},
    {"TimedServiceCodeOfThisHour", 1, "hash:1234", "<svc><hour>", Submit::BoxConfirm, LoginLevel::Advanced},
    {"TimedServiceCodeOfTheLastHourIsRefused", 1, "hash:1234", "<svc><lasthour>", Submit::KeypadConfirm, LoginLevel::None},
    {"TimedFormWithAWrongCode", 1, "hash:1234", "1111<hour>", Submit::KeypadConfirm, LoginLevel::None},
    {"UserPasswordWithPasswordsOff", 0, "hash:1234", "1234", Submit::KeypadConfirm, LoginLevel::Primary},
    {"UserPasswordWithPasswordsOn", 1, "hash:1234", "1234", Submit::BoxConfirm, LoginLevel::Primary},
    {"LongerEntryIsRefused", 0, "hash:1234", "12345", Submit::KeypadConfirm, LoginLevel::None},
    {"WrongEntry", 0, "hash:1234", "4321", Submit::BoxConfirm, LoginLevel::None},
    {"EmptyEntryWithAPassword", 0, "hash:1234", "", Submit::KeypadConfirm, LoginLevel::None},
    {"EmptyStoredPasswordNeverLogsIn", 0, "", "", Submit::KeypadConfirm, LoginLevel::None},
    {"EmptyStoredPasswordStillLetsTheServiceIn", 0, "", "<svc>", Submit::KeypadConfirm, LoginLevel::Advanced},
    {"ServiceCodeComesBeforeTheUserPassword", 0, "hash:7258", "<svc>", Submit::KeypadConfirm, LoginLevel::Advanced},
    {"ClearPasswordOfAnOlderFile", 0, "5555", "5555", Submit::KeypadConfirm, LoginLevel::Primary},
    {"BackgroundTapSubmitsLikeConfirm", 0, "hash:1234", "1234", Submit::Background, LoginLevel::Primary},
    {"BackgroundTapWithAWrongEntry", 0, "hash:1234", "9", Submit::Background, LoginLevel::None},
};

// The rows overwrite the password setting and the stored password in the global parameters, so
// both are saved after the base SetUp and put back before the base TearDown.
class Login : public KitTest::TableTest<LoginCase>
{
protected:
    void SetUp() override
    {
        KitTest::TableTest<LoginCase>::SetUp();
        savedPsw = gpWPara->m_IsPswUsed;
        std::memcpy(savedPassword, gpWPara->m_Password, sizeof savedPassword);
    }
    void TearDown() override
    {
        // A refused row leaves the box open, so it is closed here before the next row shows it
        // again.
        gpPasswordBox->hide();
        gpWPara->m_IsPswUsed = savedPsw;
        std::memcpy(gpWPara->m_Password, savedPassword, sizeof savedPassword);
        gpWin->m_LoginLevel = LoginLevel::None;
        KitTest::TableTest<LoginCase>::TearDown();
    }
    int savedPsw = 0;
    // Its size sets the length of both copies, so m_Password must hold at least 100 bytes. The
    // whole array is copied, not just the text up to the first zero.
    char savedPassword[100] = {};
};

// Plays one row from storing the password to the closed or still open box. The entry is tapped key
// by key, so the binding of the keypad to the field is tested together with the password check.
TEST_P(Login, EntriesSetTheLevelAndTheBoxStaysOpenOnlyWhenWrong)
{
    const LoginCase& c = GetParam();
    gpWPara->m_IsPswUsed = c.pswUsed;
    // "hash:1234" loses its five-character prefix and is stored as the hash of 1234. A value
    // without the prefix, such as "5555" or the empty one, is stored as it stands.
    const QByteArray stored = c.stored.startsWith("hash:") ? Hashed(c.stored.mid(5)) : c.stored;
    StorePassword(stored.constData());
    QString entry = c.entry;
    entry.replace(QStringLiteral("<svc>"), QStringLiteral("7258"));
    entry.replace(QStringLiteral("<hour>"), Hour(0));
    entry.replace(QStringLiteral("<lasthour>"), Hour(-1));

    gpWin->m_LoginLevel = LoginLevel::Primary;   // a wrong entry must log out
    PasswordBox* box = gpPasswordBox;
    ASSERT_TRUE(KitTest::ShowActive(box));
    EXPECT_TRUE(box->m_Edit->text().isEmpty());
    EXPECT_EQ(box->m_Edit->placeholderText(), Lan(125));
    Tap(box->m_Edit);
    ASSERT_TRUE(gpNumPad->isVisible());
    // The keypad is shared by the whole program. Tapping a field must move it into that field's
    // window and make the field the current edit, or the keys would type elsewhere.
    EXPECT_EQ(gpNumPad->parentWidget(), box);
    EXPECT_EQ(gpWin->m_CurEdit, box->m_Edit);
    TypeOnKeypad(entry);
    EXPECT_EQ(box->m_Edit->text(), entry);
    switch (c.submit) {
    case Submit::KeypadConfirm:
        Tap(gpNumPad->m_Confirm);
        break;
    case Submit::BoxConfirm:
        Tap(box->m_ConfirmButton);
        break;
    case Submit::Background:
        gpNumPad->hide();
        // The point must miss the field and the buttons. On the large box, 370 px high, it is (10,
        // 360), and the buttons end at y 320; on the small one, 240 px high, it is (10, 230), and
        // they end at 185.
        Tap(box, QPoint(10, box->height() - 10));
        break;
    }
    EXPECT_EQ(gpWin->m_LoginLevel, c.level);
    const bool accepted = c.level != LoginLevel::None;
    EXPECT_EQ(box->isVisible(), !accepted);
    // The box's own Confirm leaves an open keypad open when the entry was wrong.
    EXPECT_EQ(gpNumPad->isVisible(), !accepted && c.submit == Submit::BoxConfirm);
    if (accepted) {
        EXPECT_EQ(box->result(), QDialog::Accepted);
        EXPECT_EQ(box->m_WrongMark, 0);
    } else {
        EXPECT_TRUE(box->m_Edit->text().isEmpty());
        EXPECT_EQ(box->m_Edit->placeholderText(), Lan(357));
        // Emptying a typed entry used the wrong mark up; an empty entry keeps it.
        EXPECT_EQ(box->m_WrongMark, entry.isEmpty() ? 2 : 0);
    }
}

KIT_TABLE(Login, kLoginCases);

// Each test runs per language; GetParam() is the language index, as used for the second subscript
// of gaLanStr.
class LoginBox : public KitTest::LanguageTest
{
protected:
    void TearDown() override
    {
        // The hook set by one of the tests holds references to that test's locals. Left in place,
        // it would answer a later exec() through dead references.
        ModalHook::set({});
        gpPasswordBox->hide();
        gpWin->m_LoginLevel = LoginLevel::None;
        KitTest::LanguageTest::TearDown();
    }
};

TEST_P(LoginBox, BuiltForTheScreenAndReshapedWhenShown)
{
    PasswordBox* box = gpPasswordBox;
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->parentWidget(), gpWin);
    EXPECT_TRUE(box->windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowTitleHint);
    const QRect made = Large() ? QRect(gShowW / 2 - 375, gShowH / 2 - 185, 750, 370)
                               : QRect(gShowW / 2 - 210, gShowH / 2 - 90, 420, 180);
    // On a small screen showing the box makes it 60 px higher and moves its top up by 30, so it
    // stays centred: with gShowH 480 the top goes from 150 to 120. The large box keeps its shape.
    const QRect shown = Large() ? made : QRect(gShowW / 2 - 210, gShowH / 2 - 120, 420, 240);
    EXPECT_EQ(box->geometry(), made);
    EXPECT_EQ(box->m_Edit->geometry(), Large() ? QRect(245, 70, 350, 50) : QRect(140, 40, 160, 40));
    EXPECT_EQ(box->m_ConfirmButton->geometry(), Large() ? QRect(100, 220, 220, 100) : QRect(30, 125, 140, 60));
    EXPECT_EQ(box->m_CancelButton->geometry(), Large() ? QRect(430, 220, 220, 100) : QRect(240, 125, 140, 60));
    EXPECT_EQ(box->m_ConfirmButton->text(), gaLanStr[121][GetParam()]);
    EXPECT_EQ(box->m_CancelButton->text(), gaLanStr[124][GetParam()]);
    EXPECT_EQ(box->m_Edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(box->m_Edit->m_Flags, 5);
    box->show();
    EXPECT_EQ(box->geometry(), shown);
}

TEST_P(LoginBox, ExecReturnsAcceptedAfterALoginAndRejectedAfterCancel)
{
    PasswordBox* box = gpPasswordBox;
    gpWin->m_LoginLevel = LoginLevel::Primary;
    // exec() blocks in its own event loop, so the tap has to be queued beforehand and fires inside
    // that loop. With the box as context, the timer is dropped if the box is destroyed first.
    QTimer::singleShot(50, box, [box] { Tap(box->m_CancelButton); });
    EXPECT_EQ(box->exec(), QDialog::Rejected);
    EXPECT_EQ(gpWin->m_LoginLevel, LoginLevel::Primary);   // Cancel leaves the level

    // The bare service code passes only with passwords off. If it were refused, the box would stay
    // open and the second exec() would not return.
    gpWPara->m_IsPswUsed = 0;
    QTimer::singleShot(50, box, [box] {
        Tap(box->m_Edit);
        TypeOnKeypad(QStringLiteral("7258"));
        Tap(gpNumPad->m_Confirm);
    });
    EXPECT_EQ(box->exec(), QDialog::Accepted);
    EXPECT_EQ(gpWin->m_LoginLevel, LoginLevel::Advanced);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(gpNumPad->isVisible());
}

// The mark is 2 while the wrong-entry hint is still due at the next emptying of the field, and 0
// when the ordinary hint comes next. Refusing "1" sets the mark and empties the field, which
// spends it at once, so Lan(357) shows with the mark already 0.
TEST_P(LoginBox, TheWrongMarkIsUsedUpByTheFirstEmptying)
{
    PasswordBox* box = gpPasswordBox;
    gpWPara->m_IsPswUsed = 0;
    struct Step { QString text; QString hint; int mark; };
    // A wrong entry that was typed: emptying the field uses the mark up at once.
    box->show();
    box->m_Edit->setText(QStringLiteral("1"));
    box->accept();
    // The first step sets an empty field to empty, which is no change, so the wrong hint stays.
    // Typing "3" blanks it, and the next emptying brings the ordinary Lan(125).
    const Step typed[] = {{QString(), Lan(357), 0}, {QStringLiteral("3"), QString(), 0}, {QString(), Lan(125), 0}};
    for (const Step& s : typed) {
        box->m_Edit->setText(s.text);
        EXPECT_EQ(box->m_Edit->placeholderText(), s.hint) << s.text.toStdString();
        EXPECT_EQ(box->m_WrongMark, s.mark);
    }
    // A wrong empty entry keeps the mark until the field runs empty after typing.
    box->m_Edit->clear();
    // The field is already empty, so this refusal changes no text and nothing spends the mark. It
    // stays 2 while "3" is typed and drops to 0 at the emptying that follows.
    box->accept();
    EXPECT_EQ(box->m_WrongMark, 2);
    const Step empty[] = {{QStringLiteral("3"), QString(), 2}, {QString(), Lan(357), 0},
                          {QStringLiteral("3"), QString(), 0}, {QString(), Lan(125), 0}};
    for (const Step& s : empty) {
        box->m_Edit->setText(s.text);
        EXPECT_EQ(box->m_Edit->placeholderText(), s.hint) << s.text.toStdString();
        EXPECT_EQ(box->m_WrongMark, s.mark);
    }
    // A new showing does not repeat an old wrong mark.
    box->accept();
    // The mark is 2 again here, from refusing an empty field. Hiding and showing must clear it, or
    // the new showing would begin with a stale complaint.
    box->hide();
    box->show();
    EXPECT_EQ(box->m_WrongMark, 0);
    EXPECT_EQ(box->m_Edit->placeholderText(), Lan(125));
}

TEST_P(LoginBox, HidingClosesTheKeypadWithoutASecondCheck)
{
    PasswordBox* box = gpPasswordBox;
    ASSERT_TRUE(KitTest::ShowActive(box));
    Tap(box->m_Edit);
    TypeOnKeypad(QStringLiteral("99"));
    // Set after the typing as a probe: if closing the keypad submitted the pending "99", the
    // refusal would lower the level to None.
    gpWin->m_LoginLevel = LoginLevel::Primary;
    Tap(box->m_CancelButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(gpNumPad->isVisible());
    EXPECT_EQ(gpWin->m_LoginLevel, LoginLevel::Primary);
}

TEST_P(LoginBox, AHiddenBoxIgnoresTheKeypadsConfirm)
{
    // Being a local, it is destroyed before its parent window and takes itself out of the parent's
    // children, so it is not deleted twice.
    PasswordBox other(gpWin);   // a second box, never shown
    gpWin->m_LoginLevel = LoginLevel::Primary;
    gpPasswordBox->show();
    gpPasswordBox->m_Edit->setText(QStringLiteral("7258"));
    gpWPara->m_IsPswUsed = 0;
    // Called directly in place of a tap on the confirm key. If the hidden box answered as well,
    // its empty entry would be refused, leaving its mark at 2 and possibly undoing the login just
    // made.
    gpNumPad->HideUpdate();
    EXPECT_FALSE(gpPasswordBox->isVisible());
    EXPECT_EQ(gpWin->m_LoginLevel, LoginLevel::Advanced);
    EXPECT_EQ(other.m_WrongMark, 0);
    EXPECT_EQ(other.result(), 0);
}

TEST_P(LoginBox, AModalHookAnswersTheBox)
{
    gpPasswordBox->m_Edit->setText(QStringLiteral("12"));
    // Starts as "x" so that an empty text at the end proves that the hook ran and read the field.
    QString seenText = QStringLiteral("x");
    ModalHook::set([&](QDialog* d, const QString& text) {
        // The cast holds because the only dialog executed while this hook is set is the password
        // box.
        seenText = static_cast<PasswordBox*>(d)->m_Edit->text();
        return QDialog::Rejected;
    });
    EXPECT_EQ(gpPasswordBox->exec(), QDialog::Rejected);
    EXPECT_TRUE(seenText.isEmpty());   // each asking starts with an empty field
}

TEST_P(LoginBox, AWrongHintIsNeverCut)
{
    PasswordBox* box = gpPasswordBox;
    gpWPara->m_IsPswUsed = 0;
    ASSERT_TRUE(KitTest::ShowActive(box));
    KitTest::Shot(box, QStringLiteral("login"));
    Tap(box->m_Edit);
    TypeOnKeypad(QStringLiteral("12"));
    KitTest::Shot(box, QStringLiteral("login-typing"));
    Tap(box->m_ConfirmButton);
    ASSERT_TRUE(box->isVisible());
    KitTest::Shot(box, QStringLiteral("login-wrong"));
    // The hint is never cut: it fits the field at a readable size, or is
    // written whole above the field.
    const QString hint = box->m_Edit->placeholderText();
    EXPECT_EQ(hint, Lan(357));
    if (box->HintBelowField()) {
        EXPECT_LE(QFontMetrics(box->HintFont()).horizontalAdvance(hint), box->HintRect().width());
        EXPECT_GE(box->HintRect().height(), QFontMetrics(box->HintFont()).height());
        // With the hint written outside the field, the field's own placeholder is made fully
        // transparent, so the hint does not appear twice.
        EXPECT_EQ(box->m_Edit->palette().color(QPalette::PlaceholderText).alpha(), 0);
    } else {
        // Keeps 16 px of the field free of text: on the large screen the hint may take 350 - 16 =
        // 334 px.
        EXPECT_LE(QFontMetrics(box->m_Edit->font()).horizontalAdvance(hint), box->m_Edit->width() - 16);
        EXPECT_GE(box->m_Edit->font().pixelSize(), 12);
    }
    // Tapping the field again shows its own hint in the field.
    Tap(box->m_Edit);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->m_Edit->placeholderText(), Lan(125));
    EXPECT_FALSE(box->HintBelowField());
    EXPECT_GT(box->m_Edit->palette().color(QPalette::PlaceholderText).alpha(), 0);
    KitTest::Shot(box, QStringLiteral("login-again"));
}

KIT_LANGUAGES(LoginBox);

// These tests replace or delete the service code file that the installation uses, so SetUp sets a
// copy aside and TearDown puts it back.
class ServiceCodeSetting : public KitTest::LanguageTest
{
protected:
    void TearDown() override
    {
        // QFile::copy does not overwrite an existing file, so the target has to go first. The
        // reload after the copy matters too: otherwise the box would keep the code of the last
        // test.
        QFile::remove(ServiceCode::fileName());
        QFile::copy(TestEnv::installDir() + QStringLiteral("/service.conf.saved"), ServiceCode::fileName());
        gpPasswordBox->LoadServiceCode();
        gpPasswordBox->hide();
        gpWin->m_LoginLevel = LoginLevel::None;
        KitTest::LanguageTest::TearDown();
    }
    void SetUp() override
    {
        KitTest::LanguageTest::SetUp();
        // TearDown leaves the saved copy behind; without this removal the copy below would fail
        // and an old file would be restored later.
        QFile::remove(TestEnv::installDir() + QStringLiteral("/service.conf.saved"));
        QFile::copy(ServiceCode::fileName(), TestEnv::installDir() + QStringLiteral("/service.conf.saved"));
        gpWPara->m_IsPswUsed = 0;
    }
    // Submits one entry without the keypad and returns the level it leads to. The level starts at
    // Primary, so None means a refusal that logged out, not a check that never ran. The final hide
    // closes the box that a refusal leaves open.
    int Try(const QString& entry)
    {
        gpWin->m_LoginLevel = LoginLevel::Primary;
        gpPasswordBox->show();
        gpPasswordBox->m_Edit->setText(entry);
        gpPasswordBox->accept();
        gpPasswordBox->hide();
        return gpWin->m_LoginLevel;
    }
};

TEST_P(ServiceCodeSetting, TheInstallationHoldsOnlyTheHashOfTheDefault)
{
    QFile f(ServiceCode::fileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll().trimmed();
    EXPECT_TRUE(IsHashedPassword(stored));
    EXPECT_FALSE(stored.contains("7258"));
    EXPECT_TRUE(VerifyPassword(stored, QStringLiteral("7258")));
    EXPECT_EQ(gpPasswordBox->m_ServiceCode, stored);
    // The exists() test comes first, so the query runs only on a database that is there; a missing
    // one passes.
    EXPECT_FALSE(QFile::exists(QStringLiteral("PARAM.db")) && TestEnv::queryRows(QStringLiteral("PARAM.db"),
        QStringLiteral("SELECT value FROM sysparam WHERE value LIKE '%7258%'")).size() > 0);
}

TEST_P(ServiceCodeSetting, AChangedCodeReplacesTheOldOne)
{
    const QByteArray installed = gpPasswordBox->m_ServiceCode;
    // Covers empty, too short, too long, a letter, and four full-width digits. QChar::isDigit()
    // accepts those last ones, so the check has to ask for the characters 0 to 9 themselves.
    for (const char* refused : {"", "135", "13579", "13a7", "１３５７"})
        EXPECT_FALSE(ServiceCode::save(QString::fromUtf8(refused))) << refused;
    EXPECT_EQ(ServiceCode::load(), installed);
    ASSERT_TRUE(ServiceCode::save(QStringLiteral("1357")));
    gpPasswordBox->LoadServiceCode();
    EXPECT_EQ(Try(QStringLiteral("1357")), LoginLevel::Advanced);
    EXPECT_EQ(Try(QStringLiteral("7258")), LoginLevel::None);
    gpWPara->m_IsPswUsed = 1;
    EXPECT_EQ(Try(QStringLiteral("1357") + Hour(0)), LoginLevel::Advanced);
    EXPECT_EQ(Try(QStringLiteral("7258") + Hour(0)), LoginLevel::None);
}

TEST_P(ServiceCodeSetting, WithoutTheFileTheDefaultHolds)
{
    ASSERT_TRUE(QFile::remove(ServiceCode::fileName()));
    gpPasswordBox->LoadServiceCode();
    // An empty m_ServiceCode means that no code is set and the default applies. It must not be
    // compared as a code itself, or the empty entry tried last would match it.
    EXPECT_TRUE(gpPasswordBox->m_ServiceCode.isEmpty());
    EXPECT_EQ(Try(QStringLiteral("7258")), LoginLevel::Advanced);
    EXPECT_EQ(Try(QStringLiteral("7259")), LoginLevel::None);
    EXPECT_EQ(Try(QString()), LoginLevel::None);
}

KIT_LANGUAGES(ServiceCodeSetting);

}  // namespace
