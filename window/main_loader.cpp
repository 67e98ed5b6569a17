#include "loader/loader.h"
#include "window/main.h"

int main() { return window::Main("loader", loader::LoaderMain); }
