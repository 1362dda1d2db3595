#pragma once
// Program log set-up: glog files in the log folder, unbuffered, crash dumps
// routed into the log itself.

#include <cstddef>

class QObject;

class GLog
{
public:
    GLog(const char* dir, char** argv, QObject* parent);
};

// glog's failure writer: the crash dump goes into the log as informational lines.
void SignalHandle(const char* data, size_t size);
