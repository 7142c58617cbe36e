// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>

namespace lensorva {

namespace {

// The program's own options: what the parser takes and what the help lists.
struct ProgramOption {
    QStringList names;             // the long name last: the help shows it
    std::vector<const char*> help; // one text per line of the help
};

const ProgramOption kSimulate{{QStringLiteral("simulate")},
                              {"use two built-in simulated cameras instead of real ones"}};
const ProgramOption kNewInstance{{QStringLiteral("new-instance")},
                                 {"open another window even when one runs already",
                                  "(its remote control stays off); without it, a second",
                                  "start raises the running window and exits"}};
const ProgramOption kKeeper{{QStringLiteral("keeper")},
                            {"run without a window: write each camera's kept control",
                             "values when it appears and hold them (one keeper per user)"}};
const ProgramOption kHelp{{QStringLiteral("h"), QStringLiteral("help")}, {"show this help and exit"}};
const ProgramOption kVersion{{QStringLiteral("v"), QStringLiteral("version")}, {"show the version and exit"}};
const ProgramOption* const kProgramOptions[] = {&kSimulate, &kNewInstance, &kKeeper, &kHelp, &kVersion};

// Options of the Qt toolkit itself that take a value; QApplication reads them later.
const char* const kToolkitOptions[] = {"platform", "display", "style", "qwindowgeometry", "qwindowtitle"};

QCommandLineOption ParserOption(const ProgramOption& option)
{
    return QCommandLineOption(option.names, QString::fromLatin1(option.help.front()));
}

// The option name the parser reports for an argument: no leading dashes, no "=value".
QString OptionName(const std::string& argument)
{
    QString name = QString::fromLocal8Bit(argument);
    while (name.startsWith(u'-'))
        name.remove(0, 1);
    return name.left(name.indexOf(u'='));
}

// What was wrong, in the words of the program's messages.
std::string ErrorText(const QCommandLineParser& parser, const std::vector<std::string>& arguments)
{
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
        // The parser keeps the name only; the message quotes the argument as written.
        const auto written = std::find_if(arguments.begin() + 1, arguments.end(), [&](const std::string& argument) {
            return argument.size() > 1 && argument[0] == '-' && OptionName(argument) == unknown.front();
        });
        return "unknown option '" + (written != arguments.end() ? *written : unknown.front().toStdString()) + "'";
    }
    if (const QStringList positional = parser.positionalArguments(); !positional.isEmpty())
        return "unknown option '" + positional.front().toLocal8Bit().toStdString() + "'";
    // A missing or an unexpected value ("Missing value after '-platform'.").
    QString text = parser.errorText();
    if (text.endsWith(u'.'))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text.toStdString();
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    QCommandLineParser parser;
    // Qt's own options are words after one dash (-platform), not bundled letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const ProgramOption* option : kProgramOptions)
        parser.addOption(ParserOption(*option));
    for (const char* name : kToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    QStringList texts;
    for (const std::string& argument : arguments)
        texts << QString::fromLocal8Bit(argument);
    if (texts.isEmpty())
        texts << QStringLiteral("lensorva");

    CommandLine result;
    const bool parsed = parser.parse(texts);
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        result.action = CommandLine::Action::UsageError;
        result.error = ErrorText(parser, arguments);
        return result;
    }
    // The first of --help and --version given answers.
    for (const QString& name : parser.optionNames()) {
        if (kHelp.names.contains(name)) {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (kVersion.names.contains(name)) {
            result.action = CommandLine::Action::Version;
            return result;
        }
    }
    result.simulate = parser.isSet(kSimulate.names.back());
    result.newInstance = parser.isSet(kNewInstance.names.back());
    result.keeper = parser.isSet(kKeeper.names.back());
    return result;
}

std::string UsageText(const std::string& program)
{
    constexpr std::size_t kHelpColumn = 19;
    std::string text = "Usage: " + program +
                       " [--simulate] [--new-instance | --keeper]\n"
                       "Watch and adjust USB video cameras.\n"
                       "\n"
                       "Options:\n";
    for (const ProgramOption* option : kProgramOptions) {
        std::string line = "  --" + option->names.back().toStdString();
        for (const char* help : option->help) {
            line.resize(kHelpColumn, ' ');
            text += line + help + "\n";
            line.clear();
        }
    }
    return text + "\n"
                  "Environment:\n"
                  "  LENSORVA_SIMULATED_CAMERAS   a JSON file of simulated cameras to use\n"
                  "                               instead of real ones\n";
}

} // namespace lensorva
