/*
 * Drives the panel lamps and the screen backlight through one LED device, keeping the lamp byte in
 * memory because each request carries all eight lamp bits.
 */
#include "engine/engineglobals.h"

#include "core/coreglobals.h"
#include "core/windowhost.h"
#include "platform/leddevice.h"

namespace {
unsigned char gLampByte = 0xFF;
constexpr unsigned int kLampRequest = 0x5A018000;
constexpr unsigned int kBacklightOn = 0x5A018B00;
constexpr unsigned int kBacklightOff = 0x5A018A00;
}  // namespace

unsigned char LampByte()
{
    return gLampByte;
}

void LEDOnOff(int bit, int on)
{
    const unsigned char mask = static_cast<unsigned char>(1u << bit);
    // Only the lowest bit of `on` counts; LEDOnOff(4, 0) turns 0xFF into 0xEF.
    gLampByte = static_cast<unsigned char>((gLampByte & ~mask) | ((on & 1) ? mask : 0));
    if (gfLED > 0)
        LedDevice::request(gfLED, kLampRequest + gLampByte);
}

void LCDOnOff(int on)
{
    if (gfLED > 0)
        LedDevice::request(gfLED, on ? kBacklightOn : kBacklightOff);
    WindowHost::SetScreenOff(!on);
}
