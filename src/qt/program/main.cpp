// SPDX-License-Identifier: GPL-3.0-or-later
// Brinmar: acquisition and post-processing for a spectral absorption and
// attenuation meter.

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstring>

#include "qt/program/program.h"
#include "qt/adapters/qt_text.h"

namespace {

constexpr int exit_usage = 2;

struct command_line {
    QCommandLineParser parser;
    QCommandLineOption devfile{"devfile", "Use the device file <path> instead of the stored one.", "path"};
    QCommandLineOption port{"port", "Use the serial port <port>: a number or a device path.", "port"};

    command_line() {
        parser.setApplicationDescription(
            "Acquires, plots and post-processes the data of a spectral absorption and attenuation meter.\n"
            "Exit status: 0 success; 2 usage error (nothing was done); 130, 143, 129 ended by SIGINT, SIGTERM,\n"
            "SIGHUP (a running acquisition stopped, its files completed; the same signal twice ends at once).");
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(devfile);
        parser.addOption(port);
        parser.addPositionalArgument("FILE",
                                     "Open a data file, processed file, NetCDF file or raw capture for post-processing; "
                                     "each further FILE opens in a window of its own.",
                                     "[FILE...]");
    }
};

// --help and --version answer without a display: they are read before the
// windowing system is asked for one.
bool asks_for_help_or_version(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

void name_the_program() {
    QCoreApplication::setApplicationName("Brinmar");
    QCoreApplication::setApplicationVersion(BRINMAR_VERSION_TEXT);
}

}  // namespace

int main(int argc, char** argv) {
    if (asks_for_help_or_version(argc, argv)) {
        QCoreApplication reading(argc, argv);
        name_the_program();
        command_line line;
        line.parser.process(reading);  // shows the help or the version and ends the program
    }

    QApplication app(argc, argv);
    name_the_program();
    QApplication::setApplicationDisplayName("Brinmar");
    // The installed desktop entry, which gives the windows their icon.
    QGuiApplication::setDesktopFileName("org.brinmar.Brinmar");

    command_line line;
    if (!line.parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "brinmar: %s\nRun with --help for more information.\n",
                     qPrintable(line.parser.errorText()));
        return exit_usage;
    }
    brinmar::qt::program_options options;
    if (line.parser.isSet(line.devfile)) options.devfile = brinmar::qt::to_std_string(line.parser.value(line.devfile));
    if (line.parser.isSet(line.port)) options.port = brinmar::qt::to_std_string(line.parser.value(line.port));

    // One data set a window: the second file on opens in a program of its
    // own, with the same device file.
    const QStringList files = line.parser.positionalArguments();
    for (qsizetype i = 1; i < files.size(); ++i) {
        QStringList arguments;
        if (line.parser.isSet(line.devfile)) arguments << "--devfile" << line.parser.value(line.devfile);
        arguments << "--" << files[i];
        QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
    }

    brinmar::qt::program program(options);
    program.handle_termination_signals();
    program.show();
    if (!files.isEmpty()) program.open(brinmar::qt::to_std_string(files.front()));
    return program.run();
}
