// The web host's own waits under node, compiled with emscripten: every wait
// and key read of the program gives the event loop back through Asyncify
// and resumes, deep inside the program, a dozen calls down, with exceptions
// thrown across the resumed frames. A fault of the compiler or of Asyncify
// shows here as a failed test rather than as a page that hangs. Input comes
// in as the page's script hands it over (Module.kavrenInput).
#include <emscripten.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "appgen/appgen.h"
#include "display/runtime.h"
#include "machine/machine.h"
#include "web/page_bridge.h"
#include "web/web_host.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Typed ahead at the start: Enter on the menu's first item, an artist
// application, a key to leave the form and one for its thank-you page, then
// Up and Enter on the menu: the exit.
EM_JS(void, QueueApplicant, (), {
  Module.kavrenInput = [ "key Enter", "text Tallx", "key Backspace", "text ow\nTL\n", "key Tab", "text \n",
                         "text " + "\n".repeat(15), "text  ", "text  ", "key ArrowUp", "key Enter" ];
});

// Nothing queued; a Down arrow comes from the page 300 ms later, at the
// page's moment DownCameAtMs() gives.
EM_JS(void, DownInAMoment, (), {
  Module.kavrenInput = [];
  Module.kavrenDownAtMs = -1;
  setTimeout(function() {
    Module.kavrenDownAtMs = performance.now();
    Module.kavrenInput.push("key ArrowDown");
    if (Module.kavrenWake) Module.kavrenWake();
  }, 300);
});

EM_JS(double, DownCameAtMs, (), { return Module.kavrenDownAtMs; });

TEST(WebHost, AppgenRunsToItsExitOnThePagesClock) {
  QueueApplicant();
  machine::Machine pc;
  web::WebHost host(pc);
  const double start = web::PageNowMs();
  const int status = dos::RunProgram(pc, host, appgen::StartupSequence);
  const double lasted = web::PageNowMs() - start;
  EXPECT_EQ(status, 0);
  // Every wait lasts on the page's clock at least what it takes of the
  // program's; how little more it lasts is the benchmarks' to tell (a busy
  // machine stretches it), not a test's.
  EXPECT_GE(lasted, static_cast<double>(pc.ClockMs()) - 1.0);
  // Start-up (1,850 ms of dots, the title's 2,000 ms) and at least eight fades.
  EXPECT_GT(pc.ClockMs(), 3850u + 8 * 64 * 5);
  EXPECT_EQ(Read(host.WorkingDirectory() + "/kvrn_an.APP"),
            "\x09\xFA\xF9\xC4 KAVREN ARTiST APPLiCATiON \xC4\xF9\xFA \r\n\r\n"
            "yOur handle: Tallow\r\n"
            "yOur alias abb: TL\r\n"
            "yOur real name: \x09\r\n"
            "yOur city stateprO: \r\n"
            "yOur vOice numbah: --\r\n"
            "yOur data numbah: --\r\n"
            "your inet address: \r\n"
            "Other grOups yOur in:  \r\n"
            "hOw lOng to draw an ansi:  \r\n"
            "what else dO yOu dO?:  \r\n"
            "yOur interests:  \r\n"
            "cOmments?:\r\n  \r\n"
            "\r\n"
            "\r\n");
  // The exit screen's first row, written by the program after its last wait.
  std::string row;
  for (int c = 1; c <= 21; ++c) row += static_cast<char>(pc.CharAt(c, 1));
  EXPECT_EQ(row, "What do you call a do");
}

TEST(WebHost, AWaitForAKeyEndsWhenOneComesFromThePage) {
  const double start = web::PageNowMs();
  DownInAMoment();
  machine::Machine pc;
  web::WebHost host(pc);
  std::uint8_t first = 1, second = 0;
  dos::RunProgram(pc, host, [&] {
    host.WaitForKey();
    first = pc.keyboard.Pop();
    second = pc.keyboard.Pop();
  });
  const double back = web::PageNowMs();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 80);
  // The wait ended after the key came, not before nor by a time of its own.
  ASSERT_GE(DownCameAtMs(), 0.0) << "the key never came";
  EXPECT_GE(DownCameAtMs(), start + 295.0);
  EXPECT_GE(back, DownCameAtMs());
}

}  // namespace
