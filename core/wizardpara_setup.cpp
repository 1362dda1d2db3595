// The set-up that follows loading the parameter record: the detection words
// by system function, the signal names and the camera serials.

#include "core/wizardpara.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara_sql.h"

#include <QFile>
#include <QSqlQuery>
#include <QString>

#include <cstring>

// In the multi-detection layout, 0 to 8 name inputs 1 to 9 and 9 to 17 name outputs 1 to 9. The
// other layouts and name.txt fill only 0 to 7 and leave the rest as it was.
QString gaName[18];

// Physical input behind each custom input choice; input 2 is not among them. SetupDetections takes
// 1 off for its zero-based trigger word: choice 1 is input 3, stored as 2.
const int TriginNo[8] = {1, 3, 4, 5, 6, 7, 8, 9};
// Output 3 is left out and output 1 stands last, so an index here does not pick the same output in
// gCustomOutputName.
const int OutputNo[8] = {2, 4, 5, 6, 7, 8, 9, 1};

const char* const gCustomInputName[8][2] = {
    {"输入 1", "Input 1"}, {"输入 3", "Input 3"}, {"输入 4", "Input 4"}, {"输入 5", "Input 5"},
    {"输入 6", "Input 6"}, {"输入 7", "Input 7"}, {"输入 8", "Input 8"}, {"输入 9", "Input 9"}};

const char* const gCustomOutputName[8][2] = {
    {"输出 1", "Output 1"}, {"输出 2", "Output 2"}, {"输出 4", "Output 4"}, {"输出 5", "Output 5"},
    {"输出 6", "Output 6"}, {"输出 7", "Output 7"}, {"输出 8", "Output 8"}, {"输出 9", "Output 9"}};

// Rows go by InputFunction: a new function needs its row at the same position and a higher bound
// in InName.
const char* const gInName[16][2] = {
    {"开模到位", "Mol op"}, {"安全门关", "clo door"}, {"安全门开", "op door"}, {"顶针退", "Thim O"},
    {"顶针进", "Thim I"}, {"开模阀", "Mol val"}, {"机械手", "Manip"}, {"复位键", "Res but"},
    {"滑块退", "Slid bac"}, {"机手上行", "Mac up"}, {"中子A进", "Neu A I"}, {"中子A退", "Neu A O"},
    {"中子B进", "Neu B I"}, {"中子B退", "Neu B O"}, {"中子C进", "Neu C I"}, {"中子C退", "Neu C O"}};

// Rows go by OutputFunction, with the bound in OutName.
const char* const gOutName[14][2] = {
    {"允许合模", "Al clam"}, {"允许顶针", "Al thim"}, {"中子A进", "Neu A I"}, {"中子A退", "Neu A O"},
    {"中子B进", "Neu B I"}, {"中子B退", "Neu B O"}, {"中子C进", "Neu C I"}, {"中子C退", "Neu C O"},
    {"允许绞牙", "Thr rot"}, {"允许旋转", "Rot"}, {"允许左移", "L shift"}, {"允许右移", "R shift"},
    {"允许移模", "Mov mol"}, {"机手动作", "Mac mov"}};

namespace {

// Loading brings these into range; the guard keeps a record filled by other
// means from reading past the tables.
QString InName(int function)
{
    return function >= 0 && function < 16 ? QString::fromUtf8(gInName[function][gLan == 1 ? 1 : 0]) : QString();
}

QString OutName(int function)
{
    return function >= 0 && function < 14 ? QString::fromUtf8(gOutName[function][gLan == 1 ? 1 : 0]) : QString();
}

}  // namespace

// Derives its words from the loaded fields, so it has to run again when one of them changes. Words
// that the chosen branch does not write keep their earlier values.
void WizardPara::SetupDetections(int* mouldSide)
{
    const int p = m_EnableProdDetect != 0 ? 1 : 0;
    switch (m_SystemFunction) {
    case SystemFunction::TwoColor:
    case SystemFunction::Turntable: {
        m_DetectSlotNum = 4;
        gDNum = 4;
        // Compared as unsigned, so a negative side also falls back to left. The value 3 passes and
        // ends in the last branch below.
        if (static_cast<uint32_t>(m_MoldSide) > 3)
            m_MoldSide = MoldSide::LeftMold;
        const bool turntable = m_SystemFunction == SystemFunction::Turntable;
        const int semi = m_SemiAuto != 0;
        int enable[4];
        int trig0, trig1;
        if (m_MoldSide == MoldSide::LeftMold) {
            enable[0] = p, enable[1] = 1, enable[2] = 0, enable[3] = 0;
            // The window's numbering runs opposite to MoldSide: left is 1 here but 0 there.
            if (mouldSide)
                *mouldSide = 1;
            trig0 = 0;
            trig1 = turntable ? (semi ? 2 : 0) : 2;
        } else if (m_MoldSide == MoldSide::RightMold) {
            enable[0] = 0, enable[1] = 0, enable[2] = p, enable[3] = 1;
            if (mouldSide)
                *mouldSide = 0;
            // For the right side, the turntable gives triggers 3 and 3, or 3 and 2 with m_SemiAuto
            // set; two-colour gives 0 and 3 either way.
            trig0 = turntable ? 3 : 0;
            trig1 = turntable ? (semi ? 2 : 3) : 3;
        } else {   // both sides (3 acts as 2); the main window's side stays
            enable[0] = p, enable[1] = 1, enable[2] = p, enable[3] = 1;
            trig0 = turntable ? 255 : 0;
            trig1 = turntable ? (semi ? 2 : 255) : 255;
        }
        for (int d = 0; d < 4; ++d)
            m_DetectEnable[d] = enable[d];
        m_DetectTrigIn[0] = trig0;
        m_DetectTrigIn[1] = trig1;
        break;
    }
    case SystemFunction::MultiDetect:
        gDNum = m_DetectSlotNum = m_DetectNum;
        for (int d = 0; d < 8; ++d) {
            if (d >= m_DetectNum) {
                m_DetectEnable[d] = 0;
                m_DetectTrigIn[d] = -1;
                continue;
            }
            // Recorded before it is checked, so the active step can be -1, which loading accepts
            // in m_DetectStep. Such a slot is switched off below, and the range test keeps the
            // value from indexing m_StepTrigIn.
            const int step = m_ActiveDetectStep[d] = m_DetectStep[d];
            // Slot 0 also depends on m_EnableProdDetect, even when its step is valid.
            if (step < 0 || step > 7 || (d == 0 && m_EnableProdDetect == 0)) {
                m_DetectEnable[d] = 0;
                m_DetectTrigIn[d] = -1;
            } else {
                const int input = m_StepTrigIn[step];
                m_DetectEnable[d] = 1;
                m_DetectTrigIn[d] = input >= 0 && input < 8 ? TriginNo[input] - 1 : -1;
            }
        }
        break;
    default:   // Standard and AutoParts
        m_DetectSlotNum = 4;
        gDNum = 2;
        m_DetectEnable[1] = 1;
        m_DetectEnable[0] = m_EnableProdDetect;
        m_DetectTrigIn[0] = 0;
        m_DetectTrigIn[1] = m_SemiAuto != 0 ? 2 : 0;
        // Indexes 4 to 7 are outputs 5 to 8. This replaces the idle states loaded from system7,
        // and the next save stores the replaced ones.
        for (int i = 4; i <= 7; ++i)
            m_OutputInitState[i] = m_ThimblePulseNoAlarm != 0 ? OutputInitState::Open : OutputInitState::Close;
        break;
    }
}

namespace {

// A name is cut to what a lamp of the I/O status bar can show; the rest of
// its line is skipped unread into memory.
QString ReadNameLine(QFile& file)
{
    // A UTF-16 unit never needs more than three bytes of UTF-8, so four per unit is enough for a
    // full name; the extra byte is for the newline.
    QByteArray line = file.readLine(kMaxSignalName * 4 + 1);
    bool whole = line.endsWith('\n') || file.atEnd();
    while (!whole) {
        // An empty read ends the loop too, or a read error would keep it running forever.
        const QByteArray rest = file.readLine(64 * 1024);
        whole = rest.isEmpty() || rest.endsWith('\n');
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    QString name = QString::fromUtf8(line);
    if (name.size() > kMaxSignalName) {
        name.truncate(kMaxSignalName);
        // The cut may fall inside a surrogate pair; the lone first half is dropped, leaving the
        // name one unit shorter.
        if (name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

}  // namespace

// Needs the system function, the custom function words and gLan already loaded and in range, since
// the names are copied out as text in the current language.
void WizardPara::SetupNames()
{
    // A readable name.txt in the working directory overrides the names of every system function.
    // Lines it lacks become empty names, so an empty file blanks all eight.
    QFile file(QStringLiteral("name.txt"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (int i = 0; i < 8; ++i)
            gaName[i] = file.atEnd() ? QString() : ReadNameLine(file);
        file.close();
        return;
    }

    static const int kStandard[8] = {301, 302, 303, 304, 305, 306, 307, 304};
    static const int kTwoColor[8] = {301, 302, 376, 377, 305, 378, 307, 304};
    static const int kTurntable[8] = {379, 380, 381, 382, 378, 306, 307, 304};
    const int* entries = kStandard;
    switch (m_SystemFunction) {
    case SystemFunction::TwoColor: entries = kTwoColor; break;
    case SystemFunction::Turntable: entries = kTurntable; break;
    case SystemFunction::MultiDetect: entries = nullptr; break;
    default: break;
    }
    if (entries) {
        for (int i = 0; i < 8; ++i)
            gaName[i] = Lan(entries[i]);
        return;
    }

    // Position 1 (input 2) and position 11 (output 3) have fixed names, so the custom functions
    // are laid around them: input word 1 goes to position 2, output word 2 to position 12.
    gaName[0] = InName(m_InputFunc[0]);
    gaName[1] = Lan(302);
    for (int k = 1; k < 8; ++k)
        gaName[1 + k] = InName(m_InputFunc[k]);
    gaName[9] = OutName(m_OutputFunc[0]);
    gaName[10] = OutName(m_OutputFunc[1]);
    gaName[11] = Lan(307);
    for (int k = 2; k < 8; ++k)
        gaName[10 + k] = OutName(m_OutputFunc[k]);
}

void WizardPara::LoadSerials(QSqlQuery& queryT)
{
    const QString table = QStringLiteral("sysparam");
    // Counts the valid serials and is no index: serials in slots 0 and 3 give 2.
    m_SerialCount = 0;
    for (int i = 0; i < 8; ++i) {
        const QString key = QStringLiteral("serialNB%1").arg(i);
        bool found = false;
        const QString value = ParamSql::Value(queryT, table, key, &found);
        if (!found) {
            std::strcpy(gSerialNB[i], "0");
            // The new row holds "0", which the next load finds but rejects as too short, so it is
            // never counted.
            ParamSql::Insert(queryT, table, key, QStringLiteral("0"));
            continue;
        }
        QByteArray serial = value.toLatin1();
        const int nul = serial.indexOf('\0');
        // Cut at the first NUL, so that the length test measures the text a C string reader would
        // see.
        if (nul >= 0)
            serial.truncate(nul);
        if (serial.size() < 9 || serial.size() > 99)
            continue;   // not a serial: the slot keeps what it holds
        // Cleared first, so no tail of a longer earlier serial stays behind a shorter one.
        std::memset(gSerialNB[i], 0, sizeof(gSerialNB[i]));
        std::memcpy(gSerialNB[i], serial.constData(), static_cast<size_t>(serial.size()));
        ++m_SerialCount;
    }
}
