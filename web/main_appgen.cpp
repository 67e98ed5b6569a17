/*
 * Runs appgen's StartupSequence on the page and returns the last run's status.
 */
#include "appgen/appgen.h"
#include "web/page_main.h"

int main() { return web::Main(appgen::StartupSequence); }
