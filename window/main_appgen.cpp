/*
 * Runs appgen in a window, unless cli::Answer returns 0 or more, which becomes the exit status.
 */
#include "appgen/appgen.h"
#include "cli/command_line.h"
#include "window/main.h"

int main(int argc, char** argv) {
  if (const int answered = cli::Answer(argc, argv, cli::kAppgenWindow); answered >= 0) return answered;
  return window::Main("appgen", appgen::StartupSequence, cli::CalledName(argc, argv, cli::kAppgenWindow).c_str());
}
