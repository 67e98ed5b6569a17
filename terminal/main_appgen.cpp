#include "appgen/appgen.h"
#include "cli/command_line.h"
#include "terminal/main.h"

int main(int argc, char** argv) {
  if (const int answered = cli::Answer(argc, argv, cli::kAppgen); answered >= 0) return answered;
  return terminal::Main(cli::CalledName(argc, argv, cli::kAppgen).c_str(), appgen::StartupSequence);
}
