// SPDX-License-Identifier: GPL-3.0-or-later
// The version note of the executable (read back by ReadFileVersionNote). Linked
// into the program itself, not the library, so it marks only the program's file.
#include "lensorva_version.h"

#include <cstdint>

namespace {

struct VersionNote {
    uint32_t nameSize = 9; // "Lensorva" and its terminating zero
    uint32_t descSize = 8;
    uint32_t type = 1;
    char name[12] = "Lensorva"; // padded to four bytes
    uint16_t parts[4] = {LENSORVA_VERSION_MAJOR, LENSORVA_VERSION_MINOR, LENSORVA_VERSION_PATCH,
                         LENSORVA_VERSION_TWEAK};
};

// A section named .note.* becomes a note section; `used` keeps it although nothing refers to it.
[[gnu::section(".note.lensorva.version"), gnu::used, gnu::aligned(4)]] const VersionNote kVersionNote{};

} // namespace
