// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/Contact.h"

namespace tallux {

// Completes a contact in place, the number before the name because the name may fall back on it; a
// refused contact keeps its empty name.
bool normalizeContact(Contact& contact) {
    if (contact.number.isEmpty())
        contact.number = !contact.phone.isEmpty() ? contact.phone : contact.mobile;
    if (contact.number.isEmpty())
        return false;
    if (contact.name.isEmpty()) {
        contact.name = contact.firstname != contact.lastname
                           ? contact.firstname + u' ' + contact.lastname
                           : contact.firstname;
        // With only the last name "Lee" the join gives " Lee", hence the trim.
        contact.name = contact.name.trimmed();
        if (contact.name.isEmpty())
            contact.name = contact.number;
    }
    return true;
}

} // namespace tallux
