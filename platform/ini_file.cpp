// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

#include <algorithm>

namespace lensorva {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Whether a line can be a section header without decoding it: most lines are keys, and a
// first byte other than a blank or "[" rules a header out. A byte above ASCII may begin
// a Unicode blank, so such a line is looked at whole.
bool MayBeHeader(const QByteArray& line)
{
    for (const char c : line) {
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r')
            continue;
        return c == '[' || static_cast<unsigned char>(c) >= 0x80;
    }
    return false;
}

// The section a header line opens ("[name]"), blanks around the name removed.
std::optional<QString> SectionOf(const QByteArray& line)
{
    if (!MayBeHeader(line))
        return std::nullopt;
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.size() < 2 || !text.startsWith(u'[') || !text.endsWith(u']'))
        return std::nullopt;
    return text.mid(1, text.size() - 2).trimmed();
}

// The key of a "key = value" line, blanks around it removed; nullopt for a comment, a
// blank line or a line without "=". "=" is never part of a longer UTF-8 sequence, so the
// bytes before it decode as the start of the line would.
std::optional<QString> KeyOf(const QByteArray& line, qsizetype& equals)
{
    equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    const QString key = QString::fromUtf8(line.constData(), equals).trimmed();
    if (key.isEmpty() || key.startsWith(u';') || key.startsWith(u'#'))
        return std::nullopt;
    return key;
}

std::optional<QString> KeyOf(const QByteArray& line)
{
    qsizetype equals = 0;
    return KeyOf(line, equals);
}

std::optional<QString> ValueOf(const QByteArray& line)
{
    qsizetype equals = 0;
    if (!KeyOf(line, equals))
        return std::nullopt;
    return QString::fromUtf8(line.constData() + equals + 1, line.size() - equals - 1).trimmed();
}

// Names match ignoring letter case and surrounding blanks: the form they are indexed by.
QString Folded(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

// A name or value written into the file can never start a line of its own.
QString OneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

IniFile IniFile::Parse(const QByteArray& bytes)
{
    IniFile ini;
    QByteArray text = bytes.startsWith(kUtf8Bom) ? bytes.mid(kUtf8Bom.size()) : bytes;
    const qsizetype firstBreak = text.indexOf('\n');
    ini.FCrlf = firstBreak > 0 && text.at(firstBreak - 1) == '\r';
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.isEmpty() && !bytes.contains('\n'))
        return ini;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf('\n', start);
        QByteArray line = text.mid(start, (end < 0 ? text.size() : end) - start);
        if (line.endsWith('\r'))
            line.chop(1);
        ini.AddParsedLine(std::move(line));
        if (end < 0)
            break;
        start = end + 1;
    }
    return ini;
}

void IniFile::AddParsedLine(QByteArray line)
{
    if (const auto header = SectionOf(line)) {
        FBlocks.push_back(Block{std::move(line), Folded(*header), {}, -1});
        FSections[FBlocks.back().section].blocks.push_back(FBlocks.size() - 1);
        return;
    }
    Block& block = FBlocks.back();
    block.lines.push_back(std::move(line));
    if (const auto key = KeyOf(block.lines.back())) {
        block.lastKey = static_cast<int>(block.lines.size() - 1);
        IndexKey(FBlocks.size() - 1, block.lines.size() - 1, *key);
    }
}

void IniFile::IndexKey(size_t block, size_t line, const QString& key)
{
    SectionIndex& index = FSections[FBlocks[block].section];
    // The first block has no header to register it: it joins the unnamed section with its first key.
    if (block == 0 && (index.blocks.empty() || index.blocks.front() != 0))
        index.blocks.insert(index.blocks.begin(), block);
    const QString folded = Folded(key);
    if (!index.keys.contains(folded)) // an earlier occurrence is the one read
        index.keys.insert(folded, KeyEntry{Location{block, line}, key});
}

std::optional<IniFile> IniFile::Load(const QString& path, QString* problem)
{
    const RegularFileRead read = ReadRegularFile(path, kMaxFileBytes);
    if (read.status == RegularFileRead::Status::Absent)
        return IniFile{};
    if (read.status != RegularFileRead::Status::Read) {
        if (problem)
            *problem = DescribeReadProblem(read);
        return std::nullopt;
    }
    return Parse(read.bytes);
}

QByteArray IniFile::Serialize() const
{
    const QByteArray lineBreak = FCrlf ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray bytes;
    for (const Block& block : FBlocks) {
        if (block.header) {
            bytes += *block.header;
            bytes += lineBreak;
        }
        for (const QByteArray& line : block.lines) {
            bytes += line;
            bytes += lineBreak;
        }
    }
    return bytes;
}

bool IniFile::Save(const QString& path) const
{
    return WriteFileAtomically(path, Serialize());
}

const IniFile::SectionIndex* IniFile::FindSection(const QString& section) const
{
    const auto it = FSections.constFind(Folded(section));
    return it == FSections.cend() ? nullptr : &*it;
}

std::optional<IniFile::Location> IniFile::FindKey(const QString& section, const QString& key) const
{
    const SectionIndex* index = FindSection(section);
    if (!index)
        return std::nullopt;
    const auto it = index->keys.constFind(Folded(key));
    if (it == index->keys.cend())
        return std::nullopt;
    return it->at;
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const
{
    const auto location = FindKey(section, key);
    if (!location)
        return std::nullopt;
    return ValueOf(FBlocks[location->block].lines[location->line]);
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    return Value(section, key).value_or(fallback);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int fallback) const
{
    const auto text = Value(section, key);
    if (!text)
        return fallback;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? value : fallback;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString cleanSection = OneLine(section);
    const QString cleanKey = OneLine(key);
    const QByteArray cleanValue = OneLine(value).toUtf8();

    if (const auto location = FindKey(cleanSection, cleanKey)) {
        // Keep the key as it is spelled in the file; only the value changes.
        QByteArray& bytes = FBlocks[location->block].lines[location->line];
        bytes = bytes.left(bytes.indexOf('=') + 1) + cleanValue;
        return;
    }

    const QByteArray newLine = cleanKey.toUtf8() + '=' + cleanValue;
    // New keys go after the last key of the section's first block, so trailing comments
    // and blank lines stay where they are; the lines they move past are no keys.
    std::optional<size_t> target;
    if (cleanSection.trimmed().isEmpty()) {
        target = 0;
    } else if (const SectionIndex* index = FindSection(cleanSection); index && !index->blocks.empty()) {
        target = index->blocks.front();
    }
    if (!target) {
        if (const QByteArray* last = LastLine(); last && !last->trimmed().isEmpty())
            FBlocks.back().lines.emplace_back();
        FBlocks.push_back(Block{'[' + cleanSection.toUtf8() + ']', Folded(cleanSection), {}, -1});
        FSections[FBlocks.back().section].blocks.push_back(FBlocks.size() - 1);
        target = FBlocks.size() - 1;
    }
    Block& block = FBlocks[*target];
    const size_t at = block.lastKey < 0 ? 0 : static_cast<size_t>(block.lastKey) + 1;
    block.lines.insert(block.lines.begin() + static_cast<std::ptrdiff_t>(at), newLine);
    block.lastKey = static_cast<int>(at);
    IndexKey(*target, at, cleanKey);
}

const QByteArray* IniFile::LastLine() const
{
    for (auto block = FBlocks.rbegin(); block != FBlocks.rend(); ++block) {
        if (!block->lines.empty())
            return &block->lines.back();
        if (block->header)
            return &*block->header;
    }
    return nullptr;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    const SectionIndex* index = FindSection(section);
    if (!index || !index->keys.contains(Folded(key)))
        return;
    const QString folded = Folded(key);
    for (const size_t at : index->blocks) {
        std::vector<QByteArray>& lines = FBlocks[at].lines;
        std::erase_if(lines, [&](const QByteArray& line) {
            const auto lineKey = KeyOf(line);
            return lineKey && Folded(*lineKey) == folded;
        });
    }
    // Lines moved: index the document again (deleting is rare, reading is not).
    Reindex();
}

void IniFile::Reindex()
{
    FSections.clear();
    for (size_t at = 0; at < FBlocks.size(); ++at) {
        Block& block = FBlocks[at];
        if (block.header)
            FSections[block.section].blocks.push_back(at);
        block.lastKey = -1;
        for (size_t line = 0; line < block.lines.size(); ++line)
            if (const auto lineKey = KeyOf(block.lines[line])) {
                block.lastKey = static_cast<int>(line);
                IndexKey(at, line, *lineKey);
            }
    }
}

std::vector<QString> IniFile::Keys(const QString& section) const
{
    std::vector<QString> keys;
    const SectionIndex* index = FindSection(section);
    if (!index)
        return keys;
    // Each key where it first occurs (the occurrence Value() reads), in file order.
    std::vector<const KeyEntry*> entries;
    entries.reserve(static_cast<size_t>(index->keys.size()));
    for (const KeyEntry& entry : index->keys)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](const KeyEntry* a, const KeyEntry* b) {
        return std::pair(a->at.block, a->at.line) < std::pair(b->at.block, b->at.line);
    });
    keys.reserve(entries.size());
    for (const KeyEntry* entry : entries)
        keys.push_back(entry->key);
    return keys;
}

} // namespace lensorva
