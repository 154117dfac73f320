// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace tallux {

// Results of reading a language pack; the numbers are part of the interface.
enum LanguagePackResult : int {
    kLanguagePackLoaded = 0,
    kLanguagePackCannotOpen = 1,
    kLanguagePackNotAPack = 2,      // the first line is not "Language Pack"
    kLanguagePackHeaderNoColon = 3, // a header line has no ":"
};

struct LanguagePackEntry {
    std::uint32_t hash = 0; // of the English key's bytes
    std::int32_t order = 0; // position in the file, from 1
    QString translation;
};

// A language pack in memory: English texts (only their hashes) mapped to
// translations. A plain value; the process-wide pack is in Translate.h.
struct LanguagePack {
    QString language; // the "Language" header (at most 63 bytes of it)
    bool rightToLeft = false;
    std::uint32_t localeId = 0;             // the "Locale" header, a Windows locale identifier
    std::vector<LanguagePackEntry> entries; // sorted by (hash, order)

    // The translation of an English text, or nullptr. Texts with characters
    // outside ASCII never match. Keys are not compared: of two keys with the
    // same hash, the one earlier in the file wins for both.
    const QString* find(QStringView english) const;
};

// Reads the text of a pack file into `pack`. After a header line without ":"
// the pack keeps the header values read so far and has no entries.
LanguagePackResult parseLanguagePack(QByteArrayView bytes, LanguagePack& pack);

// The hash under which a key is stored: MurmurHash2 seeded with the length.
std::uint32_t languagePackHash(QByteArrayView key);

} // namespace tallux
