// Command-line parsing with CLI11.
#include "runtime/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>

namespace player {

namespace {
// A pattern-order number: a whole number from 0 to 65535 (the range of the music position).
std::string checkOrderNumber(std::string& text) {
    int value = -1;
    const char* end = text.data() + text.size();
    // A leading minus sign is parsed and then refused as below 0; trailing text such as "12x"
    // leaves stop before end, and an empty or too large value sets an error.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < 0 || value > 65535) {
        return "must be a pattern order from 0 to 65535, not \"" + text + "\"";
    }
    // An empty string tells CLI11 the value passed the check.
    return {};
}
}  // namespace

std::optional<int> parseCommandLine(int argc, const char* const* argv, PlayerOptions& options) {
    CLI::App app{"3ds-player: plays the show (3DS scenes, JPEG pictures and an XM module) in real time.",
                 "3ds-player"};
    app.add_flag("--windowed", options.windowed, "play in a 640 x 480 window instead of full screen");
    app.add_option("--start-order", options.startOrder, "start the music at this pattern order (0 = the beginning)")
        ->check(CLI::Validator(checkOrderNumber, "", "order number"))
        ->option_text("N");
    // The option fills a string; options.dataDir is set from it only after the whole parse
    // succeeds, so a failed parse leaves the default in place.
    std::string dataDir = options.dataDir.string();
    app.add_option("--data", dataDir, "directory holding the show's scenes, pictures and music")
        ->check(CLI::ExistingDirectory)
        ->option_text("DIR");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // app.exit() prints the help and returns 0 for a help request.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "3ds-player: %s\nRun with --help for the options.\n", e.what());
        // Validator failures, such as checkOrderNumber's message or a directory that does not
        // exist, also arrive here as ParseError.
        return ExitCode::BadInput;
    }
    options.dataDir = dataDir;
    return std::nullopt;
}

}  // namespace player
