#include "app/command_line.h"

namespace lensorva {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine result;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (argument == "--version" || argument == "-v") {
            result.action = CommandLine::Action::Version;
            return result;
        }
        if (argument == "--simulate") {
            result.simulate = true;
            continue;
        }
        if (argument == "--new-instance") {
            result.newInstance = true;
            continue;
        }
        // Options of the Qt toolkit itself, some with a value.
        if (argument == "-platform" || argument == "-display" || argument == "-style" ||
            argument == "-qwindowgeometry" || argument == "-qwindowtitle") {
            ++i;
            continue;
        }
        if (argument.rfind("-platform=", 0) == 0 || argument.rfind("-style=", 0) == 0)
            continue;
        result.action = CommandLine::Action::UsageError;
        result.error = "unknown option '" + argument + "'";
        return result;
    }
    return result;
}

std::string UsageText(const std::string& program)
{
    return "Usage: " + program + " [--simulate] [--new-instance]\n"
           "Watch and adjust USB video cameras.\n"
           "\n"
           "Options:\n"
           "  --simulate       use two built-in simulated cameras instead of real ones\n"
           "  --new-instance   open another window even when one runs already\n"
           "                   (its remote control stays off); without it, a second\n"
           "                   start raises the running window and exits\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "Environment:\n"
           "  LENSORVA_SIMULATED_CAMERAS   a JSON file of simulated cameras to use\n"
           "                               instead of real ones\n";
}

} // namespace lensorva
