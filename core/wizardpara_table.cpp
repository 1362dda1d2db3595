// The parameter record in table `sysparam` of "PARAM.db": one row per key,
// number rows of blank-separated integers and text rows.

#include "core/wizardpara.h"

#include "core/lanstr.h"
#include "core/netreport.h"
#include "core/password.h"
#include "core/wizardpara_sql.h"

#include <QByteArray>
#include <QIODevice>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdint>
#include <cstring>
#include <vector>

#include <glog/logging.h>

namespace {

const QString kTable = QStringLiteral("sysparam");

// The number keys. The row layout below (RowFields) goes by this order.
enum Key {
    TrigInDelay, ExposeTime, AdjustPlus, Sharp, Contrast, NumFailDetect, NumAllDetect, IsPswUsed,
    System1, System2, System3, System4, System5, System6, System7, System8, System9, System10, CntNet,
    KeyCount
};

const char* const kKeyName[KeyCount] = {
    "trigInDelay", "exposeTime", "adjustPlus", "sharp", "contrast", "numFailDetect", "numAllDetect", "isPswUsed",
    "system1", "system2", "system3", "system4", "system5", "system6", "system7", "system8", "system9", "system10",
    "CntNet"};

// The text keys, each with the encoding its field holds.
enum TextKey { Password, UseName, MsgTechName, MsgTechNum, ProName, Operator, TextKeyCount };

const char* const kTextName[TextKeyCount] = {
    "password", "CntNet_UseName", "CntNet_MsgTechName", "CntNet_MsgTechNum", "CntNet_ProName", "CntNet_Operator"};

const bool kTextLatin1[TextKeyCount] = {true, true, true, true, false, false};

// Keys in the order a load reads them; -1 - t stands for text key t.
const int kLoadOrder[] = {
    TrigInDelay, ExposeTime, AdjustPlus, NumFailDetect, NumAllDetect, IsPswUsed, -1 - Password,
    System1, System2, System3, System4, Sharp, Contrast, System5, System6, System7, System8, System9, System10,
    CntNet, -1 - UseName, -1 - MsgTechName, -1 - MsgTechNum, -1 - ProName, -1 - Operator};

// The base keys a save updates, in its order.
const int kSaveOrder[] = {
    TrigInDelay, ExposeTime, Sharp, Contrast, AdjustPlus, NumFailDetect, NumAllDetect, IsPswUsed, -1 - Password,
    System1, System2, System3, System4, System5, System6, System7, System8, System9, System10};

// Keys a save creates when they are missing, in its order.
const int kSaveCheckedOrder[] = {CntNet, -1 - UseName, -1 - MsgTechName, -1 - MsgTechNum, -1 - ProName, -1 - Operator};

// Rows a load creates when they are missing, with the values it stores.
const char* DefaultRow(int key)
{
    switch (key) {
    case System7: return "0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0";   // output 3 idles closed
    case System8:
    case System9:
    case System10: return "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
    default: return nullptr;
    }
}

static_assert(sizeof(int) == sizeof(int32_t), "gLan shares the row layout of the record's words");

// The field behind each position of a number row. Position 1 of numFailDetect
// is saved from the chosen system function and loaded into the one in force;
// position 13 of system2 is the message language; reserved positions all
// share m_Spare.
std::vector<int32_t*> RowFields(WizardPara& p, int key, bool saving)
{
    int32_t* spare = &p.m_Spare;
    switch (key) {
    case TrigInDelay:
        return {&p.m_TrigInDelay[0], &p.m_TrigInDelay[1], &p.m_TrigInDelay[2], &p.m_TrigInDelay[3],
                &p.m_TrigInDelay[4], &p.m_TrigInDelay[5], &p.m_TrigInDelay[6], &p.m_TrigInDelay[7]};
    case ExposeTime:
        return {&p.m_ExposeTime[0], &p.m_ExposeTime[1], &p.m_ExposeTime[2], &p.m_ExposeTime[3]};
    case AdjustPlus:
        return {&p.m_AdjustPlus[0], &p.m_AdjustPlus[1], &p.m_AdjustPlus[2], &p.m_AdjustPlus[3]};
    case Sharp:
        return {&p.m_Sharp[0], &p.m_Sharp[1], &p.m_Sharp[2], &p.m_Sharp[3]};
    case Contrast:
        return {&p.m_Contrast[0], &p.m_Contrast[1], &p.m_Contrast[2], &p.m_Contrast[3]};
    case NumFailDetect:
        return {saving ? &p.m_NewSystemFunction : &p.m_SystemFunction, &p.m_MoldSide, &p.m_AutoExposure,
                &p.m_AutoShading, &p.m_SaveProdOkRecord, &p.m_EnableBlackSpotArea, &p.m_EnableWhiteSpotArea,
                &p.m_EnableSimilarity};
    case NumAllDetect:
        return {&p.m_Gamma[0], &p.m_Gamma[1], &p.m_Gamma[2], &p.m_Gamma[3],
                &p.m_Gamma[4], &p.m_Gamma[5], &p.m_Gamma[6], &p.m_Gamma[7]};
    case IsPswUsed:
        return {&p.m_IsPswUsed};
    case System1:
        return {&p.m_SemiAuto, &p.m_EnableProdDetect, &p.m_TwoSameParam, &p.m_EnableCorrect, &p.m_EnableStopMold,
                &p.m_EnableScreenAlert, &p.m_PreCutTime, &p.m_FrontAutoCheckTime, &p.m_OkRecordMaxNum,
                &p.m_AutoGenerateArea};
    case System2:
        return {&p.m_MoldCutoff, &p.m_MaxMoldNum, &p.m_MinSpot, &p.m_NgMaxNum, &p.m_ThimblePulse, &p.m_MoldPulse,
                &p.m_ThimblePulseNoAlarm, &p.m_IsCutOnTime, &p.m_NoThimbleCtrlInProd, &p.m_PswProtectNoCheck,
                &p.m_PswProtectAddTemp, &p.m_PswProtectIgnorePoint, &gLan, &p.m_Output4Use, &p.m_MaxOffset,
                &p.m_ScreenSaveTime, &p.m_CaptureSpeed, &p.m_InputTimeoutLen};
    case System3:
        return {&p.m_Input4Use, &p.m_EnableDisarmBeforeOpen, &p.m_DifferenceMultiplier, &p.m_EnableDefectDetect,
                &p.m_EnableSpotDetect, &p.m_EnableIgnoreArea, &p.m_EnableManualEdit, &p.m_EnableDisplayDetail,
                &p.m_AutoCancelTimeLen, &p.m_EnableOneNotMold, &p.m_EnableTriggerSafety};
    case System4:
        return {&p.m_TemplateAutoUpdate, &p.m_LocalAddr[0], &p.m_LocalAddr[1], &p.m_LocalAddr[2], &p.m_LocalAddr[3],
                &p.m_NetMask[0], &p.m_NetMask[1], &p.m_NetMask[2], &p.m_NetMask[3],
                &p.m_Gateway[0], &p.m_Gateway[1], &p.m_Gateway[2], &p.m_Gateway[3],
                &p.m_MinimumSize, &p.m_MinimumArea};
    case System5:
        return {&p.m_ExposeTime[4], &p.m_ExposeTime[5], &p.m_AdjustPlus[4], &p.m_AdjustPlus[5],
                &p.m_Sharp[4], &p.m_Sharp[5], &p.m_Contrast[4], &p.m_Contrast[5],
                &p.m_OkNgPulse, &p.m_RotateAngle, &p.m_CutThimbleOnProdAlarm, &p.m_UseExternalTrigger};
    case System6:
        return {&p.m_ExposeTime[6], &p.m_ExposeTime[7], &p.m_AdjustPlus[6], &p.m_AdjustPlus[7],
                &p.m_Sharp[6], &p.m_Sharp[7], &p.m_Contrast[6], &p.m_Contrast[7],
                &p.m_DebounceTime, spare, spare, spare};
    case System7:
        return {&p.m_SerialPort, &p.m_EnableColorCamera, &p.m_EnableGrayChannel, &p.m_SnapShot,
                &p.m_OutputInitState[0], &p.m_OutputInitState[1], &p.m_OutputInitState[2], &p.m_ProhibitOptimize,
                &p.m_OutputInitState[3], &p.m_FactoryParam, &p.m_TemplateIsNg, &p.m_Volume, &p.m_ShowRoiRealtime,
                &p.m_ShowMoldNo, &p.m_OutputInitState[4], &p.m_OutputInitState[5], &p.m_OutputInitState[6],
                &p.m_OutputInitState[7], &p.m_OutputInitState[8], &p.m_EnableWhiteSpotNum};
    case System8: {
        std::vector<int32_t*> f{&p.m_DetectNum};
        for (int32_t& v : p.m_StepTrigIn)
            f.push_back(&v);
        for (int32_t& v : p.m_StepCutMode)
            f.push_back(&v);
        f.push_back(&p.m_IsCutOnTimeThimble);
        f.insert(f.end(), 2, spare);
        return f;
    }
    case System9: {
        std::vector<int32_t*> f;
        for (int32_t& v : p.m_DetectStep)
            f.push_back(&v);
        f.insert(f.end(), 12, spare);
        return f;
    }
    case System10: {
        std::vector<int32_t*> f;
        for (int32_t& v : p.m_InputFunc)
            f.push_back(&v);
        for (int32_t& v : p.m_OutputFunc)
            f.push_back(&v);
        f.insert(f.end(), 4, spare);
        return f;
    }
    case CntNet:
        return {&p.m_UseCntNet, &p.m_CntNetVideoType, &p.m_CntNetVideoFps, &p.m_CntNetNgVideo, &p.m_CntNetAlarmSms,
                &p.m_CntNetProCavity, &p.m_CntNetProCapacity, &p.m_CntNetProBatch};
    default:
        return {};
    }
}

char* TextField(WizardPara& p, int key)
{
    switch (key) {
    case Password: return p.m_Password;
    case UseName: return p.m_CntNetUseName;
    case MsgTechName: return p.m_CntNetMsgTechName;
    case MsgTechNum: return p.m_CntNetMsgTechNum;
    case ProName: return p.m_CntNetProName;
    default: return p.m_CntNetOperator;
    }
}

QString NumberRowText(WizardPara& p, int key)
{
    QStringList parts;
    for (const int32_t* f : RowFields(p, key, true))
        parts << QString::number(*f);
    return parts.join(QLatin1Char(' '));
}

// Reads like a Qt text stream with its default settings: base by prefix
// ("0x", "0b", a leading 0), and 0 for every position that holds no number.
void ParseNumberRow(WizardPara& p, int key, QString text)
{
    QTextStream in(&text, QIODevice::ReadOnly);
    for (int32_t* f : RowFields(p, key, false)) {
        int v = 0;
        in >> v;
        *f = v;
    }
}

QString TextRowText(WizardPara& p, int key)
{
    const char* f = TextField(p, key);
    const int len = static_cast<int>(qstrnlen(f, WizardPara::kTextSize));
    // Written back in the encoding it is read in, so a save never changes it.
    return kTextLatin1[key] ? QString::fromLatin1(f, len) : QString::fromUtf8(f, len);
}

void ParseTextRow(WizardPara& p, int key, const QString& text)
{
    QByteArray bytes = kTextLatin1[key] ? text.toLatin1() : text.toUtf8();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (bytes.size() >= WizardPara::kTextSize)
        return;   // too long: the field keeps what it holds
    char* f = TextField(p, key);
    std::memset(f, 0, WizardPara::kTextSize);
    std::memcpy(f, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString KeyName(int key)
{
    return QString::fromLatin1(key >= 0 ? kKeyName[key] : kTextName[-1 - key]);
}

QString RowText(WizardPara& p, int key)
{
    return key >= 0 ? NumberRowText(p, key) : TextRowText(p, -1 - key);
}

// Replaced unless lo <= value <= hi, the value taken as unsigned: a negative
// value counts as too large.
void Range(int32_t& v, uint32_t lo, uint32_t hi, int32_t by)
{
    const uint32_t u = static_cast<uint32_t>(v);
    if (u < lo || u > hi)
        v = by;
}

void Above(int32_t& v, uint32_t hi, int32_t by)
{
    Range(v, 0, hi, by);
}

void EnforceRanges(WizardPara& p)
{
    for (int c = 0; c < 8; ++c) {
        Above(p.m_ExposeTime[c], 10000, 30);
        Above(p.m_AdjustPlus[c], 10000, 32);
        Above(p.m_Sharp[c], 10000, 0);
        Range(p.m_Contrast[c], 1, 10000, 100);
        Range(p.m_Gamma[c], 1, 10000, 100);
    }
    Range(p.m_DetectNum, 2, 8, 2);
    Above(p.m_SystemFunction, 4, SystemFunction::Standard);
    p.m_NewSystemFunction = p.m_SystemFunction;
    Above(p.m_PreCutTime, 10000, 0);
    Above(p.m_FrontAutoCheckTime, 10000, 0);
    Range(p.m_MinimumSize, 1, 100, 3);
    Range(p.m_MinimumArea, 1, 100000, 100);
    Range(p.m_MaxMoldNum, 1, 50, 10);
    Above(p.m_NgMaxNum, 10000, 0);
    Above(p.m_OkRecordMaxNum, 10000, 0);
    Above(p.m_ThimblePulse, 10000, 0);
    Above(p.m_MoldPulse, 10000, 0);
    if (p.m_EnableCorrect != -1 && p.m_EnableCorrect != 0)
        p.m_EnableCorrect = -1;
    Above(p.m_RotateAngle, 180, 0);
    Above(p.m_AutoCancelTimeLen, 10000, 0);
    Above(p.m_DifferenceMultiplier, 3, 2);
    Range(p.m_MaxOffset, 1, 8000, 8000);
    if (p.m_ScreenSaveTime != 0)
        Range(p.m_ScreenSaveTime, 30, 9999, 600);
    Above(p.m_CaptureSpeed, 100, 12);
    // The two input times within what their editors offer: beyond that a
    // debounce never ends (no cycle starts) and the timers' milliseconds overflow.
    Above(p.m_InputTimeoutLen, 10000, 60);
    Above(p.m_DebounceTime, 100, 0);
    Above(gLan, 1, 0);
    Above(p.m_SerialPort, 100, 0);
    Range(p.m_MinSpot, 1, 100, 3);
    Above(p.m_Spare, 100000000, 0);
    if (p.m_EnableDefectDetect == 0 && p.m_EnableSpotDetect == 0 && p.m_EnableBlackSpotArea == 0
        && p.m_EnableWhiteSpotArea == 0 && p.m_EnableSimilarity == 0 && p.m_EnableWhiteSpotNum == 0)
        p.m_EnableDefectDetect = 1;

    // Values that index fixed tables (steps, trigger inputs, function names,
    // the frame rates of the shared video, the stand-ins of input and output
    // 4) fall back to their initial value when out of range, like the others.
    const WizardPara initial;
    for (int i = 0; i < 8; ++i) {
        if (p.m_DetectStep[i] != -1)
            Above(p.m_DetectStep[i], 7, initial.m_DetectStep[i]);
        Above(p.m_StepTrigIn[i], 7, initial.m_StepTrigIn[i]);
        Above(p.m_StepCutMode[i], StepCutMode::NotCut, initial.m_StepCutMode[i]);
        Above(p.m_InputFunc[i], InputFunction::Count - 1, initial.m_InputFunc[i]);
        Above(p.m_OutputFunc[i], OutputFunction::Count - 1, initial.m_OutputFunc[i]);
    }
    Above(p.m_Input4Use, Input4Use::EjectorBack, initial.m_Input4Use);
    Above(p.m_Output4Use, Output4Use::Alarm, initial.m_Output4Use);
    Above(p.m_CntNetVideoType, CntNetVideoType::CameraImage, initial.m_CntNetVideoType);
    Above(p.m_CntNetVideoFps, 4, initial.m_CntNetVideoFps);
    // A switch: the start takes 1 minus it as the cut flag.
    Above(p.m_ProhibitOptimize, 1, initial.m_ProhibitOptimize);
}

}  // namespace

void WizardPara::SaveChkDBItem(QSqlQuery& queryIn, const QString& key)
{
    bool found = false;
    ParamSql::Value(queryIn, kTable, key, &found);
    if (!found)
        ParamSql::Insert(queryIn, kTable, key, QStringLiteral("0"));
}

bool WizardPara::SaveDatatoFile(QSqlQuery& queryIn)
{
    // An operator password from an older file is still clear text: it goes
    // into the file as its hash, and the record holds that from now on.
    const QByteArray password(m_Password, static_cast<int>(qstrnlen(m_Password, kTextSize)));
    if (!password.isEmpty() && !IsHashedPassword(password))
        SetPassword(QString::fromLatin1(password));

    ParamSql::Transaction transaction(queryIn);
    if (!transaction.IsOpen())
        return false;   // a save without its transaction could land half-way
    bool written = true;
    for (int key : kSaveOrder)
        written = written && ParamSql::Update(queryIn, kTable, KeyName(key), RowText(*this, key));
    for (int key : kSaveCheckedOrder) {
        if (!written)
            break;
        bool found = false;
        ParamSql::Value(queryIn, kTable, KeyName(key), &found);
        written = (found || ParamSql::Insert(queryIn, kTable, KeyName(key), QStringLiteral("0")))
                  && ParamSql::Update(queryIn, kTable, KeyName(key), RowText(*this, key));
    }
    if (!written) {
        // A read-only file takes the transaction but none of its statements.
        LOG(INFO) << "save not made, the stored rows stay as they were: writing sysparam failed ("
                  << queryIn.lastError().text().toStdString() << ")";
        return false;   // rolled back
    }
    if (!transaction.Commit())
        return false;
    NetReport::Param();
    return true;
}

void WizardPara::LoadDatafromFile(QSqlQuery& queryIn, QSqlQuery& queryT, int* mouldSide)
{
    for (int key : kLoadOrder) {
        bool found = false;
        QString value = ParamSql::Value(queryIn, kTable, KeyName(key), &found);
        if (!found) {
            const char* row = key >= 0 ? DefaultRow(key) : nullptr;
            if (!row)
                continue;   // the fields keep their initial values
            // Taken over at once, or the next save would write the old values
            // over the row just made.
            value = QString::fromLatin1(row);
            ParamSql::Insert(queryIn, kTable, KeyName(key), value);
        }
        if (key >= 0)
            ParseNumberRow(*this, key, value);
        else
            ParseTextRow(*this, -1 - key, value);
    }
    EnforceRanges(*this);
    SetupDetections(mouldSide);
    SetupNames();
    LoadSerials(queryT);
}
