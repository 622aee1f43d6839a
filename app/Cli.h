#pragma once

// Parses the command line and runs the chosen verb; returns the process exit code.
int RunCli(int argc, char** argv);
