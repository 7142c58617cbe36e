#include "platform/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

#include <QList>

#include <algorithm>

namespace lensorva {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The section a header line opens ("[name]"), blanks around the name removed.
std::optional<QString> SectionOf(const QByteArray& line)
{
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.size() < 2 || !text.startsWith(u'[') || !text.endsWith(u']'))
        return std::nullopt;
    return text.mid(1, text.size() - 2).trimmed();
}

bool IsComment(const QString& trimmed)
{
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

struct KeyValue {
    QString key;
    QString value;
};

std::optional<KeyValue> KeyValueOf(const QByteArray& line)
{
    const QString text = QString::fromUtf8(line);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || IsComment(trimmed))
        return std::nullopt;
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    const QString key = text.left(equals).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return KeyValue{key, text.mid(equals + 1).trimmed()};
}

bool SameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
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
    ini.crlf_ = firstBreak > 0 && text.at(firstBreak - 1) == '\r';
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.isEmpty() && !bytes.contains('\n'))
        return ini;
    for (QByteArray& line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        ini.lines_.push_back({std::move(line)});
    }
    return ini;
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
    const QByteArray lineBreak = crlf_ ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray bytes;
    for (const Line& line : lines_) {
        bytes += line.bytes;
        bytes += lineBreak;
    }
    return bytes;
}

bool IniFile::Save(const QString& path) const
{
    return WriteFileAtomically(path, Serialize());
}

int IniFile::FindKey(const QString& section, const QString& key) const
{
    QString current; // lines before the first header belong to the unnamed section
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (auto header = SectionOf(lines_[i].bytes)) {
            current = *header;
            continue;
        }
        if (!SameName(current, section))
            continue;
        if (auto entry = KeyValueOf(lines_[i].bytes); entry && SameName(entry->key, key))
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const
{
    const int index = FindKey(section, key);
    if (index < 0)
        return std::nullopt;
    return KeyValueOf(lines_[static_cast<size_t>(index)].bytes)->value;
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

    if (const int index = FindKey(cleanSection, cleanKey); index >= 0) {
        // Keep the key as it is spelled in the file; only the value changes.
        QByteArray& bytes = lines_[static_cast<size_t>(index)].bytes;
        bytes = bytes.left(bytes.indexOf('=') + 1) + cleanValue;
        return;
    }

    const QByteArray newLine = cleanKey.toUtf8() + '=' + cleanValue;
    // Find the section; new keys go after its last key, so trailing comments and
    // blank lines stay where they are.
    std::optional<size_t> insertAt;
    bool inSection = cleanSection.trimmed().isEmpty();
    if (inSection)
        insertAt = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (auto header = SectionOf(lines_[i].bytes)) {
            if (inSection)
                break; // only the first occurrence of a section takes new keys
            inSection = SameName(*header, cleanSection);
            if (inSection)
                insertAt = i + 1;
            continue;
        }
        if (inSection && KeyValueOf(lines_[i].bytes))
            insertAt = i + 1;
    }
    if (insertAt) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*insertAt), Line{newLine});
        return;
    }

    if (!lines_.empty() && !lines_.back().bytes.trimmed().isEmpty())
        lines_.push_back({});
    lines_.push_back({'[' + cleanSection.toUtf8() + ']'});
    lines_.push_back({newLine});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    for (int index = FindKey(section, key); index >= 0; index = FindKey(section, key))
        lines_.erase(lines_.begin() + index);
}

std::vector<QString> IniFile::Keys(const QString& section) const
{
    std::vector<QString> keys;
    QString current;
    for (const Line& line : lines_) {
        if (auto header = SectionOf(line.bytes)) {
            current = *header;
            continue;
        }
        if (!SameName(current, section))
            continue;
        const auto entry = KeyValueOf(line.bytes);
        if (!entry)
            continue;
        const bool seen = std::any_of(keys.begin(), keys.end(),
                                      [&](const QString& key) { return SameName(key, entry->key); });
        if (!seen)
            keys.push_back(entry->key);
    }
    return keys;
}

} // namespace lensorva
