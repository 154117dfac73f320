// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/ContactsFile.h"

#include "app/BoolText.h"

#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

namespace tallux {

namespace {

// Converts the contact list to and from its XML file, one "contact" element per contact with its
// data in attributes. Reading goes from readContactsFile, which checks that the bytes can be had,
// to parseContactsXml, which judges their content, and the status tells those failures apart.
// Writing builds the whole text in memory with contactsXml before replaceFile is called. Both
// directions take the text attributes from kContactTexts, so a text added there is read and
// written without changes here.
constexpr char kDeclaration[] = "<?xml version=\"1.0\"?>\r\n";

// Standard escaping for a double-quoted attribute; control characters become
// character references so that line breaks and tabs survive reading.
void appendAttribute(QByteArray& bytes, const char* name, const QString& value) {
    bytes += ' ';
    bytes += name;
    bytes += "=\"";
    const QByteArray utf8 = value.toUtf8();
    qsizetype plain = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Unsigned, because the bytes of a multi-byte UTF-8 character are 0x80 or more; as
        // negative chars they would pass for control characters below.
        const uchar c = uchar(utf8[i]);
        const char* escaped = c == '&'   ? "&amp;"
                              : c == '<' ? "&lt;"
                              : c == '>' ? "&gt;"
                              : c == '"' ? "&quot;"
                                         : nullptr;
        if (!escaped && c >= 0x20)
            continue;
        // Copies the run of ordinary bytes before this one in a single step. For "A&B" this adds
        // "A", then "&amp;" follows and the next run starts at 2; the append after the loop adds
        // "B".
        bytes.append(utf8.constData() + plain, i - plain);
        if (escaped)
            bytes += escaped;
        else
            bytes += "&#" + QByteArray::number(c) + ';';
        plain = i + 1;
    }
    bytes.append(utf8.constData() + plain, utf8.size() - plain);
    bytes += '"';
}

} // namespace

ContactsFileContent parseContactsXml(const QByteArray& bytes) {
    ContactsFileContent content;
    // Set first, so that both a parse failure and a wrong root element report it.
    content.status = ContactsFileContent::Unreadable;
    pugi::xml_document document;
    if (!document.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default,
                              pugi::encoding_utf8))
        return content;
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "contacts")
        return content;
    content.status = ContactsFileContent::Read;
    for (const pugi::xml_node element : root.children("contact")) {
        Contact contact;
        // pugixml gives an empty text for an attribute that is not there, so files lacking the
        // later texts load with those left empty.
        for (const ContactText& text : kContactTexts)
            contact.*text.member = QString::fromUtf8(element.attribute(text.field).value());
        // The number is the key of a contact. It is not filled from phone or mobile here, so an
        // element without it is dropped.
        if (contact.number.isEmpty())
            continue;
        // Only the exact text "1" sets a flag; a missing attribute or any other text leaves it
        // false.
        contact.presence = std::string_view(element.attribute("presence").value()) == "1";
        contact.starred = std::string_view(element.attribute("starred").value()) == "1";
        contact.directory = std::string_view(element.attribute("directory").value()) == "1";
        // Only presence and directory contacts keep an info text across starts.
        if (contact.presence || contact.directory)
            contact.info = QString::fromUtf8(element.attribute("info").value());
        content.contacts.push_back(std::move(contact));
    }
    return content;
}

ContactsFileContent readContactsFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // A pipe in its place would block the read for good.
    if (!info.isFile())
        return {ContactsFileContent::Unopenable, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {ContactsFileContent::Unopenable, {}};
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, and a partial list must not be taken for the
    // whole one.
    if (file.error() != QFileDevice::NoError)
        return {ContactsFileContent::Unopenable, {}};
    return parseContactsXml(bytes);
}

QByteArray contactsXml(const std::vector<const Contact*>& contacts) {
    // Written by hand rather than through a document tree: a list of tens of
    // thousands of contacts is rewritten on every change.
    QByteArray bytes(kDeclaration);
    // Still a valid document with the expected root, so an emptied list reads back as Read with no
    // contacts.
    if (contacts.empty())
        return bytes + "<contacts />\n";
    // A rough size per contact that spares repeated regrowth; longer contacts still fit, as the
    // array grows when needed.
    bytes.reserve(qsizetype(contacts.size()) * 320);
    bytes += "<contacts>\n";
    for (const Contact* contact : contacts) {
        bytes += "\t<contact";
        for (const ContactText& text : kContactTexts)
            appendAttribute(bytes, text.field, contact->*text.member);
        // Written for every contact, though reading takes it back only for those with presence or
        // directory set.
        appendAttribute(bytes, "info", contact->info);
        bytes += " presence=\"";
        bytes += boolText8(contact->presence);
        bytes += "\" starred=\"";
        bytes += boolText8(contact->starred);
        bytes += "\" directory=\"";
        bytes += boolText8(contact->directory);
        bytes += "\" />\n";
    }
    bytes += "</contacts>\n";
    return bytes;
}

bool writeContactsFile(const QString& path, const std::vector<const Contact*>& contacts,
                       FileReplacement::Access access) {
    const QFileInfo info(path);
    // An existing file that is not writable is refused before replaceFile is called; a path with
    // no file yet goes ahead.
    if (info.exists() && !info.isWritable())
        return false;
    return replaceFile(path, contactsXml(contacts), access);
}

} // namespace tallux
