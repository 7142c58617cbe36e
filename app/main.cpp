// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"
#include "app/command_line.h"
#include "app/fonts.h"
#include "app/keeper_main.h"
#include "app/single_instance.h"
#include "app/termination.h"
#include "app/user_language.h"
#include "lensorva_version.h"
#include "platform/camera_claim.h"
#include "platform/local_socket.h"
#include "platform/simulated/simulated_backend.h"
#include "platform/termination_signals.h"
#include "platform/v4l2/v4l2_backend.h"

#include <QApplication>
#include <QIcon>

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace {

std::shared_ptr<lensorva::ICameraBackend> MakeBackend(bool simulate)
{
    if (const char* file = std::getenv("LENSORVA_SIMULATED_CAMERAS"); file && *file)
        return std::make_shared<lensorva::simulated::Backend>(file);
    if (simulate)
        return std::make_shared<lensorva::simulated::Backend>(":/demo_cameras.json");
    return std::make_shared<lensorva::v4l2::Backend>();
}

// The folder of the socket as the remote control will make it; empty when it is not ours.
std::string SocketFolderPath()
{
    const lensorva::platform::SocketFolder folder = lensorva::platform::DefaultSocketFolder();
    if (folder.privateFallback && lensorva::platform::PreparePrivateFolder(folder.path) != 0)
        return {};
    return folder.path;
}

// The socket's path as the remote control will make it; empty when its folder is not ours.
std::string RemoteControlSocketPath(const std::string& folder, const lensorva::TForm1Options& options)
{
    return folder.empty() ? std::string() : lensorva::platform::SocketPath(folder, options.PipeName.toStdString());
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

    const std::string socketFolder = SocketFolderPath();
    if (options.keeper)
        return lensorva::RunKeeper(argc, argv, MakeBackend(options.simulate), socketFolder);

    lensorva::TForm1Options formOptions;
    // The camera bound in this window is left to it by the background keeper.
    if (!socketFolder.empty())
        formOptions.CameraClaimFolder = lensorva::CameraClaimFolder(socketFolder);
    lensorva::InstanceStart instance;
    if (options.newInstance) {
        // The socket stays with the window that has it.
        formOptions.StartPipeServer = false;
    } else if (const std::string socket = RemoteControlSocketPath(socketFolder, formOptions); !socket.empty()) {
        instance = lensorva::JoinRunningInstance({socket});
        if (instance.outcome == lensorva::InstanceStart::Outcome::Raised) {
            std::cerr << "lensorva: already running, its window was raised (--new-instance opens another)\n";
            return 0;
        }
        if (instance.outcome == lensorva::InstanceStart::Outcome::Busy) {
            std::cerr << "lensorva: already running (busy with a request), no second window opened "
                         "(--new-instance opens another)\n";
            return 0;
        }
        if (instance.outcome == lensorva::InstanceStart::Outcome::NoAnswer)
            std::cerr << "lensorva: a running lensorva does not answer on " << socket << "; opening a window anyway\n";
    }

    lensorva::TerminationSignals::Block();
    // A file-size limit (ulimit -f) fails a recording's write with EFBIG, which the
    // recording reports, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    // The library's resources (the demo cameras) need registering in a static build.
    Q_INIT_RESOURCE(lensorva);
    QApplication::setApplicationName(QStringLiteral("lensorva"));
    QApplication::setApplicationVersion(QStringLiteral(LENSORVA_VERSION_STRING));
    // Ties the window to the installed desktop entry (its name and icon in docks, Wayland's app id).
    QApplication::setDesktopFileName(QStringLiteral(LENSORVA_DESKTOP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/lensorva-128.png")));
    // One font for the window, its menus, message boxes and dialogs alike.
    QApplication::setFont(lensorva::ApplicationFont());
    // Before the first widget: every text is looked up when it is made.
    const lensorva::UserLanguage language;
    const auto terminationSignals = lensorva::TerminationSignals::Install();
    lensorva::TForm1 Form1(MakeBackend(options.simulate), formOptions);
    if (options.newInstance)
        Form1.AddLog(QStringLiteral("Remote control off (--new-instance): requests go to the first window"));
    if (terminationSignals)
        QObject::connect(terminationSignals.get(), &lensorva::TerminationSignals::Requested, &Form1,
                         [&Form1](int) { lensorva::EndOnTerminationSignal(Form1); });
    Form1.show();
    return QApplication::exec();
}
