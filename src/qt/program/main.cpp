// SPDX-License-Identifier: GPL-3.0-or-later
// Brinmar: acquisition and post-processing for a spectral absorption and
// attenuation meter.

#include <QApplication>
#include <QCommandLineParser>

#include "qt/program/program.h"
#include "qt/adapters/qt_text.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Brinmar");
    QApplication::setApplicationDisplayName("Brinmar");
    // The installed desktop entry, which gives the windows their icon.
    QGuiApplication::setDesktopFileName("org.brinmar.Brinmar");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Acquires, plots and post-processes the data of a spectral absorption and attenuation meter.");
    parser.addHelpOption();
    const QCommandLineOption devfile("devfile", "Use the device file <path> instead of the stored one.", "path");
    const QCommandLineOption port("port", "Use the serial port <port>: a number or a device path.", "port");
    parser.addOption(devfile);
    parser.addOption(port);
    parser.process(app);

    brinmar::qt::program_options options;
    if (parser.isSet(devfile)) options.devfile = brinmar::qt::to_std_string(parser.value(devfile));
    if (parser.isSet(port)) options.port = brinmar::qt::to_std_string(parser.value(port));

    brinmar::qt::program program(options);
    program.show();
    return QApplication::exec();
}
