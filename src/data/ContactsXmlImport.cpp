// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/ContactsXmlImport.h"

#include "app/BoolText.h"
#include "app/Translate.h"

#include <QFile>

#include <pugixml.hpp>

#include <string_view>

namespace tallux {

// Turns an XML contact list into normalized records, each naming the fields it may overwrite in a
// later merge. A file that cannot be opened or parsed, or has another root, yields a translated
// error and no records. Field names are gathered once for the fields every record sets, then
// extended per record for the later texts it actually carries.
ContactsCsv readContactsXml(const QString& path) {
    ContactsCsv result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = translate(QStringLiteral("Cannot open file"));
        return result;
    }
    const QByteArray bytes = file.readAll();
    pugi::xml_document document;
    const bool parsed = document.load_buffer(bytes.constData(), size_t(bytes.size()),
                                             pugi::parse_default, pugi::encoding_utf8);
    const pugi::xml_node root = document.document_element();
    if (!parsed || std::string_view(root.name()) != "contacts") {
        result.error = translate(QStringLiteral("The received data cannot be recognized"));
        return result;
    }
    // These fields count as given even when the attribute is absent, so a merge then empties the
    // text or turns the flag off.
    QStringList everyField;
    for (size_t n = 0; n < kFirstLaterText; ++n)
        everyField << QLatin1String(kContactTexts[n].field);
    everyField << QStringLiteral("info") << QStringLiteral("presence") << QStringLiteral("starred")
               << QStringLiteral("directory");
    for (const pugi::xml_node element : root.children("contact")) {
        ContactWithFields record;
        record.fieldNames = everyField;
        for (size_t n = 0; n < kContactTexts.size(); ++n) {
            const ContactText& text = kContactTexts[n];
            // A missing attribute gives an empty handle whose value is "", so no check is needed
            // before reading it.
            const pugi::xml_attribute attribute = element.attribute(text.field);
            record.*text.member = QString::fromUtf8(attribute.value());
            // An export of an older version leaves the texts it did not know alone.
            if (n >= kFirstLaterText && attribute)
                record.fieldNames << QLatin1String(text.field);
        }
        record.info = QString::fromUtf8(element.attribute("info").value());
        record.presence = isTrueText(QString::fromUtf8(element.attribute("presence").value()));
        record.starred = isTrueText(QString::fromUtf8(element.attribute("starred").value()));
        record.directory = isTrueText(QString::fromUtf8(element.attribute("directory").value()));
        // A record that cannot be normalized is left out without an error, and the rest are still
        // read.
        if (normalizeContact(record))
            result.records.push_back(std::move(record));
    }
    return result;
}

} // namespace tallux
