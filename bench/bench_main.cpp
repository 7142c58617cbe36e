// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks need a QApplication for the window ones; no display is used.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QtMessageHandler standardHandler = nullptr;

// The offscreen platform warns about every shown window; that noise would bury the figures.
void quietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")) || message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    if (standardHandler)
        standardHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Windows made here must not read or write the user's settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    standardHandler = qInstallMessageHandler(quietMessageHandler);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
