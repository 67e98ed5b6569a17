/*
 * Runs loader::LoaderMain through terminal::Start, whose result becomes the exit status.
 */
#include "cli/command_line.h"
#include "loader/loader.h"
#include "terminal/door_main.h"

int main(int argc, char** argv) { return terminal::Start(argc, argv, cli::kLoader, loader::LoaderMain); }
