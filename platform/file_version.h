// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace lensorva {

// The program's version travels inside its executable as an ELF note: owner name
// "Lensorva", type kVersionNoteType, and four 16-bit parts (major, minor, release,
// build) in the file's byte order. The build writes it from the project version.
inline constexpr const char* kVersionNoteOwner = "Lensorva";
inline constexpr uint32_t kVersionNoteType = 1;
inline constexpr const char* kVersionNoteSection = ".note.lensorva.version";

using FileVersionParts = std::array<uint16_t, 4>;

// The four parts from the note of an ELF file (32 or 64 bits, either byte order);
// nullopt when the file cannot be read, is no ELF file or carries no such note.
std::optional<FileVersionParts> ReadFileVersionNote(const QString& fileName);

} // namespace lensorva
