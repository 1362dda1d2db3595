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
    // Latin-1 ("?" for the rest), each character carried as UTF-8 so that the
    // printed body stays valid UTF-8. cJSON copies the text.
    const QByteArray utf8 = QString::fromLatin1(value.toLatin1()).toUtf8();
    cJSON_AddItemToObject(object, name, cJSON_CreateString(utf8.constData()));
}

void ccJSON_AddItemToObject(cJSON* object, const char* name, const std::string& value)
{
    cJSON_AddItemToObject(object, name, cJSON_CreateString(value.c_str()));
}
