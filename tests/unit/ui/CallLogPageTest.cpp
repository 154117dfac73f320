// SPDX-License-Identifier: GPL-2.0-or-later
// The call log page as a person uses it: the filter, the cells, sorting by a
// click on a title, deleting few and many rows, the row action, the context
// menu's items, and the exchange through the main window's menu.
#include "ui/pages/CallLogPage.h"

#include "app/SettingsStore.h"
#include "data/CallLogWriter.h"
#include "data/ContactsStore.h"
#include "ui/controls/FileDialogs.h"
#include "ui/main/MainWindow.h"
#include "ui/pages/PageMenus.h"
#include "ui/shell/Desktop.h"

#include "../QtPrinters.h"

#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Counts what the page asks of the table; everything else goes on.
class CountingRepository : public ICallsRepository {
public:
    // Keeps a reference only, so the wrapped repository must outlive this object. The counters sit
    // in front of the real table, so a test sees both how rows were deleted and that they are
    // gone.
    explicit CountingRepository(ICallsRepository& inner) : m_inner(inner) {}
    int removes = 0;
    int removeManys = 0;
    void beginTransaction() override { m_inner.beginTransaction(); }
    void commit() override { m_inner.commit(); }
    void rollback() override { m_inner.rollback(); }
    int insert(const CallLogEntry& entry) override { return m_inner.insert(entry); }
    void update(const CallLogEntry& entry) override { m_inner.update(entry); }
    void remove(int id) override {
        ++removes;
        m_inner.remove(id);
    }
    void removeMany(const std::vector<int>& ids) override {
        ++removeManys;
        m_inner.removeMany(ids);
    }
    void removeAll() override { m_inner.removeAll(); }
    std::unique_ptr<CallLogEntry> findById(int id) override { return m_inner.findById(id); }
    std::unique_ptr<CallLogEntry> findByCallId(const QString& callId) override {
        return m_inner.findByCallId(callId);
    }
    std::vector<std::unique_ptr<CallLogEntry>> findAll(int limit) override {
        return m_inner.findAll(limit);
    }

private:
    ICallsRepository& m_inner;
};

qint64 now() {
    return QDateTime::currentSecsSinceEpoch();
}

// Members are destroyed in reverse order: the page first, then the counter it deletes through, the
// contacts and the log, and the folder with their files last. Keep that order when adding a
// member.
class CallLogPageTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<CallLog> log;
    std::unique_ptr<ContactsStore> contacts;
    std::unique_ptr<CountingRepository> counting;
    std::unique_ptr<CallLogPage> page;
    QStringList calls;
    QStringList questions;
    QStringList told;
    bool answer = true;

    void SetUp() override {
        // The settings are shared by the whole process. Starting from defaults keeps widths and
        // modes set by one test out of the next.
        settingsStore() = SettingsStore();
        settingsStore().iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        log = CallLog::open(folder.path() + u'/', settingsStore().iniFilePath);
        contacts =
            std::make_unique<ContactsStore>(folder.path() + u'/', settingsStore().iniFilePath);
        counting = std::make_unique<CountingRepository>(log->repository());
    }

    // Writes straight to the log's repository, past the counters, with 0 in place of an id. The
    // tests call it before open(), so the new page finds the rows when it fills its list.
    void add(const char* callId, const char* name, const char* number, CallType type, qint64 time,
             int duration = 0, const char* info = "") {
        log->repository().insert({0, QString::fromUtf8(callId), QString::fromUtf8(number),
                                  QString::fromUtf8(name), type, time, duration,
                                  QString::fromUtf8(info)});
    }

    // Builds a fresh page and routes its calls, questions and messages into the fixture's lists,
    // so nothing waits for a person. A second call replaces the earlier page, which is destroyed
    // once the new one is built.
    void open() {
        page = std::make_unique<CallLogPage>(*log, contacts.get(), nullptr, counting.get());
        page->call = [this](const QString& number, const QString& name) {
            calls << QStringLiteral("call ") + number + u' ' + name;
        };
        page->message = [this](const QString& number, const QString& name) {
            calls << QStringLiteral("message ") + number + u' ' + name;
        };
        // Records the question as "title: text" and replies with the fixture's answer, which a
        // test sets to false to play a No.
        page->ask = [this](const QString& title, const QString& text) {
            questions << title + QStringLiteral(": ") + text;
            return answer;
        };
        page->tell = [this](const QString& text) {
            told << text;
        };
        page->resize(700, 400);
        page->show();
        // Clicks and keys need a window that is really on screen. A failed assertion here leaves
        // only this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Rows are counted as shown, after filter and sort, so a row number goes stale as soon as
    // either changes.
    QString cell(int row, int column) const {
        return page->model().index(row, column).data().toString();
    }
    QStringList names() const {
        QStringList shown;
        for (int row = 0; row < page->model().rowCount(); ++row)
            shown << cell(row, kCallLogName);
        return shown;
    }
    void clickTitle(int column) {
        QHeaderView* header = page->list()->header();
        // Ten pixels into the section the click lands on the title, clear of the edge where a
        // header starts a resize instead of a sort.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }
    void selectRows(int first, int last) {
        // The range spans the columns from first to last, so whole rows are selected, as the
        // list's own selection would do.
        QItemSelection selection(page->model().index(first, 0),
                                 page->model().index(last, kCallLogColumns - 1));
        page->list()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
};

} // namespace

TEST_F(CallLogPageTest, TheFilterMatchesNameOrNumberAndNewCallsOutsideItStayHidden) {
    add("c1", "Bob", "200", CallType::Incoming, now() - 300);
    add("c2", "alice", "100", CallType::Outgoing, now() - 200);
    add("c3", "Carol", "bob@example.org", CallType::Missed, now() - 100);
    open();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Carol"), QStringLiteral("alice"),
                                    QStringLiteral("Bob")}))
        << "newest on top";
    QTest::keyClicks(page->filterField(), QStringLiteral("BOB"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Carol"), QStringLiteral("Bob")}));

    AccountRecord account;
    account.domain = QStringLiteral("example.org");
    // Neither "Dave" nor the number contains "bob", so the new call is stored but must not appear
    // in the filtered list.
    recordCall(*log, account, QStringLiteral("sip:300@example.org"), QStringLiteral("Dave"),
               CallType::Incoming, QStringLiteral("c4"), now());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Carol"), QStringLiteral("Bob")}));
    EXPECT_TRUE(log->repository().findByCallId(QStringLiteral("c4"))) << "stored all the same";
    recordCall(*log, account, QStringLiteral("sip:400@example.org"), QStringLiteral("Bobby"),
               CallType::Incoming, QStringLiteral("c5"), now());
    // "Bobby" contains "bob" and is the newest call, so it enters at the top without the test
    // asking for a refresh.
    EXPECT_EQ(names().value(0), QStringLiteral("Bobby"));

    // Escape empties the filter; everything shows again.
    QTest::keyClick(page->filterField(), Qt::Key_Escape);
    EXPECT_TRUE(page->filterText().isEmpty());
    // Three calls added at the start and two recorded since, Dave's included.
    EXPECT_EQ(page->model().rowCount(), 5);

    // A later report of a shown call updates its row.
    setCallDuration(*log, 65, QStringLiteral("c5"));
    setCallInfo(*log, QStringLiteral("Normal call clearing"), QStringLiteral("c5"));
    // The row is looked up by the entry's database id, because its position depends on the filter
    // and sort in force.
    const int row = page->model().rowOf(log->repository().findByCallId(QStringLiteral("c5"))->id);
    EXPECT_EQ(cell(row, kCallLogDuration), QStringLiteral("1:05"));
    EXPECT_EQ(cell(row, kCallLogInfo), QStringLiteral("Normal call clearing"));
}

TEST_F(CallLogPageTest, DurationsAndTimesAndTheDayChange) {
    // Half past midnight today and the same time a day earlier fall on different dates while lying
    // only a day apart.
    const QDateTime today(QDate::currentDate(), QTime(0, 30));
    const QDateTime yesterday = today.addDays(-1);
    add("long", "Long", "1", CallType::Incoming, today.toSecsSinceEpoch(), 3725);
    add("short", "Short", "2", CallType::Outgoing, yesterday.toSecsSinceEpoch(), 65);
    add("missed", "Missed", "3", CallType::Missed, yesterday.toSecsSinceEpoch() - 60, 0);
    open();
    // Rows are found by name, so the checks don't depend on the order in which the list shows
    // them.
    const int longRow = names().indexOf(QStringLiteral("Long"));
    const int shortRow = names().indexOf(QStringLiteral("Short"));
    const int missedRow = names().indexOf(QStringLiteral("Missed"));
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The 65 seconds below have no hour part and
    // read 1:05, and a duration of 0 leaves the cell empty.
    EXPECT_EQ(cell(longRow, kCallLogDuration), QStringLiteral("1:02:05"));
    EXPECT_EQ(cell(shortRow, kCallLogDuration), QStringLiteral("1:05"));
    EXPECT_EQ(cell(missedRow, kCallLogDuration), QString());

    const QString todayTime = cell(longRow, kCallLogTime);
    const QString yesterdayTime = cell(shortRow, kCallLogTime);
    // A space stands between date and time, so a cell without one shows the time alone.
    EXPECT_FALSE(todayTime.contains(u' ')) << todayTime.toStdString();
    EXPECT_TRUE(yesterdayTime.contains(u' ')) << yesterdayTime.toStdString();
    // After midnight today's calls show their date too.
    page->checkDay(QDate::currentDate().addDays(1));
    // The page is told that tomorrow has come, so the expected text is worked out for the same
    // day, not for the real one.
    EXPECT_EQ(cell(longRow, kCallLogTime),
              callTimeText(today.toSecsSinceEpoch(), QDate::currentDate().addDays(1)));
    EXPECT_TRUE(cell(longRow, kCallLogTime).contains(u' '));
}

// A screen reader reads a row from its first cell, as one sentence: name,
// number, time, duration and the kind of call, without empty parts.
TEST_F(CallLogPageTest, EachRowReadsAsOneSentence) {
    const QDateTime today(QDate::currentDate(), QTime(9, 5));
    add("a", "Ana", "201", CallType::Incoming, today.toSecsSinceEpoch(), 65, "Busy Here");
    add("b", "", "202", CallType::Missed, today.toSecsSinceEpoch() - 60);
    open();
    // Finds the row by its number, as one caller has no name, and reads the accessible text of its
    // name cell. An unknown number yields an empty string, which fails the comparison.
    const auto sentence = [&](const char* number) {
        for (int row = 0; row < page->model().rowCount(); ++row)
            if (page->model().index(row, kCallLogNumber).data() == QString::fromUtf8(number))
                return page->model()
                    .index(row, kCallLogName)
                    .data(Qt::AccessibleTextRole)
                    .toString();
        return QString();
    };
    const QString time = callTimeText(today.toSecsSinceEpoch(), QDate::currentDate());
    EXPECT_EQ(sentence("201"),
              QStringLiteral("Ana, 201, %1, 1:05, Incoming Call, Busy Here").arg(time));
    // The empty name, the zero duration and the empty info leave no stray commas behind.
    EXPECT_EQ(sentence("202"),
              QStringLiteral("202, %1, Missed Call")
                  .arg(callTimeText(today.toSecsSinceEpoch() - 60, QDate::currentDate())));
}

TEST_F(CallLogPageTest, ClickingTheTimeTitleSortsOldestFirstThenNewestFirst) {
    // Added out of time order, so the order of insertion can't pass for a sort. By name, First,
    // Second, Third also run from oldest to newest, which is why one list serves both ascending
    // checks.
    add("a", "Second", "1", CallType::Incoming, 1700000200);
    add("b", "First", "2", CallType::Incoming, 1700000100);
    add("c", "Third", "3", CallType::Incoming, 1700000300);
    open();
    const QStringList newestFirst = {QStringLiteral("Third"), QStringLiteral("Second"),
                                     QStringLiteral("First")};
    const QStringList oldestFirst = {QStringLiteral("First"), QStringLiteral("Second"),
                                     QStringLiteral("Third")};
    EXPECT_EQ(names(), newestFirst);
    // Sorting by name first takes the sort off the time column. The next click on the time title
    // then starts ascending, and one more turns it round.
    clickTitle(kCallLogName);
    EXPECT_EQ(names(), oldestFirst) << "another column sorts ascending";
    clickTitle(kCallLogTime);
    EXPECT_EQ(names(), oldestFirst);
    clickTitle(kCallLogTime);
    EXPECT_EQ(names(), newestFirst);
    // The sort holds through a refill.
    QTest::keyClicks(page->filterField(), QStringLiteral("i"));
    // "Third" and "First" contain an i and "Second" does not; the two left keep newest first.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Third"), QStringLiteral("First")}));
}

TEST_F(CallLogPageTest, DeletingAHundredRowsTakesOneStatementAndFewerGoOneByOne) {
    // The limit lies between the first two cases: 99 rows mean 99 single removes, 100 rows mean
    // one removeMany and no single remove.
    struct Case {
        int selected;
        int removes;
        int removeManys;
    } cases[] = {{99, 99, 0}, {100, 0, 1}, {1, 1, 0}};
    for (const Case& c : cases) {
        // The table is emptied past the counters, so each case begins with exactly 150 calls, of
        // which call-149 is the newest and tops the list.
        log->repository().removeAll();
        for (int n = 0; n < 150; ++n)
            add(QByteArray("call-" + QByteArray::number(n)).constData(), "Caller", "100",
                CallType::Incoming, 1700000000 + n);
        open();
        // Reset after the page is open, so only what the Delete key causes is counted.
        counting->removes = counting->removeManys = 0;
        questions.clear();
        // Rows count from 0, so 99 selected rows are 0 to 98, which hold call-149 down to call-51.
        selectRows(0, c.selected - 1);
        page->list()->setFocus();
        QTest::keyClick(page->list(), Qt::Key_Delete);
        EXPECT_EQ(questions, QStringList{QStringLiteral(
                                 "Delete Call Log: Are you sure you want to delete the selected "
                                 "items?")});
        EXPECT_EQ(counting->removes, c.removes) << c.selected;
        EXPECT_EQ(counting->removeManys, c.removeManys) << c.selected;
        EXPECT_EQ(page->model().rowCount(), 150 - c.selected) << c.selected;
        EXPECT_EQ(log->repository().findAll(0).size(), size_t(150 - c.selected));
        // The newest went: the oldest is still there.
        EXPECT_TRUE(log->repository().findByCallId(QStringLiteral("call-0")));
        EXPECT_FALSE(log->repository().findByCallId(QStringLiteral("call-149")));
    }
    // No keeps them.
    answer = false;
    // The last case deleted one of 150 calls, so 149 are left, and they must all survive the
    // refused question.
    selectRows(0, 9);
    QTest::keyClick(page->list(), Qt::Key_Delete);
    EXPECT_EQ(page->model().rowCount(), 149);
}

TEST_F(CallLogPageTest, EnterAndDoubleClickCallInSingleModeElseOpenTheTab) {
    add("a", "Bob", "200", CallType::Incoming, 1700000100);
    add("b", "Ann", "100", CallType::Outgoing, 1700000200);
    open();
    // The newest call is on top: Ann is row 0 and Bob is row 1.
    selectRows(1, 1);
    // The mode is switched while the page is open, so it must be read at the key press, not when
    // the page is built.
    settingsStore().singleMode = true;
    QTest::keyClick(page->list(), Qt::Key_Return);
    settingsStore().singleMode = false;
    QTest::keyClick(page->list(), Qt::Key_Enter);
    const QRect second = page->list()->visualRect(page->model().index(0, kCallLogNumber));
    // With Bob's row no longer selected, what follows can only come from the mouse.
    page->list()->selectionModel()->clear();
    // A single click does nothing but select: the list expected below has one entry for Ann, and
    // that is the double click's.
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(page->list()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("call 200 Bob"), QStringLiteral("message 200 Bob"),
                                  QStringLiteral("message 100 Ann")}));
    // The menu's Call calls in every mode.
    page->runCommand(kPageCall);
    // Single mode is off here, where a double click opened the tab. The command works on Ann's
    // row, still selected by the mouse.
    EXPECT_EQ(calls.last(), QStringLiteral("call 100 Ann"));
}

TEST_F(CallLogPageTest, ColumnWidthsComeFromTheSettingsAndDraggedOnesAreKept) {
    // Set before open(), as the page takes its column widths from the settings when it starts.
    settingsStore().callsWidth2 = 200;
    open();
    EXPECT_EQ(page->list()->columnWidth(kCallLogTime), 200);
    EXPECT_EQ(page->list()->columnWidth(kCallLogName), 160) << "the default without a setting";
    // Resizing the section in code sends the same signal as a drag. The new width must reach the
    // settings at once, with the page still open.
    page->list()->header()->resizeSection(kCallLogInfo, 180);
    EXPECT_EQ(settingsStore().callsWidth4, 180);
    // A column nobody resized keeps 0 in the settings, so its default of 160 is not written there
    // as if it had been chosen.
    EXPECT_EQ(settingsStore().callsWidth0, 0);
}

// Call and Copy need exactly one row, Add Contact needs a selection that is not a contact already,
// and Delete needs at least one row.
TEST(CallLogMenuTest, ItemsFollowTheSelection) {
    struct Case {
        int selected;
        bool isContact;
        bool call, add, copy, remove;
    } cases[] = {
        {0, false, false, false, false, false}, {1, false, true, true, true, true},
        {1, true, true, false, true, true},     {3, false, false, true, false, true},
        {3, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        const std::vector<PageMenuItem> menu = callLogMenu(c.selected, c.isContact);
        QStringList texts;
        for (const PageMenuItem& item : menu)
            texts << (item.kind == PageMenuItem::Kind::Separator ? QStringLiteral("-") : item.text);
        // The items and their order are the same in each case and only their enabled state
        // differs. The fixed positions below rely on that, with separators at 1 and 5.
        EXPECT_EQ(texts, (QStringList{QStringLiteral("Call"), QStringLiteral("-"),
                                      QStringLiteral("Add Contact"), QStringLiteral("Copy"),
                                      QStringLiteral("Delete"), QStringLiteral("-"),
                                      QStringLiteral("Export"), QStringLiteral("Import")}));
        EXPECT_EQ(menu[0].enabled, c.call) << c.selected << c.isContact;
        EXPECT_EQ(menu[2].enabled, c.add) << c.selected << c.isContact;
        EXPECT_EQ(menu[3].enabled, c.copy) << c.selected << c.isContact;
        EXPECT_EQ(menu[4].enabled, c.remove) << c.selected << c.isContact;
        EXPECT_TRUE(menu[6].enabled && menu[7].enabled);
    }
}

TEST_F(CallLogPageTest, ExportThenImportThroughTheMainMenuKeepsEveryField) {
    // The fields hold what a text format can trip over: quotes, a comma, a semicolon, a line
    // break, empty info, and a time above 2147483647, the largest signed 32-bit value.
    add("id-1@host", "Ann \"the\" caller, Esq.", "100", CallType::Outgoing, 1700000000, 0, "Busy");
    add("id-2@host", "Bob", "sip:200@example.org;transport=tcp", CallType::Incoming, 1700000100,
        3725, "Line one\nline two");
    add("id-3@host", "Carol", "300", CallType::Missed, 4102444800, 0, "");
    add("id-4@host", "Dave", "400", CallType::AnsweredElsewhere, 1700000300, 5, "elsewhere");
    open();
    const std::vector<std::unique_ptr<CallLogEntry>> before = log->repository().findAll(0);

    Desktop desktop(settingsStore());
    MainWindow window(desktop);
    // The fixture gives the page up before the window receives it, so it won't delete it as well.
    // From here on the fixture's page is null and helpers such as cell() and names() can't be
    // used.
    CallLogPage* shown = page.release();
    window.setPage(MainWindow::LogsTab, shown);
    // Messages must still land in the fixture's list, where the import's silence is checked below.
    shown->tell = [this](const QString& text) {
        told << text;
    };
    QTest::keyClicks(shown->filterField(), QStringLiteral("zzz")); // the main menu ignores it

    const QString csv = folder.filePath(QStringLiteral("log.csv"));
    const QString xml = folder.filePath(QStringLiteral("log"));
    // Answers the file dialogs in order: the first export takes the CSV path, the second the XML
    // path.
    setScriptedFiles({csv, xml + QStringLiteral(".xml")});
    window.runCommand(kCommandExportCallLog);
    window.runCommand(kCommandExportCallLog);
    QFile xmlFile(xml + QStringLiteral(".xml"));
    ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
    const QByteArray xmlText = xmlFile.readAll();
    EXPECT_TRUE(xmlText.startsWith("<?xml version=\"1.0\"?>\r\n<calls>"));
    // The space after "<call" keeps the enclosing "<calls>" out of the count.
    EXPECT_EQ(xmlText.count("<call "), 4);
    EXPECT_TRUE(xmlText.contains("type=\"answered_elsewhere\""));

    // With the table empty, whatever is compared below can only have come from the file.
    log->repository().removeAll();
    setScriptedFiles({csv});
    window.runCommand(kCommandImportCallLog);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    const std::vector<std::unique_ptr<CallLogEntry>> after = log->repository().findAll(0);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // Imported rows are new rows, so the database id may differ and is taken over before
        // comparing. The remaining fields must match, position by position.
        CallLogEntry expected = *before[i];
        expected.id = after[i]->id;
        EXPECT_EQ(*after[i], expected) << i;
    }
    // The filter "zzz" still hides the four calls, so it has to go before the list can show them.
    shown->clearFilterField();
    EXPECT_EQ(shown->model().rowCount(), 4) << "the list was refilled";

    // Importing the same file again adds nothing.
    setScriptedFiles({csv});
    window.runCommand(kCommandImportCallLog);
    EXPECT_EQ(log->repository().findAll(0).size(), 4u);
}

TEST_F(CallLogPageTest, AnImportWithABadRowAddsNothingAndSaysWhere) {
    open();
    const QString path = folder.filePath(QStringLiteral("bad.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID,Type,Name,Number,Timestamp\n"
               "a,1,Ann,100,1700000000\n"
               "b,1,,200,1700000001\n");
    file.close();
    // Supplies the path in place of a file dialog, and again before the second import.
    setScriptedFiles({path});
    page->runCommand(kPageImport);
    EXPECT_EQ(told, QStringList{QStringLiteral(
                        "Error in line 3\r\n\r\nName is empty\r\n\r\nb,1,,200,1700000001")});
    EXPECT_TRUE(log->repository().findAll(0).empty());

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Without a Timestamp column the file is refused as a whole, so the message names no line.
    file.write("ID,Type,Name,Number\na,1,Ann,100\n");
    file.close();
    // Cleared so that the comparison below sees the second message alone.
    told.clear();
    setScriptedFiles({path});
    page->runCommand(kPageImport);
    EXPECT_EQ(told, QStringList{QStringLiteral("The received data cannot be recognized")});
}
