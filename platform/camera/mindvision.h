/*
 * Declares a camera interface built on handles and status values. A caller lists the cameras,
 * opens one with CameraInit and passes its handle to the other calls until CameraUnInit. Frames
 * come only after CameraPlay: CameraGetImageBuffer lends a buffer, CameraImageProcess copies it
 * out, and CameraReleaseImageBuffer must give it back before the next frame can be had.
 */
#pragma once
// Stand-in of the MindVision camera library (functions "Camera"), with the
// calls and status values the program relies on (0 = success), over the
// simulated camera. Records are our own layout.

using CameraHandle = int;

constexpr int CAMERA_STATUS_SUCCESS = 0;
constexpr int CAMERA_STATUS_FAILED = -1;
constexpr int CAMERA_STATUS_NO_DEVICE = -2;
// Also returned while the camera is not playing or its buffer is still lent out, so it does not
// mean the camera has failed.
constexpr int CAMERA_STATUS_TIME_OUT = -12;
// From CameraInit, when this process already has the camera open.
constexpr int CAMERA_STATUS_BUSY = -13;
// Limits one listing, however much room the caller's list has.
constexpr int kMindMaxDevices = 12;
constexpr int kMindPresets = 12;
// CameraSetIspOutFormat takes this or RGB8 and refuses other values.
constexpr unsigned CAMERA_MEDIA_TYPE_MONO8 = 0x01080001;
constexpr unsigned CAMERA_MEDIA_TYPE_RGB8 = 0x02180014;
constexpr int kMindFactoryGroup = 255;
// Lies outside the preset numbers 0 to 11, so the two cannot be confused.
constexpr int kMindCustomResolution = 255;

// Filled by CameraEnumerateDevice and handed back to CameraInit.
struct MindDevInfo {
    char acFriendlyName[64];
    char acSn[32];
    int index;   // position of the simulated camera (cam<index>)
};

struct MindIntRange {
    int iMin;
    int iMax;
};

// In a preset the field of view equals the output size, and binning, skipping, resampling and zoom
// are 0.
struct MindResolution {
    int index;               // preset number, or 255 for a custom window
    char description[32];
    unsigned binning;
    unsigned skipping;
    unsigned resampling;
    int offsetX;             // field of view on the sensor
    int offsetY;
    int fovWidth;
    int fovHeight;
    int width;               // output size
    int height;
    int zoomWidth;
    int zoomHeight;
};

struct MindCapability {
    int maxWidth;
    int maxHeight;
    int monoSensor;          // 1 for a monochrome sensor
    MindIntRange gain;
    MindIntRange sharpness;
    MindIntRange contrast;
    MindIntRange gamma;
    int presetCount;
    // Entry 0 is the largest, up to 7 pixels short of the sensor each way because of rounding.
    MindResolution presets[kMindPresets];
};

// Describes the lent frame; `bytes` tells how large the target of CameraImageProcess must be.
struct MindFrameHead {
    int width;
    int height;
    unsigned mediaType;
    unsigned bytes;
};

int CameraSdkInit(int language);
int CameraUSBDeviceInit();
const char* CameraSdkGetVersionString();
int CameraEnumerateDevice(MindDevInfo* list, int* count);
int CameraInit(MindDevInfo* device, int paramLoadMode, int team, CameraHandle* handle);
int CameraUnInit(CameraHandle handle);
int CameraGetCapability(CameraHandle handle, MindCapability* capability);
int CameraSetImageResolution(CameraHandle handle, const MindResolution* resolution);
int CameraGetImageResolution(CameraHandle handle, MindResolution* resolution);
int CameraSetWbMode(CameraHandle handle, int automatic);
int CameraSetIspOutFormat(CameraHandle handle, unsigned format);
int CameraGetIspOutFormat(CameraHandle handle, unsigned* format);
int CameraSetMonochrome(CameraHandle handle, int on);
int CameraSetMediaType(CameraHandle handle, int index);
int CameraSetMirror(CameraHandle handle, int direction, int on);
int CameraGetMirror(CameraHandle handle, int direction, int* on);
int CameraSetFrameSpeed(CameraHandle handle, int speed);
int CameraGetFrameSpeed(CameraHandle handle, int* speed);
int CameraSetTriggerMode(CameraHandle handle, int mode);
int CameraGetTriggerMode(CameraHandle handle, int* mode);
int CameraSetAeState(CameraHandle handle, int automatic);
int CameraGetAeState(CameraHandle handle, int* automatic);
int CameraSetAeTarget(CameraHandle handle, int target);
int CameraSetAeExposureRange(CameraHandle handle, double minMicroseconds, double maxMicroseconds);
int CameraSetAntiFlick(CameraHandle handle, int on);
// May be set while automatic exposure is on, but is then open to being replaced.
int CameraSetExposureTime(CameraHandle handle, double microseconds);
int CameraGetExposureTime(CameraHandle handle, double* microseconds);
// Knows three commands, to switch "awdr" on or off and to read it; only the last writes `result`.
int CameraCommonCall(CameraHandle handle, const char* command, char* result, unsigned resultSize);
int CameraGetAeAnalogGainRange(CameraHandle handle, int* min, int* max);
int CameraSetAnalogGain(CameraHandle handle, int gain);
int CameraGetAnalogGain(CameraHandle handle, int* gain);
int CameraSetSharpness(CameraHandle handle, int v);
int CameraGetSharpness(CameraHandle handle, int* v);
int CameraSetContrast(CameraHandle handle, int v);
int CameraGetContrast(CameraHandle handle, int* v);
int CameraSetGamma(CameraHandle handle, int v);
int CameraGetGamma(CameraHandle handle, int* v);
int CameraSetOnceWB(CameraHandle handle);
int CameraLoadParameter(CameraHandle handle, int group);
// `level` has no effect.
int CameraReadSN(CameraHandle handle, unsigned char* buffer, int level);
int CameraGetImageBuffer(CameraHandle handle, MindFrameHead* head, unsigned char** raw, unsigned timeoutMs);
int CameraImageProcess(CameraHandle handle, unsigned char* raw, unsigned char* out, MindFrameHead* head);
// Takes the same pointer that CameraGetImageBuffer gave.
int CameraReleaseImageBuffer(CameraHandle handle, unsigned char* raw);
int CameraPlay(CameraHandle handle);
int CameraStop(CameraHandle handle);
