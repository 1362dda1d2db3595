/*
 * Declares a C-style interface of integer status codes, opaque void* handles and plain structs
 * that the calls read or fill in. A caller goes from MV_CC_EnumDevices to MV_CC_CreateHandle,
 * MV_CC_OpenDevice, MV_CC_RegisterImageCallBack and MV_CC_StartGrabbing, then stops, closes and
 * destroys in that order. Features are addressed by name, with separate calls for the value types.
 */
#pragma once
// Stand-in of the Hikrobot MVS library (functions "MV_CC_"), with the calls,
// feature names and status values the program relies on (MV_OK = 0), over the
// simulated camera. Cameras are reported as GigE devices; frames arrive
// through the registered callback on a thread of the library.

#include <cstdint>

constexpr int MV_OK = 0;
constexpr int MV_E_HANDLE = -1;
constexpr int MV_E_PARAMETER = -2;
constexpr int MV_E_NODATA = -3;
constexpr int MV_E_ACCESS_DENIED = -4;
constexpr int MV_E_SUPPORT = -5;
constexpr unsigned MV_GIGE_DEVICE = 1;
constexpr unsigned MV_USB_DEVICE = 4;
constexpr unsigned MV_ACCESS_Exclusive = 1;
// These codes must equal kMono8, kBayerRG8 and kRGB8 in simcamera.h, since MV_CC_SetEnumValue
// passes its value unchanged to Camera::setFormat.
constexpr unsigned PixelType_Gvsp_Mono8 = 0x01080001;
constexpr unsigned PixelType_Gvsp_BayerRG8 = 0x01080009;
constexpr unsigned PixelType_Gvsp_RGB8_Packed = 0x02180014;
constexpr unsigned kMvsMaxDevices = 256;

struct MvsGigeInfo {
    unsigned currentIp;
    // Longer names are cut to 31 bytes and a terminator.
    char modelName[32];
    char serialNumber[16];
};

// Cleared with memset, so it must stay free of members with constructors.
struct MvsDeviceInfo {
    unsigned transportLayer;   // MV_GIGE_DEVICE or MV_USB_DEVICE
    MvsGigeInfo gige;
    int index;                 // position of the simulated camera (cam<index>)
};

// The pointers lead into a table of the library: there is nothing to free, and the next
// enumeration rewrites it.
struct MvsDeviceList {
    unsigned count;
    MvsDeviceInfo* devices[kMvsMaxDevices];
};

struct MvsFrameInfo {
    unsigned short width;
    unsigned short height;
    unsigned pixelType;
    unsigned frameNumber;
    unsigned frameLen;
};

// dst must hold three bytes a pixel; dstLen is written only on success, and the other fields are
// input.
struct MvsConvertParam {
    unsigned short width;
    unsigned short height;
    unsigned srcPixelType;
    unsigned char* src;
    unsigned srcLen;
    unsigned dstPixelType;
    unsigned char* dst;
    unsigned dstLen;
    unsigned dstBufferSize;
};

struct MvsFloatValue {
    float cur;
    float max;
    float min;
};

struct MvsIntValue {
    std::int64_t cur;
    std::int64_t max;
    std::int64_t min;
    std::int64_t inc;
};

struct MvsEnumValue {
    unsigned cur;
};

struct MvsStringValue {
    char cur[256];
};

using MvsImageCallBack = void (*)(unsigned char* data, MvsFrameInfo* info, void* user);

int MV_CC_EnumDevices(unsigned transportLayers, MvsDeviceList* list);
int MV_CC_CreateHandle(void** handle, const MvsDeviceInfo* device);
int MV_CC_DestroyHandle(void* handle);
// The access mode and switchover key are ignored: opening is exclusive whatever they say.
int MV_CC_OpenDevice(void* handle, unsigned accessMode, unsigned short switchoverKey);
int MV_CC_CloseDevice(void* handle);
int MV_CC_SetEnumValue(void* handle, const char* name, unsigned value);
int MV_CC_GetEnumValue(void* handle, const char* name, MvsEnumValue* value);
int MV_CC_SetBoolValue(void* handle, const char* name, bool value);
int MV_CC_GetBoolValue(void* handle, const char* name, bool* value);
int MV_CC_SetFloatValue(void* handle, const char* name, float value);
int MV_CC_GetFloatValue(void* handle, const char* name, MvsFloatValue* value);
int MV_CC_SetIntValue(void* handle, const char* name, std::int64_t value);
int MV_CC_GetIntValue(void* handle, const char* name, MvsIntValue* value);
int MV_CC_GetStringValue(void* handle, const char* name, MvsStringValue* value);
int MV_CC_SetCommandValue(void* handle, const char* name);
int MV_CC_RegisterImageCallBack(void* handle, MvsImageCallBack callback, void* user);
int MV_CC_StartGrabbing(void* handle);
// Waits for the grabbing thread, so it must not be called from the image callback.
int MV_CC_StopGrabbing(void* handle);
int MV_CC_ConvertPixelType(void* handle, MvsConvertParam* param);
int MV_CC_SetBalanceWhiteAuto(void* handle, unsigned mode);
int MV_CC_GetExposureTime(void* handle, MvsFloatValue* value);
int MV_CC_GetGain(void* handle, MvsFloatValue* value);
int MV_CC_GetSharpness(void* handle, MvsIntValue* value);
int MV_CC_GetGamma(void* handle, MvsFloatValue* value);
