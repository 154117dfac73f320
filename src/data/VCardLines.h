// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The lines of a vCard file: folding of written lines, unfolding of read
// ones (quoted-printable soft line breaks included), and a property line
// split into its name, parameters and value. Any thread; no shared state.
#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <vector>

namespace tallux {

// The longest line a writer puts out, in octets without its CR LF.
inline constexpr qsizetype kVCardLineOctets = 75;

// The line, folded (CR LF and a space) so that no physical line is longer
// than kVCardLineOctets, never inside a UTF-8 sequence; ends with CR LF.
QByteArray foldVCardLine(QByteArrayView line);

// Reads the logical lines of a file's bytes. A physical line ends with LF,
// CR LF or CR; one that starts with a space or tab continues the line before
// it. A quoted-printable value that ends with "=" continues on the next line.
class VCardLineReader {
public:
    explicit VCardLineReader(QByteArrayView bytes) : m_bytes(bytes) {}

    // The next logical line; false at the end of the bytes.
    bool next(QByteArray& line);
    // Version 2.1 unfolds by taking out the line break alone: the space or
    // tab after it is part of the value. Later versions drop it too.
    void setKeepsFoldSpace(bool keep) { m_keepFoldSpace = keep; }

private:
    bool physicalLine(QByteArrayView& line);
    bool continues() const;

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_keepFoldSpace = false;
};

struct VCardParameter {
    QByteArray name;  // upper case; empty for a bare value (TEL;WORK;VOICE:)
    QByteArray value; // as written, quotes included
};

struct VCardProperty {
    QByteArray name; // upper case, without its group ("item1.TEL" is "TEL")
    std::vector<VCardParameter> parameters;
    QByteArray value; // the bytes after the colon, still encoded and escaped

    // The comma-separated values of every parameter of this name, lower case
    // and unquoted; for TYPE also the bare parameters other than encodings.
    QByteArrayList values(QByteArrayView parameter) const;
    bool isQuotedPrintable() const;
    bool isBase64() const;
};

// False when the line has no colon or no name before it.
bool parseVCardProperty(QByteArrayView line, VCardProperty& property);

} // namespace tallux
