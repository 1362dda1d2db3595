/*
 * Forwards a notice to the one installed function, or drops it.
 */
#include "core/notice.h"

namespace Notice {

namespace {
void (*gShow)(const QString&) = nullptr;
}

void Install(void (*show)(const QString& text))
{
    gShow = show;
}

void Show(const QString& text)
{
    if (gShow)
        gShow(text);
}

}  // namespace Notice
