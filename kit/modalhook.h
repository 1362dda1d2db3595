#pragma once
// In-process tests answer the modal boxes instead of a finger: while a hook is
// set, a box's exec() returns what the hook says without entering a loop.

#include <QString>
#include <functional>

class QDialog;

namespace ModalHook {

using Answer = std::function<int(QDialog* box, const QString& text)>;

void set(Answer answer);   // an empty function removes the hook
const Answer& get();

}  // namespace ModalHook
