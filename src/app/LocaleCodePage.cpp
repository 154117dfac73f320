// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/LocaleCodePage.h"

#include "app/LegacyText.h"

namespace tallux {

namespace {

struct LocaleCodePage {
    std::uint32_t id;
    const char* codePage;
};

// Locales whose code page differs from the rest of their language (script
// variants and Chinese regions). Checked first, by the full identifier.
constexpr LocaleCodePage kByLocale[] = {
    {0x0404, "CP950"},  {0x0804, "CP936"},  {0x0C04, "CP950"},  {0x1004, "CP936"},
    {0x1404, "CP950"},  {0x041A, "CP1250"}, {0x081A, "CP1250"}, {0x0C1A, "CP1251"},
    {0x101A, "CP1250"}, {0x141A, "CP1250"}, {0x181A, "CP1250"}, {0x1C1A, "CP1251"},
    {0x201A, "CP1251"}, {0x042C, "CP1254"}, {0x082C, "CP1251"}, {0x0443, "CP1254"},
    {0x0843, "CP1251"},
};

// Everything else by the primary language (the low ten bits of the identifier).
constexpr LocaleCodePage kByLanguage[] = {
    {0x01, "CP1256"}, // Arabic
    {0x02, "CP1251"}, // Bulgarian
    {0x03, "CP1252"}, // Catalan
    {0x05, "CP1250"}, // Czech
    {0x06, "CP1252"}, // Danish
    {0x07, "CP1252"}, // German
    {0x08, "CP1253"}, // Greek
    {0x09, "CP1252"}, // English
    {0x0A, "CP1252"}, // Spanish
    {0x0B, "CP1252"}, // Finnish
    {0x0C, "CP1252"}, // French
    {0x0D, "CP1255"}, // Hebrew
    {0x0E, "CP1250"}, // Hungarian
    {0x0F, "CP1252"}, // Icelandic
    {0x10, "CP1252"}, // Italian
    {0x11, "CP932"},  // Japanese
    {0x12, "CP949"},  // Korean
    {0x13, "CP1252"}, // Dutch
    {0x14, "CP1252"}, // Norwegian
    {0x15, "CP1250"}, // Polish
    {0x16, "CP1252"}, // Portuguese
    {0x18, "CP1250"}, // Romanian
    {0x19, "CP1251"}, // Russian
    {0x1B, "CP1250"}, // Slovak
    {0x1C, "CP1250"}, // Albanian
    {0x1D, "CP1252"}, // Swedish
    {0x1E, "CP874"},  // Thai
    {0x1F, "CP1254"}, // Turkish
    {0x20, "CP1256"}, // Urdu
    {0x21, "CP1252"}, // Indonesian
    {0x22, "CP1251"}, // Ukrainian
    {0x23, "CP1251"}, // Belarusian
    {0x24, "CP1250"}, // Slovenian
    {0x25, "CP1257"}, // Estonian
    {0x26, "CP1257"}, // Latvian
    {0x27, "CP1257"}, // Lithuanian
    {0x29, "CP1256"}, // Persian
    {0x2A, "CP1258"}, // Vietnamese
    {0x2D, "CP1252"}, // Basque
    {0x2F, "CP1251"}, // Macedonian
    {0x36, "CP1252"}, // Afrikaans
    {0x38, "CP1252"}, // Faroese
    {0x3E, "CP1252"}, // Malay
    {0x3F, "CP1251"}, // Kazakh
    {0x40, "CP1251"}, // Kyrgyz
    {0x41, "CP1252"}, // Swahili
    {0x44, "CP1251"}, // Tatar
    {0x50, "CP1251"}, // Mongolian
    {0x56, "CP1252"}, // Galician
};

} // namespace

const char* ansiCodePageOfLocale(std::uint32_t localeId) {
    for (const LocaleCodePage& entry : kByLocale)
        if (entry.id == localeId)
            return entry.codePage;
    const std::uint32_t language = localeId & 0x3FF;
    for (const LocaleCodePage& entry : kByLanguage)
        if (entry.id == language)
            return entry.codePage;
    return kLegacyCodePage;
}

} // namespace tallux
