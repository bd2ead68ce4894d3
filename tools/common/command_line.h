// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the command-line tools share: --version, and exit statuses that
// follow the usual conventions rather than CLI11's own numbers.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace brinmar::tools {

// The exit statuses every tool documents.
inline constexpr int exit_success = 0;
inline constexpr int exit_some_failed = 1;
inline constexpr int exit_usage = 2;

inline std::string exit_status_text(bool files) {
    std::string text = "Exit status:\n  0    success\n";
    if (files) text += "  1    some input failed (each is named on standard error; the others are done)\n";
    text += "  2    usage error (nothing was done)\n"
            "  130  interrupted by SIGINT (Ctrl-C); 143 by SIGTERM";
    if (files) text += ": no partial file is left,\n       and earlier files of the same names are untouched";
    return text + "\n";
}

// Adds --version, which prints "<program> <version> (commit <hash>)".
inline void add_version_flag(CLI::App& app, const std::string& program) {
    app.set_version_flag("--version", program + " " BRINMAR_VERSION_TEXT, "Show the version and exit");
}

// Parses the command line; a value when the program should end at once with
// that status: 0 after --help or --version, exit_usage after an error.
inline std::optional<int> parse_command_line(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? exit_success : exit_usage;
    }
    return std::nullopt;
}

}  // namespace brinmar::tools
