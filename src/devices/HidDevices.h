// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The system's HID devices as the headset sees them: listing, opening, the
// report descriptor, reading and writing reports. hidDevicesOnSystem() is the
// real one (hidapi on hidraw); tests play recorded devices through the same
// interface. Window thread only.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace tallux {

// One top-level collection of a device, as listed.
struct HidDeviceInfo {
    QString path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    QString manufacturer;
    QString product;
};

class HidDevice {
public:
    virtual ~HidDevice() = default;
    // One input report without waiting, as the device sent it (its report id
    // first only on a device with numbered reports): its size, 0 when none
    // is waiting, -1 on an error (the device is gone).
    virtual int read(std::uint8_t* buffer, std::size_t size) = 0;
    // Writes one output report (first byte the report id, 0 on a device
    // without numbered reports) and waits until it is written.
    virtual bool write(const std::uint8_t* report, std::size_t size) = 0;
    // Drops the input reports that arrived before; false when that failed.
    virtual bool flushInput() = 0;
    // The reason of the last failure.
    virtual QString errorText() const = 0;
};

// Why a device could not be opened.
enum class HidOpenFailure { None, NoPermission, Other };

class HidSystem {
public:
    virtual ~HidSystem() = default;
    virtual QList<HidDeviceInfo> enumerate() = 0;
    // Opened for non-blocking reads; nullptr with the reason in `failure`.
    virtual std::unique_ptr<HidDevice> open(const QString& path, HidOpenFailure* failure) = 0;
    // The raw report descriptor of the device at `path`; empty when unreadable.
    virtual QByteArray reportDescriptor(const QString& path) = 0;
};

std::unique_ptr<HidSystem> hidDevicesOnSystem();

} // namespace tallux
