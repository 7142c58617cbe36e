// SPDX-License-Identifier: GPL-3.0-or-later
// What the update server sends is shown and used only in a safe form.
#include "about/server_text.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace lensorva::test {
namespace {

TEST(ServerText, HiddenAndControlCharactersAreShownAsEscapes)
{
    const struct {
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        {u"lensorva-2.run", u"lensorva-2.run"},
        {u"\u202egnp.sh", u"\\u202Egnp.sh"},        // right-to-left override
        {u"a\u2066b\u2069c", u"a\\u2066b\\u2069c"}, // isolates
        {u"x\u200by\u200fz", u"x\\u200By\\u200Fz"}, // zero width space, right-to-left mark
        {u"one\r\ntwo", u"one\\u000D\\u000Atwo"},
        {u"tab\tbell\u0007", u"tab\\u0009bell\\u0007"},
        {u"del\u007f c1\u0085", u"del\\u007F c1\\u0085"},
        {u"line\u2028para\u2029", u"line\\u2028para\\u2029"},
        {u"b\ufeffom", u"b\\uFEFFom"},
        {u"版本 1.0 – ü", u"版本 1.0 – ü"}, // ordinary text stays as it is
    };
    // The failure message prints the raw input, so a failing case can be told apart from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(DisplayText(QString::fromUtf16(c.text)), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.text).toStdString();
}

// A build name is accepted only as a bare file name. Empty, blank, "." and "..", anything with a
// slash, and names holding a line break, tab or NUL are all refused. The direction override case
// passes because escaping is for display only.
TEST(ServerText, OnlyAPlainFileNameIsAcceptedForABuild)
{
    // QString is built through a lambda because the NUL case is joined from pieces around
    // QChar(0), which a char16_t literal would end at.
    const auto text = [](const char16_t* name) { return QString::fromUtf16(name); };
    const struct {
        QString name;
        bool accepted;
    } cases[] = {
        {text(u"lensorva-2.run"), true},
        {text(u"lensorva"), true},
        {text(u"\u202egnp.sh"), true}, // shown escaped, but a legal name
        {text(u""), false},
        {text(u"   "), false},
        {text(u"."), false},
        {text(u".."), false},
        {text(u"../escape.run"), false},
        {text(u"sub/build.run"), false},
        {text(u"/usr/bin/lensorva"), false},
        {text(u"build\n.run"), false},
        {text(u"build\r.run"), false},
        {text(u"build\u2028.run"), false},
        {text(u"build\u0085.run"), false},
        {text(u"build\t.run"), false},
        {text(u"nul") + QChar(0) + text(u".run"), false},
    };
    // The message goes through DisplayText, so names with control characters print readably.
    for (const auto& c : cases)
        EXPECT_EQ(IsAcceptableBuildName(c.name), c.accepted) << DisplayText(c.name).toStdString();
}

TEST(ServerText, OnlyHttpAndHttpsAddressesCountAsWebsites)
{
    const struct {
        const char* text;
        bool web;
    } cases[] = {
        {"https://example.org/lensorva", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///home/user/.cache/lensorva/updates/build.run", false},
        {"/home/user/build.run", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/build", false},
        {"smb://server/share", false},
        {"example.org", false},
        {"https://", false},
        {"http:///path", false},
        {"", false},
        {"https://exa mple.org/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(QString::fromUtf8(c.text)), c.web) << c.text;
}

} // namespace
} // namespace lensorva::test
