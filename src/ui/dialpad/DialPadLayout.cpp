// SPDX-License-Identifier: GPL-2.0-or-later
// The dial pad's controls: where they sit at the design size (dialog units of
// the classic 8-point dialog font), how they grow with the page, their fonts,
// icons and signals.
#include "ui/dialpad/DialPad.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "ui/controls/AccessibleRoles.h"
#include "ui/controls/AnchoredResizing.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/Icons.h"
#include "ui/controls/StateButton.h"
#include "ui/controls/Theme.h"
#include "ui/dialpad/DialKey.h"
#include "ui/dialpad/LevelSlider.h"
#include "ui/dialpad/StepLabel.h"
#include "ui/dialpad/VoicemailButton.h"
#include "ui/main/MainMenu.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProductLogo.h"
#include "ui/shell/Desktop.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace tallux {

namespace {

// Builds the pad's controls once at fixed places and then keeps them in proportion as the page
// grows. buildControls() creates them, anchorControls() records how each shares in the growth, and
// connectControls() ties them to the page's actions; they run in that order, since the later ones
// use the pointers the first one sets. After a resize the fonts are scaled anew and, in prefill
// mode, the number box is shortened. The show methods copy the level model and the message summary
// into the controls.
constexpr int kRowUnits[] = {29, 52, 75, 98, 121};
// Each column starts where the one before it ends: 4 + 51 = 55 and 55 + 51 = 106. The rows step by
// their height of 23 in the same way, so the keys touch without gaps.
constexpr int kColumnUnits[] = {4, 55, 106};
constexpr int kKeyWidthUnits = 51;
constexpr int kRowHeightUnits = 23;
// Shares of the page's growth, in percent: the key grid's columns and rows.
constexpr int kColumnMove[] = {0, 33, 67};
// A column moves by what the columns to its left have grown: 0, then 33, then 33 + 34 = 67. The
// three growths add up to 100, so the grid fills the new width. On a page 100 pixels wider the
// middle key moves 33 pixels and widens by 34.
constexpr int kColumnGrowth[] = {33, 34, 33};
// Five rows take 85 percent of the added height; the remaining 15 go to the row of call buttons.
constexpr int kRowShare = 17;
// The captions of the grid, row by row.
constexpr char16_t kGrid[5][3] = {
    {u'1', u'2', u'3'}, {u'4', u'5', u'6'}, {u'7', u'8', u'9'},
    {u'*', u'0', u'#'}, {u'R', u'+', u'C'},
};

// Cell heights of the fonts at the design size, in pixels.
constexpr int kNumberFontCell = 28;
constexpr int kKeyFontCell = 19;
constexpr int kCallFontCell = 13;
constexpr int kLevelFontCell = 16;
constexpr int kMuteIconSize = 16;
constexpr int kCallIconSize = 20;
constexpr int kPrefillGap = 2;
constexpr int kLogoHeight = 32;
constexpr int kLogoBottomMargin = 12;

// "*" and "#" count with the digits, as they are dialling tones too; of the grid's captions "R",
// "+" and "C" come out grey.
bool isGreyKey(QChar key) {
    return !(key.isDigit() || key == u'*' || key == u'#');
}

} // namespace

// Runs once, after the page has its size. The page is the parent of each control and so deletes
// them; the members are plain pointers. Controls that take turns in one place are created
// together, and the ones not wanted at the start are hidden.
void DialPad::buildControls() {
    m_number = new QComboBox(this);
    m_number->setObjectName(QStringLiteral("number"));
    m_number->setEditable(true);
    // Otherwise Enter would make the box add the typed text to its own list, past NumberHistory,
    // which decides what the list holds.
    m_number->setInsertPolicy(QComboBox::NoInsert);
    m_number->setCompleter(nullptr); // numbers are typed as they are, never completed
    m_number->setMaxVisibleItems(NumberHistory::kMaxEntries);
    m_number->setAccessibleName(translate(QStringLiteral("Number")));
    // No label shows on the page; screen readers get one, on the box and on
    // its text field, whose text is the value.
    relateLabel(m_number, m_number->accessibleName());
    labelEditableText(m_number);
    m_number->setGeometry(unitRect(4, 4, 154, 23));

    m_send = new QPushButton(translate(QStringLiteral("Send")), this);
    m_send->setObjectName(QStringLiteral("send"));
    // Covers the right end of the box, as both end at unit 158 (4 + 154 and 113 + 45).
    // placeNumberBox() shortens the box while this button is shown.
    m_send->setGeometry(unitRect(113, 4, 45, 23));
    m_send->hide();

    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QChar caption(kGrid[row][column]);
            auto* key = new DialKey(QString(caption), isGreyKey(caption), this);
            key->setObjectName(QStringLiteral("key ") + caption);
            key->setAccessibleName(QString(caption));
            key->setGeometry(
                unitRect(kColumnUnits[column], kRowUnits[row], kKeyWidthUnits, kRowHeightUnits));
            // The caption is the key by which the click handler, the keyboard code and the anchors
            // find the button.
            m_keys[caption] = key;
        }
    }
    // "<" shares the place of "R".
    auto* back = new DialKey(QStringLiteral("<"), true, this);
    back->setObjectName(QStringLiteral("key <"));
    back->setGeometry(m_keys[u'R']->geometry());
    back->hide();
    m_keys[u'<'] = back;
    // A caption of one character says little by itself, so these keys get a tooltip and a spoken
    // name; for "R" and "C" it replaces the name set in the loop above.
    const struct {
        QChar key;
        const char* tip;
    } tips[] = {{u'R', "Redial"}, {u'<', "Backspace"}, {u'C', "Clear"}};
    for (const auto& tip : tips) {
        const QString text = translate(QString::fromLatin1(tip.tip));
        m_keys[tip.key]->setToolTip(text);
        m_keys[tip.key]->setAccessibleName(text);
    }
    // Tab order: the box, then the keys row by row.
    QWidget* previous = m_number;
    for (const auto& row : kGrid) {
        for (char16_t caption : row) {
            // setTabOrder() links one pair at a time, so each key is chained to the one before it.
            QWidget::setTabOrder(previous, m_keys[QChar(caption)]);
            previous = m_keys[QChar(caption)];
        }
    }
    // Put in after the chain is complete, so "<" comes directly after "R" and before "+". One of
    // the two is hidden, and Qt skips hidden widgets when tabbing.
    QWidget::setTabOrder(m_keys[u'R'], back);

    m_call = new ColorButton(translate(QStringLiteral("Call")), this);
    m_call->setObjectName(QStringLiteral("call"));
    m_call->setGeometry(unitRect(4, 148, 154, 23));
    m_hold = new StateButton(this);
    m_hold->setObjectName(QStringLiteral("hold"));
    // Hold, End and Call Transfer fill exactly the place of Call: 4 + 28 = 32, 32 + 98 = 130, and
    // 130 + 28 = 158, where Call ends too.
    m_hold->setGeometry(unitRect(4, 148, 28, 23));
    m_end = new ColorButton(translate(QStringLiteral("End")), this);
    m_end->setObjectName(QStringLiteral("end"));
    m_end->setGeometry(unitRect(32, 148, 98, 23));
    m_end->setColors(QColor(255, 59, 48), Qt::white);
    m_transfer = new QPushButton(this);
    m_transfer->setObjectName(QStringLiteral("transfer"));
    m_transfer->setGeometry(unitRect(130, 148, 28, 23));
    const struct {
        QAbstractButton* button;
        const char* name;
    } named[] = {{m_hold, "Hold"}, {m_transfer, "Call Transfer"}};
    for (const auto& entry : named) {
        const QString text = translate(QString::fromLatin1(entry.name));
        entry.button->setToolTip(text);
        entry.button->setAccessibleName(text);
        entry.button->setIconSize(QSize(kCallIconSize, kCallIconSize));
    }
    m_hold->hide();
    m_end->hide();
    m_transfer->hide();

    // Builds one row of level controls and stores the new widgets in the members passed by
    // reference. The English names serve twice: as they are for the object names, and as the text
    // to translate for tooltips and spoken names.
    const auto levelRow = [this](int y, const char* muteName, const char* sliderName,
                                 StateButton*& mute, StepLabel*& down, LevelSlider*& slider,
                                 StepLabel*& up) {
        mute = new StateButton(this);
        mute->setObjectName(QString::fromLatin1(muteName));
        mute->setFlat(true);
        mute->setIconSize(QSize(kMuteIconSize, kMuteIconSize));
        mute->setGeometry(unitRect(4, y, 16, 16));
        const QString muteText = translate(QString::fromLatin1(muteName));
        mute->setToolTip(muteText);
        mute->setAccessibleName(muteText);
        down = new StepLabel(QStringLiteral("_"), this);
        down->setObjectName(QString::fromLatin1(sliderName) + QStringLiteral(" down"));
        down->setGeometry(unitRect(21, y, 8, 16));
        slider = new LevelSlider(this);
        slider->setObjectName(QString::fromLatin1(sliderName));
        slider->setAccessibleName(translate(QString::fromLatin1(sliderName)));
        // The slider fills the gap between the step labels: "_" ends at 21 + 8 = 29, and 29 + 121
        // = 150 is where "+" starts. It is a little taller than its neighbours and so begins one
        // unit above them.
        slider->setGeometry(unitRect(29, y - 1, 121, 19));
        up = new StepLabel(QStringLiteral("+"), this);
        up->setObjectName(QString::fromLatin1(sliderName) + QStringLiteral(" up"));
        up->setGeometry(unitRect(150, y, 8, 16));
    };
    levelRow(176, "Mute Speaker", "Speaker Level", m_speakerMute, m_speakerDown, m_speaker,
             m_speakerUp);
    levelRow(196, "Mute Microphone", "Microphone Level", m_microphoneMute, m_microphoneDown,
             m_microphone, m_microphoneUp);

    m_logo = new ProductLogo(this);
    m_logo->setObjectName(QStringLiteral("logo"));
    // The logo and the mark keep to the page's bottom, below a shortcut panel.
    m_logo->setGeometry(0, height() - kLogoBottomMargin - kLogoHeight, kDesignWidth, kLogoHeight);
    m_voicemail = new QLabel(QStringLiteral("\u2709"), this);
    m_voicemail->setObjectName(QStringLiteral("messagesWaiting"));
    m_voicemail->setToolTip(translate(QStringLiteral("Messages Waiting")));
    m_voicemail->setAccessibleName(m_voicemail->toolTip());
    m_voicemail->setAlignment(Qt::AlignCenter);
    // A square at the right end of the logo's strip, starting at 243 - 32 = 211.
    m_voicemail->setGeometry(kDesignWidth - kLogoHeight, height() - kLogoBottomMargin - kLogoHeight,
                             kLogoHeight, kLogoHeight);
    m_voicemail->hide();
    m_voicemailButton = new VoicemailButton(this);
    m_voicemailButton->setObjectName(QStringLiteral("voicemail"));
    // Shares the mark's place; showVoicemail() shows the mark just when there is no voicemail
    // number.
    m_voicemailButton->setGeometry(m_voicemail->geometry());
    m_voicemailButton->hide();

    // The icons come once the page is on screen (the SVG renderer loads
    // then), and follow light and dark.
    QTimer::singleShot(0, this, &DialPad::refreshIcons);
    connect(&Theme::instance(), &Theme::darkChanged, this, &DialPad::refreshIcons);
}

// The four numbers of an anchor are percentages of the page's growth: move right, move down,
// widen, heighten. A control with {100, 100, 0, 0} thus keeps its size and its distance from the
// bottom right corner.
void DialPad::anchorControls() {
    m_resizing = new AnchoredResizing(this);
    m_resizing->anchor(m_number, {0, 0, 100, 0});
    // Send follows the right edge at a constant width, while the box's right end moves along with
    // it by widening.
    m_resizing->anchor(m_send, {100, 0, 0, 0});
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Key "5", in row 1 and column 1, gets {33, 17, 34, 17}: it moves down by the one row
            // above it and grows by its own share.
            const Anchor anchor{kColumnMove[column], kRowShare * row, kColumnGrowth[column],
                                kRowShare};
            m_resizing->anchor(m_keys[QChar(kGrid[row][column])], anchor);
            // Both keys of the shared place need the same anchor, or they would drift apart as the
            // page grows.
            if (kGrid[row][column] == u'R')
                m_resizing->anchor(m_keys[u'<'], anchor);
        }
    }
    // The keys above use 5 * 17 = 85 percent of the added height, so this row moves by 85 and
    // grows by the other 15. The level rows below move by the full 100 and stay clear of it.
    const int callRowMove = 5 * kRowShare;
    const int callRowGrowth = 100 - callRowMove;
    m_resizing->anchor(m_call, {0, callRowMove, 100, callRowGrowth});
    // The three buttons split the width 14 + 72 + 14 = 100, each moving by the shares to its left,
    // so together they still cover the place of Call.
    m_resizing->anchor(m_hold, {0, callRowMove, 14, callRowGrowth});
    m_resizing->anchor(m_end, {14, callRowMove, 72, callRowGrowth});
    m_resizing->anchor(m_transfer, {86, callRowMove, 14, callRowGrowth});
    const std::initializer_list<QWidget*> atLeft = {m_speakerMute, m_microphoneMute, m_speakerDown,
                                                    m_microphoneDown};
    for (QWidget* bottom : atLeft)
        m_resizing->anchor(bottom, {0, 100, 0, 0});
    m_resizing->anchor(m_speaker, {0, 100, 100, 0});
    m_resizing->anchor(m_microphone, {0, 100, 100, 0});
    m_resizing->anchor(m_speakerUp, {100, 100, 0, 0});
    m_resizing->anchor(m_microphoneUp, {100, 100, 0, 0});
    m_resizing->anchor(m_logo, {0, 100, 100, 0});
    m_resizing->anchor(m_voicemail, {100, 100, 0, 0});
    m_resizing->anchor(m_voicemailButton, {100, 100, 0, 0});
}

void DialPad::connectControls() {
    m_number->installEventFilter(this);
    // Both need the filter, because the focus may be reported for the box or for its text field;
    // eventFilter() acts for the one that has it.
    m_number->lineEdit()->installEventFilter(this);
    // Typing and choosing from the history both update the buttons.
    connect(m_number, &QComboBox::editTextChanged, this, [this] { updateCallButtons(); });
    connect(m_number, &QComboBox::currentIndexChanged, this, [this] { updateCallButtons(); });
    connect(m_send, &QPushButton::clicked, this, &DialPad::sendPrefilled);
    for (auto& [caption, key] : m_keys) {
        // Copied so that the lambda, which outlives this loop, holds its own value.
        const QChar c = caption;
        connect(key, &QAbstractButton::clicked, this, [this, c] {
            // The three command keys act on the box or the calls; the others type their caption.
            // "+" is typed without DTMF, since no such tone exists.
            if (c == u'R')
                redial();
            else if (c == u'<')
                backspace();
            else if (c == u'C')
                clearNumber();
            else
                typeDigits(QString(c), c == u'+');
        });
    }
    connect(m_call, &QPushButton::clicked, this, &DialPad::dial);
    connect(m_end, &QPushButton::clicked, this, &DialPad::endCall);
    connect(m_hold, &QPushButton::clicked, this, [this] {
        m_actions->toggleHold();
        // Sets Hold's checked look from the call's own state and not from the click, so a toggle
        // that had no effect does not leave the button pressed.
        updateCallButtons();
    });
    connect(m_transfer, &QPushButton::clicked, this,
            [this] { m_actions->openTransferDialog(m_actions->currentCallId()); });
    connect(m_voicemailButton, &QAbstractButton::clicked, this, &DialPad::dialVoicemail);

    const auto levelControls = [this](AudioDirection direction, StateButton* mute,
                                      LevelSlider* slider, StepLabel* down, StepLabel* up) {
        connect(mute, &QPushButton::clicked, this, [this, direction] { muteClicked(direction); });
        connect(slider, &QSlider::valueChanged, this,
                [this, direction](int position) { sliderMoved(direction, position); });
        // The step labels change the level model directly; the sliders then follow through
        // showLevels(), which the constructor hooks to the model's onChanged.
        down->onClick = [this, direction] {
            m_desktop.levels.stepLevel(direction, false);
        };
        up->onClick = [this, direction] {
            m_desktop.levels.stepLevel(direction, true);
        };
    };
    levelControls(AudioDirection::Speaker, m_speakerMute, m_speaker, m_speakerDown, m_speakerUp);
    levelControls(AudioDirection::Microphone, m_microphoneMute, m_microphone, m_microphoneDown,
                  m_microphoneUp);

    m_logo->onMenu = [this] {
        if (m_desktop.window)
            m_desktop.window->openMainMenu(false);
    };
    if (hasVendorSite())
        m_logo->onWebsite = [this] {
            if (m_desktop.window)
                m_desktop.window->runCommand(kCommandVisitWebsite);
        };
}

// Fonts grow with the page, as the controls do.
void DialPad::scaleFonts() {
    const QSize initial = m_resizing->initialSize();
    // The smaller of the two ratios wins, so text does not outgrow a page stretched in one
    // direction, and it does not fall below 1. From 243 x 468, a page of 486 x 468 keeps scale 1,
    // while 486 x 936 gives 2 and a key font cell of 38 pixels.
    const double scale = std::max(
        1.0, std::min(double(width()) / initial.width(), double(height()) / initial.height()));
    const QFont base = font();
    m_number->setFont(fontWithCell(base, kNumberFontCell * scale));
    const QFont keys = fontWithCell(base, kKeyFontCell * scale);
    for (auto& [caption, key] : m_keys)
        key->setFont(keys);
    const QFont calls = fontWithCell(base, kCallFontCell * scale);
    const std::initializer_list<QWidget*> callButtons = {m_call, m_end, m_send};
    for (QWidget* button : callButtons)
        button->setFont(calls);
    // Not scaled: the step labels are anchored without any growth, so larger text would no longer
    // fit them.
    const QFont levels = fontWithCell(base, kLevelFontCell);
    for (StepLabel* label : {m_speakerDown, m_speakerUp, m_microphoneDown, m_microphoneUp})
        label->setFont(levels);
}

// In DTMF-prefill mode the box ends where "Send" begins.
void DialPad::placeNumberBox() {
    // Leaving prefill mode lays the page out from the anchors again, which gives the box its full
    // width back.
    if (!m_prefill) {
        m_resizing->apply();
        return;
    }
    QRect box = m_number->geometry();
    // The right edge of a QRect is its last pixel inside. With Send at 170 the box ends on pixel
    // 168, and one pixel stays free between them.
    box.setRight(m_send->geometry().left() - kPrefillGap);
    m_number->setGeometry(box);
}

void DialPad::showVoicemail(const MessageSummary& summary) {
    const SettingsStore& store = settingsStore();
    // Without an active account there is no number, whatever the account fields hold.
    const QString number = store.accountId > 0 ? store.account.voicemailNumber : QString();
    // Kept for dialVoicemail(), which runs later from a click.
    m_voicemailNumber = number;
    m_messagesWaiting = summary.waiting;
    m_voicemailButton->setVoicemail(number, summary);
    QString tip = translate(QStringLiteral("Messages Waiting"));
    if (summary.voice)
        tip += u'\n' + messageSummaryText(summary);
    m_voicemail->setToolTip(tip);
    m_voicemail->setAccessibleDescription(tip);
    // With a number the button in the same place reports the messages, so the mark stays hidden
    // even while some wait.
    m_voicemail->setVisible(summary.waiting && number.isEmpty());
    // Above a shortcut panel that reaches the page's bottom.
    m_voicemail->raise();
    m_voicemailButton->raise();
}

void DialPad::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scaleFonts();
    // Send moves with the page's right edge, so the shortened box has to be fitted to its new
    // place; outside prefill mode the anchors are enough.
    if (m_prefill)
        placeNumberBox();
}

void DialPad::refreshIcons() {
    // Set before showLevels(), which leaves the mute icons out until this flag is on. The same
    // method runs again when the theme changes between light and dark, and so replaces all four
    // icons.
    m_iconsShown = true;
    m_hold->setIcon(programIcon(kIconHoldButton));
    m_transfer->setIcon(programIcon(kIconTransferButton));
    showLevels();
}

void DialPad::showLevels() {
    const DialPadLevels& levels = m_desktop.levels;
    // setValue() reports a changed value at once, while the flag is still on, so sliderMoved()
    // returns without storing it. The flag has to enclose both calls.
    m_showingLevels = true;
    m_speaker->setValue(levels.level(AudioDirection::Speaker));
    m_microphone->setValue(levels.level(AudioDirection::Microphone));
    m_showingLevels = false;
    const bool speakerMuted = levels.muted(AudioDirection::Speaker);
    const bool microphoneMuted = levels.muted(AudioDirection::Microphone);
    // The mute buttons take their checked look from the model, which overrides whatever a click
    // did to them.
    m_speakerMute->setChecked(speakerMuted);
    m_microphoneMute->setChecked(microphoneMuted);
    if (!m_iconsShown)
        return; // they follow the state once shown
    m_speakerMute->setIcon(programIcon(speakerMuted ? kIconSpeakerMuted : kIconSpeaker));
    m_microphoneMute->setIcon(
        programIcon(microphoneMuted ? kIconMicrophoneMuted : kIconMicrophone));
}

} // namespace tallux
