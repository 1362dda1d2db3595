#pragma once
// State of the inspection engine that every subsystem reads.

struct CameraKind { enum : int { None = 0, Reserved = 4, UEye = 5, MindVision = 6, Mvs = 7, V4l2 = 9 }; };

extern int gCameraID;      // CameraKind in use
extern int gFindCamera;    // cameras of the found kind
extern int gImageW;
extern int gImageH;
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

// Camera discovery; sets gCameraID, gFindCamera, gImageW, gImageH.
void CheckCameraID();

// Rewrites the eight serial rows of "SN.db": clear 1 stores "0" everywhere,
// 0 stores the serial of every open camera in its slot.
void SaveSN(int clear);

// Front panel through the LED driver.
void LEDOnOff(int bit, int on);
void LCDOnOff(int on);

// The lamp byte as last sent (bits 4..7: run, heartbeat, OK, NG).
unsigned char LampByte();

// NG (k 0) and OK (k 1) image slots per camera and detection, RGB32 of the
// image size, and their save requests; guarded by pMutexSaveFail.
extern unsigned char* gpFailImage[8][8][2];
extern bool gisSaveFail[8][8][2];
