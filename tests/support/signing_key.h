// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sodium.h>

#include <string>

namespace lensorva::test {

// A fresh Ed25519 key pair for signing test downloads; the public half in the
// hex form the settings hold.
class SigningKey {
public:
    // Throws when libsodium cannot be initialised.
    SigningKey();

    const std::string& PublicHex() const { return publicHex_; }
    // The detached signature of `bytes`, raw (crypto_sign_BYTES bytes).
    std::string Sign(const std::string& bytes) const;

private:
    unsigned char publicKey_[crypto_sign_PUBLICKEYBYTES]{};
    unsigned char secretKey_[crypto_sign_SECRETKEYBYTES]{};
    std::string publicHex_;
};

} // namespace lensorva::test
