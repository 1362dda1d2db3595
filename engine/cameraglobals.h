#pragma once
// Device lists and the preset that camera discovery leaves for the opening,
// and the camera operations of the running system (loss and recovery).

#include "platform/camera/mindvision.h"
#include "platform/camera/mvs.h"

#include <QString>

extern MindDevInfo gCList[kMindMaxDevices];   // MindVision devices
extern MvsDeviceList gDevList;                // MVS devices
extern MindResolution gImageResolution;       // preset of a cropped 2592-wide sensor

// The video device of the V4L2 kind: "/dev/video0" on the device; off it only
// the one named by MOULD_V4L2_DEVICE (empty when unset: nothing opens).
QString V4l2DevicePath();

// The window's camera recovery (engine/camerarecovery.h); each does nothing
// without one. CameraCheck reports the loss of camera `camera` (0-based) and
// closes every camera; CameraRestart tries to bring the cameras opened at
// start back (every 3 s while lost); CameraSetSpeed applies the capture speed
// to every camera.
void CameraCheck(int camera);
void CameraRestart();
void CameraSetSpeed();

// Restarts every network interface but the loopback one, as the MindVision
// recovery does: names from "/proc/net/dev", commands through SysAction.
void RestartNetworkInterfaces();
