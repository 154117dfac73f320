// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings dialog: the global settings a person may change (sound
// devices, media and codecs, network, recording, DTMF, auto answer, forwarding,
// refusal, the directory, behaviour switches, updates, the start with the
// desktop session). Save stops the engine first, applies the controls in a
// posted step, writes the settings and starts the engine and the accounts
// again. Opens the auto-answer options and the feature codes. Window thread.
#include "devices/DeviceChoice.h"
#include "ui/controls/BaseDialog.h"

#include <QPointer>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace tallux {

class AutoAnswerDialog;
class CodecListBox;
class FeatureCodesDialog;
struct Desktop;

class SettingsDialog : public BaseDialog {
    Q_OBJECT
public:
    // What saving does to the engine; tests replace it.
    struct EngineRestart {
        std::function<void()> stop;  // before any setting changes
        std::function<void()> start; // after they were written
    };

    // `devices`: what the device lists offer (the engine's, none while it
    // does not run).
    SettingsDialog(Desktop& desktop, QWidget* parent = nullptr,
                   std::vector<StackDevice> devices = stackDevices());
    ~SettingsDialog() override;

    void setEngineRestart(EngineRestart restart) { m_restart = std::move(restart); }
    // Between Save and the end of the apply step.
    bool saving() const { return m_saving; }

    void openAutoAnswerOptions();
    void openFeatureCodes();
    AutoAnswerDialog* autoAnswerOptions() const;
    FeatureCodesDialog* featureCodes() const;

public slots:
    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls(const std::vector<StackDevice>& devices);
    void fillControls();
    void storeControls();
    void save();
    void apply();
    void chooseRingTone();
    void chooseRecordingFolder();
    void previewRingTone();

    Desktop& m_desktop;
    EngineRestart m_restart;
    bool m_saving = false;
    QPointer<AutoAnswerDialog> m_autoAnswer;
    QPointer<FeatureCodesDialog> m_featureCodes;

    QCheckBox* m_singleMode = nullptr;
    QLineEdit* m_ringTone = nullptr;
    QPushButton* m_clearRingTone = nullptr;
    QSlider* m_ringVolume = nullptr;
    QComboBox* m_ringDevice = nullptr;
    QComboBox* m_speaker = nullptr;
    QComboBox* m_microphone = nullptr;
    QCheckBox* m_micAmplification = nullptr;
    QCheckBox* m_levelAdjustment = nullptr;
    QCheckBox* m_vad = nullptr;
    QCheckBox* m_ec = nullptr;
    QCheckBox* m_forceCodec = nullptr;
    CodecListBox* m_codecs = nullptr;
    QLineEdit* m_sourcePort = nullptr;
    QCheckBox* m_rport = nullptr;
    QLineEdit* m_rtpPortMin = nullptr;
    QLineEdit* m_rtpPortMax = nullptr;
    QLineEdit* m_nameServers = nullptr;
    QCheckBox* m_dnsSrv = nullptr;
    QCheckBox* m_stun = nullptr;
    QLineEdit* m_stunServers = nullptr;
    QCheckBox* m_autoRecording = nullptr;
    QLineEdit* m_recordingPath = nullptr;
    QPushButton* m_clearRecordingPath = nullptr;
    QRadioButton* m_mp3 = nullptr;
    QRadioButton* m_wav = nullptr;
    QComboBox* m_dtmfMethod = nullptr;
    QComboBox* m_autoAnswerMode = nullptr;
    QComboBox* m_forwarding = nullptr;
    QLineEdit* m_forwardingNumber = nullptr;
    QLineEdit* m_forwardingDelay = nullptr;
    QComboBox* m_denyIncoming = nullptr;
    QComboBox* m_blfMode = nullptr;
    QLineEdit* m_usersDirectory = nullptr;
    QCheckBox* m_mediaButtons = nullptr;
    QCheckBox* m_headset = nullptr;
    QCheckBox* m_soundEvents = nullptr;
    QCheckBox* m_enableLog = nullptr;
    QCheckBox* m_bringToFront = nullptr;
    QCheckBox* m_localAccount = nullptr;
    QCheckBox* m_randomPopup = nullptr;
    QCheckBox* m_callWaiting = nullptr;
    QCheckBox* m_multiMonitor = nullptr;
    QCheckBox* m_ipChanges = nullptr;
    QCheckBox* m_noNameLookup = nullptr;
    QComboBox* m_updates = nullptr;
    QCheckBox* m_runAtStartup = nullptr;
};

} // namespace tallux
