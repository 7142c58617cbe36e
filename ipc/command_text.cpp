// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/command_text.h"

namespace lensorva {

QString PadLeft(const QString& text, int width)
{
    // For example, "ab" at width 4 gives "  ab".
    return text.size() >= width ? text : QString(width - text.size(), u' ') + text;
}

bool NameContains(const QString& name, const QString& fragment)
{
    return !fragment.isEmpty() && name.contains(fragment, Qt::CaseSensitive);
}

std::optional<QString> AutoFragment(const QString& key)
{
    const qsizetype underscore = key.indexOf(u'_');
    // No underscore, or text before the first one that is not "auto", gives nullopt: "autofocus"
    // does. "auto_" gives an empty fragment, which NameContains matches with nothing.
    if (underscore < 0 || !SameText(key.left(underscore), QStringLiteral("auto")))
        return std::nullopt;
    return key.mid(underscore + 1);
}

bool SameText(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    // Only A–Z fold, so any other letter must match exactly.
    auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i].unicode()) != fold(b[i].unicode()))
            return false;
    return true;
}

QString DirectoryPart(const QString& path)
{
    // With no "/", lastIndexOf gives -1 and left(0) is empty. "a/b.png" gives "a/".
    return path.left(path.lastIndexOf(u'/') + 1);
}

} // namespace lensorva
