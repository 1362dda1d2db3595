#pragma once
// State of the inspection engine that every subsystem reads.

#include <QList>
#include <cstdint>

#include "core/geometry.h"
#include "engine/controlport.h"

struct CameraKind { enum : int { None = 0, Reserved = 4, UEye = 5, MindVision = 6, Mvs = 7, V4l2 = 9 }; };

extern int gCameraID;      // CameraKind in use
extern int gFindCamera;    // cameras of the found kind
extern int gImageLen;
extern int gColorLen;
extern int gOW;
extern int gOH;
extern int gSensorColor;
extern int numCamera;      // camera views in use
extern int gCamNO[8];      // slot chosen for the camera of view i
extern int gisLost;
extern int gLost;
extern bool gisSafeDoorOpen;

// The I/O board: input word of its last status frame and the output word
// wanted on it (bit i = signal i+1), both under pMutexIO; its port; the
// machine I/O in front of them.
class Posix_QextSerialPort;
extern int gDataIn;
extern int gDataOut;
extern Posix_QextSerialPort* gpCom;
extern ControlPort* gpControlIO;

// Camera discovery; sets gCameraID, gFindCamera, gImageW, gImageH.
void CheckCameraID();

// Front panel through the LED driver.
void LEDOnOff(int bit, int on);
void LCDOnOff(int on);

// The lamp byte as last sent (bits 4..7: run, heartbeat, OK, NG).
unsigned char LampByte();

// NG (k 0) and OK (k 1) image slots per camera and detection, RGB32 of the
// image size (malloc: the archive's writer puts new buffers in), and their
// save requests; pointers, pixels and requests guarded by pMutexSaveFail.
extern unsigned char* gpFailImage[8][8][2];
extern bool gisSaveFail[8][8][2];

// The result of one evaluated region, as reported to the network service.
struct param_roi {
    std::int32_t m_Camera;
    std::int32_t m_Detect;
    std::int32_t m_Roi;
    std::int32_t m_AlgorithmType;
    std::int32_t m_AlgorithmResult;
    std::int32_t m_PreMin;
    std::int32_t m_PreMax;
    std::int32_t m_CameraOk;
};
// Region results of the detection being evaluated, all cameras, in order.
extern QList<param_roi> g_listParamROI;

// Retrain requests between the screens and the engine.
extern int gFromTrain;     // the area page edits after resampling
extern bool gisReTrain;    // train every detection at the end of the result display
extern bool gisReShape;    // train detection 1 at the end of the result display

// The image source of every camera view; None outside the side bar.
struct ImageSource { enum : int { None = -1, Template = 0, Live = 1, RecentNG = 2, OKRecord = 3, NGRecord = 4 }; };
extern int gSource;
