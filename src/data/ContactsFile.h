// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The file "Contacts.xml": the bytes "<?xml version="1.0"?>" CR LF, then UTF-8
// text with the root "contacts" and one empty "contact" element per contact
// carrying 19 attributes in a fixed order. Any thread; no shared state.
#include "data/Contact.h"
#include "platform/FileReplacement.h"

#include <QByteArray>

#include <vector>

namespace tallux {

struct ContactsFileContent {
    enum Status {
        Missing,    // there is no such file
        Unopenable, // it exists but cannot be opened for reading, or is no file
        Unreadable, // it does not parse, or its root is not "contacts"
        Read,
    };
    Status status = Missing;
    // Contacts with a number, in file order; info only for contacts with
    // presence or directory on.
    std::vector<Contact> contacts;
};

ContactsFileContent readContactsFile(const QString& path);
ContactsFileContent parseContactsXml(const QByteArray& bytes);

// The file's bytes for these contacts, in this order.
QByteArray contactsXml(const std::vector<const Contact*>& contacts);
// Replaces the file in one step; an existing file that may not be written is
// left alone. False when nothing was written.
bool writeContactsFile(const QString& path, const std::vector<const Contact*>& contacts,
                       FileReplacement::Access access = FileReplacement::Access::Kept);

} // namespace tallux
