#pragma once
// Stand-in of the IDS uEye library (functions "is_"), with the calls, command
// numbers and status values the program relies on, over the simulated camera.
// A uEye camera delivers 8-bit grey frames into the image memory that the
// program allocated and selected, while live capture runs.

using HIDS = long;

constexpr int IS_SUCCESS = 0;
constexpr int IS_NO_SUCCESS = -1;
constexpr long IS_USE_DEVICE_ID = 0x8000;
constexpr int IS_CM_MONO8 = 6;
constexpr int IS_FORCE_VIDEO_STOP = 0x4000;
constexpr unsigned IS_AOI_IMAGE_SET_SIZE = 5;
constexpr unsigned IS_EXPOSURE_CMD_GET_EXPOSURE = 7;
constexpr unsigned IS_EXPOSURE_CMD_SET_EXPOSURE = 12;
constexpr unsigned IS_PIXELCLOCK_CMD_GET = 5;
constexpr unsigned IS_PIXELCLOCK_CMD_SET = 6;
constexpr int IS_SET_AUTO_PARAMETER_SET = 0x8024;

struct UEyeSensorInfo {
    char name[32];
    int colorMode;
    unsigned maxWidth;
    unsigned maxHeight;
};

struct UEyeCameraInfo {
    char serial[32];
    char id[32];
};

struct UEyeSize {
    int width;
    int height;
};

int is_GetNumberOfCameras(int* count);
// *camera: a device ID with IS_USE_DEVICE_ID (0: the first free camera); on
// success the handle.
int is_InitCamera(HIDS* camera, void* window);
int is_ExitCamera(HIDS camera);
int is_GetSensorInfo(HIDS camera, UEyeSensorInfo* info);
int is_GetCameraInfo(HIDS camera, UEyeCameraInfo* info);
int is_GetColorDepth(HIDS camera, int* bitsPerPixel, int* colorMode);
int is_SetColorMode(HIDS camera, int mode);
int is_AllocImageMem(HIDS camera, int width, int height, int bitsPerPixel, char** memory, int* memoryId);
int is_SetImageMem(HIDS camera, char* memory, int memoryId);
int is_FreeImageMem(HIDS camera, char* memory, int memoryId);
int is_AOI(HIDS camera, unsigned command, void* param, unsigned size);
int is_SetAutoParameter(HIDS camera, int param, double* value1, double* value2);
int is_PixelClock(HIDS camera, unsigned command, void* param, unsigned size);
int is_CaptureVideo(HIDS camera, int wait);
int is_StopLiveVideo(HIDS camera, int wait);
int is_Exposure(HIDS camera, unsigned command, void* param, unsigned size);
int is_SetHardwareGain(HIDS camera, int master, int red, int green, int blue);
// Read-back of the hardware gain (master, red, green, blue).
int is_GetHardwareGain(HIDS camera, int* gains4);
