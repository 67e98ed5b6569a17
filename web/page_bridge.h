#pragma once
// The page's side of the web host, in JavaScript (EM_JS). The page's own
// script (page/page.js) sets `Module.kavrenPage` before the program starts;
// without it (under node) frames, files and notices go nowhere and input
// comes only from `Module.kavrenInput`.
#include <cstdint>
#include <string>

#include "web/canvas_frame.h"

namespace web {

// Milliseconds on the page's monotonic clock (performance.now()).
double PageNowMs();
// Gives the browser its event loop until `untilMs` (negative: no time limit)
// or, with `wakeOnInput`, until an input event comes, whichever is first.
// The program's stack is kept by Asyncify meanwhile.
void PageSleepUntil(double untilMs, bool wakeOnInput);
// The oldest input event not yet taken ("key ..." or "text ..."); false when
// there is none.
bool PageTakeInput(std::string& event);

// The frame's changed rectangles onto the canvas, each put by itself from
// the frame's dots where they lie.
void PagePresent(const CanvasFrame& frame);
// The screen's characters as text (ScreenText) and the cursor's row and
// column from 0; the page hears of them when they have changed since last time.
void PageScreenText(const std::string& text, int cursorRow, int cursorColumn);
void PageBell(unsigned count);
// A file the program wrote is whole in the in-memory file system.
void PageOfferFile(const std::string& path);
// What the program does now, for the page's notices: "running", "key"
// (waiting for a key), "ended"; `codesTaken` counts the key codes the program
// has read so far in this run.
void PageStatus(const char* state, std::uint64_t codesTaken);
void PageEnded(int status, const char* fault);
// The instant (performance.now(), ms) the run's clock started, from which
// every wait of the program is counted.
void PageRunClockStarted(double startMs);
// Until the page asks for the program to run again: true then; false at once
// when there is no page.
bool PageWaitForReplay();

}  // namespace web
