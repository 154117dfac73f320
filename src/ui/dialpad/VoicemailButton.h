// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The dial pad's voicemail button: a flat button with the voicemail sign,
// grey while no message waits and lit (blue, with a red badge counting the
// new voice messages) while messages wait. Its tooltip names the number and
// gives the box's counts. Window thread only.
#include "sip/SipEventTexts.h"

#include <QAbstractButton>

namespace tallux {

class VoicemailButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VoicemailButton(QWidget* parent = nullptr);

    void setVoicemail(const QString& number, const MessageSummary& summary);
    // Shown, and messages wait.
    bool lit() const { return !m_number.isEmpty() && m_summary.waiting; }
    // The badge's text: the new voice messages, "99+" beyond; empty without.
    QString badgeText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_number;
    MessageSummary m_summary;
};

} // namespace tallux
