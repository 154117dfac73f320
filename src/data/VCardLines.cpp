// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/VCardLines.h"

namespace tallux {

namespace {

// Finds the colon between a line's parameters and its value: the first one
// outside a quoted parameter value. Scans only what was added since the
// last call, so that a line unfolded piece by piece is read once.
struct ValueColon {
    // The position and the quote state outlive a call, so the line may only grow between calls
    // until the colon is found.
    qsizetype scanned = 0;
    bool quoted = false;
    qsizetype at = -1;

    void scan(QByteArrayView line) {
        // In TEL;X="a:b":12 the colon at 8 is inside quotes and passed over; `at` becomes 11. Once
        // it is set, further calls do nothing.
        for (; at < 0 && scanned < line.size(); ++scanned) {
            const char c = line[scanned];
            if (c == '"')
                quoted = !quoted;
            else if (c == ':' && !quoted)
                at = scanned;
        }
    }
};

// Bare parameters of version 2.1 that name an encoding, not a type.
bool isEncodingName(QByteArrayView value) {
    const QByteArray upper = value.toByteArray().toUpper();
    return upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "8BIT" || upper == "7BIT";
}

bool hasEncoding(const VCardProperty& property, QByteArrayView lower) {
    // `lower` must be in lower case. A parameter without a name counts too, as in
    // NOTE;QUOTED-PRINTABLE:.
    for (const VCardParameter& parameter : property.parameters)
        if ((parameter.name.isEmpty() || parameter.name == "ENCODING") &&
            parameter.value.toLower() == lower)
            return true;
    return false;
}

} // namespace

QByteArray foldVCardLine(QByteArrayView line) {
    QByteArray folded;
    // Room for three more bytes at each fold and for the final CR LF.
    folded.reserve(line.size() + line.size() / (kVCardLineOctets - 1) * 3 + 2);
    qsizetype start = 0;
    qsizetype room = kVCardLineOctets;
    // A line of exactly 75 octets is not folded. One of 100 ASCII octets is cut once, into 75 and
    // 25.
    while (line.size() - start > room) {
        // If a two-byte character takes octets 74 and 75, counted from 0, the cut moves from 75
        // back to 74.
        qsizetype cut = start + room;
        // Back to the first byte of a UTF-8 sequence.
        while (cut > start && (uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        // Reached when continuation bytes alone fill the room, which is not valid UTF-8. Cutting
        // at full width keeps the loop moving.
        if (cut == start)
            cut = start + room;
        folded.append(line.sliced(start, cut - start));
        folded.append("\r\n ");
        start = cut;
        room = kVCardLineOctets - 1; // the leading space counts
    }
    folded.append(line.sliced(start));
    folded.append("\r\n");
    return folded;
}

bool VCardLineReader::physicalLine(QByteArrayView& line) {
    const qsizetype size = m_bytes.size();
    // An empty line is still a line and gives true; a line break at the very end adds none after
    // it.
    if (m_pos >= size)
        return false;
    qsizetype end = m_pos;
    while (end < size && m_bytes[end] != '\n' && m_bytes[end] != '\r')
        ++end;
    line = m_bytes.sliced(m_pos, end - m_pos);
    m_pos = end;
    if (end < size) {
        m_pos = end + 1;
        // CR LF is taken as one break; otherwise the LF would pass for an empty line and part a
        // folded line from its continuation.
        if (m_bytes[end] == '\r' && m_pos < size && m_bytes[m_pos] == '\n')
            ++m_pos;
    }
    return true;
}

bool VCardLineReader::continues() const {
    // Only looks ahead. The line is left unread, so it can become the next logical line.
    return m_pos < m_bytes.size() && (m_bytes[m_pos] == ' ' || m_bytes[m_pos] == '\t');
}

bool VCardLineReader::next(QByteArray& line) {
    QByteArrayView physical;
    if (!physicalLine(physical))
        return false;
    line = physical.toByteArray();
    ValueColon colon;
    int quotedPrintable = -1; // not known before the parameters are complete
    for (;;) {
        // The parameters may be folded themselves, so the encoding is settled only once the colon
        // has turned up, and then not asked again.
        if (quotedPrintable < 0) {
            colon.scan(line);
            if (colon.at >= 0) {
                VCardProperty head;
                // The colon is passed along, as parseVCardProperty refuses a line without one.
                quotedPrintable =
                    parseVCardProperty(QByteArrayView(line).first(colon.at + 1), head) &&
                    head.isQuotedPrintable();
            }
        }
        // A soft line break: "Stra=C3=" followed by "=9Fe" becomes "Stra=C3=9Fe". It is tested
        // before folding, since a space that starts the next line then belongs to the value and is
        // kept.
        if (quotedPrintable == 1 && line.size() - 1 > colon.at && line.endsWith('=')) {
            line.chop(1);
            // The bytes end after a soft break; the line stands without its "=".
            if (!physicalLine(physical))
                break;
            line.append(physical);
            continue;
        }
        if (!continues())
            break;
        physicalLine(physical);
        // continues() has seen a space or tab, so there is a byte to drop. "John" and " Doe" give
        // "JohnDoe", or "John Doe" when the space is kept.
        line.append(m_keepFoldSpace ? physical : physical.sliced(1));
    }
    return true;
}

QByteArrayList VCardProperty::values(QByteArrayView parameter) const {
    QByteArrayList found;
    const bool types = parameter == "TYPE";
    for (const VCardParameter& given : parameters) {
        // `parameter` has to be in upper case, as parsed names are. Repeated parameters add up, in
        // the order of the line.
        if (!(given.name == parameter ||
              (types && given.name.isEmpty() && !isEncodingName(given.value))))
            continue;
        QByteArray unquoted = given.value;
        // Quotes go before the split, so that TYPE="work,cell" gives two values as TYPE=work,cell
        // does.
        unquoted.replace('"', QByteArray());
        for (const QByteArray& part : unquoted.split(',')) {
            const QByteArray lower = part.trimmed().toLower();
            if (!lower.isEmpty())
                found.append(lower);
        }
    }
    return found;
}

bool VCardProperty::isQuotedPrintable() const {
    return hasEncoding(*this, "quoted-printable");
}

bool VCardProperty::isBase64() const {
    // The encoding goes by a long and a short name, and both are accepted.
    return hasEncoding(*this, "base64") || hasEncoding(*this, "b");
}

bool parseVCardProperty(QByteArrayView line, VCardProperty& property) {
    ValueColon colon;
    // On either false return `property` keeps its former contents, so the caller must check the
    // result before using it.
    colon.scan(line);
    if (colon.at < 0)
        return false;
    const QByteArrayView head = line.first(colon.at);
    std::vector<QByteArrayView> parts;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < head.size(); ++i) {
        // A semicolon inside quotes is part of a parameter value and does not split.
        if (head[i] == '"') {
            quoted = !quoted;
        } else if (head[i] == ';' && !quoted) {
            parts.push_back(head.sliced(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(head.sliced(start));

    // There is at least one part, since the rest after the last semicolon is added even when
    // empty.
    QByteArrayView name = parts.front().trimmed();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.sliced(dot + 1);
    if (name.isEmpty())
        return false;
    property.name = name.toByteArray().toUpper();
    // A property may be used again for line after line; without this it would collect the
    // parameters of earlier ones.
    property.parameters.clear();
    for (size_t n = 1; n < parts.size(); ++n) {
        const QByteArrayView part = parts[n].trimmed();
        if (part.isEmpty())
            continue;
        // Split at the first "=", so that a value may hold more of them.
        const qsizetype equals = part.indexOf('=');
        if (equals < 0)
            property.parameters.push_back({QByteArray(), part.toByteArray()});
        else
            property.parameters.push_back({part.first(equals).trimmed().toByteArray().toUpper(),
                                           part.sliced(equals + 1).trimmed().toByteArray()});
    }
    // Not trimmed: spaces around the value may belong to it.
    property.value = line.sliced(colon.at + 1).toByteArray();
    return true;
}

} // namespace tallux
