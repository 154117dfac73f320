// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/VCardWriter.h"

#include "data/VCardLines.h"
#include "data/VCardText.h"
#include "platform/FileReplacement.h"

namespace tallux {

namespace {

void appendProperty(QByteArray& bytes, QByteArrayView head, const QString& value) {
    QByteArray line = head.toByteArray();
    line += ':';
    line += value.toUtf8();
    bytes += foldVCardLine(line);
}

QString structured(std::initializer_list<QString> components) {
    QStringList escaped;
    for (const QString& component : components)
        escaped.append(escapeVCardText(component));
    return escaped.join(u';');
}

void appendCard(QByteArray& bytes, const Contact& contact) {
    bytes += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    appendProperty(bytes, "FN", escapeVCardText(contact.name));
    // Family, given, additional names, prefixes, suffixes.
    appendProperty(bytes, "N", structured({contact.lastname, contact.firstname, {}, {}, {}}));
    if (!contact.organization.isEmpty())
        appendProperty(bytes, "ORG", escapeVCardText(contact.organization));
    const std::pair<const QString*, const char*> typedNumbers[] = {
        {&contact.phone, "work"}, {&contact.mobile, "cell"}, {&contact.homephone, "home"}};
    bool mainWritten = false;
    for (const auto& [number, type] : typedNumbers) {
        if (number->isEmpty())
            continue;
        QByteArray head = QByteArray("TEL;TYPE=") + type;
        // The reader takes the preferred number for the main one.
        if (!mainWritten && *number == contact.number) {
            head += ";PREF=1";
            mainWritten = true;
        }
        appendProperty(bytes, head, escapeVCardText(*number));
    }
    if (!mainWritten && !contact.number.isEmpty())
        appendProperty(bytes, "TEL;PREF=1", escapeVCardText(contact.number));
    if (!contact.email.isEmpty())
        appendProperty(bytes, "EMAIL", escapeVCardText(contact.email));
    if (!contact.address.isEmpty() || !contact.city.isEmpty() || !contact.state.isEmpty() ||
        !contact.zip.isEmpty())
        // Post office box, extended address, street, locality, region, code, country.
        appendProperty(
            bytes, "ADR",
            structured({{}, {}, contact.address, contact.city, contact.state, contact.zip, {}}));
    if (!contact.comment.isEmpty())
        appendProperty(bytes, "NOTE", escapeVCardText(contact.comment));
    bytes += "END:VCARD\r\n";
}

} // namespace

QByteArray contactsVCard(const std::vector<const Contact*>& contacts) {
    QByteArray bytes;
    bytes.reserve(qsizetype(contacts.size()) * 160);
    for (const Contact* contact : contacts)
        appendCard(bytes, *contact);
    return bytes;
}

bool exportContactsVCard(const std::vector<const Contact*>& contacts, const QString& path) {
    return replaceFile(path, contactsVCard(contacts));
}

} // namespace tallux
