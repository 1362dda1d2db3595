/*
 * Keeps the one answer function in a local static, built on first use.
 */
#include "kit/modalhook.h"

namespace {
ModalHook::Answer& hook()
{
    static ModalHook::Answer answer;
    return answer;
}
}  // namespace

void ModalHook::set(Answer answer)
{
    hook() = std::move(answer);
}

const ModalHook::Answer& ModalHook::get()
{
    return hook();
}
