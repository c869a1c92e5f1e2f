/*
 * Encrypts and authenticates short texts with libsodium's secretbox for storage in a text column.
 * seal() produces the prefix and base64 of nonce, tag and ciphertext in that order; open() takes
 * the same layout apart. The prefix alone tells a sealed value from a clear one.
 */
#include "services/admin/credential_cipher.h"

#include <sodium.h>

#include <stdexcept>

namespace CredentialCipher {

bool isSealed(const QString& stored)
{
    return stored.startsWith(QLatin1String(kPrefix));
}

QString seal(const QString& clear, const QByteArray& key)
{
    // Comes before the key check, so an empty credential can be stored without a usable key.
    if (clear.isEmpty())
        return {};
    // Throws rather than returning the clear text, so a bad key cannot lead to an unsealed
    // credential being stored. sodium_init() may be called repeatedly; only a negative result is a
    // failure.
    if (key.size() != crypto_secretbox_KEYBYTES || sodium_init() < 0)
        throw std::runtime_error("The credentials key is not usable");
    const QByteArray plain = clear.toUtf8();
    // 24 bytes of nonce, 16 of tag, then the text: 10 bytes of text make 50 bytes, 68 base64
    // characters and 74 with the prefix.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not repeat under one key, hence fresh random bytes for each call.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          quint64(plain.size()), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    return QLatin1String(kPrefix) + QString::fromLatin1(out.toBase64());
}

std::optional<QString> open(const QString& stored, const QByteArray& key)
{
    if (!isSealed(stored))
        return stored;
    if (key.size() != crypto_secretbox_KEYBYTES || sodium_init() < 0)
        return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(int(qstrlen(kPrefix))).toLatin1());
    const int minimum = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Keeps the size of plain below from going negative.
    if (raw.size() < minimum)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
    QByteArray plain(raw.size() - minimum, '\0');
    // Fails when the key differs or any byte was changed, so no partly decrypted text gets out.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(raw.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace CredentialCipher
