#pragma once
// Pixel converters between the camera's colour frames and the one-channel
// images that are inspected. A 32-bit pixel is stored as blue, green, red and
// one ignored byte (the layout of an RGB32 image); a 24-bit source pixel as
// red, green, blue. Every converter writes w * h destination pixels.

// 24-bit (R, G, B) to 32-bit (B, G, R, 255).
void RGB2RGBA(unsigned char* dst, const unsigned char* src, int w, int h);

// 32-bit to one grey byte per pixel (luma, 0.299 R + 0.587 G + 0.114 B).
void RGBA2Gray(unsigned char* dst, const unsigned char* src, int w, int h);

// 32-bit to one hue byte per pixel: the hue angle scaled to 0..255
// and rounded (0 red, 85 green, 171 blue); grey pixels give 0.
void RGBA2Hue(unsigned char* dst, const unsigned char* src, int w, int h);

// One grey byte g to the 32-bit pixel (g, g, g, 255).
void Gray2RGBA(unsigned char* dst, const unsigned char* src, int w, int h);
