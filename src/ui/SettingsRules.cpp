/*
 * Holds the settings rules as plain functions of their arguments, without shared state.
 */
#include "ui/SettingsRules.h"

#include "devices/Sounds.h"

#include <QDir>
#include <QFileInfo>

namespace tallux {

bool serverListSwitch(bool ticked, const QString& list) {
    return ticked && !list.trimmed().isEmpty();
}

QString ringToneFileText(const QString& chosenPath, const QString& programFolder) {
    const QString chosen = QDir::cleanPath(QFileInfo(chosenPath).absoluteFilePath());
    const QString name = QFileInfo(chosen).fileName();
    // A file of the same name in another folder resolves to a different path, so the path is kept
    // as it was chosen.
    return QDir::cleanPath(soundFilePath(name, programFolder)) == chosen ? name : chosenPath;
}

SoundDeviceLists soundDeviceLists(const std::vector<StackDevice>& devices) {
    SoundDeviceLists lists;
    for (const StackDevice& device : devices) {
        // A device with both outputs and inputs goes into both lists, one with neither into none.
        if (device.outputs > 0)
            lists.playback << device.name;
        if (device.inputs > 0)
            lists.capture << device.name;
    }
    return lists;
}

} // namespace tallux
