// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace lensorva {

// Ed25519 detached signatures (libsodium): a signature file holds the 64 raw bytes
// of crypto_sign_detached over the whole signed file; a public key is given as
// 64 hexadecimal digits.
constexpr qsizetype kSignatureBytes = 64;

enum class SignatureCheck {
    Valid,
    NoKey,      // no public key configured
    BadKey,     // the configured key is not 32 bytes of hex
    Invalid,    // the signature is malformed or does not match
    Unreadable, // the signed file cannot be read
};

SignatureCheck VerifyDetachedSignature(const QString& fileName, const QByteArray& signature,
                                       const QString& publicKeyHex);

} // namespace lensorva
