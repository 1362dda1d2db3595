#pragma once
// The I/O board's frames as plain functions (no Qt), so that the fuzz target
// can be built from this file alone.
//
// Command frame (host to board): 5F cmd lo hi sum F5.
// Status frame (board to host):  5F -- in-lo in-hi out-lo out-hi sum F5,
// sum over the bytes before it, modulo 256; inputs and outputs 10 bits each.

constexpr unsigned char kFrameStart = 0x5F;
constexpr unsigned char kFrameEnd = 0xF5;
constexpr int kCommandFrameLen = 6;
constexpr int kStatusFrameLen = 8;
constexpr int kCmdSetOutputs = 1;
constexpr int kCmdStatusRequest = 2;

// 8-bit sum of the first n bytes (0 when n is 0).
unsigned char calcLRC(const unsigned char* data, int n);

// Fills frame[0..5] with the command frame of `command` and `value`.
void BuildCommandFrame(unsigned char* frame, int command, int value);

struct StatusScan {
    int frames = 0;              // valid status frames found
    int inputs = -1;             // input word of the last one, -1 when none
    bool outputsDiffer = false;  // some frame echoed other outputs than wanted
};

// Appends n bytes to the accumulator acc (*len bytes held, room for cap); what
// does not fit is dropped. Returns the number of bytes taken.
int AppendBytes(unsigned char* acc, int* len, int cap, const unsigned char* src, int n);

// Scans the accumulator from its start for status frames, dropping any other
// byte one at a time, and moves the unscanned rest (fewer than 8 bytes) to the
// start (*len becomes its length).
StatusScan ScanStatusFrames(unsigned char* acc, int* len, int wantedOut);
