#include "network/ccjson.h"

#include "network/sendtype.h"

QString FrameMessage(SendType type, const QString& body)
{
    return QStringLiteral("%1:%2:..!").arg(static_cast<int>(type)).arg(body.toUtf8().size()) + body;
}

void ccJSON_AddItemToObject(cJSON* object, const char* name, const char* value)
{
    cJSON_AddItemToObject(object, name, cJSON_CreateString(value));
}

void ccJSON_AddItemToObject(cJSON* object, const char* name, long value)
{
    cJSON_AddItemToObject(object, name, cJSON_CreateNumber(static_cast<double>(value)));
}

void ccJSON_AddItemToObject(cJSON* object, const char* name, const QString& value)
{
    // cJSON copies the text, so the temporary may go right after.
    const QByteArray latin = value.toLatin1();
    cJSON_AddItemToObject(object, name, cJSON_CreateString(latin.constData()));
}

void ccJSON_AddItemToObject(cJSON* object, const char* name, const std::string& value)
{
    cJSON_AddItemToObject(object, name, cJSON_CreateString(value.c_str()));
}
