// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/DirectoryAnswer.h"

#include "app/SettingsStore.h"
#include "data/ContactsExchange.h"
#include "data/CsvFile.h"

#include <QDir>
#include <QTemporaryFile>
#include <QUrl>

#include <json/json.h>
#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>

namespace tallux {

namespace {

// Both refresh limits are in seconds and bound what cacheControlRefresh() returns.
constexpr int kMinRefresh = 60;
constexpr int kMaxRefresh = 86400;
// The longest retry delay equals the longest refresh, in milliseconds: 86,400,000, which still
// fits an int.
constexpr int kMaxRetryMs = kMaxRefresh * 1000;
constexpr int kMaxAccountValues = 3;

// The JSON item members that fill a text of the same name.
constexpr const char* kJsonTexts[] = {"name",    "firstname", "lastname", "phone", "mobile",
                                      "email",   "address",   "city",     "state", "zip",
                                      "comment", "id",        "info"};

// Gives a pointer into `contact`, or null for a name that is no text field. Only
// readContactsRoot() passes names taken from the answer and tests for null; the other readers
// dereference the result at once, so the fixed names they use must be "info" or listed in
// kContactTexts.
QString* textField(Contact& contact, std::string_view field) {
    if (field == "info")
        return &contact.info;
    for (const ContactText& text : kContactTexts)
        if (field == text.field)
            return &(contact.*text.member);
    return nullptr;
}

// Marks the record as a directory contact and keeps it when it has a number.
void collect(DirectoryAnswer& answer, ContactWithFields&& record) {
    record.directory = true;
    if (normalizeContact(record))
        answer.contacts.push_back(std::move(record));
}

QString jsonText(const Json::Value& value) {
    return QString::fromStdString(value.asString());
}

// Thrown where a member of an unexpected kind is read as an array or object:
// the reading stops there.
struct WrongKind {};

// An absent member gives a null value, so callers test the kind they want and need no separate
// check for presence. The lookup adds nothing to `object`, and a found member is returned by
// reference into it.
const Json::Value& member(const Json::Value& object, const char* name) {
    if (!object.isObject())
        throw WrongKind{};
    // Returned by reference, so it has to outlive the call.
    static const Json::Value null;
    const Json::Value* found = object.find(name, name + std::char_traits<char>::length(name));
    return found ? *found : null;
}

// An item that is not an object throws WrongKind at its first member() call, which ends the whole
// list. Items before it are already in `answer`; those after it are not read.
void readJsonItems(DirectoryAnswer& answer, const Json::Value& items) {
    for (const Json::Value& item : items) {
        ContactWithFields record;
        for (const char* field : kJsonTexts) {
            const Json::Value& value = member(item, field);
            // A value of another kind leaves the text unset and its name out of fieldNames, so it
            // does not pass for a field given as empty.
            if (!value.isString())
                continue;
            *textField(record, field) = jsonText(value);
            record.fieldNames << QLatin1String(field);
        }
        // The first of these names that holds a string gives the number. An item with only "phone"
        // set to "12" therefore gets "12" both as phone and as number.
        for (const char* field : {"number", "phone", "telephone"}) {
            const Json::Value& value = member(item, field);
            if (value.isString()) {
                record.number = jsonText(value);
                record.fieldNames << QStringLiteral("number");
                break;
            }
        }
        const Json::Value& presence = member(item, "presence");
        // A flag counts only as an integral number, zero being false; a string such as "1" leaves
        // it unset and unnamed.
        if (presence.isIntegral()) {
            record.presence = presence.asLargestInt() != 0;
            record.fieldNames << QStringLiteral("presence");
        }
        const Json::Value& starred = member(item, "starred");
        if (starred.isIntegral()) {
            record.starred = starred.asLargestInt() != 0;
            record.fieldNames << QStringLiteral("starred");
        }
        collect(answer, std::move(record));
    }
}

// Entries lacking a string number or a string status are skipped, but one that is not an object
// ends the reading through WrongKind.
void readJsonPresence(DirectoryAnswer& answer, const Json::Value& list) {
    for (const Json::Value& entry : list) {
        const Json::Value& number = member(entry, "number");
        const Json::Value& status = member(entry, "status");
        if (!number.isString() || !status.isString())
            continue;
        DirectoryPresence presence;
        presence.number = jsonText(number);
        presence.image = directoryPresenceImage(jsonText(status), &presence.ringing);
        if (const Json::Value& info = member(entry, "info"); info.isString())
            presence.info = jsonText(info);
        answer.presence.push_back(std::move(presence));
    }
}

// Out-of-range values are held at the limits of int instead of wrapping: 3000000000 becomes
// 2147483647. Anything not integral gives `fallback`.
int integerOf(const Json::Value& value, int fallback) {
    if (!value.isIntegral())
        return fallback;
    const Json::LargestInt number = value.asLargestInt();
    return number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : int(number);
}

// Only the exact text "1" is true; "true" or a "1" with spaces around it is false.
bool isTrueText8(const pugi::char_t* text) {
    return std::string_view(text) == "1";
}

QString xmlText(const pugi::char_t* text) {
    return QString::fromUtf8(text);
}

// Refresh and silent are written only when the root has the attribute, so the values already in
// `answer` otherwise stay.
void readContactsRoot(DirectoryAnswer& answer, const pugi::xml_node& root) {
    if (const pugi::xml_attribute refresh = root.attribute("refresh"))
        answer.refresh = parseProfileInt(xmlText(refresh.value()));
    if (const pugi::xml_attribute silent = root.attribute("silent"))
        answer.silent = parseProfileInt(xmlText(silent.value()));
    for (const pugi::xml_node element : root.children("contact")) {
        ContactWithFields record;
        // Going through the attributes present, not a fixed list, keeps fieldNames to what the
        // element gave.
        for (const pugi::xml_attribute attribute : element.attributes()) {
            const std::string_view name = attribute.name();
            if (name == "presence" || name == "starred") {
                (name == "presence" ? record.presence : record.starred) =
                    isTrueText8(attribute.value());
            } else if (QString* text = textField(record, name)) {
                *text = xmlText(attribute.value());
            } else {
                continue;
            }
            const QString field = QString::fromUtf8(name.data(), qsizetype(name.size()));
            // A repeated attribute overwrites the earlier value but is named once.
            if (!record.fieldNames.contains(field))
                record.fieldNames << field;
        }
        collect(answer, std::move(record));
    }
}

void readPhoneBookRoot(DirectoryAnswer& answer, const pugi::xml_node& root) {
    struct Attribute {
        const char* name;
        const char* field;
    };
    // Each phone attribute has a fixed target: with Phone1 missing, Phone2 still fills "phone" and
    // does not move up to "number".
    constexpr Attribute kUnitAttributes[] = {
        {"Name", "name"}, {"Phone1", "number"}, {"Phone2", "phone"}, {"Phone3", "mobile"}};
    for (const pugi::xml_node menu : root.children("Menu")) {
        for (const pugi::xml_node unit : menu.children("Unit")) {
            ContactWithFields record;
            for (const Attribute& attribute : kUnitAttributes) {
                const pugi::xml_attribute value = unit.attribute(attribute.name);
                if (!value)
                    continue;
                *textField(record, attribute.field) = xmlText(value.value());
                record.fieldNames << QLatin1String(attribute.field);
            }
            collect(answer, std::move(record));
        }
    }
}

// Serves every root name without a reader of its own. Text and comment nodes among the children
// have an empty name and are passed over by the kind test.
void readEntriesRoot(DirectoryAnswer& answer, const pugi::xml_node& root) {
    for (const pugi::xml_node entry : root.children()) {
        const std::string_view kind = entry.name();
        if (kind != "entry" && kind != "DirectoryEntry")
            continue;
        ContactWithFields record;
        // The telephone children fill the number, then the phone, then the mobile.
        constexpr const char* kPhones[] = {"number", "phone", "mobile"};
        size_t phones = 0;
        for (const pugi::xml_node child : entry.children()) {
            const std::string_view name = child.name();
            const char* field = nullptr;
            if (name == "extension" || name == "Telephone") {
                // Tested before the index moves on, so a fourth telephone child is ignored and
                // never reads past kPhones. An empty telephone child still uses up a place: after
                // it, the next one fills "phone".
                if (phones == std::size(kPhones))
                    continue;
                field = kPhones[phones++];
            } else if (name == "name" || name == "Name") {
                field = "name";
            } else if (name == "info") {
                field = "info";
            } else if (name == "presence" || name == "starred") {
                (name == "presence" ? record.presence : record.starred) =
                    isTrueText8(child.text().get());
                field = name == "presence" ? "presence" : "starred";
                if (!record.fieldNames.contains(QLatin1String(field)))
                    record.fieldNames << QLatin1String(field);
                // The flag is stored already; going on would ask textField() for a name that is
                // not a text.
                continue;
            } else {
                continue;
            }
            *textField(record, field) = xmlText(child.text().get());
            if (!record.fieldNames.contains(QLatin1String(field)))
                record.fieldNames << QLatin1String(field);
        }
        collect(answer, std::move(record));
    }
}

} // namespace

// `validJson` tells only whether the body parsed as JSON. It can be true while the answer is not
// recognized, as for a bare number or an empty object.
DirectoryAnswer parseDirectoryJson(const QByteArray& body, bool* validJson) {
    DirectoryAnswer answer;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Without this, a body that merely begins with a JSON value would pass as JSON and never reach
    // the XML reader.
    builder["failIfExtra"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    bool valid = false;
    try {
        valid = reader->parse(body.constData(), body.constData() + body.size(), &root, &errors);
    } catch (const Json::Exception&) {
        // The reader throws instead of failing past its nesting limit; an
        // answer nested that deep is no directory.
    }
    if (validJson)
        *validJson = valid;
    if (!valid)
        return answer;
    try {
        if (root.isNull()) {
            answer.recognized = true;
        } else if (root.isArray()) {
            // Set before the items are read, so that an exception halfway still leaves a
            // recognized answer with the contacts gathered so far.
            answer.recognized = true;
            readJsonItems(answer, root);
        } else if (root.isObject()) {
            answer.refresh = integerOf(member(root, "refresh"), answer.refresh);
            if (const Json::Value& silent = member(root, "silent"); silent.isIntegral())
                answer.silent = integerOf(silent, 0);
            const Json::Value& items = member(root, "items");
            // member() gives null for both an absent "items" and an explicit null, and isMember()
            // separates them: {"items": null} is a recognized empty directory, {} is not
            // recognized.
            if (items.isArray() || items.isNull())
                answer.recognized = root.isMember("items");
            if (items.isArray())
                readJsonItems(answer, items);
            // Presence is read even when "items" is absent, but not after a wrong item has thrown.
            const Json::Value& presence = member(root, "presence");
            if (presence.isArray())
                readJsonPresence(answer, presence);
        }
    } catch (const WrongKind&) {
        // What was gathered until here is used.
    } catch (const Json::Exception&) {
    }
    return answer;
}

DirectoryAnswer parseDirectoryXml(const QByteArray& body) {
    DirectoryAnswer answer;
    pugi::xml_document document;
    if (!document.load_buffer(body.constData(), size_t(body.size()), pugi::parse_default,
                              pugi::encoding_utf8))
        return answer;
    const pugi::xml_node root = document.document_element();
    if (!root)
        return answer;
    // Any root element counts as recognized, so well-formed XML of another kind gives a recognized
    // answer without contacts.
    answer.recognized = true;
    const std::string_view name = root.name();
    if (name == "contacts")
        readContactsRoot(answer, root);
    else if (name == "YealinkIPPhoneBook")
        readPhoneBookRoot(answer, root);
    else
        readEntriesRoot(answer, root);
    return answer;
}

// Valid JSON settles the matter even when it is not recognized as a directory; only a body that
// fails to parse as JSON is tried as XML.
DirectoryAnswer parseDirectoryBody(const QByteArray& body) {
    bool validJson = false;
    DirectoryAnswer answer = parseDirectoryJson(body, &validJson);
    if (validJson)
        return answer;
    return parseDirectoryXml(body);
}

DirectoryAnswer parseDirectoryCsv(const QByteArray& body) {
    DirectoryAnswer answer;
    // readContactsCsv() takes a path, so the body goes through a temporary file. `file` must live
    // until the reading is done, because its destructor removes the file; close() leaves it in
    // place.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/csvXXXXXX"));
    if (!file.open() || file.write(body) != body.size() || !file.flush())
        return answer;
    file.close();
    ContactsCsv csv = readContactsCsv(file.fileName(), false);
    if (!csv.error.isEmpty())
        return answer;
    answer.recognized = true;
    answer.contacts = std::move(csv.records);
    return answer;
}

bool isCsvAnswer(const QString& headers) {
    // Over HTTP/2 header names come in lower case: the name is compared
    // without regard to case.
    for (QStringView line : QStringView(headers).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0 &&
            line.first(colon).trimmed().compare(u"Content-Type", Qt::CaseInsensitive) == 0 &&
            line.sliced(colon + 1).trimmed().startsWith(u"text/csv"))
            return true;
    }
    return false;
}

// "ring" and "phone" share one image, so `ringing` is what tells them apart. When given, it is
// written for every status, which clears an old true.
int directoryPresenceImage(const QString& status, bool* ringing) {
    if (ringing)
        *ringing = status == u"ring";
    if (status == u"offline")
        return kPresenceOffline;
    if (status == u"online")
        return kPresenceOnline;
    if (status == u"away")
        return kPresenceAway;
    if (status == u"busy")
        return kPresenceBusy;
    if (status == u"ring" || status == u"phone")
        return kPresenceOnThePhone;
    return kPresenceUnknown;
}

int cacheControlRefresh(const QString& headers) {
    const QString text = headers.toLower();
    // The leading line break ties the match to the start of a header line, so the same words
    // inside another header's value do not count.
    const qsizetype header = text.indexOf(QStringLiteral("\r\ncache-control:"));
    if (header < 0)
        return -1;
    // Starting two characters on skips the line break that belongs to the match itself.
    const qsizetype end = text.indexOf(QStringLiteral("\r\n"), header + 2);
    const QStringView line = QStringView(text).mid(header, end < 0 ? -1 : end - header);
    const qsizetype maxAge = line.indexOf(QStringLiteral("max-age="));
    if (maxAge < 0)
        return -1;
    const int seconds = parseProfileInt(line.mid(maxAge + 8));
    if (seconds <= 0)
        return -1;
    // A max-age of 30 becomes 60 and one of 100000 becomes 86400, while zero or less has already
    // returned -1 as no usable value.
    return std::clamp(seconds, kMinRefresh, kMaxRefresh);
}

// Fills user, password and server, in that order, into the address and appends the sequence
// number. With no expandPlaceholders, "dir/%s?k=%20", user "a b" and sequence 5 give
// "dir/a%20b?k=%20&sequence=5".
QString directoryAddress(const QString& usersDirectory, const QString& user,
                         const QString& password, const QString& server, int sequence,
                         const std::function<QString(const QString&)>& expandPlaceholders) {
    QString text = usersDirectory;
    text.replace(u'%', u'*');
    // Every "*s" (once "%s") takes an account value; other stars become "%".
    auto encoded = [](const QString& value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    const QString values[kMaxAccountValues] = {encoded(user), encoded(password), encoded(server)};
    QString address;
    int filled = 0;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QStringLiteral("*s")); at >= 0;
         at = text.indexOf(QStringLiteral("*s"), from)) {
        // Stars are turned back only in the pieces between values, so the inserted text is neither
        // altered nor searched for "*s".
        address += text.mid(from, at - from).replace(u'*', u'%');
        // A fourth and later "*s" has no value left and goes back to "%s".
        address += filled < kMaxAccountValues ? values[filled] : QStringLiteral("%s");
        ++filled;
        from = at + 2;
    }
    address += text.mid(from).replace(u'*', u'%');
    if (expandPlaceholders)
        address = expandPlaceholders(address);
    // Decided after the expansion, which may itself bring in a question mark.
    address += address.contains(u'?') ? u'&' : u'?';
    return address + QStringLiteral("sequence=") + QString::number(sequence);
}

int directoryRetryDelayMs(int failures) {
    if (failures <= 0)
        return 0;
    // The delay grows with the cube of the failures: 10 s, 80 s, 270 s, up to 80,000 s at 20; from
    // 21 on (92,610 s) the one-day limit applies. The product is taken in 64 bits because it
    // passes the range of int at 60 failures.
    const qint64 delay = qint64(failures) * failures * failures * 10000;
    return delay > kMaxRetryMs ? kMaxRetryMs : int(delay);
}

} // namespace tallux
