// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Crypto.h"

#include "app/LegacyText.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <openssl/evp.h>
#include <openssl/provider.h>

namespace tallux {

namespace {

// The 5 digest bytes and 11 zero bytes make a 16-byte key. The effective key bits are a separate
// RC2 parameter, so both the length and the bits have to be set on the cipher.
constexpr int kKeyMaterialBytes = 5; // 40-bit key
constexpr int kSaltBytes = 11;
constexpr int kEffectiveKeyBits = 40;

// RC2 lives in OpenSSL's legacy provider; load it (and the default one, which
// an explicit load would otherwise hide) once per process.
EVP_CIPHER* fetchRc2() {
    // Loaded on the first call and kept; a failed load is not tried again, so each later call
    // returns null as well.
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* defaults = OSSL_PROVIDER_load(nullptr, "default");
    if (!legacy || !defaults)
        return nullptr;
    // Each fetch returns a reference that the caller must free.
    return EVP_CIPHER_fetch(nullptr, "RC2-CBC", "provider=legacy");
}

void appendLittleEndian16(QByteArray& bytes, quint16 value) {
    bytes.append(char(value & 0xFF)).append(char(value >> 8));
}

// Walks forward through a byte array. A read that would pass the end returns false and leaves both
// position and value as they were. The array is held by reference and must outlive the reader.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool byte(quint8& value) {
        if (m_pos + 1 > m_bytes.size())
            return false;
        value = quint8(m_bytes[m_pos++]);
        return true;
    }
    bool word(quint16& value) {
        if (m_pos + 2 > m_bytes.size())
            return false;
        value = qFromLittleEndian<quint16>(m_bytes.constData() + m_pos);
        m_pos += 2;
        return true;
    }
    bool dword(quint32& value) {
        if (m_pos + 4 > m_bytes.size())
            return false;
        value = qFromLittleEndian<quint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    qsizetype left() const { return m_bytes.size() - m_pos; }
    const char* here() const { return m_bytes.constData() + m_pos; }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

// Length as written by the framing; `unicode` is set when the UTF-16 mark came first.
bool readLength(Reader& reader, quint32& length, bool& unicode) {
    unicode = false;
    // A second round happens only after the UTF-16 mark. The bytes FF FE FF 03 give length 3 with
    // `unicode` set; FF 2C 01 gives length 300 without it.
    for (;;) {
        quint8 b = 0;
        if (!reader.byte(b))
            return false;
        if (b < 0xFF) {
            length = b;
            return true;
        }
        quint16 w = 0;
        if (!reader.word(w))
            return false;
        if (w == 0xFFFE) {
            if (unicode)
                return false; // the mark only once
            unicode = true;
            continue;
        }
        // 0xFFFF is no length itself but announces a four-byte one.
        if (w < 0xFFFF) {
            length = w;
            return true;
        }
        return reader.dword(length);
    }
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

CCrypto::CCrypto() = default;
CCrypto::~CCrypto() = default;

bool CCrypto::deriveKey(const QString& passPhrase) {
    // Two bytes for each UTF-16 unit and no terminating zero: a phrase of 8 characters hashes 16
    // bytes.
    const QByteArray utf16le(reinterpret_cast<const char*>(passPhrase.utf16()),
                             passPhrase.size() * 2);
    const QByteArray digest = QCryptographicHash::hash(utf16le, QCryptographicHash::Md5);
    m_key = digest.left(kKeyMaterialBytes) + QByteArray(kSaltBytes, '\0');
    return true;
}

bool CCrypto::run(bool encrypt, const QByteArray& in, QByteArray& out) {
    // The key is empty until deriveKey has run.
    if (m_key.isEmpty())
        return false;
    EVP_CIPHER* cipher = fetchRc2();
    if (!cipher)
        return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // One RC2 block of 8 zero bytes.
    const unsigned char iv[8] = {};
    // Initialised in two steps: the first call picks the cipher and direction, then key length and
    // effective bits are set, and only then is the key handed over, since its schedule depends on
    // both. The -1 keeps the direction already chosen.
    bool ok = ctx && EVP_CipherInit_ex(ctx, cipher, nullptr, nullptr, nullptr, encrypt ? 1 : 0) &&
              EVP_CIPHER_CTX_set_key_length(ctx, int(m_key.size())) &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_SET_RC2_KEY_BITS, kEffectiveKeyBits, nullptr) &&
              EVP_CipherInit_ex(ctx, nullptr, nullptr,
                                reinterpret_cast<const unsigned char*>(m_key.constData()), iv, -1);
    if (ok) {
        // Padding adds 1 to 8 bytes when enciphering, so 16 spare bytes are enough; the size is
        // cut to the real length afterwards.
        out.resize(in.size() + 16);
        int written = 0;
        int last = 0;
        auto* target = reinterpret_cast<unsigned char*>(out.data());
        // The final call writes the padded last block when enciphering. When deciphering it checks
        // the padding and fails if that is malformed, which a wrong key usually causes; the output
        // is then emptied.
        ok = EVP_CipherUpdate(ctx, target, &written,
                              reinterpret_cast<const unsigned char*>(in.constData()),
                              int(in.size())) &&
             EVP_CipherFinal_ex(ctx, target + written, &last);
        out.resize(ok ? written + last : 0);
    }
    // Reached on success and failure alike; the context may be null here, which the free function
    // accepts.
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    return ok;
}

bool CCrypto::encipherBuffer(const QByteArray& plain, QByteArray& cipherText) {
    return run(true, plain, cipherText);
}

bool CCrypto::decipherBuffer(const QByteArray& cipherText, QByteArray& plain) {
    return run(false, cipherText, plain);
}

bool CCrypto::encipher(const QString& text, QByteArray& cipherText) {
    return encipherBuffer(frameString(text), cipherText);
}

bool CCrypto::decipher(const QByteArray& cipherText, QString& text) {
    QByteArray plain;
    // `text` is assigned only once the frame has proved valid, so a failure leaves it alone.
    return decipherBuffer(cipherText, plain) && unframeString(plain, text);
}

QByteArray CCrypto::frameString(const QString& text) {
    QByteArray bytes;
    // The mark is written for plain ASCII too: "ab" becomes FF FE FF 02 61 00 62 00. Those 8 bytes
    // are padded to 16, so the stored form has 32 hexadecimal digits.
    bytes.append(char(0xFF));
    appendLittleEndian16(bytes, 0xFFFE);
    const auto length = quint32(text.size());
    // 0xFF is the escape byte, so 254 is the longest one-byte length; 255 is written as FF FF 00.
    if (length < 0xFF) {
        bytes.append(char(length));
    } else if (length < 0xFFFE) {
        // 0xFFFE and 0xFFFF already mean the mark and the four-byte length, so two bytes reach
        // only up to 65533.
        bytes.append(char(0xFF));
        appendLittleEndian16(bytes, quint16(length));
    } else {
        bytes.append(char(0xFF));
        appendLittleEndian16(bytes, 0xFFFF);
        char word[4];
        qToLittleEndian<quint32>(length, word);
        bytes.append(word, 4);
    }
    for (QChar c : text)
        appendLittleEndian16(bytes, c.unicode());
    return bytes;
}

bool CCrypto::unframeString(const QByteArray& bytes, QString& text) {
    Reader reader(bytes);
    quint32 length = 0;
    bool unicode = false;
    if (!readLength(reader, length, unicode))
        return false;
    // Computed in 64 bits, because doubling a large 32-bit length would wrap round and could match
    // by accident.
    const qint64 needed = unicode ? qint64(length) * 2 : qint64(length);
    // The characters must fill the rest exactly; missing and surplus bytes both fail. The reads
    // below rely on this to stay inside the buffer.
    if (needed != reader.left())
        return false;
    if (unicode) {
        QString result(qsizetype(length), Qt::Uninitialized);
        for (quint32 i = 0; i < length; ++i)
            result[i] = QChar(qFromLittleEndian<quint16>(reader.here() + 2 * i));
        text = result;
    } else {
        text = decodeLegacy8Bit(QByteArrayView(reader.here(), length));
    }
    return true;
}

QString encipherPassword(const QString& plain, const QString& passPhrase) {
    // An empty password skips the cipher, which would turn even an empty frame into a full block.
    if (plain.isEmpty())
        return {};
    CCrypto crypto;
    QByteArray cipherText;
    if (!crypto.deriveKey(passPhrase) || !crypto.encipher(plain, cipherText))
        return plain;
    return QString::fromLatin1(cipherText.toHex());
}

bool decipherPassword(QString& stored, const QString& passPhrase) {
    if (stored.isEmpty())
        return true;
    // Two characters at a time; a pair that is not hexadecimal gives the value
    // of its leading hexadecimal digits (or 0), a trailing character stands alone.
    QByteArray bytes;
    // The extra byte is for an odd last character.
    bytes.reserve(stored.size() / 2 + 1);
    // "abc" gives the bytes AB and 0C, "4g" gives 04 and "g4" gives 00. Nothing is rejected here;
    // text that was never enciphered is left for the padding and frame checks to turn down.
    for (qsizetype i = 0; i < stored.size(); i += 2) {
        int value = 0;
        for (qsizetype j = i; j < qMin(i + 2, stored.size()); ++j) {
            const int digit = hexDigit(stored[j]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
        }
        bytes.append(char(value));
    }
    CCrypto crypto;
    QString plain;
    if (!crypto.deriveKey(passPhrase) || !crypto.decipher(bytes, plain))
        return false;
    // Assigned only after every step succeeded, so on failure the caller still holds the original
    // text.
    stored = plain;
    return true;
}

} // namespace tallux
