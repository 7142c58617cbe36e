// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_version.h"

#include <QFile>

#include <cstring>

namespace lensorva {

namespace {

// Reads integers of the file's byte order from a mapped file, never past its end.
class ElfReader {
public:
    ElfReader(const uchar* data, qint64 size, bool bigEndian) : FData(data), FSize(size), FBig(bigEndian) { }

    // Written as a subtraction after the first test so that offset + length never wraps around;
    // e.g. size 100, offset 90, length 20: 20 <= 10 fails.
    bool Has(uint64_t offset, uint64_t length) const
    {
        return offset <= static_cast<uint64_t>(FSize) && length <= static_cast<uint64_t>(FSize) - offset;
    }
    // Does no bounds check of its own: callers confirm the range with Has() first. Builds the
    // value most significant byte first, so little-endian bytes 34 12 with bytes = 2 give 0x1234.
    uint64_t Read(uint64_t offset, int bytes) const
    {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const uint64_t byte = FData[offset + static_cast<uint64_t>(FBig ? i : bytes - 1 - i)];
            value = (value << 8) | byte;
        }
        return value;
    }
    const uchar* At(uint64_t offset) const { return FData + offset; }

private:
    const uchar* FData;
    qint64 FSize;
    bool FBig;
};

constexpr uint32_t kSectionTypeNote = 7; // SHT_NOTE

// Notes pad their name and descriptor to 4 bytes: 5 rounds up to 8, 8 stays 8.
uint64_t AlignUp4(uint64_t value)
{
    return (value + 3) & ~uint64_t{3};
}

// Walks the notes of one section for ours.
std::optional<FileVersionParts> FindInNotes(const ElfReader& elf, uint64_t offset, uint64_t size)
{
    // The owner's size in a note counts its terminating NUL: "Lensorva" gives 9, padded to 12 in
    // the file.
    const size_t ownerLength = std::strlen(kVersionNoteOwner) + 1;
    uint64_t position = offset;
    const uint64_t end = offset + size;
    while (position + 12 <= end) {
        const uint64_t nameSize = elf.Read(position, 4);
        const uint64_t descSize = elf.Read(position + 4, 4);
        const uint64_t type = elf.Read(position + 8, 4);
        const uint64_t name = position + 12;
        const uint64_t desc = name + AlignUp4(nameSize);
        const uint64_t next = desc + AlignUp4(descSize);
        // Stops at a note that runs past the section's end instead of reading beyond it.
        if (nameSize > end || descSize > end || next > end)
            return std::nullopt;
        // Ours only when the type, the exact owner length, an 8-byte descriptor (four 16-bit
        // parts) and the owner bytes all match; any other note is stepped over.
        if (type == kVersionNoteType && nameSize == ownerLength && descSize == 8 &&
            std::memcmp(elf.At(name), kVersionNoteOwner, ownerLength) == 0) {
            FileVersionParts parts{};
            // Each part is two bytes in the file's order: a little-endian descriptor starting 01
            // 00 02 00 reads as 1, 2.
            for (size_t i = 0; i < parts.size(); ++i)
                parts[i] = static_cast<uint16_t>(elf.Read(desc + 2 * i, 2));
            return parts;
        }
        position = next;
    }
    return std::nullopt;
}

} // namespace

std::optional<FileVersionParts> ReadFileVersionNote(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // 52 bytes is the size of a 32-bit ELF header, the smaller of the two classes.
    if (size < 52)
        return std::nullopt;
    // The mapping lives as long as `file`; the parts are copied out as values before it goes.
    const uchar* data = file.map(0, size);
    if (!data)
        return std::nullopt;
    if (std::memcmp(data,
                    "\x7f"
                    "ELF",
                    4) != 0)
        return std::nullopt;
    // Byte 4 is the ELF class (1: 32-bit, 2: 64-bit), byte 5 the data encoding (1: little-endian,
    // 2: big-endian).
    const bool is64 = data[4] == 2;
    if ((data[4] != 1 && !is64) || (data[5] != 1 && data[5] != 2))
        return std::nullopt;
    const ElfReader elf(data, size, data[5] == 2);
    const int word = is64 ? 8 : 4;
    // A 64-bit header needs 64 bytes, more than the 52 checked above.
    if (!elf.Has(0, is64 ? 64 : 52))
        return std::nullopt;
    // e_shoff, e_shentsize and e_shnum sit at fixed offsets that differ between the two classes.
    const uint64_t sectionTable = elf.Read(is64 ? 0x28 : 0x20, word);
    const uint64_t entrySize = elf.Read(is64 ? 0x3A : 0x2E, 2);
    const uint64_t count = elf.Read(is64 ? 0x3C : 0x30, 2);
    // An entry smaller than the standard section header would put the type, offset and size fields
    // read below outside it.
    if (entrySize < static_cast<uint64_t>(is64 ? 64 : 40))
        return std::nullopt;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t header = sectionTable + i * entrySize;
        if (!elf.Has(header, entrySize))
            return std::nullopt;
        if (elf.Read(header + 4, 4) != kSectionTypeNote)
            continue;
        const uint64_t offset = elf.Read(header + (is64 ? 0x18 : 0x10), word);
        const uint64_t length = elf.Read(header + (is64 ? 0x20 : 0x14), word);
        // A section whose data lies outside the file is skipped, and the search goes on.
        if (!elf.Has(offset, length))
            continue;
        if (auto parts = FindInNotes(elf, offset, length))
            return parts;
    }
    return std::nullopt;
}

} // namespace lensorva
