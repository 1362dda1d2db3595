/*
 * Checks the text table gaLanStr, in which column 0 holds the Chinese and column 1 the English
 * text of an entry, and Lan, which picks the column by gLan. The tests call FillLanStr themselves
 * before they read the table, so none depends on another having run. Some compare chosen entries
 * word for word; the others walk all kLanEntries entries and apply one rule to each. IsUnlisted
 * divides the table for two of those walks: one wants the entries it names empty, the other wants
 * Chinese text in the rest. A text added from entry 533 on therefore has to be entered in its list
 * as well.
 */
#include "core/lanstr.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <set>
#include <string>

namespace {

// Entries below kLanEntries that are deliberately left without text.
bool IsUnlisted(int e)
{
    // Entries from 533 on that carry a text.
    static const std::set<int> kListed{534, 535, 540, 541, 542, 550, 551, 552, 553, 560,
                                         580, 581, 582, 583, 584, 585};
    // Below 533 just three entries are without text; from 533 on an entry is without text unless
    // kListed names it. So 532 and 534 count as listed, 153, 533 and 536 as unlisted.
    return e == 153 || e == 321 || e == 322 || (e >= 533 && !kListed.count(e));
}

// Turns a text into UTF-8 bytes, the form the literals in the case tables are compared in.
std::string U8(const QString& s) { return s.toStdString(); }

// Collects the distinct markers of a text: "Templates %1 / %2     %3" gives the set %1, %2, %3. A
// marker used twice counts once, and order plays no part, so a translation may rearrange them.
QSet<QString> Placeholders(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("%\\d+"));
    QSet<QString> found;
    for (auto it = re.globalMatch(s); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

// Restores the language whatever a test sets it to.
class LanGuard {
public:
    // The value is taken on construction, so the guard has to stand before the first assignment to
    // gLan in a test.
    LanGuard() : m_saved(gLan) {}
    ~LanGuard() { gLan = m_saved; }

private:
    int m_saved;
};

}  // namespace

TEST(LanStr, EnglishTextsAreVerbatim)
{
    FillLanStr();
    struct Case { int entry; const char* en; };
    // Leading blanks, double blanks and \r\n are part of the compared text, so a change of layout
    // alone fails here too.
    const Case cases[] = {
        {0, "Camera parameter file error!"},
        {1, "Regional parameter file error, \r\n please restore the Parameter Group \r\n or contact the supplier!"},
        {31, "Point %1 "},
        {55, "Delete This Area "},
        {68, "If you want to delete the first template, \r\n please click \"Resample\"!"},
        {86, ", Changing the maximum gradation from %1 to %2"},
        {113, "Be sure to ignore the current alarm \r\npoint?"},
        {204, "  Open"},
        {212, "Live↔Temp"},
        {286, "Restore the parameter group to %1"},
        {315, "Templates %1 / %2     %3"},
        {317, "中文"},  // the button names the other language
        {335, "Warning: No Input Signal"},
        {345, "Delay setting"},
        {455, "    RSV"},
        {458, "calibrate \n touch screen"},
        {495, "   Input %1"},
        {527, "Are you sure you want to \r\n restore the default settings?"},
        {528, "Mold side"},
        {529, "Invalid host name, please use \r\n 1 to 63 letters, digits or '-'!"},
        {530, "The parameter group name is not \r\n allowed, please input again!"},
        {531, "The operation failed, \r\n nothing was changed!"},
        {532, "The update file failed its check, \r\n the program was not updated!"},
        {534, "Invalid wifi name or password: \r\n name 1 to 32 bytes, password \r\n 8 to 63 ASCII characters!"},
        {535, "Invalid port, \r\n please enter 1 to 65535!"},
        {540, "Camera %1 gave no new picture"},
        {541, "The I/O board does not answer"},
        {542, "The I/O board answers again"},
        {550, "The parameter file cannot be read: \r\n every detection fails \r\n until it can be read!"},
        {551, "The parameter file has been read again: \r\n detection runs with its settings"},
        {552, "The settings could not be saved \r\n and are not in force, \r\n please press Confirm again!"},
        {553, "The regions could not be saved \r\n and are not in force!"},
        {560, "The update file is too large \r\n (over 512 MB), the program \r\n was not updated!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(gaLanStr[c.entry][1]), std::string(c.en)) << "entry " << c.entry;
}

TEST(LanStr, ChineseTextsOthersBuildOn)
{
    FillLanStr();
    struct Case { int entry; const char* zh; };
    // Several entries are pieces of a longer message. Entry 151 filled with 2 reads "2号相机、" and
    // ends in a list separator, and entry 152 begins with the blank that parts it from what stands
    // before it.
    const Case cases[] = {
        {111, "帮    助"},
        {121, "确定"},
        {133, "系统正在初始化，请稍后......"},
        {134, "没有检测到可用的摄像机，请检查连线！\r\n是否清除相机SN码？"},
        {150, "程序启动，相机数%1"},
        {151, "%1号相机、"},
        {152, " 报警"},
        {286, "参数组还原为%1"},
        {317, "English"},
        {360, "相机个数已变化，请检查连线！\n是否清除相机SN码？"},
        {404, "   开模终"},
        {511, "%1重检"},
        {540, "%1号相机没有新图像"},
        {541, "I/O板无应答"},
        {542, "I/O板已恢复应答"},
        {560, "更新文件过大（超过512 MB），程序未更新！"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(gaLanStr[c.entry][0]), std::string(c.zh)) << "entry " << c.entry;
}

TEST(LanStr, ChineseOnlyEntries)
{
    // Shown nowhere in English, they keep an empty English text; the three
    // shown on screens got their English captions.
    FillLanStr();
    struct Case { int entry; const char* zh; const char* en; };
    // An empty English text is the expected value here, not a gap in the table. These entries
    // still count as listed, which is why the walk over listed entries asks for Chinese only.
    const Case cases[] = {
        {368, "员工界面", ""},
        {369, "生技界面", ""},
        {514, "左模右模参数同步", ""},
        {515, "成品检测警报时切断顶针信号", "Cut thimble signal on prod alarm"},
        {524, "去抖时长", "Debounce"},
        {525, "网口状态", "Port state"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U8(gaLanStr[c.entry][0]), std::string(c.zh)) << "entry " << c.entry;
        EXPECT_EQ(U8(gaLanStr[c.entry][1]), std::string(c.en)) << "entry " << c.entry;
    }
}

TEST(LanStr, UnlistedEntriesStayEmpty)
{
    FillLanStr();
    for (int e = 0; e < kLanEntries; ++e) {
        if (!IsUnlisted(e))
            continue;
        // Both columns must be empty, so a text given to such an entry in either language fails
        // until IsUnlisted is changed with it.
        EXPECT_TRUE(gaLanStr[e][0].isEmpty()) << "entry " << e;
        EXPECT_TRUE(gaLanStr[e][1].isEmpty()) << "entry " << e;
    }
}

TEST(LanStr, LanFollowsLanguage)
{
    LanGuard guard;
    FillLanStr();

    gLan = 0;
    EXPECT_EQ(U8(Lan(121)), "确定");
    EXPECT_EQ(U8(Lan(524)), "去抖时长");
    // Comparing addresses shows that Lan hands out a reference to the table's own string and not a
    // copy.
    EXPECT_EQ(&Lan(121), &gaLanStr[121][0]);

    gLan = 1;
    EXPECT_EQ(U8(Lan(121)), "Confirm");
    EXPECT_EQ(U8(Lan(524)), "Debounce");
    // Entry 599 lies above 533 and is not in kListed, so the result is an empty text.
    EXPECT_TRUE(Lan(599).isEmpty());
    // The same call now gives the other column: gLan is looked up at each call, and a change of
    // language needs no second FillLanStr.
    EXPECT_EQ(&Lan(121), &gaLanStr[121][1]);
}

TEST(LanStr, EveryListedEntryHasChinese)
{
    FillLanStr();
    for (int e = 0; e < kLanEntries; ++e) {
        if (IsUnlisted(e))
            continue;
        // The message prints the English text, which helps to identify the entry whose Chinese is
        // missing.
        EXPECT_FALSE(gaLanStr[e][0].isEmpty()) << "entry " << e << " en=" << U8(gaLanStr[e][1]);
    }
}

TEST(LanStr, ChineseKeepsEnglishPlaceholders)
{
    FillLanStr();
    for (int e = 0; e < kLanEntries; ++e) {
        const QSet<QString> en = Placeholders(gaLanStr[e][1]);
        const QSet<QString> zh = Placeholders(gaLanStr[e][0]);
        // The check runs one way: a marker of the English text must also occur in the Chinese one,
        // or the value meant for it would have no place there. Entry 286 has %1 in both. An entry
        // with empty English text passes without a comparison.
        for (const QString& p : en)
            EXPECT_TRUE(zh.contains(p)) << "entry " << e << " lacks " << U8(p) << " in Chinese";
    }
}

TEST(LanStr, TextsAreCleanUnicode)
{
    // A stray backslash means an escape was written twice; U+FFFD means a
    // literal was not valid UTF-8.
    FillLanStr();
    for (int e = 0; e < kLanEntries; ++e) {
        for (int col = 0; col < 2; ++col) {
            const QString& s = gaLanStr[e][col];
            EXPECT_FALSE(s.contains(QLatin1Char('\\'))) << "entry " << e << " column " << col;
            EXPECT_FALSE(s.contains(QChar::ReplacementCharacter)) << "entry " << e << " column " << col;
        }
    }
    // Entry 1 breaks its line twice in both languages. Finding two pairs shows that the escapes
    // became real CR and LF characters.
    EXPECT_EQ(gaLanStr[1][1].count(QStringLiteral("\r\n")), 2);
    EXPECT_EQ(gaLanStr[1][0].count(QStringLiteral("\r\n")), 2);
}

TEST(LanStr, EnglishReadsAsEnglish)
{
    FillLanStr();
    // The texts an English-speaking operator found broken, as they read now.
    struct Case { int entry; const char* en; };
    const Case cases[] = {
        {78, "Defect Detection, the sensitivity is %1, the filter size is %2, the alarm area is %3"},
        {150, "The system is ready, there are %1 cameras"},
        {152, " Alarm"},   // appended to "Camera %1"
        {176, "Motion correction"},
        {203, "Input 4 used for"},
        {236, ", The time delay for detection %1 is changed from %2 to %3"},
        {237, ", The exposure time of camera %1 is changed from %2 to %3 "},
        {296, "Please click on \"Confirm\" to exit!"},
        {300, "Simple Display"},
        {515, "Cut thimble signal on prod alarm"},
        {520, "Enable white spot count"},   // the setting counts white spots
        {524, "Debounce"},
        {525, "Port state"},
        {580, "s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(gaLanStr[c.entry][1]), std::string(c.en)) << "entry " << c.entry;
    // Entry 580 is the unit of seconds, "s" in English and "秒" in Chinese; the latter is also
    // among the characters barred from English texts below.
    EXPECT_EQ(U8(gaLanStr[580][0]), "秒");
    EXPECT_EQ(U8(gaLanStr[121][1]), "Confirm");   // the button entry 296 names

    // No placeholder runs into a word (ordinals and seconds excepted), no doubled comma,
    // no Chinese punctuation in an English text.
    static const QRegularExpression glued(QStringLiteral("%\\d(?!th|s\\b)[A-Za-z]"));
    // The pattern wants a letter directly after a marker: "%1camera" is caught, while "%1th" and
    // "%1s" pass. "%1sec" is caught again, because the s has to end the word.
    for (int e = 0; e < kLanEntries; ++e) {
        if (e == 317)
            continue;   // the button that names the other language
        const QString& en = gaLanStr[e][1];
        EXPECT_FALSE(glued.match(en).hasMatch()) << "entry " << e << ": " << U8(en);
        EXPECT_FALSE(en.contains(QStringLiteral(",,"))) << "entry " << e << ": " << U8(en);
        // The literal is a set of single characters, and each is looked for by itself.
        for (QChar c : QStringLiteral("，。！？：；“”秒"))
            EXPECT_FALSE(en.contains(c)) << "entry " << e << ": " << U8(en);
    }
}
