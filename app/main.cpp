#include "app/Unit1.h"
#include "app/command_line.h"
#include "app/fonts.h"
#include "app/termination.h"
#include "app/user_language.h"
#include "platform/termination_signals.h"
#include "platform/simulated/simulated_backend.h"
#include "platform/v4l2/v4l2_backend.h"

#include <QApplication>
#include <QIcon>

#include <cstdlib>
#include <iostream>

namespace {

std::shared_ptr<lensorva::ICameraBackend> makeBackend(bool simulate)
{
    if (const char* file = std::getenv("LENSORVA_SIMULATED_CAMERAS"); file && *file)
        return std::make_shared<lensorva::simulated::Backend>(file);
    if (simulate)
        return std::make_shared<lensorva::simulated::Backend>(":/demo_cameras.json");
    return std::make_shared<lensorva::v4l2::Backend>();
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments(argv, argv + argc);
    const lensorva::CommandLine options = lensorva::ParseCommandLine(arguments);
    switch (options.action) {
    case lensorva::CommandLine::Action::Help:
        std::cout << lensorva::UsageText("lensorva");
        return 0;
    case lensorva::CommandLine::Action::Version:
        std::cout << "lensorva " << LENSORVA_VERSION_STRING << "\n";
        return 0;
    case lensorva::CommandLine::Action::UsageError:
        std::cerr << "lensorva: " << options.error << "\n" << lensorva::UsageText("lensorva");
        return 2;
    case lensorva::CommandLine::Action::Run:
        break;
    }

    lensorva::TerminationSignals::Block();
    QApplication application(argc, argv);
    // The library's resources (the demo cameras) need registering in a static build.
    Q_INIT_RESOURCE(lensorva);
    QApplication::setApplicationName(QStringLiteral("lensorva"));
    QApplication::setApplicationVersion(QStringLiteral(LENSORVA_VERSION_STRING));
    // Ties the window to the installed lensorva.desktop (its name and icon in docks, Wayland's app id).
    QApplication::setDesktopFileName(QStringLiteral("lensorva"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/lensorva-128.png")));
    // One font for the window, its menus, message boxes and dialogs alike.
    QApplication::setFont(lensorva::ApplicationFont());
    // Before the first widget: every text is looked up when it is made.
    const lensorva::UserLanguage language;
    const auto terminationSignals = lensorva::TerminationSignals::Install();
    lensorva::TForm1 Form1(makeBackend(options.simulate));
    if (terminationSignals)
        QObject::connect(terminationSignals.get(), &lensorva::TerminationSignals::Requested, &Form1,
                         [&Form1](int) { lensorva::EndOnTerminationSignal(Form1); });
    Form1.show();
    return QApplication::exec();
}
