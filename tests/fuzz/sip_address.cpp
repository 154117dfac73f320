// SPDX-License-Identifier: GPL-2.0-or-later
// Addresses that peers send: From and To texts, P-Asserted-Identity and
// Remote-Party-Id headers, Diversion, and the stack's counted strings.
// Lines of the input are the separate header values.
#include "FuzzInput.h"
#include "app/Address.h"

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const auto [remoteBytes, rest] = fuzz::splitAt(bytes, "\n");
    const auto [assertedBytes, partyIdBytes] = fuzz::splitAt(rest, "\n");
    const QString remote = QString::fromUtf8(remoteBytes);

    const ParsedUri uri = parseUri(remote);
    (void)formatUri(uri);
    (void)hostWithoutPort(uri.host);
    (void)isPhoneNumber(uri.user);
    (void)isIpv4Address(uri.host);

    const std::optional<QString> asserted =
        assertedBytes.isNull() ? std::nullopt : std::optional(QString::fromUtf8(assertedBytes));
    const std::optional<QString> partyId =
        partyIdBytes.isNull() ? std::nullopt : std::optional(QString::fromUtf8(partyIdBytes));
    const QString identity = assertedIdentity(asserted, partyId);
    (void)remoteParty(remote, identity);

    (void)fromStackString(bytes.constData(), bytes.size(), true);
    (void)fromStackString(bytes.constData(), bytes.size(), false);
    return 0;
}
