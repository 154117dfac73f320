// SPDX-License-Identifier: GPL-2.0-or-later
// The shortcut lines of the settings file: one line parsed, written again
// and parsed back to the same record, and a whole [Shortcuts] section read
// from a file.
#include "FuzzInput.h"
#include "app/ShortcutLine.h"

#include <cstdlib>

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    static fuzz::ScratchFile file("tallux.ini");
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const Shortcut shortcut = parseShortcutLine(QString::fromUtf8(bytes));
    // What is written reads back the same, unless a field holds the separator
    // (or the line its end), which a line cannot carry.
    const bool plain = !shortcut.label.contains(u';') && !shortcut.number.contains(u';') &&
                       !shortcut.type.contains(u';') && !shortcut.number2.contains(u';') &&
                       !shortcut.label2.contains(u';');
    if (plain && !(parseShortcutLine(formatShortcutLine(shortcut)) == shortcut))
        std::abort();
    file.write(QByteArray("[Shortcuts]\r\n") + bytes);
    (void)loadShortcuts(file.path());
    return 0;
}
