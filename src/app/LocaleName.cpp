// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/LocaleName.h"

namespace tallux {

namespace {

struct LocaleName {
    std::uint32_t id;
    const char* name;
};

// Regions whose language has catalogues of their own, by the full identifier.
constexpr LocaleName kByLocale[] = {
    {0x0416, "pt_BR"}, {0x0816, "pt_PT"}, {0x0804, "zh_CN"}, {0x1004, "zh_CN"}, {0x0404, "zh_TW"},
    {0x0C04, "zh_TW"}, {0x1404, "zh_TW"}, {0x0409, "en_US"}, {0x0809, "en_GB"},
};

// Everything else by the primary language (the low ten bits).
constexpr LocaleName kByLanguage[] = {
    {0x01, "ar"}, {0x02, "bg"}, {0x03, "ca"}, {0x05, "cs"}, {0x06, "da"}, {0x07, "de"},
    {0x08, "el"}, {0x09, "en"}, {0x0A, "es"}, {0x0B, "fi"}, {0x0C, "fr"}, {0x0D, "he"},
    {0x0E, "hu"}, {0x10, "it"}, {0x11, "ja"}, {0x12, "ko"}, {0x13, "nl"}, {0x14, "nb"},
    {0x15, "pl"}, {0x16, "pt"}, {0x19, "ru"}, {0x1A, "hr"}, {0x1B, "sk"}, {0x1D, "sv"},
    {0x1F, "tr"}, {0x22, "uk"}, {0x24, "sl"}, {0x25, "et"}, {0x26, "lv"}, {0x27, "lt"},
    {0x29, "fa"}, {0x2A, "vi"},
};

} // namespace

QString localeNameOfLocaleId(std::uint32_t localeId) {
    for (const LocaleName& entry : kByLocale)
        if (entry.id == localeId)
            return QString::fromLatin1(entry.name);
    for (const LocaleName& entry : kByLanguage)
        if (entry.id == (localeId & 0x3FF))
            return QString::fromLatin1(entry.name);
    return {};
}

} // namespace tallux
