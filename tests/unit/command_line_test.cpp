// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace lensorva {
namespace {

// One parameterised case: the arguments after the program name, plus the action and the two flags
// the parser must report for them; name becomes the test's suffix, so it has to stay a valid
// identifier and be unique.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    CommandLine::Action action;
    bool simulate;
    bool newInstance;
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase> { };

TEST_P(CommandLineTest, ReadsTheProgramsOwnOptions)
{
    // ParseCommandLine takes the whole list with the program name first, so each case lists only
    // what follows it.
    std::vector<std::string> arguments{"lensorva"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const CommandLine options = ParseCommandLine(arguments);
    EXPECT_EQ(options.action, GetParam().action);
    EXPECT_EQ(options.simulate, GetParam().simulate);
    EXPECT_EQ(options.newInstance, GetParam().newInstance);
}

using Action = CommandLine::Action;
// The cases fix the precedence. A usage error anywhere wins, even one after -h. Otherwise the
// first of help and version decides. Qt's own options, as -platform offscreen or -style=Fusion,
// are stepped over. In QtOptionsInBothForms, -qwindowtitle takes the next word as its value, so
// --help is swallowed and the action stays Run. A usage error reports both flags false even when
// --simulate was given.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    testing::Values(CommandLineCase{"None", {}, Action::Run, false, false},
                    CommandLineCase{"NewInstance", {"--new-instance"}, Action::Run, false, true},
                    CommandLineCase{"BothOptions", {"--simulate", "--new-instance"}, Action::Run, true, true},
                    CommandLineCase{
                        "AfterQtOptions", {"-platform", "offscreen", "--new-instance"}, Action::Run, false, true},
                    CommandLineCase{"Misspelt", {"--new-instances"}, Action::UsageError, false, false},
                    CommandLineCase{"HelpFirst", {"--help", "--new-instance"}, Action::Help, false, false},
                    CommandLineCase{"ShortVersionBeforeHelp", {"-v", "--help"}, Action::Version, false, false},
                    CommandLineCase{"QtOptionsInBothForms",
                                    {"-style=Fusion", "--simulate", "-qwindowtitle", "--help"},
                                    Action::Run,
                                    true,
                                    false},
                    CommandLineCase{"FaultBeforeHelp", {"--bogus", "--help"}, Action::UsageError, false, false},
                    CommandLineCase{"FaultAfterHelp", {"-h", "--bogus"}, Action::UsageError, false, false},
                    CommandLineCase{"StrayArgument", {"--simulate", "camera"}, Action::UsageError, false, false}),
    [](const testing::TestParamInfo<CommandLineCase>& testCase) { return std::string(testCase.param.name); });

TEST(CommandLine, AUsageErrorQuotesTheArgumentAsWritten)
{
    // Each error quotes the argument as typed: an unknown word with or without dashes or =value, a
    // value attached to a flag that takes none, or a Qt option that needs a value but ends the
    // line.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--new-instances"}, "unknown option '--new-instances'"},
        {{"--simulate", "--foo=bar"}, "unknown option '--foo=bar'"},
        {{"-x"}, "unknown option '-x'"},
        {{"camera"}, "unknown option 'camera'"},
        {{"--simulate=1"}, "unexpected value after '--simulate'"},
        {{"-platform"}, "missing value after '-platform'"},
    };
    for (const auto& [given, error] : cases) {
        std::vector<std::string> arguments{"lensorva"};
        arguments.insert(arguments.end(), given.begin(), given.end());
        const CommandLine options = ParseCommandLine(arguments);
        EXPECT_EQ(options.action, CommandLine::Action::UsageError) << given.front();
        EXPECT_EQ(options.error, error);
    }
}

TEST(CommandLine, KeeperRunsWithoutAWindowOnRealOrSimulatedCameras)
{
    // --keeper combines with --simulate and with Qt options before it; without it, keeper stays
    // false.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"--keeper"}, true},
        {{"--keeper", "--simulate"}, true},
        {{"-platform", "offscreen", "--keeper"}, true},
        {{"--simulate"}, false},
    };
    for (const auto& [given, keeper] : cases) {
        std::vector<std::string> arguments{"lensorva"};
        arguments.insert(arguments.end(), given.begin(), given.end());
        const CommandLine options = ParseCommandLine(arguments);
        EXPECT_EQ(options.action, CommandLine::Action::Run) << given.front();
        EXPECT_EQ(options.keeper, keeper) << given.front();
    }
    // Like --simulate, --keeper refuses an attached value.
    EXPECT_EQ(ParseCommandLine({"lensorva", "--keeper=1"}).action, CommandLine::Action::UsageError);
}

TEST(CommandLine, HelpListsEveryOptionTheParserTakes)
{
    // Only presence in the text is checked, in any order; a new parser option is covered only once
    // it is added to this list.
    const std::string usage = UsageText("lensorva");
    for (const char* option : {"--simulate", "--new-instance", "--keeper", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
} // namespace lensorva
