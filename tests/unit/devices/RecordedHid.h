// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Recorded HID devices behind the headset's seam: report descriptors from
// tests/fixtures/headsets, input reports the test queues as the device would
// send them, and the output reports the program wrote.
#include "devices/HidDevices.h"

#include <QFile>

#include <memory>
#include <vector>

namespace tallux::testing {

// "02 0a ff" to bytes.
inline QByteArray hexBytes(const QString& text) {
    // Characters that are not hex digits are skipped, so spaces between the bytes do no harm.
    return QByteArray::fromHex(text.toLatin1());
}

// A fixture of hex bytes with "#" comments.
inline QByteArray fixtureDescriptor(const QString& name) {
    QFile file(QStringLiteral(TALLUX_FIXTURES "/headsets/") + name + QStringLiteral(".hex"));
    // A fixture that cannot be opened gives an empty descriptor, not an error of its own.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes;
    // Keeps the part before the first "#", or the whole line if there is none. Lines are converted
    // one by one, so the two digits of a byte must not be split between lines.
    for (const QString& line : QString::fromLatin1(file.readAll()).split(u'\n'))
        bytes += hexBytes(line.section(u'#', 0, 0));
    return bytes;
}

// Shared between the test and the open handle, so a test can still look at `written` and `isOpen`
// after the headset has closed the device.
struct RecordedDevice {
    HidDeviceInfo info;
    QByteArray descriptor;
    QList<QByteArray> input;   // waiting input reports
    QList<QByteArray> written; // output reports, in order
    bool readFails = false;
    bool writeFails = false;
    // Any value but None makes open() fail with that reason until the test changes it.
    HidOpenFailure openFailure = HidOpenFailure::None;
    // Counts successful opens; a refused one leaves it as it is.
    int opened = 0;
    bool isOpen = false;
};

class RecordedHidSystem final : public HidSystem {
public:
    std::vector<std::shared_ptr<RecordedDevice>> devices;

    // The product number is 0x0100 plus the count of devices already listed, so the first one
    // added shows as 1234:0100. Both the list and the caller hold the device.
    std::shared_ptr<RecordedDevice> add(std::uint16_t usagePage, std::uint16_t usage,
                                        const QString& path, const QString& descriptor) {
        auto device = std::make_shared<RecordedDevice>();
        device->info = {path,
                        0x1234,
                        std::uint16_t(0x0100 + devices.size()),
                        usagePage,
                        usage,
                        QStringLiteral("Maker"),
                        QStringLiteral("Model ") + path};
        device->descriptor = fixtureDescriptor(descriptor);
        devices.push_back(device);
        return device;
    }

    QList<HidDeviceInfo> enumerate() override {
        QList<HidDeviceInfo> list;
        for (const auto& device : devices)
            list << device->info;
        return list;
    }
    // A path that is not listed fails with Other. The reason is written on success too, so
    // `failure` must not be null.
    std::unique_ptr<HidDevice> open(const QString& path, HidOpenFailure* failure) override {
        const auto device = find(path);
        *failure = device ? device->openFailure : HidOpenFailure::Other;
        if (*failure != HidOpenFailure::None)
            return nullptr;
        ++device->opened;
        return std::make_unique<Handle>(device);
    }
    QByteArray reportDescriptor(const QString& path) override {
        const auto device = find(path);
        return device ? device->descriptor : QByteArray();
    }

private:
    // The device counts as open for exactly as long as this handle exists: the constructor sets
    // `isOpen` and the destructor clears it.
    class Handle final : public HidDevice {
    public:
        explicit Handle(std::shared_ptr<RecordedDevice> device) : m_device(std::move(device)) {
            m_device->isOpen = true;
        }
        ~Handle() override { m_device->isOpen = false; }
        int read(std::uint8_t* buffer, std::size_t size) override {
            // Checked before the queue, so a read error leaves waiting reports where they are.
            if (m_device->readFails)
                return -1;
            // Zero means that nothing is waiting; the read does not block.
            if (m_device->input.isEmpty())
                return 0;
            const QByteArray report = m_device->input.takeFirst();
            // A report longer than the buffer is cut. It has already left the queue, so the rest
            // of it is lost.
            const std::size_t n = std::min(size, std::size_t(report.size()));
            std::copy_n(report.constData(), n, reinterpret_cast<char*>(buffer));
            return int(n);
        }
        bool write(const std::uint8_t* report, std::size_t size) override {
            // Recorded before the result is decided, so a test also sees the reports that were
            // refused.
            m_device->written << QByteArray(reinterpret_cast<const char*>(report), qsizetype(size));
            return !m_device->writeFails;
        }
        bool flushInput() override {
            // Drops whatever was queued before the flush, which lets a test check that old input
            // is not acted on.
            m_device->input.clear();
            return true;
        }
        // A fixed text, which the test of failed writes expects to find in lastError().
        QString errorText() const override { return QStringLiteral("write refused"); }

    private:
        std::shared_ptr<RecordedDevice> m_device;
    };

    // Returns the first device with the path. Of two that share one, the later is never reached.
    std::shared_ptr<RecordedDevice> find(const QString& path) const {
        for (const auto& device : devices) {
            if (device->info.path == path)
                return device;
        }
        return nullptr;
    }
};

} // namespace tallux::testing
