/*
 * Runs appgen::StartupSequence through terminal::Start, whose result becomes the exit status.
 */
#include "appgen/appgen.h"
#include "cli/command_line.h"
#include "terminal/door_main.h"

int main(int argc, char** argv) { return terminal::Start(argc, argv, cli::kAppgen, appgen::StartupSequence); }
