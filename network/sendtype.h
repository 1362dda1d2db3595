#pragma once
// Message types of the local protocol and the frame that carries them.

#include <QString>

enum class SendType : int {
    Type0 = 0,
    Record = 1,
    Param = 2,
    Type3 = 3,
    Type4 = 4,
    AlarmPic = 5,
    TempPic = 6,
    Statistics = 7,
    ROIParam = 8,
    MemoryInfo = 9,
    ManualStop = 10,
    DelTempPic = 11,
    Type12 = 12,
    Type13 = 13,
    GetProduct = 14,
    SaveNgVideo = 15,
    TelInfo = 16,
    GetRemindList = 17,
    Statistics_Once = 18,
    Type19 = 19,
    Cancle = 20,
};

constexpr int kSendTypeCount = 21;

// "%1:%2:..!" (type, the body's UTF-8 byte count) followed by the body.
QString FrameMessage(SendType type, const QString& body);
