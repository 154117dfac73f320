// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/ContactsStore.h"

#include "app/BoolText.h"

#include "app/Address.h"
#include "app/ProfileFile.h"
#include "app/Translate.h"
#include "data/ContactsFile.h"
#include "data/DamagedFile.h"
#include "data/Database.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <SQLiteCpp/Database.h>

#include <algorithm>

namespace tallux {

namespace {

// Keeps the contacts in memory, loads them from Contacts.xml or the older settings section, and
// writes them back. Single additions and bulk merges share one field merge, which also moves
// presence subscriptions along with a contact's number and flag. The list and presence hooks are
// optional and are told of changes as they happen. Saving takes its order from the list's rows, so
// the filter is cleared first, or hidden contacts would be missing from the file. Caller look-ups
// use cached dialled forms, keyed by contact pointer.
ContactsStore* g_contactsStore = nullptr;

// Field bits in stored order: the texts of kContactTexts, then these.
enum : int {
    // Flag bits follow directly after the text bits, and kFlagFields is indexed by bit minus
    // kInfoBit, so both lists must keep the same order.
    kInfoBit = int(kContactTexts.size()),
    kPresenceBit,
    kStarredBit,
    kDirectoryBit,
};
static_assert(kDirectoryBit < 32, "the field bits fit a quint32");
constexpr const char* kFlagFields[] = {"info", "presence", "starred", "directory"};

// No list means every field, while an empty list gives 0 and merges nothing. Names not in the
// table are ignored. Fields at bits 0 and 2 give the mask 1 + 4 = 5.
quint32 fieldMask(const QStringList* names) {
    if (!names)
        return ~0u;
    static const QHash<QString, int> bits = [] {
        QHash<QString, int> table;
        for (size_t bit = 0; bit < kContactTexts.size(); ++bit)
            table.insert(QLatin1String(kContactTexts[bit].field), int(bit));
        for (int bit = kInfoBit; bit <= kDirectoryBit; ++bit)
            table.insert(QLatin1String(kFlagFields[bit - kInfoBit]), bit);
        return table;
    }();
    quint32 mask = 0;
    for (const QString& name : *names)
        if (const auto bit = bits.constFind(name); bit != bits.cend())
            mask |= 1u << *bit;
    return mask;
}

} // namespace

ContactsStore::ContactsStore(const QString& dataDir, const QString& settingsFilePath)
    : m_dataDir(dataDir), m_settingsFilePath(settingsFilePath) {}

ContactsStore::~ContactsStore() {
    // Another store may have been installed since; its pointer must stay.
    if (g_contactsStore == this)
        g_contactsStore = nullptr;
}

QString ContactsStore::contactsFilePath() const {
    return m_dataDir + QStringLiteral("Contacts.xml");
}

// With a list attached, contacts hidden by its filter are not in the result, so callers that need
// every contact clear the filter first. The pointers stay owned by m_contacts.
std::vector<Contact*> ContactsStore::rows() const {
    if (m_list)
        return m_list->rows();
    std::vector<Contact*> all;
    all.reserve(m_contacts.size());
    for (const auto& contact : m_contacts)
        all.push_back(contact.get());
    return all;
}

QString ContactsStore::loadContacts() {
    m_contacts.clear();
    // The keys are pointers to the contacts just destroyed.
    m_dialled.clear();
    m_saveBlocked = false;
    QString notice;
    const QString path = contactsFilePath();
    ContactsFileContent content = readContactsFile(path);
    switch (content.status) {
    case ContactsFileContent::Read:
        // Neither saved nor checked for duplicates: contacts sharing a number stay separate, and
        // the file is not rewritten while it is being loaded. On this path addContact subscribes
        // no presence either.
        for (const Contact& contact : content.contacts)
            addContact(contact, false, true);
        break;
    case ContactsFileContent::Missing:
        migrateLegacyContacts();
        break;
    case ContactsFileContent::Unopenable:
        // Otherwise the next save could replace a file whose contacts were never loaded.
        m_saveBlocked = true;
        notice = translate(QStringLiteral("The contact list \"%1\" cannot be opened. Changes to "
                                          "contacts will not be saved."))
                     .arg(path);
        break;
    case ContactsFileContent::Unreadable:
        // Once the file is moved aside its path is free, so saving stays enabled. Only when the
        // move fails, shown by an empty name, is the file protected by blocking saves.
        if (const QString kept = moveAside(path); !kept.isEmpty()) {
            notice = translate(QStringLiteral("The contact list could not be read. It was kept as "
                                              "\"%1\" and a new contact list was started."))
                         .arg(QFileInfo(kept).fileName());
        } else {
            m_saveBlocked = true;
            notice = translate(QStringLiteral("The contact list \"%1\" could not be read. Changes "
                                              "to contacts will not be saved."))
                         .arg(path);
        }
        break;
    }
    // The additions above did not ask for a sort, so one sort covers them all.
    if (m_list)
        m_list->resort();
    m_database = openDatabase(m_dataDir + QStringLiteral("contacts.db"));
    return notice;
}

void ContactsStore::migrateLegacyContacts() {
    ProfileFile settings = ProfileFile::load(m_settingsFilePath);
    // Keys count up from 0, and the first empty value ends the list.
    for (int index = 0;; ++index) {
        const QString value = settings.read(u"Contacts", QString::number(index), {}, 255);
        if (value.isEmpty())
            break;
        Contact contact;
        // An entry without a semicolon is a bare number and doubles as the name.
        if (!value.contains(u';')) {
            contact.number = contact.name = value;
        } else {
            // A semicolon is present, so the split gives at least two parts and fields[1] exists.
            // The two flags may be absent and are then false.
            const QStringList fields = value.split(u';');
            contact.number = fields[0];
            contact.name = fields[1];
            contact.presence = fields.size() > 2 && isTrueText(fields[2]);
            contact.directory = fields.size() > 3 && isTrueText(fields[3]);
        }
        addContact(contact, false, true);
    }
    // The old list goes only once the new file holds it.
    if (saveContacts() && settings.hasSection(u"Contacts")) {
        settings.removeSection(u"Contacts");
        settings.save(m_settingsFilePath);
    }
}

// Rows come from the list when there is one, so the filter has to go before they are fetched. The
// order written is the order the next load adds the contacts in.
bool ContactsStore::saveContacts() {
    if (m_saveBlocked)
        return false;
    if (m_list)
        m_list->clearFilter();
    const std::vector<Contact*> order = rows();
    return writeContactsFile(contactsFilePath(),
                             std::vector<const Contact*>(order.begin(), order.end()),
                             FileReplacement::Access::OwnerOnly);
}

// Stores a copy with a neutral presence display, whatever icon or ringing flag the source carried.
// The returned reference stays valid while the vector grows, because each contact has its own
// allocation.
Contact& ContactsStore::append(const Contact& source) {
    auto contact = std::make_unique<Contact>(source);
    contact->ringing = false;
    contact->presenceImage = 7;
    m_contacts.push_back(std::move(contact));
    Contact& added = *m_contacts.back();
    if (m_list)
        m_list->contactAdded(added);
    return added;
}

// Without a presence module the same reset is done here. The image is checked before it is set to
// 7, since it tells whether info holds a status text or the contact's own.
void ContactsStore::dropPresence(Contact& contact) {
    if (m_presence) {
        m_presence->clearPresence(contact);
        return;
    }
    if (contact.presenceImage != 7)
        contact.info.clear();
    contact.presenceImage = 7;
    contact.ringing = false;
}

// Copies the fields whose bit is set and reports whether anything differed; saving is left to the
// caller. Bits 0 and 1 are name and number, so those two must stay first in kContactTexts.
bool ContactsStore::mergeFields(Contact& existing, const Contact& values, quint32 fields) {
    auto has = [fields](int bit) {
        return (fields >> bit & 1u) != 0;
    };
    bool changed = false;
    if (has(0) && existing.name != values.name) {
        existing.name = values.name;
        changed = true;
    }
    // Unsubscribing needs the old number, so it comes before the assignment. Changing 100 to 200
    // with presence on unsubscribes 100, resets the display, then subscribes 200.
    if (has(1) && existing.number != values.number) {
        const bool hadPresence = existing.presence;
        if (hadPresence) {
            existing.presence = false;
            if (m_presence)
                m_presence->unsubscribePresence(existing.number);
            dropPresence(existing);
        }
        existing.number = values.number;
        // Without the presence bit the contact keeps the setting it had. With the bit, the flag
        // now equals the incoming one, so the presence step further down does nothing and the
        // number is not subscribed twice.
        existing.presence = has(kPresenceBit) ? values.presence : hadPresence;
        if (existing.presence && m_presence)
            m_presence->subscribePresence(existing.number);
        changed = true;
    }
    for (size_t bit = 2; bit < kContactTexts.size(); ++bit) {
        QString Contact::*member = kContactTexts[bit].member;
        if (has(int(bit)) && existing.*member != values.*member) {
            existing.*member = values.*member;
            changed = true;
        }
    }
    // A presence status shown in info is not overwritten.
    if (has(kInfoBit) && (!existing.presence || existing.info.isEmpty()) &&
        existing.info != values.info) {
        existing.info = values.info;
        changed = true;
    }
    if (has(kStarredBit) && existing.starred != values.starred) {
        existing.starred = values.starred;
        changed = true;
    }
    // Reached with a difference only when the number stayed the same, so existing.number is right
    // for both calls.
    if (has(kPresenceBit) && existing.presence != values.presence) {
        existing.presence = values.presence;
        if (existing.presence) {
            if (m_presence)
                m_presence->subscribePresence(existing.number);
        } else {
            if (m_presence)
                m_presence->unsubscribePresence(existing.number);
            dropPresence(existing);
        }
        changed = true;
    }
    // One row update covers all the fields taken over.
    if (changed && m_list)
        m_list->contactChanged(existing);
    return changed;
}

bool ContactsStore::addContact(const Contact& input, bool save, bool skipDuplicateCheck,
                               const QStringList* fieldNames, const QString& oldNumber,
                               bool resort) {
    // Works on a normalized copy; when normalizing refuses the contact, nothing is stored or
    // merged.
    Contact contact = input;
    if (!normalizeContact(contact))
        return false;
    // Has to come before the walk over rows() below, or a duplicate hidden by the filter would be
    // missed and added a second time.
    if (save && m_list)
        m_list->clearFilter();
    if (!skipDuplicateCheck) {
        // An edit that changes the number passes the old one. With oldNumber 100 and a contact
        // numbered 200, the contact stored under 100 is found and becomes 200; searching for 200
        // would add another contact instead.
        const QString key = oldNumber.isEmpty() ? contact.number : oldNumber;
        const quint32 fields = fieldMask(fieldNames);
        bool matched = false;
        bool changed = false;
        for (Contact* row : rows()) {
            if (row->number != key)
                continue;
            matched = true;
            // The merge stands on the left of the || so that it runs for every matching row, even
            // after one has changed.
            changed = mergeFields(*row, contact, fields) || changed;
        }
        // A match counts as success even when nothing differed; the file is then not written.
        if (matched) {
            if (changed && save)
                saveContacts();
            if (resort && m_list)
                m_list->resort();
            return true;
        }
    }
    const Contact& added = append(contact);
    if (!skipDuplicateCheck && added.presence && m_presence)
        m_presence->subscribePresence(added.number);
    if (save)
        saveContacts();
    if (resort && m_list)
        m_list->resort();
    return true;
}

// Records are stored as given, so the caller must have normalized them. Several records may hit
// one row and one record several rows.
void ContactsStore::mergeContacts(std::vector<ContactWithFields>& records,
                                  bool removeMissingDirectory) {
    if (m_list)
        m_list->clearFilter();

    // Records by number and name, each key chaining its records in list order,
    // so that every row finds its records without walking the whole list.
    using Key = std::pair<QString, QString>;
    QHash<Key, int> first;
    first.reserve(qsizetype(records.size()));
    std::vector<int> next(records.size(), -1);
    // Walking backwards and putting each record at the head leaves every chain in ascending order.
    // If records 0 and 2 share a key, 2 goes in first, then next[0] = 2 and the head is 0. Rows
    // thus take record 0 before record 2, and the later one wins where they differ.
    for (int i = int(records.size()) - 1; i >= 0; --i) {
        const Key key(records[i].number, records[i].name);
        if (const auto slot = first.find(key); slot != first.end()) {
            next[i] = *slot;
            *slot = i;
        } else {
            first.insert(key, i);
        }
    }

    bool changed = false;
    const std::vector<Contact*> order = rows();
    QSet<const Contact*> unmatchedDirectory;
    for (Contact* row : order) {
        bool matched = false;
        // A merge never changes number or name here: the two are already equal.
        const auto found = first.constFind(Key(row->number, row->name));
        for (int i = found == first.cend() ? -1 : *found; i >= 0; i = next[i]) {
            ContactWithFields& record = records[i];
            record.matched = true;
            matched = true;
            changed = mergeFields(*row, record, fieldMask(&record.fieldNames)) || changed;
        }
        if (!matched && row->directory)
            unmatchedDirectory.insert(row);
    }

    if (removeMissingDirectory && !unmatchedDirectory.isEmpty()) {
        // Presence and row are dealt with while the contact still exists, since both hooks receive
        // a reference to it. After the erase below, the removed entries of order are dangling and
        // must not be followed.
        for (Contact* row : order) {
            if (!unmatchedDirectory.contains(row))
                continue;
            if (row->presence) {
                row->presence = false;
                if (m_presence)
                    m_presence->unsubscribePresence(row->number);
                dropPresence(*row);
            }
            if (m_list)
                m_list->contactRemoved(*row);
        }
        std::erase_if(m_contacts, [&](const std::unique_ptr<Contact>& contact) {
            return unmatchedDirectory.contains(contact.get());
        });
        // These pointers are dangling by now and serve only as keys.
        for (const Contact* removed : unmatchedDirectory)
            forgetContact(removed);
        changed = true;
    }

    // Two unmatched records with the same key both become contacts, as they are not compared with
    // each other.
    for (ContactWithFields& record : records) {
        if (record.matched)
            continue;
        const Contact& added = append(record);
        if (added.presence && m_presence)
            m_presence->subscribePresence(added.number);
        changed = true;
    }
    // One write at the end covers the whole merge, and none happens if nothing differed.
    if (changed)
        saveContacts();
}

void ContactsStore::deleteContact(Contact* contact) {
    if (!contact)
        return;
    // Unsubscribing reads the number, so it has to happen before the contact is destroyed.
    if (contact->presence) {
        contact->presence = false;
        if (m_presence)
            m_presence->unsubscribePresence(contact->number);
        dropPresence(*contact);
    }
    // Removes the cache entry before its key becomes a dangling pointer.
    forgetContact(contact);
    std::erase_if(m_contacts, [contact](const std::unique_ptr<Contact>& stored) {
        return stored.get() == contact;
    });
}

void ContactsStore::forgetContact(const Contact* contact) {
    m_dialled.remove(contact);
}

// The text is a plain number in the first mode and a full address in the second, made the same way
// as in contactPresenceAddress.
Contact* ContactsStore::findContactByNumber(const QString& text, bool presenceOnly) const {
    for (const auto& contact : m_contacts) {
        if (!presenceOnly) {
            if (contact->number == text)
                return contact.get();
        } else if (contact->presence && prepareCall(contact->number, true).uri == text) {
            return contact.get();
        }
    }
    return nullptr;
}

// The first request inserts an empty entry, and the made flag tells that apart from a contact
// whose number is empty. Comparing the number catches edits, so nobody has to clear the cache when
// a contact is renumbered.
QString ContactsStore::dialledForm(const Contact& contact) const {
    DialledForm& dialled = m_dialled[&contact];
    if (!dialled.made || dialled.number != contact.number) {
        const ParsedUri uri = parseUri(prepareCall(contact.number).uri);
        dialled.number = contact.number;
        dialled.form = uri.user.isEmpty() ? uri.host : uri.user;
        dialled.made = true;
    }
    return dialled.form;
}

QString ContactsStore::findContactNameByNumber(const QString& key) const {
    // A change of dialling rules can alter any form, so all of them are dropped together.
    if (QString rules = dialRulesState(); rules != m_dialledRules) {
        m_dialled.clear();
        m_dialled.reserve(qsizetype(m_contacts.size()));
        m_dialledRules = std::move(rules);
    }
    QString fallback;
    for (const auto& contact : m_contacts) {
        const QString dialled = dialledForm(*contact);
        if (dialled == key)
            return contact->name;
        // For the form 5551234, the key +495551234 matches: it is found at 3, and 3 + 7 = 10 is
        // the key's length. In 00495551234 it is found at 4, which is too far in. The loop goes on
        // after a hit, because a later exact match takes precedence.
        if (dialled.size() >= 4) {
            const qsizetype at = key.indexOf(dialled);
            if (at >= 0 && at < 4 && at + dialled.size() == key.size())
                fallback = contact->name;
        }
    }
    return fallback;
}

ContactsStore* contactsStore() {
    return g_contactsStore;
}

// Takes no ownership; the store's destructor resets the pointer if it is still the installed one.
void setContactsStore(ContactsStore* store) {
    g_contactsStore = store;
}

} // namespace tallux
