// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/ContactDialogRules.h"

namespace tallux {

// Splits Name into a first part and a rest, compares them with the remembered names and joins the
// new ones if they agree; numberForPhone() needs just a plain comparison.
std::optional<QString> nameForNames(const QString& name, const QString& rememberedFirst,
                                    const QString& rememberedLast, const QString& first,
                                    const QString& last) {
    QString firstPart;
    QString rest;
    if (!rememberedFirst.isEmpty() && name.startsWith(rememberedFirst)) {
        firstPart = rememberedFirst;
        rest = name.mid(rememberedFirst.size());
    } else if (rememberedFirst.isEmpty() && !rememberedLast.isEmpty() &&
               name.startsWith(rememberedLast)) {
        // With no first name the whole Name is the last name, so "van Dyk" is not split at its
        // space.
        rest = name;
    } else {
        const qsizetype space = name.indexOf(u' ');
        firstPart = space < 0 ? name : name.left(space);
        rest = space < 0 ? QString() : name.mid(space + 1);
    }
    rest = rest.trimmed();
    // The second test accepts Name holding the last name alone.
    if ((firstPart == rememberedFirst && rest == rememberedLast) ||
        (rest.isEmpty() && firstPart == rememberedLast))
        return (first + u' ' + last).trimmed();
    return std::nullopt;
}

std::optional<QString> numberForPhone(const QString& number, const QString& rememberedPhone,
                                      const QString& phone) {
    // Two empty texts are equal, so an empty Number follows too.
    if (number == rememberedPhone)
        return phone;
    return std::nullopt;
}

} // namespace tallux
