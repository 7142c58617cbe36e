// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace lensorva {

// An INI document kept line by line, so that everything we do not touch (other
// sections and keys, comments, blank lines, their order and their bytes) is
// written back exactly as it was read.
//
// Section and key names match ignoring letter case and surrounding blanks.
// Text is UTF-8; a byte-order mark is accepted when read and never written.
class IniFile {
public:
    IniFile() = default;

    // Parses the bytes of an INI file.
    static IniFile Parse(const QByteArray& bytes);

    // Larger files are not read: a settings file never comes near this.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    // Reads a file. An absent file is an empty document; nullopt when the file
    // exists but cannot be read, is not a regular file or is larger than
    // kMaxFileBytes (so a caller does not overwrite what it could not see).
    // `problem`, when given, receives a sentence on why the file was not read.
    static std::optional<IniFile> Load(const QString& path, QString* problem = nullptr);

    // The document as UTF-8 without a byte-order mark.
    QByteArray Serialize() const;

    // Writes the document through a temporary file in the same folder that then
    // replaces the file, so a failure never leaves a truncated file behind.
    bool Save(const QString& path) const;

    // The value of the first matching key, blanks around it removed.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    // A value that is not a decimal integer in range reads as `fallback`.
    int ReadInteger(const QString& section, const QString& key, int fallback) const;

    // Replaces the first matching key in place, or adds it at the end of the
    // section (adding the section at the end of the document when missing).
    // Line breaks in names and values become blanks: a value must never add lines.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    // Removes every line of the key in the section (in any case); other lines stay.
    void DeleteKey(const QString& section, const QString& key);

    // The keys of a section in file order, as spelled there; a key repeated (in any
    // case) is listed once, as its first occurrence, the one that Value() reads.
    std::vector<QString> Keys(const QString& section) const;

private:
    // A section header and the lines up to the next one; the first block has no header
    // and holds the lines before the first header (the unnamed section).
    struct Block {
        std::optional<QByteArray> header;
        QString section;               // its name as indexed (empty for the first block)
        std::vector<QByteArray> lines; // without their line breaks
        int lastKey = -1;              // index in `lines` of the last key, -1 for none
    };
    struct Location {
        size_t block = 0;
        size_t line = 0;
    };
    struct KeyEntry {
        Location at; // the key's first occurrence; lines inserted later never move a key line
        QString key; // as spelled there
    };
    // Everything known about one section name (in any case), so that a look-up costs
    // the same in a file of any size.
    struct SectionIndex {
        std::vector<size_t> blocks;    // the blocks of that name in file order; new keys go to the first
        QHash<QString, KeyEntry> keys; // by folded key name
    };

    // Appends a line read from a file (or a header) to the document and its index.
    void AddParsedLine(QByteArray line);
    void IndexKey(size_t block, size_t line, const QString& key);
    void Reindex();
    const SectionIndex* FindSection(const QString& section) const;
    std::optional<Location> FindKey(const QString& section, const QString& key) const;
    const QByteArray* LastLine() const;

    std::vector<Block> FBlocks = std::vector<Block>(1);
    QHash<QString, SectionIndex> FSections; // by folded section name
    bool FCrlf = false;                     // the document's line breaks are CR LF
};

} // namespace lensorva
