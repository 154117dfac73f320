// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The contact list: the contacts of "Contacts.xml" in memory, kept in the
// order they were added, the add-or-update and merge rules, and the look-ups
// by number that put a name on a caller. Window thread only.
#include "data/Contact.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace SQLite {
class Database;
}

namespace tallux {

// What the contacts list does when the store changes; the contacts view
// implements it. Called on the window thread.
class ContactsListHooks {
public:
    virtual ~ContactsListHooks() = default;
    // Empties the filter field when it holds text, so every contact has a row.
    virtual void clearFilter() = 0;
    // The contacts that have a row, in row order.
    virtual std::vector<Contact*> rows() const = 0;
    // A new contact gets a row (name, number, info, icon).
    virtual void contactAdded(Contact& contact) = 0;
    // The contact's row shows its name, number, info and icon again.
    virtual void contactChanged(Contact& contact) = 0;
    // The contact is about to be destroyed: its row goes.
    virtual void contactRemoved(Contact& contact) = 0;
    // Sorts the rows again by the current sort column and direction.
    virtual void resort() = 0;
};

// The presence side of contacts; the directory and presence module implements
// it. Called on the window thread.
class ContactsPresence {
public:
    virtual ~ContactsPresence() = default;
    virtual void subscribePresence(const QString& number) = 0;
    virtual void unsubscribePresence(const QString& number) = 0;
    // Resets the contact's presence display: icon 7, not ringing, and no
    // status text when one was shown.
    virtual void clearPresence(Contact& contact) = 0;
};

class ContactsStore {
public:
    // `dataDir` with trailing "/"; the settings file holds the older list.
    ContactsStore(const QString& dataDir, const QString& settingsFilePath);
    ~ContactsStore();
    ContactsStore(const ContactsStore&) = delete;
    ContactsStore& operator=(const ContactsStore&) = delete;

    void setListHooks(ContactsListHooks* hooks) { m_list = hooks; }
    ContactsListHooks* listHooks() const { return m_list; }
    void setPresence(ContactsPresence* presence) { m_presence = presence; }

    // Fills the list from Contacts.xml, or, when there is no such file, from
    // the settings file's section "Contacts", which then goes. A file that
    // does not parse or has another root is moved aside; the result is then
    // the text to show the user once (empty otherwise). Opens "contacts.db"
    // too; its failures raise SQLite::Exception.
    QString loadContacts();
    // Rewrites Contacts.xml from every contact in row order. False when
    // nothing was written.
    bool saveContacts();

    // Stores the contact, or with the duplicate check merges it into every
    // contact whose number is `oldNumber` (when given) or its own number.
    // `fieldNames` limits the merge (nullptr: every field).
    bool addContact(const Contact& contact, bool save, bool skipDuplicateCheck,
                    const QStringList* fieldNames = nullptr, const QString& oldNumber = {},
                    bool resort = false);
    // Merges records into the contacts that have the same number and name,
    // adds the others, and with `removeMissingDirectory` drops directory
    // contacts no record matched. Saves when anything changed.
    void mergeContacts(std::vector<ContactWithFields>& records, bool removeMissingDirectory);
    // Drops the contact's presence and destroys it; the caller removed its row
    // and saves afterwards.
    void deleteContact(Contact* contact);

    // The first contact whose number is `text`; with `presenceOnly`, the first
    // with presence on whose presence address is `text`.
    Contact* findContactByNumber(const QString& text, bool presenceOnly = false) const;
    // The name for a caller whose user part (or host) is `key`: a contact whose
    // dialled form is exactly the key, else the last one whose dialled form (4
    // characters or more) ends the key and starts in its first four characters.
    // Dialled forms are kept from one call to the next while the number and
    // the dialling rules stay the same.
    QString findContactNameByNumber(const QString& key) const;

    const std::vector<std::unique_ptr<Contact>>& contacts() const { return m_contacts; }
    QString contactsFilePath() const;

    // The contacts in the contact list's row order (the order they were
    // added while no list shows them).
    std::vector<Contact*> rows() const;

private:
    Contact& append(const Contact& source);
    bool mergeFields(Contact& existing, const Contact& values, quint32 fields);
    void dropPresence(Contact& contact);
    void migrateLegacyContacts();
    QString dialledForm(const Contact& contact) const;
    void forgetContact(const Contact* contact);

    QString m_dataDir;
    QString m_settingsFilePath;
    std::vector<std::unique_ptr<Contact>> m_contacts;
    ContactsListHooks* m_list = nullptr;
    ContactsPresence* m_presence = nullptr;
    bool m_saveBlocked = false; // the file on disk must not be replaced
    // A contact's number as a call to it would address it (user part, or host).
    struct DialledForm {
        QString number; // the number it was made from
        QString form;
        bool made = false;
    };
    mutable QHash<const Contact*, DialledForm> m_dialled;
    mutable QString m_dialledRules; // dialRulesState() the forms were made under
    std::unique_ptr<SQLite::Database> m_database;
};

// The process-wide contact list, installed by its owner; null before.
ContactsStore* contactsStore();
void setContactsStore(ContactsStore* store);

} // namespace tallux
