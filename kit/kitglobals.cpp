#include "kit/kitglobals.h"

#include "core/notice.h"
#include "kit/warnbox.h"

WarnBox* gpWarnBox = nullptr;
ChooseBox* gpChooseBox = nullptr;
PasswordBox* gpPasswordBox = nullptr;
NumberInput* gpNumPad = nullptr;
NumCharInput* gpNumCharPad = nullptr;

namespace {

// The lower layers' notices go to the one message box, when there is one.
void ShowNotice(const QString& text)
{
    if (gpWarnBox) {
        gpWarnBox->setText(text);
        gpWarnBox->exec();
    }
}

// Linked wherever the message box can be (this file holds its pointer).
[[maybe_unused]] const bool gNoticeInstalled = (Notice::Install(ShowNotice), true);

}  // namespace
