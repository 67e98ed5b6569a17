#include "cli/command_line.h"
#include "loader/loader.h"
#include "terminal/main.h"

int main(int argc, char** argv) {
  if (const int answered = cli::Answer(argc, argv, cli::kLoader); answered >= 0) return answered;
  return terminal::Main(cli::CalledName(argc, argv, cli::kLoader).c_str(), loader::LoaderMain);
}
