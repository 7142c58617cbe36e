// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/signing_key.h"

#include <stdexcept>

namespace lensorva::test {

SigningKey::SigningKey()
{
    // sodium_init must succeed before any other libsodium call, and a negative result means it
    // failed.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
    crypto_sign_keypair(publicKey_, secretKey_);
    // Two hex digits for each key byte, plus the terminating NUL that sodium_bin2hex writes.
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, publicKey_, sizeof publicKey_);
    publicHex_ = hex;
}

std::string SigningKey::Sign(const std::string& bytes) const
{
    // Sized in advance: crypto_sign_detached writes exactly crypto_sign_BYTES bytes, so its length
    // output is not asked for.
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), secretKey_);
    return signature;
}

} // namespace lensorva::test
