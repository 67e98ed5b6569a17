#pragma once
// A program's start on its web page: runs its entry routine on a fresh
// machine shown on the page, tells the page when it has ended, and runs it
// again, on a fresh machine, each time the page asks.

namespace web {

int Main(void (*entry)());

}  // namespace web
