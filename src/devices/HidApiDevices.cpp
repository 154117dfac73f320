// SPDX-License-Identifier: GPL-2.0-or-later
// The system's HID devices through hidapi's hidraw backend. Its paths are the
// device nodes (/dev/hidrawN); the report descriptor comes from sysfs, which
// anyone may read, so it is known even for a device we may not open.
#include "devices/HidDevices.h"

#include <QFile>
#include <QFileInfo>

#include <hidapi.h>

#include <unistd.h>

#include <cerrno>

namespace tallux {

namespace {

QString fromWide(const wchar_t* text) {
    return text ? QString::fromWCharArray(text) : QString();
}

// Reports that arrived before opening are dropped; a device that never stops
// sending is not waited for longer than this many reports.
constexpr int kMaxFlushedReports = 1024;

class HidApiDevice final : public HidDevice {
public:
    explicit HidApiDevice(hid_device* device) : m_device(device) {}
    ~HidApiDevice() override { hid_close(m_device); }

    int read(std::uint8_t* buffer, std::size_t size) override {
        return hid_read_timeout(m_device, buffer, size, 0);
    }
    bool write(const std::uint8_t* report, std::size_t size) override {
        return hid_write(m_device, report, size) >= 0;
    }
    bool flushInput() override {
        std::uint8_t buffer[256];
        for (int i = 0; i < kMaxFlushedReports; ++i) {
            const int size = read(buffer, sizeof buffer);
            if (size < 0)
                return false;
            if (size == 0)
                return true;
        }
        return true;
    }
    QString errorText() const override {
        const QString text = fromWide(hid_error(m_device));
        return text.isEmpty() ? QStringLiteral("unknown error") : text;
    }

private:
    hid_device* m_device;
};

class HidApiSystem final : public HidSystem {
public:
    ~HidApiSystem() override { hid_exit(); }

    QList<HidDeviceInfo> enumerate() override {
        QList<HidDeviceInfo> devices;
        hid_device_info* all = hid_enumerate(0, 0);
        for (const hid_device_info* d = all; d; d = d->next) {
            devices.append({QString::fromLocal8Bit(d->path), d->vendor_id, d->product_id,
                            d->usage_page, d->usage, fromWide(d->manufacturer_string),
                            fromWide(d->product_string)});
        }
        hid_free_enumeration(all);
        return devices;
    }

    std::unique_ptr<HidDevice> open(const QString& path, HidOpenFailure* failure) override {
        const QByteArray name = QFile::encodeName(path);
        hid_device* device = hid_open_path(name.constData());
        if (!device) {
            // The node is there but ours to read and write only when the
            // udev rule gave it to the logged-in user.
            const bool denied = access(name.constData(), R_OK | W_OK) != 0 && errno == EACCES;
            *failure = denied ? HidOpenFailure::NoPermission : HidOpenFailure::Other;
            return nullptr;
        }
        hid_set_nonblocking(device, 1);
        *failure = HidOpenFailure::None;
        return std::make_unique<HidApiDevice>(device);
    }

    QByteArray reportDescriptor(const QString& path) override {
        QFile file(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor")
                       .arg(QFileInfo(path).fileName()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

std::unique_ptr<HidSystem> hidDevicesOnSystem() {
    return std::make_unique<HidApiSystem>();
}

} // namespace tallux
