// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What pjsua peers sent and heard: the sound files of AudioFiles.h, and the
// hold directions of the INVITEs in their logs.
#include "support/AudioFiles.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tallux::testing {

// The SDP direction of each INVITE the peer received, in order.
inline QStringList receivedInviteDirections(const QString& log) {
    static const QRegularExpression invite(
        QStringLiteral("RX \\d+ bytes Request msg INVITE/.*?--end msg--"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression direction(
        QStringLiteral("^a=(sendrecv|sendonly|recvonly|inactive)\\s*$"),
        QRegularExpression::MultilineOption);
    QStringList directions;
    for (auto it = invite.globalMatch(log); it.hasNext();) {
        const auto m = direction.match(it.next().captured());
        directions << (m.hasMatch() ? m.captured(1) : QStringLiteral("none"));
    }
    return directions;
}

} // namespace tallux::testing
