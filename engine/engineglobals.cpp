/*
 * Gives the inspection engine's shared state its start values: no camera kind found, views mapped
 * to slots 0 to 7 in order, null ports and image buffers, no image source.
 */
#include "engine/engineglobals.h"

int gCameraID = CameraKind::None;
int gFindCamera = 0;
int gImageLen = 0;
int gColorLen = 0;
int gOW = 0;
int gOH = 0;
int gSensorColor = 0;
int numCamera = 0;
int gCamNO[8] = {0, 1, 2, 3, 4, 5, 6, 7};
int gisLost = 0;
int gLost = 0;
bool gisSafeDoorOpen = false;
int gDataIn = 0;
int gDataOut = 0;
Posix_QextSerialPort* gpCom = nullptr;
ControlPort* gpControlIO = nullptr;

unsigned char* gpFailImage[8][8][2] = {};
bool gisSaveFail[8][8][2] = {};

QList<param_roi> g_listParamROI;
int gFromTrain = 0;
bool gisReTrain = false;
bool gisReShape = false;

int gSource = ImageSource::None;
