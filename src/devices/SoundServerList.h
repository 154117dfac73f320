// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which of the sound server's sinks and sources the stack lists, in which
// order and under which names. Pure functions: any thread.
//
// Names: a device is listed under its description, the text the desktop's
// sound settings show ("Jabra Link 380 Analog Stereo"). Descriptions come
// from the card and its profile, so they survive reboots, a different USB
// port and docking. When two devices of one direction share a description
// (two headsets of one model), both are listed under their internal names
// instead (alsa_output.usb-<vendor>_<model>_<serial>-00.analog-stereo), which
// tell them apart and stay the same for each of them; a saved name then never
// means the other one of the pair.
//
// Order: sinks, then sources; the server's default sink and default source
// come first of their kind, because the stack's default playback and capture
// devices are the first of each kind it lists. Monitors of sinks are no
// microphones and are left out.
#include <cstddef>
#include <string>
#include <vector>

namespace tallux {

struct ServerDevice {
    std::string name;        // the server's internal name
    std::string description; // what the desktop's sound settings show
    bool isSink = false;
    bool isMonitor = false; // a sink's monitor source
    unsigned channels = 0;
    unsigned rate = 0;
};

// What the server reported in one listing.
struct ServerSnapshot {
    std::vector<ServerDevice> devices; // in the server's order
    std::string defaultSink;
    std::string defaultSource;
};

struct ListedDevice {
    std::string label;      // the name the stack reports, UTF-8
    std::string serverName; // what streams connect to
    bool isSink = false;
    unsigned channels = 0;
    unsigned rate = 0;
};

// The devices in the stack's order, labels cut to maxLabelBytes bytes of
// whole UTF-8 characters (the stack's name field has a fixed size).
std::vector<ListedDevice> listedDevices(const ServerSnapshot& snapshot, std::size_t maxLabelBytes);

// The longest prefix of at most maxBytes bytes that ends on a character boundary.
std::string truncateUtf8(const std::string& text, std::size_t maxBytes);

} // namespace tallux
