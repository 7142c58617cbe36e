// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/server_text.h"

#include <QUrl>

namespace lensorva {

namespace {

bool IsControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool IsLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Characters that change how the text around them is drawn or that draw nothing.
bool IsHiddenFormatting(char16_t c)
{
    return c == 0x061C                      // Arabic letter mark
           || (c >= 0x200B && c <= 0x200F)  // zero-width spaces and joiners, LRM, RLM
           || (c >= 0x2028 && c <= 0x202E)  // line/paragraph separators, embeddings and overrides
           || (c >= 0x2060 && c <= 0x206F)  // word joiner, isolates, deprecated format controls
           || c == 0xFEFF                   // zero-width no-break space
           || (c >= 0xFFF9 && c <= 0xFFFB); // interlinear annotation
}

} // namespace

QString DisplayText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (IsControl(c) || IsHiddenFormatting(c))
            shown += QStringLiteral("\\u") + QString::number(c, 16).toUpper().rightJustified(4, u'0');
        else
            shown += ch;
    }
    return shown;
}

bool IsAcceptableBuildName(const QString& name)
{
    if (name.trimmed().isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") || name.contains(u'/'))
        return false;
    for (const QChar ch : name)
        if (IsControl(ch.unicode()) || IsLineBreak(ch.unicode()))
            return false;
    return true;
}

bool IsWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

} // namespace lensorva
