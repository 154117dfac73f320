// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/SettingsDialog.h"

#include "app/Events.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "app/VendorSite.h"
#include "devices/RecordingName.h"
#include "devices/Sounds.h"
#include "sip/Accounts.h"
#include "sip/CallUi.h"
#include "sip/Codecs.h"
#include "sip/Engine.h"
#include "sip/EngineUi.h"
#include "ui/calls/CallWindow.h"
#include "ui/controls/AccessibleRoles.h"
#include "ui/controls/DialogControls.h"
#include "ui/dialogs/AutoAnswerDialog.h"
#include "ui/dialogs/CodecListBox.h"
#include "ui/dialogs/FeatureCodesDialog.h"
#include "ui/dialogs/ListChoices.h"
#include "ui/dialogs/SettingsRules.h"
#include "ui/main/MediaKeys.h"
#include "ui/shell/Desktop.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>

#include <algorithm>

namespace tallux {

namespace {

using SettingsApplyEvent = TypedEvent<UM_SETTINGS_APPLY>;

// Limits the names taken from the system's list; a stored device beyond the limit is still added
// by fillDevices().
constexpr int kMaxListedDevices = 128;
constexpr int kColumnGap = 18;
constexpr int kMaxPort = 65535;
// One day: 24 times 3600.
constexpr int kMaxDelaySeconds = 86400;

// An edit for a whole number from 0 to `maximum`. The validator is a child of the edit and goes
// with it. The width has room for seven digits, more than the five that the largest limit here
// needs.
QLineEdit* numberEdit(QWidget* parent, int maximum) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QIntValidator(0, maximum, edit));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
                          edit->fontMetrics().height());
    return edit;
}

// "Default" first (stored as empty), then the devices by name. A stored
// device that is not listed (the engine does not run, the device is
// unplugged) stays listed and chosen, so that saving other settings keeps it.
void fillDevices(QComboBox* box, const QStringList& names, const QString& stored) {
    // The empty data is what gets stored; the shown word is translated and must not reach the
    // settings.
    box->addItem(translate(QStringLiteral("Default")), QString());
    // first() must not be asked for more names than there are, hence the smaller of the two
    // counts.
    for (const QString& name : names.first(std::min<qsizetype>(names.size(), kMaxListedDevices)))
        box->addItem(name, name);
    if (!stored.isEmpty() && box->findData(stored) < 0)
        box->addItem(stored, stored);
    // An empty setting gives -1, raised to 0, which is "Default". A stored name gives its own
    // position, which exists by now because a missing one was added above.
    box->setCurrentIndex(std::max(stored.isEmpty() ? -1 : box->findData(stored), 0));
}

// The controls' accessible names come from the labels beside them.
QLabel* fieldLabel(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    field->setAccessibleName(text);
    return label;
}

// Returns a layout without a parent; the grid it is added to takes it over, and its widgets become
// children of the grid's column.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        box->addWidget(widget);
    return box;
}

// The keys that move a slider. Others must not count: Tab, for one, is released on the slider it
// has just moved to, and would play the ringtone though the volume stayed the same.
bool isSliderStep(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

// Builds the controls, then fills them from the settings store. The engine's stop and start are
// put into m_restart as functions, which save() and apply() call around the change of settings.
SettingsDialog::SettingsDialog(Desktop& desktop, QWidget* parent, std::vector<StackDevice> devices)
    : BaseDialog(parent, true), m_desktop(desktop) {
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(translate(QStringLiteral("Settings")));
    m_restart.stop = [] {
        stopEngine();
    };
    // Runs after the new settings are stored. When the engine does not start, the accounts are not
    // started and the tray and the call log tab are not updated.
    m_restart.start = [] {
        callUi().refreshDialPad();
        if (!startEngineWithRetry())
            return;
        engineUi().updateTrayAndCallLogTab();
        startAccounts();
    };
    // `devices` is needed just here, for the three device boxes, so these are filled while they
    // are built and not in fillControls().
    buildControls(devices);
    // Fields named for what they hold are labelled so for screen readers.
    relateLabelsToNamedFields(this);
    fillControls();
}

SettingsDialog::~SettingsDialog() = default;

// Creates the controls in two grids, connects them and places the columns and buttons. The signals
// are connected before fillControls() runs, so its changes pass through the same handlers as the
// user's; what must react to the user alone listens to clicked().
void SettingsDialog::buildControls(const std::vector<StackDevice>& devices) {
    const SettingsStore& store = settingsStore();
    // This helper and the next two give the control an object name, by which it can be found in
    // the dialog.
    auto check = [this](const QString& text, const char* name) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    auto combo = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    auto edit = [this](const char* name) {
        auto* line = new QLineEdit(this);
        line->setObjectName(QString::fromLatin1(name));
        return line;
    };

    // --- left column: sound, media, network, recording ---
    auto* left = new QWidget(this);
    auto* lg = new QGridLayout(left);
    lg->setContentsMargins(0, 0, 0, 0);
    // The next free row. A label is placed at r and its field at r++, so the two share a row; what
    // has no label spans both columns.
    int r = 0;
    m_singleMode = check(translate(QStringLiteral("Single Call Mode")), "singleMode");
    lg->addWidget(m_singleMode, r++, 0, 1, 2);

    m_ringTone = edit("ringingSound");
    auto* chooseRing = createSmallButton(QStringLiteral("..."),
                                         translate(QStringLiteral("Choose Ringtone")), this);
    m_clearRingTone =
        createSmallButton(QStringLiteral("X"), translate(QStringLiteral("Clear Ringtone")), this);
    lg->addWidget(fieldLabel(translate(QStringLiteral("Ringtone")), m_ringTone, this), r, 0);
    lg->addLayout(row({m_ringTone, chooseRing, m_clearRingTone}), r++, 1);
    connect(chooseRing, &QPushButton::clicked, this, &SettingsDialog::chooseRingTone);
    connect(m_clearRingTone, &QPushButton::clicked, m_ringTone, &QLineEdit::clear);
    // Nothing to clear in an empty field. The handler sees typing, the file chooser and the clear
    // button alike.
    connect(m_ringTone, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_clearRingTone->setEnabled(!text.isEmpty()); });

    m_ringVolume = new QSlider(Qt::Horizontal, this);
    m_ringVolume->setObjectName(QStringLiteral("volumeRing"));
    m_ringVolume->setRange(0, 100);
    m_ringVolume->setPageStep(10);
    // sliderReleased below comes from the mouse only; the keyboard is caught in eventFilter().
    m_ringVolume->installEventFilter(this);
    connect(m_ringVolume, &QSlider::sliderReleased, this, &SettingsDialog::previewRingTone);
    lg->addWidget(fieldLabel(translate(QStringLiteral("Ringtone Volume")), m_ringVolume, this), r,
                  0);
    lg->addWidget(m_ringVolume, r++, 1);

    // The ring device and the speaker are chosen from the same playback list, the microphone from
    // the capture list.
    const SoundDeviceLists lists = soundDeviceLists(devices);
    m_ringDevice = combo("audioRingDevice");
    m_speaker = combo("audioOutputDevice");
    m_microphone = combo("audioInputDevice");
    fillDevices(m_ringDevice, lists.playback, store.audioRingDevice);
    fillDevices(m_speaker, lists.playback, store.audioOutputDevice);
    fillDevices(m_microphone, lists.capture, store.audioInputDevice);
    for (auto [text, box] : {std::pair{translate(QStringLiteral("Ring Device")), m_ringDevice},
                             std::pair{translate(QStringLiteral("Speaker")), m_speaker},
                             std::pair{translate(QStringLiteral("Microphone")), m_microphone}}) {
        // The box takes its width from a fixed number of characters and not from its longest
        // entry, so a long device name does not widen the column.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(16);
        lg->addWidget(fieldLabel(text, box, this), r, 0);
        lg->addWidget(box, r++, 1);
    }

    m_micAmplification =
        check(translate(QStringLiteral("Microphone Amplification")), "micAmplification");
    m_levelAdjustment =
        check(translate(QStringLiteral("Software Level Adjustment")), "swLevelAdjustment");
    lg->addWidget(m_micAmplification, r++, 0, 1, 2);
    lg->addWidget(m_levelAdjustment, r++, 0, 1, 2);
    m_vad = check(translate(QStringLiteral("VAD")), "VAD");
    m_ec = check(translate(QStringLiteral("EC")), "EC");
    m_forceCodec = check(translate(QStringLiteral("Force Codec for Incoming")), "forceCodec");
    auto* media = row({m_vad, m_ec, m_forceCodec});
    media->addStretch();
    lg->addLayout(media, r++, 0, 1, 2);

    m_codecs = new CodecListBox(stackCodecIds(), this);
    auto* codecsLabel = new QLabel(translate(QStringLiteral("Codecs")), this);
    // The list beside it is several lines high; centred, the label would stand halfway down.
    codecsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lg->addWidget(codecsLabel, r, 0);
    lg->addWidget(m_codecs, r++, 1);

    m_sourcePort = numberEdit(this, kMaxPort);
    m_sourcePort->setObjectName(QStringLiteral("sourcePort"));
    m_rport = check(translate(QStringLiteral("rport")), "rport");
    lg->addWidget(fieldLabel(translate(QStringLiteral("Source Port")), m_sourcePort, this), r, 0);
    auto* ports = row({m_sourcePort, m_rport});
    ports->addStretch();
    lg->addLayout(ports, r++, 1);

    m_rtpPortMin = numberEdit(this, kMaxPort);
    m_rtpPortMin->setObjectName(QStringLiteral("rtpPortMin"));
    m_rtpPortMax = numberEdit(this, kMaxPort);
    m_rtpPortMax->setObjectName(QStringLiteral("rtpPortMax"));
    // The visible label belongs to the lower port, so the upper one needs a name of its own for
    // screen readers.
    m_rtpPortMax->setAccessibleName(translate(QStringLiteral("RTP Ports")) + QStringLiteral(" -"));
    auto* dash = new QLabel(QStringLiteral("-"), this);
    lg->addWidget(fieldLabel(translate(QStringLiteral("RTP Ports")), m_rtpPortMin, this), r, 0);
    auto* rtp = row({m_rtpPortMin, dash, m_rtpPortMax});
    rtp->addStretch();
    lg->addLayout(rtp, r++, 1);

    m_nameServers = edit("dnsSrvNs");
    m_dnsSrv = check(translate(QStringLiteral("DNS SRV")), "dnsSrv");
    lg->addWidget(fieldLabel(translate(QStringLiteral("Nameserver")), m_nameServers, this), r, 0);
    lg->addLayout(row({m_nameServers, m_dnsSrv}), r++, 1);
    // Ticked by the user (not when the dialog fills its controls).
    connect(m_dnsSrv, &QCheckBox::clicked, this, [this](bool on) {
        // Suggests servers only when the field is empty or holds just spaces; a list already typed
        // stays.
        if (on && m_nameServers->text().trimmed().isEmpty())
            m_nameServers->setText(kDefaultNameServers);
    });

    m_stun = check(translate(QStringLiteral("STUN Server")), "enableSTUN");
    m_stunServers = edit("STUN");
    m_stunServers->setAccessibleName(m_stun->text());
    lg->addWidget(m_stun, r, 0);
    lg->addWidget(m_stunServers, r++, 1);
    // clicked() and not toggled(), as with DNS SRV: setChecked() in fillControls() must not put a
    // server into the field.
    connect(m_stun, &QCheckBox::clicked, this, [this](bool on) {
        if (on && m_stunServers->text().trimmed().isEmpty())
            m_stunServers->setText(kDefaultStunServer);
    });

    m_autoRecording = check(translate(QStringLiteral("Call Recording")), "autoRecording");
    m_recordingPath = edit("recordingPath");
    m_recordingPath->setAccessibleName(translate(QStringLiteral("Recording Folder")));
    auto* chooseFolder = createSmallButton(
        QStringLiteral("..."), translate(QStringLiteral("Choose Recording Folder")), this);
    m_clearRecordingPath = createSmallButton(
        QStringLiteral("X"), translate(QStringLiteral("Clear Recording Folder")), this);
    lg->addWidget(m_autoRecording, r, 0);
    lg->addLayout(row({m_recordingPath, chooseFolder, m_clearRecordingPath}), r++, 1);
    connect(chooseFolder, &QPushButton::clicked, this, &SettingsDialog::chooseRecordingFolder);
    connect(m_clearRecordingPath, &QPushButton::clicked, m_recordingPath, &QLineEdit::clear);
    connect(m_recordingPath, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_clearRecordingPath->setEnabled(!text.isEmpty()); });
    m_mp3 = new QRadioButton(translate(QStringLiteral("MP3")), this);
    m_mp3->setObjectName(QStringLiteral("mp3"));
    m_wav = new QRadioButton(translate(QStringLiteral("WAV")), this);
    m_wav->setObjectName(QStringLiteral("wav"));
    // Makes the two formats exclude each other, so storeControls() has to ask about WAV only.
    auto* format = new QButtonGroup(this);
    format->addButton(m_mp3);
    format->addButton(m_wav);
    auto* formats = row({m_mp3, m_wav});
    formats->addStretch();
    lg->addLayout(formats, r++, 1);
    lg->setColumnStretch(1, 1);
    // The empty row after the last one takes the spare height and keeps the others together at the
    // top.
    lg->setRowStretch(r, 1);

    // --- right column: call handling and behaviour ---
    auto* right = new QWidget(this);
    auto* rg = new QGridLayout(right);
    rg->setContentsMargins(0, 0, 0, 0);
    // The right column has a grid of its own and counts its rows from the start.
    r = 0;
    m_dtmfMethod = combo("DTMFMethod");
    // The entries must stay in the table's order: storeControls() saves the position itself, which
    // matches the table's values "0" to "3".
    fillChoices(m_dtmfMethod, dtmfMethodChoices());
    rg->addWidget(fieldLabel(translate(QStringLiteral("DTMF Method")), m_dtmfMethod, this), r, 0);
    rg->addWidget(m_dtmfMethod, r++, 1);

    m_autoAnswerMode = combo("autoAnswer");
    fillChoices(m_autoAnswerMode, autoAnswerChoices());
    auto* options = createSmallButton(QStringLiteral("..."),
                                      translate(QStringLiteral("Auto Answer Options")), this);
    options->setObjectName(QStringLiteral("autoAnswerOptions"));
    connect(options, &QPushButton::clicked, this, &SettingsDialog::openAutoAnswerOptions);
    rg->addWidget(fieldLabel(translate(QStringLiteral("Auto Answer")), m_autoAnswerMode, this), r,
                  0);
    rg->addLayout(row({m_autoAnswerMode, options}), r++, 1);

    m_forwarding = combo("forwarding");
    fillChoices(m_forwarding, forwardingChoices());
    rg->addWidget(fieldLabel(translate(QStringLiteral("Call Forwarding")), m_forwarding, this), r,
                  0);
    rg->addWidget(m_forwarding, r++, 1);
    m_forwardingNumber = edit("forwardingNumber");
    m_forwardingNumber->setPlaceholderText(translate(QStringLiteral("Number")));
    // The placeholder goes away with the first character, so the field gets a lasting name, "Call
    // Forwarding: Number" in English.
    m_forwardingNumber->setAccessibleName(translate(QStringLiteral("Call Forwarding")) +
                                          QStringLiteral(": ") +
                                          translate(QStringLiteral("Number")));
    m_forwardingDelay = numberEdit(this, kMaxDelaySeconds);
    m_forwardingDelay->setObjectName(QStringLiteral("forwardingDelay"));
    m_forwardingDelay->setAccessibleName(translate(QStringLiteral("Call Forwarding")) +
                                         QStringLiteral(": ") + translate(QStringLiteral("Delay")));
    rg->addLayout(row({m_forwardingNumber, m_forwardingDelay,
                       new QLabel(translate(QStringLiteral("sec")), this)}),
                  r++, 1);

    auto* featureCodes = createLink(translate(QStringLiteral("Feature Codes")), this);
    featureCodes->setObjectName(QStringLiteral("featureCodesLink"));
    connect(featureCodes, &QLabel::linkActivated, this, &SettingsDialog::openFeatureCodes);
    rg->addWidget(featureCodes, r++, 1);

    m_denyIncoming = combo("denyIncoming");
    fillChoices(m_denyIncoming, denyIncomingChoices());
    rg->addWidget(fieldLabel(translate(QStringLiteral("Deny Incoming")), m_denyIncoming, this), r,
                  0);
    rg->addWidget(m_denyIncoming, r++, 1);
    m_blfMode = combo("blfMode");
    fillChoices(m_blfMode, blfModeChoices());
    rg->addWidget(fieldLabel(translate(QStringLiteral("Busy Lamps Watch")), m_blfMode, this), r, 0);
    rg->addWidget(m_blfMode, r++, 1);
    m_usersDirectory = edit("usersDirectory");
    rg->addWidget(
        fieldLabel(translate(QStringLiteral("Directory of Users")), m_usersDirectory, this), r, 0);
    rg->addWidget(m_usersDirectory, r++, 1);

    m_mediaButtons = check(translate(QStringLiteral("Handle Media Buttons")), "enableMediaButtons");
    m_headset = check(translate(QStringLiteral("Headset Support")), "headsetSupport");
    m_soundEvents = check(translate(QStringLiteral("Sound Events")), "localDTMF");
    m_enableLog = check(translate(QStringLiteral("Enable Log File")), "enableLog");
    m_bringToFront = check(translate(QStringLiteral("Bring to Front on Incoming Call")),
                           "bringToFrontOnIncoming");
    m_localAccount = check(translate(QStringLiteral("Enable Local Account")), "enableLocalAccount");
    m_randomPopup = check(translate(QStringLiteral("Random Popup Position")), "randomAnswerBox");
    m_callWaiting = check(translate(QStringLiteral("Call Waiting")), "callWaiting");
    m_multiMonitor = check(translate(QStringLiteral("Multi Monitor Support")), "multiMonitor");
    m_ipChanges = check(translate(QStringLiteral("Handle IP changes")), "networkChanges");
    m_noNameLookup =
        check(translate(QStringLiteral("Disable name lookup in directory")), "disableNameLookup");
    // The order of this list is the order on the screen.
    for (QCheckBox* box :
         {m_mediaButtons, m_headset, m_soundEvents, m_enableLog, m_bringToFront, m_localAccount,
          m_randomPopup, m_callWaiting, m_multiMonitor, m_ipChanges, m_noNameLookup})
        rg->addWidget(box, r++, 0, 1, 2);

    m_updates = combo("updatesInterval");
    fillChoices(m_updates, updatesIntervalChoices());
    QWidget* updatesLabel =
        fieldLabel(translate(QStringLiteral("Check for Updates")), m_updates, this);
    rg->addWidget(updatesLabel, r, 0);
    rg->addWidget(m_updates, r++, 1);
    // Without a site there is nothing to check.
    updatesLabel->setVisible(hasVendorSite());
    // Hidden, the box is still filled and read with the others, so an interval that is in the
    // table passes through a save unchanged.
    m_updates->setVisible(hasVendorSite());
    m_runAtStartup = check(translate(QStringLiteral("Run at System Startup")), "runAtStartup");
    rg->addWidget(m_runAtStartup, r++, 0, 1, 2);
    rg->setColumnStretch(1, 1);
    rg->setRowStretch(r, 1);

    // --- buttons ---
    const ButtonRow buttonRow = createButtonRow(translate(QStringLiteral("Save")), this);
    QWidget* buttons = buttonRow.widget;
    // The button goes to save() and not to accept(), because the dialog can finish only after the
    // engine has been stopped and started again.
    connect(buttonRow.accept, &QPushButton::clicked, this, &SettingsDialog::save);
    connect(buttonRow.cancel, &QPushButton::clicked, this, &SettingsDialog::reject);

    // Two columns of one width side by side, the buttons below at the
    // right; the columns share the growth of the window.
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    const QSize leftSize = left->sizeHint();
    const QSize rightSize = right->sizeHint();
    // Both columns get the larger of the two widths, and below the larger of the two heights, so
    // neither is cut.
    const int column = std::max(leftSize.width(), rightSize.width());
    const int height = std::max(leftSize.height(), rightSize.height());
    const QSize buttonsSize = buttons->sizeHint();
    // With a margin of 11, columns of 300 and 340 and heights of 500 and 460, the width is 22 +
    // 680 + 18 = 720. Buttons 30 high give 33 + 500 + 30 = 563, the three margins being above,
    // between and below. The size must be set before the buttons are placed, as their position is
    // worked out from width().
    resize(2 * margin + 2 * column + kColumnGap, 3 * margin + height + buttonsSize.height());
    placeAnchored(*this, left, {margin, margin, column, height}, 0, 0, 50, 100);
    placeAnchored(*this, right, {margin + column + kColumnGap, margin, column, height}, 50, 0, 50,
                  100);
    placeAnchored(*this, buttons,
                  {width() - margin - buttonsSize.width(), 2 * margin + height, buttonsSize.width(),
                   buttonsSize.height()},
                  100, 100, 0, 0);
}

// Copies the settings into the controls, the reverse of storeControls(). A setting added to one
// belongs in the other too, or a save would put the control's initial state over it. The device
// boxes are missing here because buildControls() has already filled them.
void SettingsDialog::fillControls() {
    const SettingsStore& store = settingsStore();
    m_singleMode->setChecked(store.singleMode);
    m_ringTone->setText(store.ringingSound);
    // Set directly because an empty setting put into an empty field changes no text, and
    // textChanged then does not fire. The folder's clear button below needs the same.
    m_clearRingTone->setEnabled(!store.ringingSound.isEmpty());
    m_ringVolume->setValue(store.volumeRing);
    m_micAmplification->setChecked(store.micAmplification);
    m_levelAdjustment->setChecked(store.swLevelAdjustment);
    m_vad->setChecked(store.VAD);
    m_ec->setChecked(store.EC);
    m_forceCodec->setChecked(store.forceCodec);
    m_codecs->setCodecs(store.audioCodecs);
    m_sourcePort->setText(QString::number(store.sourcePort));
    m_rport->setChecked(store.rport);
    m_rtpPortMin->setText(QString::number(store.rtpPortMin));
    m_rtpPortMax->setText(QString::number(store.rtpPortMax));
    m_nameServers->setText(store.dnsSrvNs);
    m_dnsSrv->setChecked(store.dnsSrv);
    m_stunServers->setText(store.STUN);
    m_stun->setChecked(store.enableSTUN);
    m_autoRecording->setChecked(store.autoRecording);
    m_recordingPath->setText(store.recordingPath);
    m_clearRecordingPath->setEnabled(!store.recordingPath.isEmpty());
    (store.recordingFormat == u"wav" ? m_wav : m_mp3)->setChecked(true);
    // The table keeps its values as text, so the number is converted first: 2 becomes "2" and
    // selects "RFC2833".
    selectChoice(m_dtmfMethod, dtmfMethodChoices(), QString::number(store.DTMFMethod));
    selectChoice(m_autoAnswerMode, autoAnswerChoices(), store.autoAnswer);
    selectChoice(m_forwarding, forwardingChoices(), store.forwarding);
    m_forwardingNumber->setText(store.forwardingNumber);
    m_forwardingDelay->setText(QString::number(store.forwardingDelay));
    selectChoice(m_denyIncoming, denyIncomingChoices(), store.denyIncoming);
    selectChoice(m_blfMode, blfModeChoices(), store.blfMode);
    m_usersDirectory->setText(store.usersDirectory);
    m_mediaButtons->setChecked(store.enableMediaButtons);
    m_headset->setChecked(store.headsetSupport);
    m_soundEvents->setChecked(store.localDTMF);
    m_enableLog->setChecked(store.enableLog);
    m_bringToFront->setChecked(store.bringToFrontOnIncoming);
    m_localAccount->setChecked(store.enableLocalAccount);
    m_randomPopup->setChecked(store.randomAnswerBox);
    m_callWaiting->setChecked(store.callWaiting);
    m_multiMonitor->setChecked(store.multiMonitor);
    m_ipChanges->setChecked(store.networkChanges);
    m_noNameLookup->setChecked(store.disableNameLookup);
    // Anything else ("always" included) shows as the default, weekly.
    selectChoice(m_updates, updatesIntervalChoices(), store.updatesInterval,
                 choiceIndex(updatesIntervalChoices(), QString()));
    // Asked through a function and not read from a field; apply() sets it the same way, and
    // storeControls() therefore leaves it out.
    m_runAtStartup->setChecked(store.runsAtStartup());
}

// Copies the controls into the settings store in memory; apply() then writes the file. It runs
// while the engine is stopped, so the engine does not meet half-changed settings.
void SettingsDialog::storeControls() {
    SettingsStore& store = settingsStore();
    store.singleMode = m_singleMode->isChecked();
    store.ringingSound = m_ringTone->text();
    store.volumeRing = m_ringVolume->value();
    // The entry's data and not its text: "Default" is shown translated but stored as empty.
    store.audioRingDevice = m_ringDevice->currentData().toString();
    store.audioOutputDevice = m_speaker->currentData().toString();
    store.audioInputDevice = m_microphone->currentData().toString();
    store.micAmplification = m_micAmplification->isChecked();
    store.swLevelAdjustment = m_levelAdjustment->isChecked();
    store.VAD = m_vad->isChecked();
    store.EC = m_ec->isChecked();
    store.forceCodec = m_forceCodec->isChecked();
    store.audioCodecs = m_codecs->codecs();
    store.sourcePort = parseProfileInt(m_sourcePort->text());
    store.rport = m_rport->isChecked();
    store.rtpPortMin = parseProfileInt(m_rtpPortMin->text());
    store.rtpPortMax = parseProfileInt(m_rtpPortMax->text());
    store.dnsSrvNs = m_nameServers->text().trimmed();
    // Worked out from the list stored on the line before, so the two lines must keep their order;
    // the STUN pair below is the same.
    store.dnsSrv = serverListSwitch(m_dnsSrv->isChecked(), store.dnsSrvNs);
    store.STUN = m_stunServers->text().trimmed();
    store.enableSTUN = serverListSwitch(m_stun->isChecked(), store.STUN);
    store.autoRecording = m_autoRecording->isChecked();
    store.recordingPath = m_recordingPath->text().trimmed();
    // Anything but WAV is stored as "mp3", which agrees with fillControls(), where any format
    // other than "wav" selects MP3.
    store.recordingFormat = m_wav->isChecked() ? QStringLiteral("wav") : QStringLiteral("mp3");
    // The position serves as the value: the third entry, "RFC2833", is stored as 2.
    store.DTMFMethod = m_dtmfMethod->currentIndex();
    // For this list and those below the table's value is stored, so their entries could be
    // reordered without changing what a settings file means.
    store.autoAnswer = chosenValue(m_autoAnswerMode, autoAnswerChoices());
    store.forwarding = chosenValue(m_forwarding, forwardingChoices());
    store.forwardingNumber = m_forwardingNumber->text();
    store.forwardingDelay = parseProfileInt(m_forwardingDelay->text());
    store.denyIncoming = chosenValue(m_denyIncoming, denyIncomingChoices());
    store.blfMode = chosenValue(m_blfMode, blfModeChoices());
    store.usersDirectory = m_usersDirectory->text().trimmed();
    store.enableMediaButtons = m_mediaButtons->isChecked();
    store.headsetSupport = m_headset->isChecked();
    store.localDTMF = m_soundEvents->isChecked();
    store.enableLog = m_enableLog->isChecked();
    store.bringToFrontOnIncoming = m_bringToFront->isChecked();
    store.enableLocalAccount = m_localAccount->isChecked();
    store.randomAnswerBox = m_randomPopup->isChecked();
    store.callWaiting = m_callWaiting->isChecked();
    store.multiMonitor = m_multiMonitor->isChecked();
    store.networkChanges = m_ipChanges->isChecked();
    store.disableNameLookup = m_noNameLookup->isChecked();
    store.updatesInterval = chosenValue(m_updates, updatesIntervalChoices());
}

// The engine is down before any setting changes: the apply step runs only
// once the events of the stop have been handled.
void SettingsDialog::save() {
    // A second request during a save would stop the engine again and post a second apply step.
    if (m_saving)
        return;
    // Stays set until apply() has started the engine again; meanwhile reject() does nothing.
    m_saving = true;
    stopRingTonePreview();
    hide();
    m_restart.stop();
    // Qt delivers events of equal priority in the order they were posted, so those the stop has
    // already posted to this thread come first. Qt also owns the event from here on and drops it
    // if the dialog is destroyed before.
    QCoreApplication::postEvent(this, new SettingsApplyEvent);
}

// Second half of save(), reached through event(). It stores the settings, writes them, brings the
// running parts of the program in line and starts the engine. A failure on the way is told but
// does not end the function, because the engine is down and has to be started in any case.
void SettingsDialog::apply() {
    storeControls();
    SettingsStore& store = settingsStore();
    // Compares no old value: the wanted state is set at every save, and a failure is reported
    // without keeping the other settings from being written.
    if (!store.setRunAtStartup(m_runAtStartup->isChecked()))
        m_desktop.tellWithoutWaiting(
            QMessageBox::Warning,
            translate(QStringLiteral("The start with the desktop session could not be changed.")));
    if (!store.save()) {
        // The store's own notice is preferred; without one a general message names the settings
        // file.
        const QString notice = store.takeNotice();
        m_desktop.tellWithoutWaiting(
            QMessageBox::Warning,
            notice.isEmpty() ? translate(QStringLiteral("Failed to open file for writing %s"))
                                   .replace(QStringLiteral("%s"), store.iniFilePath)
                             : notice);
    }
    // Takes effect at once; the keys do not wait for the engine.
    if (m_desktop.mediaKeys)
        m_desktop.mediaKeys->follow(store.enableMediaButtons);
    // Calls one at a time have no call window: it goes as when it is closed.
    if (store.singleMode && m_desktop.callWindow && m_desktop.callWindow->isVisible()) {
        m_desktop.callWindow->hide();
        m_desktop.raiseWindow();
    }
    // Comes after the settings are stored and written, so that the engine and the accounts start
    // with the new values.
    m_restart.start();
    // Cleared before done(), so that whoever reacts to the end of the dialog finds it no longer
    // saving.
    m_saving = false;
    // The window has been hidden since save(), but done() still sets the result and sends the
    // signals that tell of the end.
    done(QDialog::Accepted);
}

void SettingsDialog::reject() {
    // Ending the dialog between the stop and the posted apply step could leave the engine stopped
    // and the settings unsaved, so a cancel is ignored until then.
    if (m_saving)
        return;
    // The preview may still be playing and should not outlast the dialog.
    stopRingTonePreview();
    BaseDialog::reject();
}

// Receives the event save() posts to this dialog and leaves the others to the base class.
bool SettingsDialog::event(QEvent* event) {
    if (event->type() == SettingsApplyEvent::kType) {
        apply();
        return true;
    }
    return BaseDialog::event(event);
}

// The volume tried with the keyboard plays as a release of the mouse does.
bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ringVolume && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key held down sends repeated releases; these are skipped, so the sound plays once,
        // when the key is let go.
        if (!key->isAutoRepeat() && isSliderStep(key->key()))
            previewRingTone();
    }
    // The key is passed on after the preview, so the slider still handles it itself.
    return BaseDialog::eventFilter(watched, event);
}

// Plays what the controls show now, saved or not, so a file, volume and device can be tried
// together before Save.
void SettingsDialog::previewRingTone() {
    // The qualified name reaches the free function; without it the name would mean this method.
    tallux::previewRingTone(m_ringTone->text(), m_ringVolume->value(),
                            m_ringDevice->currentData().toString());
}

void SettingsDialog::chooseRingTone() {
    const SettingsStore& store = settingsStore();
    // With no file chosen, the dialog for files starts at the default ringtone.
    const QString current = m_ringTone->text().isEmpty() ? kRingToneFile : m_ringTone->text();
    const QString start = soundFilePath(current, store.exeDir);
    const QString chosen =
        QFileDialog::getOpenFileName(this, translate(QStringLiteral("Ringtone")), start,
                                     translate(QStringLiteral("WAV Files (*.wav)")));
    // A cancelled choice comes back empty and must not wipe the present ringtone.
    if (!chosen.isEmpty())
        m_ringTone->setText(ringToneFileText(chosen, store.exeDir));
}

void SettingsDialog::chooseRecordingFolder() {
    const SettingsStore& store = settingsStore();
    // Starts from the folder as typed, even if it is not saved yet.
    const QString start = recordingFolder(m_recordingPath->text().trimmed(), store.dataDir);
    const QString chosen =
        QFileDialog::getExistingDirectory(this, translate(QStringLiteral("Call Recording")), start);
    if (!chosen.isEmpty())
        m_recordingPath->setText(chosen);
}

AutoAnswerDialog* SettingsDialog::autoAnswerOptions() const {
    return m_autoAnswer;
}

FeatureCodesDialog* SettingsDialog::featureCodes() const {
    return m_featureCodes;
}

// Creates the options dialog on the first request; while it is open, another request only brings
// it to the front, so there are not two copies with different values.
void SettingsDialog::openAutoAnswerOptions() {
    if (!m_autoAnswer) {
        m_autoAnswer = new AutoAnswerDialog(m_desktop, this);
        // Qt deletes the dialog once it is closed, so the next one is built anew and reads the
        // settings again.
        m_autoAnswer->setAttribute(Qt::WA_DeleteOnClose);
        m_autoAnswer->show();
    }
    m_autoAnswer->raise();
    m_autoAnswer->activateWindow();
}

// Works as openAutoAnswerOptions() does. The feature codes are stored by their own dialog's OK, so
// cancelling the settings dialog afterwards does not take them back.
void SettingsDialog::openFeatureCodes() {
    if (!m_featureCodes) {
        m_featureCodes = new FeatureCodesDialog(m_desktop, this);
        m_featureCodes->setAttribute(Qt::WA_DeleteOnClose);
        m_featureCodes->show();
    }
    m_featureCodes->raise();
    m_featureCodes->activateWindow();
}

} // namespace tallux
