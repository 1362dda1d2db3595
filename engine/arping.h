#pragma once
// ARP probe: is an IPv4 address in use on the link of one interface?

#include <array>
#include <cstdint>

// Asks for `candidate` with an ARP request from `ownIp`/`ownMac` through the
// interface `ifName` (addresses in network byte order). 1 when no reply came
// within 1 s (the address is free), 0 when a reply came or sending or waiting
// failed, -1 when the packet socket could not be made or set up.
int arpping(std::uint32_t candidate, std::uint32_t ownIp, const std::uint8_t* ownMac, const char* ifName);

// The 60-byte Ethernet frame of the request.
std::array<std::uint8_t, 60> ArpRequestFrame(std::uint32_t candidate, std::uint32_t ownIp, const std::uint8_t* ownMac);

// True when `frame` (with its Ethernet header) is an ARP reply to `ownMac` from
// `candidate`.
bool IsArpReplyFor(const std::uint8_t* frame, int len, std::uint32_t candidate, const std::uint8_t* ownMac);
