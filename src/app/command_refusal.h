// The programs' one way through a command line: CLI11 parses, help and version are printed as
// CLI11 prints them (exit 0), and every refusal, CLI11's own or a program's, is
// "PROGRAM: WHAT" and the pointer to --help on stderr with exit code 2.
#pragma once

#include <CLI/CLI.hpp>

#include <charconv>
#include <optional>
#include <string>
#include <system_error>

#include "show/show_files.h"

namespace player {

// Says `message` as PROGRAM's refusal; returns the exit code, 2.
int refuseCommandLine(const char* program, const std::string& message);

// Parses `argv` with `app`. The exit code when the program is to end here (help or version
// printed, or a refusal said), nothing when it goes on.
std::optional<int> parseOrRefuse(CLI::App& app, const char* program, int argc, const char* const* argv);

// The whole of `text` as a number of type T (no sign or space around it that from_chars would
// not take); false, `value` untouched, otherwise.
template <class T>
bool parseNumber(const std::string& text, T& value) {
    T parsed{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    if (text.empty() || error != std::errc() || stop != end) return false;
    value = parsed;
    return true;
}

}  // namespace player
