// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one process-wide record of the settings, the active SIP account and the
// local account, with the paths where the program keeps its files.
// Window thread only, with one exception: the stack's threads read, without
// a lock, the fields the incoming-call rules and the call-state callbacks
// need (marked "stack threads read"). The settings dialog changes them only
// while the engine is stopped; the buttons that toggle DND, AA, FWD and AC
// write one byte while the engine runs, which a stack thread sees at its next
// call.
#include "app/AccountRecord.h"

#include <QString>

namespace tallux {

class ProfileFile;

inline constexpr const char* kBrandName = "TALLUX";
inline constexpr const char* kProgramVersion = TALLUX_VERSION;

// The account number of an account kept in [Settings] by older versions.
inline constexpr int kLegacyAccount = -2;

// Where the store looks for its files. `fromSystem` asks the platform; tests
// build their own.
struct StoreEnvironment {
    QString exePath;
    QString roamingDataDir;  // with trailing "/"
    QString localAppDataDir; // with trailing "/"
    QString installLocation; // folder the install step puts the executable in
    QString desktopDir;
    static StoreEnvironment fromSystem();
};

// The codec list when none is set (and when the one set names no codec the
// stack has).
inline constexpr char16_t kDefaultAudioCodecs[] = u"PCMA/8000/1 PCMU/8000/1";

class SettingsStore {
public:
    // --- paths and mode (fixed by load) ---
    QString iniFilePath;
    QString logFilePath;
    QString exePath;
    QString exeDir;       // no trailing "/"
    QString dataDir;      // with trailing "/"
    QString localDataDir; // with trailing "/"
    QString roamingDataDir;
    QString localAppDataDir;
    bool portable = false;
    bool installedByPackage = false;
    bool firstRun = false;
    qint64 startTime = 0; // seconds since 1970, taken at load

    // --- [Global] ---
    int checkUpdatesTime = 0;
    // Pass phrase that protects stored passwords ([Global] "passPhrase").
    QString passPhrase;

    // --- accounts ---
    int accountId = 0;     // stack threads read
    AccountRecord account; // stack threads read
    AccountRecord localAccount;

    // --- [Settings], in the order the file is written ---
    bool singleMode = false; // stack threads read
    QString ringingSound;
    int volumeRing = 100;
    QString audioRingDevice;
    QString audioOutputDevice;
    QString audioInputDevice;
    bool micAmplification = false;
    bool swLevelAdjustment = false;
    bool VAD = false;
    bool EC = true;
    bool forceCodec = false; // stack threads read
    bool rport = true;
    int sourcePort = 0;
    int rtpPortMin = 0;
    int rtpPortMax = 0;
    QString dnsSrvNs;
    bool dnsSrv = false;
    QString STUN;
    bool enableSTUN = false;
    QString recordingPath;
    QString recordingFormat;
    bool autoRecording = false; // stack threads read
    bool recordingButton = true;
    bool buttonAC = true;
    bool buttonCONF = true;
    int DTMFMethod = 0;
    QString autoAnswer = QStringLiteral("button"); // stack threads read
    int autoAnswerDelay = 0;                       // stack threads read
    QString autoAnswerNumber;                      // stack threads read
    QString autoAnswerCalls;
    QString forwarding;       // stack threads read
    QString forwardingNumber; // stack threads read
    int forwardingDelay = 0;  // stack threads read
    QString featureCodeCP = QStringLiteral("**");
    QString featureCodeBT = QStringLiteral("##");
    QString featureCodeAT = QStringLiteral("*2");
    bool enableFeatureCodeCP = true;
    bool enableFeatureCodeBT = false;
    bool enableFeatureCodeAT = false;
    QString denyIncoming = QStringLiteral("button"); // stack threads read
    QString usersDirectory;
    bool enableMediaButtons = false;
    bool headsetSupport = false;
    // What busy lamps and contacts with presence watch: "presence" (SIP
    // presence) or "dialog" (call states, the dialog event package).
    QString blfMode = QStringLiteral("presence");
    bool localDTMF = true;
    bool enableLog = false;
    bool bringToFrontOnIncoming = true;
    bool enableLocalAccount = false;
    bool randomAnswerBox = false;
    bool disableNameLookup = false;
    bool callWaiting = true; // stack threads read
    bool multiMonitor = false;
    bool networkChanges = true;
    QString updatesInterval;
    bool noResize = false;
    QString userAgent;
    int autoHangUpTime = 0;     // stack threads read
    int maxConcurrentCalls = 0; // stack threads read
    bool noIgnoreCall = false;
    QString cmdOutgoingCall;
    QString cmdIncomingCall; // stack threads read
    QString cmdCallRing;
    QString cmdCallAnswer;
    QString cmdCallAnswerVideo;
    QString cmdCallBusy;
    QString cmdCallStart;
    QString cmdCallEnd;
    bool minimized = false;
    QString portKnockerHost;
    QString portKnockerPorts;
    int mainX = 0, mainY = 0, mainW = 0, mainH = 0;
    int messagesX = 0, messagesY = 0, messagesW = 0, messagesH = 0;
    int ringinX = 0, ringinY = 0;
    int callsWidth0 = 0, callsWidth1 = 0, callsWidth2 = 0, callsWidth3 = 0, callsWidth4 = 0,
        callsWidth5 = 0;
    int contactsWidth0 = 0, contactsWidth1 = 0, contactsWidth2 = 0;
    int volumeOutput = 100;
    int volumeInput = 100;
    int activeTab = 0;
    bool FWD = false; // stack threads read
    bool AA = false;  // stack threads read
    bool AC = false;  // stack threads read
    bool DND = false; // stack threads read
    bool alwaysOnTop = false;
    bool enableShortcuts = false;
    bool shortcutsBottom = false;
    QString lastCallNumber;
    bool lastCallHasVideo = false;
    // Codec ids in order, separated by spaces; codecs not named stay off.
    QString audioCodecs = QString::fromUtf16(kDefaultAudioCodecs);

    // --- operations ---

    // Decides the paths and mode, then (unless `pathsOnly`, used by "/reset")
    // creates or converts the settings file and fills the whole record. The
    // data folders of an installed copy, the settings file and the log are
    // open to their owner alone. Returns false when the settings file cannot
    // be written or exists but cannot be read; lastError() then holds the
    // message to show.
    bool load(const StoreEnvironment& environment, bool pathsOnly = false);
    const QString& lastError() const { return m_lastError; }
    // The writes below merge into the file as it is on disk. A file that
    // exists but cannot be read is never replaced (that would lose what it
    // holds): the write fails, and the first such failure leaves a text for
    // the user here. Gives it once, then empty.
    QString takeNotice();

    // Reads the [Settings] keys of a file (empty path = iniFilePath).
    void readSettings(const QString& filePath = {});
    // Reads [Account<number>] (kLegacyAccount: the keys in [Settings]). True when the
    // section exists and, for numbers other than 0, has a domain.
    bool loadAccount(int number, AccountRecord& target, const QString& filePath = {});
    bool saveAccount(int number, const AccountRecord& record, const QString& filePath = {});
    bool deleteAccount(int number);
    // The first number from 1 up whose account does not load.
    int newAccountNumber();
    // Writes every [Settings] key in table order and [Global] "checkUpdatesTime".
    bool save(const QString& filePath = {});
    // Starts the program with the desktop session ("/minimized"), or stops doing so.
    bool setRunAtStartup(bool enable);
    // Whether the desktop session starts this copy of the program.
    bool runsAtStartup() const;
    // Reads [Account<number>] of another settings file (an import) without
    // writing anything back to it; its passwords decipher with that file's
    // own pass phrase when it names one, else with the default one (or, for
    // an export of an earlier version, with ours).
    bool peekAccount(int number, AccountRecord& target, const QString& filePath);
    // Writes an account into an export file, its password enciphered with
    // the default pass phrase: the file names none, and any installation,
    // whatever its own phrase, reads the password back.
    bool saveAccountForExchange(int number, const AccountRecord& record, const QString& filePath);

private:
    QString pathOr(const QString& filePath) const;
    void decidePaths(const StoreEnvironment& environment);
    bool prepareFile(ProfileFile& doc);
    bool readGlobalSection(ProfileFile& doc);
    bool loadAccounts(ProfileFile& doc);
    bool loadForWrite(const QString& path, ProfileFile& doc);
    void preparePrivateLog() const;
    bool loadAccountFrom(ProfileFile& doc, int number, AccountRecord& target, bool& changed);
    void readSettingsFrom(const ProfileFile& doc);
    void writeAccountTo(ProfileFile& doc, int number, const AccountRecord& record) const;
    QString m_lastError;
    QString m_notice;
    bool m_unreadableReported = false;
    QString m_desktopDir;
};

// The process-wide store.
SettingsStore& settingsStore();

// Integer reading of the profile rules: leading spaces, an optional sign and
// the leading digits; anything else reads as 0.
int parseProfileInt(QStringView text);

} // namespace tallux
