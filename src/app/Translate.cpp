// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Translate.h"

#include "app/EmbeddedLanguagePack.h"

#include <QFile>

#include <memory>
#include <mutex>

namespace tallux {

namespace {

// Readers copy the pointer under the lock and look up without it, so a
// translation stays valid while the pack is replaced or freed meanwhile.
std::mutex packMutex;
// Null while no pack is in use. The pack is const because readers use it without the lock.
std::shared_ptr<const LanguagePack> currentPack;

std::shared_ptr<const LanguagePack> loadedPack() {
    std::lock_guard lock(packMutex);
    return currentPack;
}

void setPack(std::shared_ptr<const LanguagePack> pack) {
    std::lock_guard lock(packMutex);
    // After the swap the parameter holds the old pack. It is released after the lock is gone, so
    // freeing a large pack does not hold up readers.
    currentPack.swap(pack);
}

} // namespace

QString translate(const QString& english) {
    // This copy keeps the pack alive until the text that find points to has been copied into the
    // result.
    const std::shared_ptr<const LanguagePack> pack = loadedPack();
    if (!pack)
        return english;
    const QString* translation = pack->find(english);
    return translation ? *translation : english;
}

LanguagePackResult loadLanguagePackData(QByteArrayView bytes) {
    // Parsing fills a new object, so other threads see the old pack until the new one is complete.
    // It is installed whatever the result.
    auto pack = std::make_shared<LanguagePack>();
    const LanguagePackResult result = parseLanguagePack(bytes, *pack);
    setPack(std::move(pack));
    return result;
}

LanguagePackResult loadLanguagePack(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened also drops the previous pack, so texts return to English.
        setPack(nullptr);
        return kLanguagePackCannotOpen;
    }
    return loadLanguagePackData(file.readAll());
}

LanguagePackResult loadEmbeddedLanguagePack() {
    return loadLanguagePackData(embeddedLanguagePack());
}

void freeLanguagePack() {
    setPack(nullptr);
}

QString languagePackName() {
    const std::shared_ptr<const LanguagePack> pack = loadedPack();
    return pack ? pack->language : QString();
}

// Takes its own snapshot, so a load between this call and languagePackName can make the two
// answers describe different packs.
std::uint32_t languagePackLocaleId() {
    const std::shared_ptr<const LanguagePack> pack = loadedPack();
    return pack ? pack->localeId : 0;
}

bool languagePackRightToLeft() {
    const std::shared_ptr<const LanguagePack> pack = loadedPack();
    return pack && pack->rightToLeft;
}

} // namespace tallux
