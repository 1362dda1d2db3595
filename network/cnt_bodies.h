#pragma once
// Helpers of the message builders: texts in their own encodings, the window
// state the bodies carry, printing a JSON tree.

#include <QByteArray>
#include <QString>

#include <cjson/cJSON.h>

namespace CntBody {

// A fixed-size character field up to its first NUL, read as UTF-8 (invalid
// bytes replaced) or as Latin-1; both give valid UTF-8 or a whole QString.
QString Utf8Field(const char* field, int size = 100);
QString Latin1Field(const char* field, int size = 100);
// UTF-8 bytes made valid.
QByteArray ValidUtf8(const QByteArray& bytes);
// A member holding UTF-8 text as it is (after ValidUtf8).
void AddUtf8(cJSON* object, const char* name, const QByteArray& utf8);
void AddUtf8(cJSON* object, const char* name, const QString& text);

// The formatted text of the tree; the tree is freed.
QString Print(cJSON* root);

// Now in UTC milliseconds, from the service's clock.
qint64 NowMs();

// The window's detection state as a number: 1 Stopped, 0 Detecting, 2 otherwise
// (also without a window).
int StateNumber();
// The same as the per-detection result's text.
const char* StateText();
// The last moulding-cycle time in tenths of a second (0 without a window).
int CycleTenths();

}  // namespace CntBody
