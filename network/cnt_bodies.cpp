/*
 * Turns fixed-size character fields into strings, adds them to cJSON trees, prints those trees,
 * and reads the detection state and cycle time from the main window. The window readers test gpWin
 * first and fall back to a neutral value.
 */
#include "network/cnt_bodies.h"

#include "network/netclock.h"
#include "screens/mojuwizard.h"
#include "screens/screensglobals.h"

namespace CntBody {

QString Utf8Field(const char* field, int size)
{
    // qstrnlen stops at size when it meets no NUL, so a completely filled field is not read past
    // its end.
    return QString::fromUtf8(field, static_cast<int>(qstrnlen(field, static_cast<size_t>(size))));
}

QString Latin1Field(const char* field, int size)
{
    return QString::fromLatin1(field, static_cast<int>(qstrnlen(field, static_cast<size_t>(size))));
}

QByteArray ValidUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8();
}

void AddUtf8(cJSON* object, const char* name, const QByteArray& utf8)
{
    cJSON_AddItemToObject(object, name, cJSON_CreateString(ValidUtf8(utf8).constData()));
}

void AddUtf8(cJSON* object, const char* name, const QString& text)
{
    cJSON_AddItemToObject(object, name, cJSON_CreateString(text.toUtf8().constData()));
}

QString Print(cJSON* root)
{
    char* text = cJSON_Print(root);
    const QString out = QString::fromUtf8(text ? text : "");
    // cJSON_Print allocates the text, so it is released here, after the copy into out; a failed
    // print gives null and so an empty string.
    cJSON_free(text);
    cJSON_Delete(root);
    return out;
}

qint64 NowMs()
{
    return NetClock::nowUtc().toMSecsSinceEpoch();
}

int StateNumber()
{
    if (!gpWin)
        return 2;
    const int s = gpWin->m_DetectState;
    if (s == DetectState::Stopped)
        return 1;
    if (s == DetectState::Detecting)
        return 0;
    return 2;
}

const char* StateText()
{
    if (!gpWin)
        return "";
    switch (gpWin->m_DetectState) {
    case DetectState::Detecting: return "正在检测";
    case DetectState::Resampling: return "模板训练中";
    case DetectState::Stopped: return "停止检测";
    default: return "";
    }
}

int CycleTenths()
{
    return gpWin ? gpWin->m_CycleTime : 0;
}

}  // namespace CntBody
