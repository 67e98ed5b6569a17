#include "loader/loader.h"
#include "terminal/main.h"

int main() { return terminal::Main("loader", loader::LoaderMain); }
