// SPDX-License-Identifier: GPL-2.0-or-later
// The contacts page as a person uses it: starred contacts on top whatever
// the sort, the filter, deleting a number, the contact dialog's name rules
// and its duplicate question, the blinking of a ringing contact, and the
// exchange through the main window's menu.
#include "ui/pages/ContactsPage.h"

#include "app/SettingsStore.h"
#include "ui/controls/FileDialogs.h"
#include "ui/dialogs/ContactDialog.h"
#include "ui/dialogs/ContactDialogRules.h"
#include "ui/main/MainWindow.h"
#include "ui/pages/PageMenus.h"
#include "ui/shell/Desktop.h"

#include "../QtPrinters.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Decodes the literal as UTF-8, so a name such as "São Paulo" becomes the same characters whatever
// the locale of the machine running the test.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Gives each test its own store in a temporary folder. The page is not built until open() is
// called, so a test first fills the store with add() and then sees how the page presents it.
// Questions and messages the page would put to the user land in two lists instead of in dialogs.
class ContactsPageTest : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last, so the folder outlives the store and the page
    // that work with files in it.
    QTemporaryDir folder;
    std::unique_ptr<ContactsStore> store;
    std::unique_ptr<ContactsPage> page;
    QStringList questions;
    QStringList told;
    // The reply given to every question. The hook reads it at the moment of asking, so a test may
    // change it after open().
    bool answer = true;

    // The settings are one shared object, so they are reset first; otherwise values from an
    // earlier test in the same process would leak in. The ini path has to be set before the store
    // is built, because the store receives it in its constructor.
    void SetUp() override {
        settingsStore() = SettingsStore();
        settingsStore().iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        store = std::make_unique<ContactsStore>(folder.path() + u'/', settingsStore().iniFilePath);
        store->loadContacts();
    }
    // The page goes before the store it was built on. Clearing the scripted files keeps a path
    // that a test did not use up from answering a file dialog in the next test.
    void TearDown() override {
        page.reset();
        setScriptedFiles({});
    }

    // Puts the contact straight into the store, past the dialog and its duplicate question, which
    // is how tests get two contacts with one number.
    void add(const char* name, const char* number, bool starred = false) {
        Contact contact;
        contact.name = text(name);
        contact.number = text(number);
        contact.starred = starred;
        store->addContact(contact, false, true);
    }

    // Builds the page over what the store holds at this point and replaces its two hooks, so that
    // no modal box can block the run. A failed wait for the window ends only this function, as
    // ASSERT macros do, and the calling test continues.
    void open() {
        page = std::make_unique<ContactsPage>(*store);
        page->ask = [this](const QString& title, const QString& question) {
            questions << title + QStringLiteral(": ") + question;
            return answer;
        };
        page->tell = [this](const QString& message) {
            told << message;
        };
        page->resize(600, 400);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Reads the names through the page's model, so the list reflects the current sort and filter.
    // Compare stored(), which ignores both.
    QStringList names() const {
        QStringList shown;
        for (int row = 0; row < page->model().rowCount(); ++row)
            shown << page->model().index(row, kContactsName).data().toString();
        return shown;
    }
    // Clicks ten pixels inside the left edge of the section and at half the header's height. The
    // position is in viewport coordinates, so it stays right when the header is scrolled. The page
    // must be shown first, or the sections have no dependable geometry.
    void clickTitle(int column) {
        QHeaderView* header = page->list()->header();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }
    // Gives the first row with exactly this name, or -1 when the filter hides it or no contact has
    // it.
    int rowOf(const char* name) const { return int(names().indexOf(text(name))); }
    // Selects the row across all its columns and drops any earlier selection. The name must be
    // visible under the current filter, since rowOf() would otherwise give -1 and no valid row to
    // select.
    void select(const char* name) {
        const int row = rowOf(name);
        page->list()->selectionModel()->select(
            QItemSelection(page->model().index(row, 0),
                           page->model().index(row, kContactsColumns - 1)),
            QItemSelectionModel::ClearAndSelect);
    }
    // Lists "name number" in the store's own order, so a test can tell a change of the data from a
    // change of the view.
    QStringList stored() const {
        QStringList all;
        for (const auto& contact : store->contacts())
            all << contact->name + u' ' + contact->number;
        return all;
    }
    ContactDialog& dialog() { return page->dialog(); }
};

} // namespace

TEST_F(ContactsPageTest, StarredContactsStayOnTopWhateverTheSort) {
    add("Carl", "300");
    add("Zoe", "100", true);
    add("Anna", "200");
    add("Bert", "400", true);
    open();
    // Without a click the names ascend within each group: Bert and Zoe have stars, Anna and Carl
    // do not.
    EXPECT_EQ(names(), (QStringList{text("Bert"), text("Zoe"), text("Anna"), text("Carl")}));
    clickTitle(kContactsName);
    // The list was already sorted by name, so the first click on that title reverses it. Each
    // group turns round by itself: Zoe before Bert, then Carl before Anna.
    EXPECT_EQ(names(), (QStringList{text("Zoe"), text("Bert"), text("Carl"), text("Anna")}));
    clickTitle(kContactsNumber);
    // A different column starts ascending: 100 and 400 among the starred, 200 and 300 among the
    // others. The second click below gives 400, 100, then 300, 200.
    EXPECT_EQ(names(), (QStringList{text("Zoe"), text("Bert"), text("Anna"), text("Carl")}));
    clickTitle(kContactsNumber);
    EXPECT_EQ(names(), (QStringList{text("Bert"), text("Zoe"), text("Carl"), text("Anna")}));

    // The filter keeps the order and the stars.
    QTest::keyClicks(page->filterField(), QStringLiteral("R"));
    // A capital R finds the small r in Bert and Carl, so case does not count. Anna and Zoe have no
    // r and drop out.
    EXPECT_EQ(names(), (QStringList{text("Bert"), text("Carl")}));
    QTest::keyClick(page->filterField(), Qt::Key_Escape);
    EXPECT_EQ(names().size(), 4);
}

TEST_F(ContactsPageTest, DeletingAContactDeletesEveryContactOfItsNumber) {
    add("Ann", "100");
    add("Ann at work", "100");
    add("Bob", "200");
    open();
    // The filter hides the plain "Ann", which shares number 100. The deletion must reach her too,
    // although only "Ann at work" is visible and selected.
    QTest::keyClicks(page->filterField(), QStringLiteral("work"));
    select("Ann at work");
    page->list()->setFocus();
    QTest::keyClick(page->list(), Qt::Key_Delete);
    EXPECT_EQ(questions,
              QStringList{QStringLiteral(
                  "Delete Contact: Are you sure you want to delete the selected items?")});
    EXPECT_EQ(stored(), QStringList{text("Bob 200")});
    EXPECT_EQ(names(), QStringList{text("Bob")}) << "the filter was cleared";
    QFile file(store->contactsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Looks into the file itself, because an empty list in memory would not prove that the
    // deletion was written to disk.
    EXPECT_FALSE(file.readAll().contains("number=\"100\""));
}

// The rule under test: the name is rewritten only while it still equals the remembered first and
// last names joined by a space. "Ann L" equals "Ann" plus "L", so a new last name "Lee" gives "Ann
// Lee". "Bob" is not "Ann Lee", so it was written by hand and stays. An empty part adds no space.
TEST(ContactDialogRulesTest, NameFollowsTheNamesUntilTheUserWritesAnother) {
    struct Case {
        const char* name;
        const char* rememberedFirst;
        const char* rememberedLast;
        const char* first;
        const char* last;
        // No value means that the name must be left alone, which is different from setting it to
        // an empty text.
        std::optional<const char*> result;
    } cases[] = {
        {"", "", "", "A", "", "A"},
        {"A", "A", "", "An", "", "An"},
        {"Ann", "Ann", "", "Ann", "L", "Ann L"},
        {"Ann L", "Ann", "L", "Ann", "Lee", "Ann Lee"},
        {"Lee", "", "Lee", "Ann", "Lee", "Ann Lee"},
        {"Mary Ann Lee", "Mary Ann", "Lee", "Mary Anne", "Lee", "Mary Anne Lee"},
        {"Ann Lee", "Ann", "Lee", "Ann", "", "Ann"},
        {"Bob", "Ann", "Lee", "Anna", "Lee", std::nullopt},
        {"Ann Smith", "Ann", "Lee", "Ann", "Lees", std::nullopt},
        {"Ann", "", "Ann", "", "Anna", "Anna"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> name =
            nameForNames(text(c.name), text(c.rememberedFirst), text(c.rememberedLast),
                         text(c.first), text(c.last));
        EXPECT_EQ(name.has_value(), c.result.has_value()) << c.name << " / " << c.first;
        // Both must hold a value before either is read; a mismatch has already been reported by
        // the check above.
        if (name && c.result) {
            EXPECT_EQ(*name, text(*c.result)) << c.name << " / " << c.first;
        }
    }
    // The number follows the phone by the same rule: 555 equals the remembered phone and becomes
    // 5551, while 100 differs from it and is kept.
    EXPECT_EQ(numberForPhone(text("555"), text("555"), text("5551")), text("5551"));
    EXPECT_EQ(numberForPhone(text("100"), text("555"), text("5551")), std::nullopt);
}

TEST_F(ContactsPageTest, TypingNamesFillsNameUntilItIsEditedAndNumberFollowsPhone) {
    open();
    page->runCommand(kPageAdd);
    ASSERT_TRUE(dialog().isVisible());
    QTest::keyClicks(dialog().field("firstname"), QStringLiteral("Ann"));
    QTest::keyClicks(dialog().field("lastname"), QStringLiteral("Lee"));
    EXPECT_EQ(dialog().field("name")->text(), QStringLiteral("Ann Lee"));
    QTest::keyClicks(dialog().field("phone"), QStringLiteral("555"));
    EXPECT_EQ(dialog().field("number")->text(), QStringLiteral("555"));

    // "Annie" no longer equals "Ann" plus "Lee", which cuts the link. The next key makes the first
    // name "Anne" but must not touch the name. The number 100 is cut loose from the phone in the
    // same way below.
    dialog().field("name")->setText(QStringLiteral("Annie"));
    QTest::keyClicks(dialog().field("firstname"), QStringLiteral("e"));
    EXPECT_EQ(dialog().field("name")->text(), QStringLiteral("Annie"));
    dialog().field("number")->setText(QStringLiteral("100"));
    QTest::keyClicks(dialog().field("phone"), QStringLiteral("1"));
    EXPECT_EQ(dialog().field("number")->text(), QStringLiteral("100"));

    // The blanks at both ends are there to be trimmed on saving, while the line break in the
    // middle has to survive.
    dialog().comment()->setPlainText(QStringLiteral("  first line\nsecond line  "));
    dialog().starred()->setChecked(true);
    QTest::mouseClick(dialog().findChild<QWidget*>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_FALSE(dialog().isVisible());
    ASSERT_EQ(store->contacts().size(), 1u);
    const Contact& saved = *store->contacts().front();
    EXPECT_EQ(saved.name, QStringLiteral("Annie"));
    EXPECT_EQ(saved.number, QStringLiteral("100"));
    EXPECT_EQ(saved.firstname, QStringLiteral("Anne"));
    EXPECT_EQ(saved.phone, QStringLiteral("5551"));
    EXPECT_EQ(saved.comment, QStringLiteral("first line\nsecond line"));
    EXPECT_TRUE(saved.starred);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ContactsPageTest, ANumberAnotherContactHasIsTakenOnlyAfterAYes) {
    add("Ann", "100");
    add("Bob", "200");
    open();
    // Adding: No leaves everything as it was and the dialog open.
    answer = false;
    page->runCommand(kPageAdd);
    dialog().field("name")->setText(QStringLiteral("Ann again"));
    dialog().field("number")->setText(QStringLiteral("100"));
    EXPECT_FALSE(dialog().confirm());
    EXPECT_EQ(questions, QStringList{QStringLiteral(
                             "Contact already exists: Contact with the same number already "
                             "exists. Do you want to overwrite?")});
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(stored(), (QStringList{text("Ann 100"), text("Bob 200")}));
    // Yes: the existing contact takes the values, no second one appears.
    answer = true;
    // The dialog was left open with its fields intact, so confirming again repeats the same
    // attempt, this time with a yes.
    EXPECT_TRUE(dialog().confirm());
    EXPECT_EQ(stored(), (QStringList{text("Ann again 100"), text("Bob 200")}));

    // Editing Bob's number to Ann's: only Bob changes, two share the number.
    questions.clear();
    select("Bob");
    page->runCommand(kPageEdit);
    EXPECT_EQ(dialog().field("name")->text(), QStringLiteral("Bob"));
    dialog().field("number")->setText(QStringLiteral("100"));
    EXPECT_TRUE(dialog().confirm());
    EXPECT_EQ(questions.size(), 1);
    // Unlike adding, editing with a yes does not merge: the contact being edited takes the number
    // and the other holder stays as it is.
    EXPECT_EQ(stored(), (QStringList{text("Ann again 100"), text("Bob 100")}));

    // Saving a contact with its own number asks nothing.
    questions.clear();
    select("Bob");
    page->runCommand(kPageEdit);
    dialog().field("city")->setText(QStringLiteral("Lisbon"));
    EXPECT_TRUE(dialog().confirm());
    // Bob shares 100 with "Ann again" by now, yet no question comes, because his number did not
    // change in this edit.
    EXPECT_TRUE(questions.isEmpty());
    // An empty number keeps the dialog open.
    page->runCommand(kPageAdd);
    dialog().field("name")->setText(QStringLiteral("Nobody"));
    EXPECT_FALSE(dialog().confirm());
    EXPECT_TRUE(dialog().isVisible());
}

TEST_F(ContactsPageTest, ARingingContactBlinksUntilItStops) {
    add("Ann", "100", true);
    open();
    // A reference into the store, so the test changes the contact in place and then reports it
    // through contactChanged(), without which the page would not be told.
    Contact& ann = *store->contacts().front();
    ann.presenceImage = 5;
    ann.ringing = true;
    page->contactChanged(ann);
    ASSERT_TRUE(page->model().blinking());
    const QModelIndex index = page->model().index(0, 0);
    // The elements of a braced list are evaluated from left to right, so the first key is read
    // before blinkOnce() flips the frame and the second one after it. The cache keys stand in for
    // the icons because QIcon has no equality operator.
    const qint64 frames[] = {
        index.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
        (page->model().blinkOnce(), index.data(Qt::DecorationRole).value<QIcon>().cacheKey())};
    EXPECT_NE(frames[0], frames[1]) << "the icon alternates with the blink frame";
    QTest::qWait(1100);
    EXPECT_TRUE(page->model().blinking());
    ann.ringing = false;
    page->contactChanged(ann);
    // Blinking is not expected to end at once, hence the wait before the check. The phase must be
    // back at false too, so that a quiet contact is not left on the blink frame.
    QTest::qWait(600);
    EXPECT_FALSE(page->model().blinking());
    EXPECT_FALSE(page->model().blinkPhase());
}

TEST(ContactsMenuTest, PickupAndTheCallSubmenu) {
    ContactsMenuState state;
    // Flattens a menu into one line: "-" is a separator, "Call>2" a submenu with two children, and
    // "(off)" marks a disabled item. Order, grouping and state can then be checked with a single
    // comparison.
    auto texts = [](const std::vector<PageMenuItem>& menu) {
        QStringList all;
        for (const PageMenuItem& item : menu)
            all << (item.kind == PageMenuItem::Kind::Separator ? QStringLiteral("-")
                    : item.kind == PageMenuItem::Kind::Submenu
                        ? item.text + QStringLiteral(">") + QString::number(item.children.size())
                        : item.text + (item.enabled ? QString() : QStringLiteral("(off)")));
        return all.join(u' ');
    };
    // With no row selected, the items that need a contact are off, while Add, Export and Import
    // stay available.
    EXPECT_EQ(texts(contactsMenu(state)),
              QStringLiteral("Call(off) - Add Edit(off) Copy(off) Delete(off) - Export Import"));
    state.selectedRows = 1;
    state.number = QStringLiteral("100");
    state.phone = QStringLiteral("100");
    state.ringing = true;
    EXPECT_EQ(texts(contactsMenu(state)),
              QStringLiteral("Call - Add Edit Copy Delete - Export Import"))
        << "no pickup code, and a phone equal to the number is no other phone";
    state.pickupAvailable = true;
    state.mobile = QStringLiteral("555");
    // Ringing alone brought no Pickup; it appears once pickup is available as well. The mobile
    // number 555 differs from 100, so there is now a choice of numbers and the submenu appears.
    EXPECT_EQ(texts(contactsMenu(state)),
              QStringLiteral("Call Pickup - Call>2 - Add Edit Copy Delete - Export Import"));
}

TEST_F(ContactsPageTest, ExportThenImportThroughTheMainMenuKeepsEveryField) {
    Contact full;
    // Quotes, a comma, a line break and a non-ASCII letter are spread over the fields because they
    // are what a text format must escape or encode to bring back unchanged.
    full.name = QStringLiteral("Ann \"Lee\", Jr.");
    full.number = QStringLiteral("sip:100@example.org");
    full.firstname = QStringLiteral("Ann");
    full.lastname = QStringLiteral("Lee");
    full.phone = QStringLiteral("555 0100");
    full.mobile = QStringLiteral("555 0199");
    full.email = QStringLiteral("ann@example.org");
    full.address = QStringLiteral("1 Main St");
    full.city = QStringLiteral("São Paulo");
    full.state = QStringLiteral("SP");
    full.zip = QStringLiteral("01000-000");
    full.comment = QStringLiteral("Line one\nline two, \"quoted\"");
    full.id = QStringLiteral("ext-7");
    full.info = QStringLiteral("From the directory");
    full.presence = false;
    full.starred = true;
    full.directory = true;
    store->addContact(full, false, true);
    add("Bob", "200");
    open();

    Desktop desktop(settingsStore());
    MainWindow window(desktop);
    // The fixture lets go of the page before the window takes it in, so the reset in TearDown()
    // finds nothing to delete. From here on the test has to use this pointer, as helpers such as
    // names() and select() would go through an empty one.
    ContactsPage* shown = page.release();
    window.setPage(MainWindow::ContactsTab, shown);
    shown->tell = [this](const QString& message) {
        told << message;
    };
    // Both rounds use the same store: the XML round exports what the CSV round imported, so the
    // second also depends on the first having restored everything.
    for (const char* name : {"contacts.csv", "contacts.xml"}) {
        const QString path = folder.filePath(QLatin1String(name));
        // This filter hides Bob. If the export followed the view, he would be missing from the
        // file and the count of two after the import would fail.
        QTest::keyClicks(shown->filterField(), QStringLiteral("Ann"));
        // Supplies the path that the next file dialog would have returned; it is set anew before
        // each command that asks for a file.
        setScriptedFiles({path});
        window.runCommand(kCommandExportContacts);
        EXPECT_TRUE(shown->filterText().isEmpty()) << "the main menu exports everything";

        // Everything goes, then comes back from the file.
        shown->deleteRows({0, 1});
        ASSERT_TRUE(store->contacts().empty()) << name;
        setScriptedFiles({path});
        window.runCommand(kCommandImportContacts);
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        ASSERT_EQ(store->contacts().size(), 2u) << name;
        Contact back = *store->contacts().front();
        // Set to 0 so that comparing the whole contact does not hinge on the picture it was given
        // while loaded.
        back.presenceImage = 0;
        EXPECT_EQ(back, full) << name;
        // A second import changes nothing.
        setScriptedFiles({path});
        window.runCommand(kCommandImportContacts);
        EXPECT_EQ(store->contacts().size(), 2u) << name;
    }
}

TEST_F(ContactsPageTest, ImportReadsOtherAddressBooksTitlesInAnyCase) {
    open();
    const QString path = folder.filePath(QStringLiteral("book.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("GIVEN NAME,Family Name,Mobile Phone,notes\n"
               "Ann,Lee,555 0100,met at work\n"
               "Bob,,555 0200,\n"
               ",,,no number\n");
    file.close();
    setScriptedFiles({path});
    page->runCommand(kPageImport);
    // No column is titled as name or number, so both are derived: "Ann" and "Lee" are joined to
    // "Ann Lee", and the mobile number serves as the number. Bob has no last name and gets no
    // trailing space. The row with nothing but a note is skipped without a message.
    EXPECT_EQ(stored(), (QStringList{text("Ann Lee 555 0100"), text("Bob 555 0200")}));
    EXPECT_EQ(store->contacts().front()->mobile, QStringLiteral("555 0100"));
    EXPECT_EQ(store->contacts().front()->comment, QStringLiteral("met at work"));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A name and an email but no column that could give a number: the whole file is refused and
    // the two contacts already there stay.
    file.write("Name,Email\nAnn,a@b\n");
    file.close();
    setScriptedFiles({path});
    page->runCommand(kPageImport);
    EXPECT_EQ(told, QStringList{QStringLiteral("The received data cannot be recognized")});
    EXPECT_EQ(store->contacts().size(), 2u);
}

TEST_F(ContactsPageTest, VCardExportAndImportKeepTheCardsFieldsAndTellErrors) {
    Contact ann;
    ann.name = text("Ann \"Lee\", Jr.");
    ann.number = text("sip:100@example.org");
    ann.firstname = text("Ann");
    ann.lastname = text("Lee");
    // The semicolon matters here, since vCard uses it to separate the parts of an organization and
    // it must be escaped to stay inside one.
    ann.organization = text("Lee & Söhne; Berlin");
    ann.phone = text("555 0100");
    ann.mobile = text("555 0199");
    ann.homephone = text("555 0142");
    ann.email = text("ann@example.org");
    ann.address = text("1 Main St");
    ann.city = text("São Paulo");
    ann.state = text("SP");
    ann.zip = text("01000-000");
    ann.comment = text("Line one\nline two, \"quoted\"");
    store->addContact(ann, false, true);
    add("Bob", "200");
    open();

    const QString path = folder.filePath(QStringLiteral("contacts.vcf"));
    setScriptedFiles({path});
    page->runCommand(kPageExport);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // vCard wants CRLF line ends and the version directly after the opening line, so the raw bytes
    // are compared rather than decoded text.
    EXPECT_TRUE(file.readAll().startsWith("BEGIN:VCARD\r\nVERSION:4.0\r\n"));
    file.close();

    page->deleteRows({0, 1});
    ASSERT_TRUE(store->contacts().empty());
    setScriptedFiles({path});
    page->runCommand(kPageImport);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    ASSERT_EQ(store->contacts().size(), 2u);
    Contact back = *store->contacts().front();
    back.presenceImage = 0;
    EXPECT_EQ(back, ann);
    // A second import merges into the same contacts.
    setScriptedFiles({path});
    page->runCommand(kPageImport);
    EXPECT_EQ(stored(),
              (QStringList{ann.name + QStringLiteral(" sip:100@example.org"), text("Bob 200")}));

    // No card in it: a CSV file under the other name.
    const QString notes = folder.filePath(QStringLiteral("notes.vcf"));
    QFile csv(notes);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Name,Number\nCarl,300\n");
    csv.close();
    // The paths are used up in order, one per import: the missing file gives the first message,
    // the CSV text under a vcf name the second. Its contents would be a valid table, but they are
    // not accepted in place of a card.
    setScriptedFiles({folder.filePath(QStringLiteral("missing.vcf")), notes});
    page->runCommand(kPageImport);
    page->runCommand(kPageImport);
    EXPECT_EQ(told, (QStringList{QStringLiteral("Cannot open file"),
                                 QStringLiteral("The received data cannot be recognized")}));
    EXPECT_EQ(store->contacts().size(), 2u);
}

TEST_F(ContactsPageTest, TheDialogEditsOrganizationAndHomeNumber) {
    Contact ann;
    ann.name = text("Ann");
    ann.number = text("100");
    ann.organization = text("Lee & Co");
    store->addContact(ann, false, true);
    open();
    select("Ann");
    page->runCommand(kPageEdit);
    ASSERT_TRUE(dialog().isVisible());
    QLineEdit* organization = dialog().field("organization");
    // Stops the test here if the dialog has no such field, before the pointer is used.
    ASSERT_NE(organization, nullptr);
    EXPECT_EQ(organization->text(), text("Lee & Co"));
    EXPECT_EQ(organization->accessibleName(), text("Organization"));
    organization->setText(text("Ann AG"));
    QTest::keyClicks(dialog().field("homephone"), QStringLiteral("555"));
    EXPECT_EQ(dialog().field("number")->text(), text("100")) << "only the phone fills the number";
    EXPECT_TRUE(dialog().confirm());
    // Editing changes the contact in place; a second entry would mean that it had been saved as a
    // new one.
    ASSERT_EQ(store->contacts().size(), 1u);
    EXPECT_EQ(store->contacts().front()->organization, text("Ann AG"));
    EXPECT_EQ(store->contacts().front()->homephone, text("555"));
}
