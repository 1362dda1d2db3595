#pragma once
// Adding one member to a JSON object, by value type; shared by the builders.

#include <QString>

#include <string>

#include <cjson/cJSON.h>

void ccJSON_AddItemToObject(cJSON* object, const char* name, const char* value);
void ccJSON_AddItemToObject(cJSON* object, const char* name, long value);
// The value taken as Latin-1 ("?" for what Latin-1 cannot hold), as UTF-8.
void ccJSON_AddItemToObject(cJSON* object, const char* name, const QString& value);
void ccJSON_AddItemToObject(cJSON* object, const char* name, const std::string& value);
