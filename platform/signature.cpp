// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/signature.h"

#include <QFile>

#include <sodium.h>

namespace lensorva {

SignatureCheck VerifyDetachedSignature(const QString& fileName, const QByteArray& signature,
                                       const QString& publicKeyHex)
{
    // Whitespace around the key is ignored. A blank key is NoKey, checked before the library is
    // even initialised.
    const QString keyText = publicKeyHex.trimmed();
    if (keyText.isEmpty())
        return SignatureCheck::NoKey;
    // If libsodium cannot start, no verification is possible, and this is reported as Invalid.
    if (sodium_init() < 0)
        return SignatureCheck::Invalid;
    const QByteArray hex = keyText.toLatin1();
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    size_t keyLength = 0;
    const char* end = nullptr;
    // The key must be exactly twice the key's byte count in characters. The conversion, with no
    // characters allowed to be skipped, fails on any non-hex digit, and the decoded length must
    // fill the whole key.
    if (keyText.size() != 2 * crypto_sign_PUBLICKEYBYTES ||
        sodium_hex2bin(key, sizeof key, hex.constData(), static_cast<size_t>(hex.size()), nullptr, &keyLength, &end) !=
            0 ||
        keyLength != sizeof key)
        return SignatureCheck::BadKey;
    // A signature of the wrong length is Invalid without the file being opened.
    if (signature.size() != crypto_sign_BYTES)
        return SignatureCheck::Invalid;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return SignatureCheck::Unreadable;
    const qint64 size = file.size();
    // An empty file cannot be mapped; its signature is checked over no bytes.
    static const unsigned char kNothing = 0;
    // The file is mapped rather than read into memory. The mapping stays valid while `file` is
    // open, which lasts until this function returns.
    const unsigned char* data = size > 0 ? file.map(0, size) : &kNothing;
    if (!data)
        return SignatureCheck::Unreadable;
    // A result of 0 means the signature matches this key over every byte of the file.
    const int verdict = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()), data,
                                                    static_cast<unsigned long long>(size), key);
    return verdict == 0 ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

} // namespace lensorva
