#pragma once
// Waits of the settings screen that leave the detection cycle running: a
// system action or a file operation runs on a worker thread, a pause is a
// timer, and meanwhile the screen waits in a local event loop that takes no
// input, as the modal boxes do.

#include <functional>

class QObject;

namespace SettingsWait {

// Runs `work` on a worker thread and returns when it is done. `context`
// names the waiting screen (may be null).
void Run(QObject* context, const std::function<void()>& work);

// Waits `ms` milliseconds.
void Pause(int ms);

}  // namespace SettingsWait
