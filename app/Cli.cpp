#include "app/Cli.h"

#include <CLI/CLI.hpp>

int RunCli(int argc, char** argv) {
    CLI::App app{"Breakstack: break the stack with one well-timed tap."};
    app.require_subcommand(1);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
