#pragma once
// The LED driver "/dev/led": one ioctl request number per action, no argument.
// Off the device the driver exists when <sandbox>/dev/led exists, and every
// request is appended in hex to <sandbox>/led.log.

namespace LedDevice {

// Opens the driver read-write; returns a descriptor > 0, or -1.
int open();

// Sends one request on an opened descriptor.
void request(int fd, unsigned int number);

}  // namespace LedDevice
