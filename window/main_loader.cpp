/*
 * Runs the loader in a window, unless cli::Answer returns 0 or more, which becomes the exit
 * status.
 */
#include "cli/command_line.h"
#include "loader/loader.h"
#include "window/main.h"

int main(int argc, char** argv) {
  if (const int answered = cli::Answer(argc, argv, cli::kLoaderWindow); answered >= 0) return answered;
  return window::Main("loader", loader::LoaderMain, cli::CalledName(argc, argv, cli::kLoaderWindow).c_str());
}
