#pragma once
// A modal notice to the operator from a layer below the boxes. The boxes
// (kit/) install the call; with none installed nothing is shown.

class QString;

namespace Notice {

// Null removes it.
void Install(void (*show)(const QString& text));
void Show(const QString& text);

}  // namespace Notice
