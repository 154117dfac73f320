// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the contact dialog's Name and Number follow what the user types into
// First Name, Last Name and Phone Number, until the user makes them say
// something else. Pure functions.
#include <QString>

#include <optional>

namespace tallux {

// The Name after First or Last Name changed from the remembered values to
// the new ones: the new names joined by a space while Name still reads as
// the remembered ones; nullopt when the user wrote a name of their own.
std::optional<QString> nameForNames(const QString& name, const QString& rememberedFirst,
                                    const QString& rememberedLast, const QString& first,
                                    const QString& last);
// The Number after Phone changed: the new phone while Number still equals the
// remembered phone; nullopt otherwise.
std::optional<QString> numberForPhone(const QString& number, const QString& rememberedPhone,
                                      const QString& phone);

} // namespace tallux
