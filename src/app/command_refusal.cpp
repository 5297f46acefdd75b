// The command lines' refusal and parse.
#include "app/command_refusal.h"

#include <cstdio>

namespace player {

// Prints the refusal and the pointer to --help on stderr, then gives ExitCode::BadInput for the
// caller to return.
int refuseCommandLine(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\nRun with --help for the options.\n", program, message.c_str());
    return ExitCode::BadInput;
}

std::optional<int> parseOrRefuse(CLI::App& app, const char* program, int argc, const char* const* argv) {
    // CLI11's help and version requests derive from its ParseError, so they are caught first;
    // app.exit prints them and returns their code.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return refuseCommandLine(program, e.what());
    }
    return std::nullopt;
}

}  // namespace player
