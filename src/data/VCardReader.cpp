// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/VCardReader.h"

#include "app/Translate.h"
#include "data/VCardLines.h"
#include "data/VCardText.h"

#include <QFile>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace tallux {

namespace {

// PREF runs from 1, the most preferred, to 100; a value without one comes
// after every value with one.
constexpr int kMostPreferred = 1;
constexpr int kLeastPreferred = 100;
// 101, so that a value marked PREF=100 still goes before an unmarked one.
constexpr int kNoPreference = kLeastPreferred + 1;

enum class NumberKind { Other, Work, Mobile, Home };
// The kinds serve as indexes into an array of this size in Card::record, so it must grow with the
// enum.
constexpr int kNumberKinds = 4;

struct CardNumber {
    QString number;
    NumberKind kind;
    int preference;
};

// Of several values, the one with the lowest preference, the first of equals.
struct PreferredValue {
    QStringList components;
    // 102, one above "no preference": the first value offered is taken even without a PREF,
    // because 101 < 102, and given() then becomes true.
    int preference = kNoPreference + 1;

    bool given() const { return preference <= kNoPreference; }
    void offer(QStringList candidate, int candidatePreference) {
        // Strictly less, so that the earlier of two equals stays.
        if (candidatePreference < preference) {
            components = std::move(candidate);
            preference = candidatePreference;
        }
    }
    // An index past the end gives an empty string, so a value with too few components does no
    // harm.
    QString component(qsizetype n) const { return components.value(n); }
};

// The value's text: quoted-printable decoded, in its character set, still
// escaped.
QString valueText(const VCardProperty& property) {
    const bool quotedPrintable = property.isQuotedPrintable();
    // The bytes are restored before the character set is applied, because one character may be
    // spread over several "=XX" groups.
    const QByteArray bytes =
        quotedPrintable ? decodeQuotedPrintable(property.value) : property.value;
    const QByteArrayList charsets = property.values("CHARSET");
    QString text = decodeVCardCharset(bytes, charsets.isEmpty() ? QByteArray() : charsets.front());
    if (quotedPrintable) {
        // Encoded line breaks are CR LF; the contact's texts break with LF.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // The pairs must be replaced first; a lone CR rule run before them would turn each CR LF
        // into two line breaks.
        text.replace(u'\r', u'\n');
    }
    return text;
}

int preferenceOf(const VCardProperty& property) {
    int preference = kNoPreference;
    for (const QByteArray& value : property.values("PREF")) {
        bool number = false;
        const int given = value.toInt(&number);
        // Values that are no number or below 1 are passed over, and larger ones count as 100: for
        // PREF=150 the least of 101, 150 and 100 is taken.
        if (number && given >= kMostPreferred)
            preference = std::min({preference, given, kLeastPreferred});
    }
    // The older way to mark a preferred value, which outranks any PREF number but 1.
    if (property.values("TYPE").contains("pref"))
        preference = kMostPreferred;
    return preference;
}

// Nothing for numbers that no one answers: fax machines, modems, pagers.
std::optional<NumberKind> numberKind(const QByteArrayList& types) {
    auto has = [&types](const char* type) {
        return types.contains(QByteArray(type));
    };
    // Tested first, so that a number marked both "work" and "cell" is a mobile one.
    if (has("cell"))
        return NumberKind::Mobile;
    // A line for fax and voice alike is kept, since someone may answer it.
    if ((has("fax") || has("modem") || has("pager")) && !has("voice"))
        return std::nullopt;
    if (has("work"))
        return NumberKind::Work;
    if (has("home"))
        return NumberKind::Home;
    return NumberKind::Other;
}

QString numberOf(const VCardProperty& property, bool version21) {
    const QString text = valueText(property);
    const bool uri = property.values("VALUE").contains("uri");
    // A URI does not use the backslash escapes of text values, so it is taken as it is.
    QString number = (uri ? text : unescapeVCardText(text, version21)).trimmed();
    if (number.startsWith(u"tel:", Qt::CaseInsensitive)) {
        number = number.sliced(4);
        // What is dialled is the number; parameters such as ";ext=" are not.
        if (const qsizetype parameters = number.indexOf(u';'); parameters >= 0)
            number.truncate(parameters);
        // Decoded after the parameters are cut, so that an encoded semicolon is not taken for
        // their start. "tel:+1-555-0100;ext=12" gives "+1-555-0100".
        number = QUrl::fromPercentEncoding(number.toUtf8()).trimmed();
    }
    return number;
}

QString joinedNonEmpty(const QStringList& parts, const QString& separator) {
    // Empty parts leave no stray separators: "Acme", "" and "Sales" give "Acme, Sales".
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(separator);
}

// One card's properties as they come, then its record.
class Card {
public:
    void take(const VCardProperty& property);
    bool isVersion21() const { return m_version21; }
    ContactWithFields record() const;

private:
    bool m_version21 = false;
    // An optional tells a property that was absent from one that was present but empty; record()
    // supplies a field only for the latter.
    std::optional<QString> m_name;
    std::optional<QStringList> m_names;
    std::optional<QString> m_organization;
    std::optional<QString> m_note;
    std::vector<CardNumber> m_numbers;
    PreferredValue m_email;
    PreferredValue m_address;
};

void Card::take(const VCardProperty& property) {
    const QByteArray& name = property.name;
    if (name == "VERSION") {
        // Decides how the properties after it are unescaped. Those that come before it are read by
        // the rules of later versions.
        m_version21 = valueText(property).trimmed() == u"2.1";
        return;
    }
    // Photos, sounds and keys.
    if (property.isBase64())
        return;
    if (name == "TEL") {
        const std::optional<NumberKind> kind = numberKind(property.values("TYPE"));
        QString number = numberOf(property, m_version21);
        // Numbers are kept in the order of the card, which settles ties in record().
        if (kind && !number.isEmpty())
            m_numbers.push_back({std::move(number), *kind, preferenceOf(property)});
    } else if (name == "FN") {
        // The first FN wins; N and ORG below follow the same rule.
        if (!m_name)
            m_name = unescapeVCardText(valueText(property), m_version21);
    } else if (name == "N") {
        if (!m_names)
            m_names = vCardComponents(valueText(property), m_version21);
    } else if (name == "EMAIL") {
        const QString email = unescapeVCardText(valueText(property), m_version21).trimmed();
        // An empty address is not offered, or one with a good preference would displace a real
        // one.
        if (!email.isEmpty())
            m_email.offer({email}, preferenceOf(property));
    } else if (name == "ADR") {
        m_address.offer(vCardComponents(valueText(property), m_version21), preferenceOf(property));
    } else if (name == "ORG") {
        if (!m_organization)
            m_organization = joinedNonEmpty(vCardComponents(valueText(property), m_version21),
                                            QStringLiteral(", "));
    } else if (name == "NOTE") {
        const QString note = unescapeVCardText(valueText(property), m_version21);
        // Several notes are all kept, one below the other.
        m_note = m_note ? *m_note + u'\n' + note : note;
    }
}

ContactWithFields Card::record() const {
    ContactWithFields record;
    // Each value is entered together with its field name, so fieldNames lists just what the card
    // gave. Member and name must be kept in step.
    auto supply = [&record](QString Contact::*member, const QString& value, const char* field) {
        record.*member = value;
        record.fieldNames.append(QLatin1String(field));
    };
    if (m_name)
        supply(&Contact::name, *m_name, "name");
    if (m_names) {
        // The family name comes first in N: "Doe;John" gives the first name "John" from component
        // 1.
        supply(&Contact::firstname, m_names->value(1), "firstname");
        supply(&Contact::lastname, m_names->value(0), "lastname");
    }
    if (!m_numbers.empty()) {
        // The main number has the lowest preference, the first of equals. It is not marked as
        // placed, so it also fills the field of its own kind below.
        size_t main = 0;
        for (size_t n = 1; n < m_numbers.size(); ++n)
            if (m_numbers[n].preference < m_numbers[main].preference)
                main = n;
        supply(&Contact::number, m_numbers[main].number, "number");
        // The first number of each kind fills its field; other numbers but
        // the main one then take the phone field when no work number did.
        std::vector<bool> placed(m_numbers.size(), false);
        bool filled[kNumberKinds] = {};
        for (size_t n = 0; n < m_numbers.size(); ++n) {
            const NumberKind kind = m_numbers[n].kind;
            const int slot = int(kind);
            // Unmarked numbers and second ones of a kind are left for the loop below.
            if (kind == NumberKind::Other || filled[slot])
                continue;
            filled[slot] = placed[n] = true;
            if (kind == NumberKind::Work)
                supply(&Contact::phone, m_numbers[n].number, "phone");
            else if (kind == NumberKind::Mobile)
                supply(&Contact::mobile, m_numbers[n].number, "mobile");
            else
                supply(&Contact::homephone, m_numbers[n].number, "homephone");
        }
        // With a main mobile number A and unmarked numbers B and C, number and mobile are A and
        // phone is B. The phone field is then filled, which ends the loop, and C is left out.
        for (size_t n = 0; n < m_numbers.size() && !filled[int(NumberKind::Work)]; ++n) {
            if (placed[n] || n == main)
                continue;
            filled[int(NumberKind::Work)] = true;
            supply(&Contact::phone, m_numbers[n].number, "phone");
        }
    }
    if (m_email.given())
        supply(&Contact::email, m_email.component(0), "email");
    if (m_address.given()) {
        // Post office box, extended address, street, locality, region, code, country.
        supply(&Contact::address,
               joinedNonEmpty(m_address.components.mid(0, 3), QStringLiteral(", ")), "address");
        // ";;12 Main St;Town" gives the address "12 Main St" and the city "Town"; the state and
        // the code are supplied as empty.
        supply(&Contact::city, m_address.component(3), "city");
        supply(&Contact::state, m_address.component(4), "state");
        supply(&Contact::zip, m_address.component(5), "zip");
    }
    if (m_organization)
        supply(&Contact::organization, *m_organization, "organization");
    if (m_note)
        supply(&Contact::comment, *m_note, "comment");
    return record;
}

bool namesVCard(const QByteArray& value) {
    return value.trimmed().compare("VCARD", Qt::CaseInsensitive) == 0;
}

// The bytes as UTF-8 without byte-order mark; UTF-16 with a mark is
// converted.
QByteArray utf8Bytes(QByteArrayView bytes) {
    // Left in place, the mark would become part of the first property name, and the first BEGIN
    // would not be recognized.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.sliced(3).toByteArray();
    for (const auto& [mark, encoding] :
         {std::pair{QByteArrayView("\xFF\xFE"), QStringDecoder::Utf16LE},
          std::pair{QByteArrayView("\xFE\xFF"), QStringDecoder::Utf16BE}}) {
        if (bytes.startsWith(mark)) {
            // The line reader looks for single-byte breaks and colons, so two-byte text has to be
            // converted before it.
            QStringDecoder decoder(encoding);
            return QString(decoder(bytes.sliced(2))).toUtf8();
        }
    }
    return bytes.toByteArray();
}

} // namespace

ContactsCsv parseContactsVCard(QByteArrayView bytes) {
    ContactsCsv result;
    // `lines` only views these bytes, so they must live as long as it does.
    const QByteArray text = utf8Bytes(bytes);
    VCardLineReader lines(text);
    QByteArray line;
    VCardProperty property;
    std::optional<Card> card;
    // How many cards are open, one inside another. END is looked at only when this is above 0, so
    // it does not go negative.
    int depth = 0;
    bool anyCard = false;
    auto finish = [&result, &card] {
        ContactWithFields record = card->record();
        // normalizeContact has the last word on whether the record is kept.
        if (normalizeContact(record))
            result.records.push_back(std::move(record));
        card.reset();
    };
    while (lines.next(line)) {
        if (!parseVCardProperty(line, property))
            continue;
        if (property.name == "BEGIN" && namesVCard(property.value)) {
            // Only an outer BEGIN starts a record. One inside a card raises the depth, and its
            // properties are passed over until its END, so they do not mix with the outer contact.
            if (depth++ == 0) {
                card.emplace();
                // The former card may have been of version 2.1; each card starts with the later
                // rule until its own VERSION.
                lines.setKeepsFoldSpace(false);
                anyCard = true;
            }
        } else if (depth == 0) {
            continue;
        } else if (property.name == "END" && namesVCard(property.value)) {
            if (--depth == 0)
                finish();
        } else if (depth == 1) {
            card->take(property);
            // Set before the next line is read, because the reader unfolds as it goes.
            if (property.name == "VERSION")
                lines.setKeepsFoldSpace(card->isVersion21());
        }
    }
    // A card cut off before its END still gives a record from what was read.
    if (card)
        finish();
    // Cards that were found but not kept are no error; the list of records is then just empty.
    if (!anyCard)
        result.error = translate(QStringLiteral("The received data cannot be recognized"));
    return result;
}

ContactsCsv readContactsVCard(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, translate(QStringLiteral("Cannot open file"))};
    const QByteArray bytes = file.readAll();
    // readAll() does not tell a read error from the end of the file. Without this test the first
    // part of a file would pass for the whole.
    if (file.error() != QFileDevice::NoError)
        return {{}, translate(QStringLiteral("Cannot open file"))};
    return parseContactsVCard(bytes);
}

} // namespace tallux
