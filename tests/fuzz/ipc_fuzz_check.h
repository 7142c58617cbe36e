// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lensorva::fuzz {

// Runs one raw request through the decoding, the JSON reader, the flattening and the
// writers, and checks what must hold for every input. Returns what went wrong, or ""
// when everything held.
std::string CheckIpcInput(const uint8_t* data, std::size_t size);

} // namespace lensorva::fuzz
