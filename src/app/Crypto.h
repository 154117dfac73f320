// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Protection of stored account passwords: RC2 under a key derived from a pass
// phrase with MD5, the text framed with its length, the cipher text kept as
// lowercase hexadecimal. Deterministic on purpose (no salt, zero IV): the
// same password always gives the same stored text, so unchanged settings
// files stay unchanged.
#include <QByteArray>
#include <QString>

#include <memory>

namespace tallux {

// Default of the [Global] "passPhrase" setting.
inline const QString& defaultPassPhrase() {
    static const QString phrase = QStringLiteral("Kp3Zq7Wd");
    return phrase;
}

class CCrypto {
public:
    CCrypto();
    virtual ~CCrypto();
    CCrypto(const CCrypto&) = delete;
    CCrypto& operator=(const CCrypto&) = delete;

    // MD5 of the phrase as UTF-16LE bytes; the RC2 key is its first 5 bytes
    // followed by 11 zero salt bytes, with 40 effective key bits (the
    // defaults of the classic base cryptographic provider).
    virtual bool deriveKey(const QString& passPhrase);
    virtual bool encipher(const QString& text, QByteArray& cipherText);
    virtual bool decipher(const QByteArray& cipherText, QString& text);

    // The framing alone, exposed for tests: 0xFF 0xFFFE marks UTF-16, then the
    // length in characters (1, 3 or 7 bytes), then the characters.
    static QByteArray frameString(const QString& text);
    // Reads a framed string that fills the whole buffer; false on any mismatch.
    // Framing without the UTF-16 mark is 8-bit legacy text and is widened.
    static bool unframeString(const QByteArray& bytes, QString& text);

protected:
    // RC2-CBC with a zero IV and PKCS #5 padding over raw bytes.
    virtual bool encipherBuffer(const QByteArray& plain, QByteArray& cipherText);
    virtual bool decipherBuffer(const QByteArray& cipherText, QByteArray& plain);

private:
    bool run(bool encrypt, const QByteArray& in, QByteArray& out);
    QByteArray m_key;
};

// Stored form of a password: empty stays empty; on any failure the plain
// text is returned unchanged.
QString encipherPassword(const QString& plain, const QString& passPhrase = defaultPassPhrase());

// Empty input returns true. On success replaces the stored text with the plain
// password and returns true; otherwise leaves it unchanged and returns false.
bool decipherPassword(QString& stored, const QString& passPhrase = defaultPassPhrase());

} // namespace tallux
