#pragma once
// What the recogniser needs of the window that runs the cycle: the detection
// being evaluated, the trigger source, and the operation log.

#include <QString>

class RecongHost
{
public:
    virtual int CurrentDetect() const = 0;
    // 0 while the cycle is not triggered from outside.
    virtual int TriggerSource() const = 0;
    // One line of the operation log.
    virtual void InsertRecord(QString text) = 0;

protected:
    ~RecongHost() = default;
};
