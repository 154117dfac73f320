// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/WidgetTranslation.h"
#include "app/LocaleName.h"
#include "app/Translate.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/QtTranslation.h"

#include "../QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tallux;

namespace {

// A button class of the program's own kind: not one of Qt's button classes.
class OwnButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so the class needs an override before it can
    // be instantiated. An empty body is enough because the test only reads the button's text and
    // never shows it.
    void paintEvent(QPaintEvent*) override {}
};

// The loaded pack and the layout direction belong to the whole process, not to a widget. Each test
// therefore starts by loading the small pack written here and ends by freeing it, so that no
// language or direction leaks into the next test.
class WidgetTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(loadPack(QByteArray()), kLanguagePackLoaded);
    }
    void TearDown() override { freeInterfaceTranslation(); }

    // Writes the pack and loads it. The header goes between the first line and the first section,
    // so a non-empty one must end with its own newline, as "RTL: 1\n" does. A second call in the
    // same test overwrites the file, since WriteOnly truncates it.
    LanguagePackResult loadPack(const QByteArray& header) {
        const QString path = m_dir.filePath(QStringLiteral("pack.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return kLanguagePackCannotOpen;
        // The text starts with a UTF-8 byte order mark and spells accented letters as UTF-8 bytes.
        // The literal for "Rádio" is split after \xA1 because a hex escape takes in every hex
        // digit that follows, and the "d" of "dio" would become part of it.
        file.write("\xEF\xBB\xBFLanguage Pack\n" + header +
                   "[Title]\nT\xC3\xADtulo\n"
                   "[Label]\nR\xC3\xB3tulo\n"
                   "[Push]\nEmpurrar\n"
                   "[Check]\nMarcar\n"
                   "[Radio]\nR\xC3\xA1"
                   "dio\n"
                   "[Tool]\nFerramenta\n"
                   "[Own]\nPr\xC3\xB3prio\n"
                   "[Group]\nGrupo\n"
                   "[Read only]\nSomente leitura\n"
                   "[Editable]\nEdit\xC3\xA1vel\n"
                   "[Combo]\nCaixa\n"
                   "[Exit]\nSair\n"
                   "[Submenu]\nSubmenu traduzido\n"
                   "[Inner]\nInterno\n");
        // Closing flushes the buffered text to disk; the loader opens the file by its path and
        // could otherwise read an incomplete pack.
        file.close();
        const LanguagePackResult result = loadLanguagePack(path);
        applyLanguagePackDirection();
        return result;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(WidgetTranslation, TranslatesTheTextsOfTheWindowAndItsControls) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Title"));
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Label"));
    auto* push = new QPushButton(QStringLiteral("Push"));
    auto* check = new QCheckBox(QStringLiteral("Check"));
    auto* radio = new QRadioButton(QStringLiteral("Radio"));
    auto* tool = new QToolButton;
    tool->setText(QStringLiteral("Tool"));
    auto* own = new OwnButton;
    own->setText(QStringLiteral("Own"));
    auto* group = new QGroupBox(QStringLiteral("Group"));
    // This label is a child of the group, not of the window, so it is translated only if the walk
    // goes deeper than the direct children.
    auto* nested = new QLabel(QStringLiteral("Label"), group);
    auto* readOnly = new QLineEdit(QStringLiteral("Read only"));
    readOnly->setReadOnly(true);
    // "Editable" and "Combo" both have entries in the pack. If they stay unchanged, it is because
    // of the kind of control and not because a translation is lacking.
    auto* editable = new QLineEdit(QStringLiteral("Editable"));
    auto* combo = new QComboBox;
    combo->addItem(QStringLiteral("Combo"));
    auto* unknown = new QLabel(QStringLiteral("Not in the pack"));
    const QList<QWidget*> controls{label, push,     check,    radio, tool,   own,
                                   group, readOnly, editable, combo, unknown};
    // The controls were created without a parent. Adding them to the window's layout makes them
    // its children, which lets translateWindow reach them and the window delete them.
    for (QWidget* w : controls)
        layout->addWidget(w);
    // A dialog owned by the window is another window: it translates itself.
    auto* dialog = new QDialog(&window);
    dialog->setWindowTitle(QStringLiteral("Title"));
    auto* dialogLabel = new QLabel(QStringLiteral("Label"), dialog);

    translateWindow(&window);

    // The getters differ from control to control, so each row holds a lambda. It runs in the loop
    // below, after the translation, and so reads the new text.
    const struct {
        const char* control;
        std::function<QString()> text;
        QString expected;
    } cases[] = {
        {"window title", [&] { return window.windowTitle(); }, QStringLiteral("Título")},
        {"label", [&] { return label->text(); }, QStringLiteral("Rótulo")},
        {"push button", [&] { return push->text(); }, QStringLiteral("Empurrar")},
        {"check box", [&] { return check->text(); }, QStringLiteral("Marcar")},
        {"radio button", [&] { return radio->text(); }, QStringLiteral("Rádio")},
        {"tool button", [&] { return tool->text(); }, QStringLiteral("Ferramenta")},
        {"own button", [&] { return own->text(); }, QStringLiteral("Próprio")},
        {"group box", [&] { return group->title(); }, QStringLiteral("Grupo")},
        {"label in a group", [&] { return nested->text(); }, QStringLiteral("Rótulo")},
        {"read-only line edit", [&] { return readOnly->text(); },
         QStringLiteral("Somente leitura")},
        {"editable line edit", [&] { return editable->text(); }, QStringLiteral("Editable")},
        {"combo box item", [&] { return combo->itemText(0); }, QStringLiteral("Combo")},
        {"text not in the pack", [&] { return unknown->text(); },
         QStringLiteral("Not in the pack")},
        {"dialog title", [&] { return dialog->windowTitle(); }, QStringLiteral("Title")},
        {"dialog label", [&] { return dialogLabel->text(); }, QStringLiteral("Label")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text(), c.expected) << c.control;
}

TEST_F(WidgetTranslation, TranslatesTheItemsOfOneMenu) {
    QMenu menu;
    // Only the part before the tab is looked up: "Exit" becomes "Sair" and "\tCtrl+Q" is put back
    // unchanged.
    QAction* exit = menu.addAction(QStringLiteral("Exit\tCtrl+Q"));
    QAction* plain = menu.addAction(QStringLiteral("Push"));
    QAction* unknown = menu.addAction(QStringLiteral("Unknown\tCtrl+U"));
    // Nothing stands before the tab here. "Exit" is in the pack, so an unchanged text shows that
    // the part after the tab is not looked up.
    QAction* tabOnly = menu.addAction(QStringLiteral("\tExit"));
    menu.addSeparator();
    QMenu* submenu = menu.addMenu(QStringLiteral("Submenu"));
    // "Inner" has an entry too, yet it must stay as it is: translateMenu handles the submenu's own
    // title but does not descend into its items.
    QAction* inner = submenu->addAction(QStringLiteral("Inner"));

    translateMenu(&menu);

    const struct {
        const char* item;
        QAction* action;
        QString expected;
    } cases[] = {
        {"item with a key hint", exit, QStringLiteral("Sair\tCtrl+Q")},
        {"plain item", plain, QStringLiteral("Empurrar")},
        {"unknown item", unknown, QStringLiteral("Unknown\tCtrl+U")},
        {"only a key hint", tabOnly, QStringLiteral("\tExit")},
        {"submenu item", submenu->menuAction(), QStringLiteral("Submenu traduzido")},
        {"item inside the submenu", inner, QStringLiteral("Inner")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.action->text(), c.expected) << c.item;
}

TEST_F(WidgetTranslation, LaysTheInterfaceOutInThePacksDirection) {
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    ASSERT_EQ(loadPack("RTL: 1\n"), kLanguagePackLoaded);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QWidget window;
    EXPECT_TRUE(window.isRightToLeft());
    // Freeing the translation also restores the left-to-right direction. TearDown frees it once
    // more, so a repeated call has to be harmless.
    freeInterfaceTranslation();
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST_F(WidgetTranslation, TheProgramLoadsItsOwnPack) {
    loadInterfaceTranslation();
    // The fixture's pack also turns "Exit" into "Sair", so it is the name that proves the
    // program's own pack has replaced it.
    EXPECT_EQ(languagePackName(), QStringLiteral("PortugueseBR"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QMenu menu;
    QAction* exit = menu.addAction(QStringLiteral("Exit\tCtrl+Q"));
    translateMenu(&menu);
    EXPECT_EQ(exit->text(), QStringLiteral("Sair\tCtrl+Q"));
    freeInterfaceTranslation();
    EXPECT_EQ(translate(QStringLiteral("Exit")), QStringLiteral("Exit"));
}

// Qt's own texts follow the pack: from Qt's catalogue where the system has it,
// else the message boxes' buttons from the pack itself.
TEST_F(WidgetTranslation, QtsOwnTextsAreInThePacksLanguage) {
    QTemporaryDir noCatalogues;
    const struct {
        const char* what;
        QString folder;
        bool catalogue;
    } cases[] = {
        {"Qt's catalogue", {}, true},
        {"no catalogue", noCatalogues.path(), false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(loadEmbeddedLanguagePack(), kLanguagePackLoaded);
        // The pack must be loaded first, because its locale identifier gives the locale name by
        // which the catalogue is sought.
        ASSERT_EQ(loadQtTranslation(localeNameOfLocaleId(languagePackLocaleId()), c.folder),
                  c.catalogue)
            << c.what;
        std::unique_ptr<QMessageBox> box(createMessageBox(
            QMessageBox::Question, QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No));
        // The ampersand that marks the mnemonic is removed, as its presence and place may differ
        // between the two sources of the text.
        EXPECT_EQ(box->button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Sim"))
            << c.what;
        EXPECT_EQ(box->button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Não"))
            << c.what;
        box.reset(createMessageBox(QMessageBox::Warning, QStringLiteral("!"),
                                   QMessageBox::Retry | QMessageBox::Cancel));
        EXPECT_EQ(box->button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancelar"))
            << c.what;
        // The context menu of a line edit is checked only with a catalogue, since the pack itself
        // stands in just for the message box buttons.
        if (c.catalogue) {
            QLineEdit edit;
            std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
            // The first action is Undo. Dropping the ampersand and everything from the tab on
            // leaves the bare word, so "&Desfazer\tCtrl+Z" would give "Desfazer".
            EXPECT_EQ(menu->actions().first()->text().remove(u'&').section(u'\t', 0, 0),
                      QStringLiteral("Desfazer"));
        }
        // Freed in every round, so that the catalogue of the first row cannot supply the texts of
        // the second.
        freeInterfaceTranslation();
    }
    EXPECT_FALSE(qtTranslationLoaded());
}

// The low ten bits of an identifier are the primary language and the bits above them the
// sublanguage. 0x0416 and 0x0816 share language 0x16 and differ in sublanguage, 1 and 2, hence two
// regions. 0x0C07 is language 0x07 with sublanguage 3 and yields the language alone. Zero and
// 0x0476 give an empty name.
TEST(LocaleName, OfWindowsLocaleIdentifiers) {
    EXPECT_EQ(localeNameOfLocaleId(0x0416), QStringLiteral("pt_BR"));
    EXPECT_EQ(localeNameOfLocaleId(0x0816), QStringLiteral("pt_PT"));
    EXPECT_EQ(localeNameOfLocaleId(0x0C07), QStringLiteral("de")) << "by the primary language";
    EXPECT_EQ(localeNameOfLocaleId(0), QString());
    EXPECT_EQ(localeNameOfLocaleId(0x0476), QString());
}
