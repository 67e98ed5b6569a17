/*
 * Hands LoaderMain to web::Main, which runs it at least once.
 */
#include "loader/loader.h"
#include "web/page_main.h"

int main() { return web::Main(loader::LoaderMain); }
