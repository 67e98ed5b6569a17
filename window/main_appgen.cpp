#include "appgen/appgen.h"
#include "window/main.h"

int main() { return window::Main("appgen", appgen::StartupSequence); }
