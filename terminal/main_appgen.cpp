#include "appgen/appgen.h"
#include "terminal/main.h"

int main() { return terminal::Main("appgen", appgen::StartupSequence); }
