/*
 * Carries calls and data between the C++ host and the page's script. The EM_JS functions hold the
 * JavaScript, and the functions in namespace web convert the arguments for them. Sleeping and
 * waiting for a replay suspend the program until a promise resolves, while the other calls return
 * directly. Input waits in Module.kavrenInput; a sleeper that wants it leaves a callback in
 * Module.kavrenWake, to be called after an event is added.
 */
#include "web/page_bridge.h"

#include <emscripten.h>

#include <cstdlib>

// Every function looks for the page's object afresh: under node there is none.
EM_JS(double, kavren_now, (), { return performance.now(); });

// Whichever of timer and input comes first calls done, which cancels the timer and takes back its
// own callback. A negative untilMs sets no timer, so it needs wakeOnInput, or nothing would
// resolve the promise.
EM_ASYNC_JS(void, kavren_sleep, (double untilMs, int wakeOnInput), {
  await new Promise(resolve => {
    let timer = null;
    const done = () => {
      if (timer !== null) clearTimeout(timer);
      if (Module.kavrenWake === done) Module.kavrenWake = null;
      resolve();
    };
    if (wakeOnInput) {
      // An event queued before the callback is set would wake nobody, so a queue that already
      // holds something ends the sleep at once.
      if (Module.kavrenInput && Module.kavrenInput.length) return resolve();
      Module.kavrenWake = done;
    }
    // A timer's delay counts in whole milliseconds, cut short: rounded up,
    // it wakes the program once, not a moment early and then again.
    if (untilMs >= 0) timer = setTimeout(done, Math.max(0, Math.ceil(untilMs - performance.now())));
  });
});

// The text is allocated on the program's heap, with one byte more for the closing zero;
// PageTakeInput owns it and frees it.
EM_JS(char*, kavren_take_input, (), {
  const queue = Module.kavrenInput;
  if (!queue || !queue.length) return 0;
  const event = queue.shift();
  const size = lengthBytesUTF8(event) + 1;
  const text = _malloc(size);
  stringToUTF8(event, text, size);
  return text;
});

// The page reads the dots where they lie in the program's memory; the
// rectangles are x, y, width, height four by four.
EM_JS(void, kavren_present, (const unsigned char* rgba, int size, const int* rects, int count), {
  if (Module.kavrenPage)
    Module.kavrenPage.present(HEAPU8.buffer, rgba, size, HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
});

EM_JS(void, kavren_screen_text, (const char* text, int cursorRow, int cursorColumn), {
  if (Module.kavrenPage) Module.kavrenPage.screenText(UTF8ToString(text), cursorRow, cursorColumn);
});

EM_JS(void, kavren_bell, (int count), {
  if (Module.kavrenPage) Module.kavrenPage.bell(count);
});

// Only the part after the last slash is offered as the name; without a slash lastIndexOf gives -1
// and the whole name stays.
EM_JS(void, kavren_offer_file, (const char* path), {
  if (!Module.kavrenPage) return;
  const name = UTF8ToString(path);
  Module.kavrenPage.offerFile(name.substring(name.lastIndexOf('/') + 1), FS.readFile(name));
});

EM_JS(void, kavren_status, (const char* state, double codesTaken), {
  if (Module.kavrenPage) Module.kavrenPage.status(UTF8ToString(state), codesTaken);
});

EM_JS(void, kavren_run_clock, (double startMs), {
  if (Module.kavrenPage) Module.kavrenPage.runClockStarted(startMs);
});

EM_JS(void, kavren_ended, (int status, const char* fault), {
  if (Module.kavrenPage) Module.kavrenPage.ended(status, fault ? UTF8ToString(fault) : "");
});

EM_ASYNC_JS(int, kavren_wait_for_replay, (), {
  if (!Module.kavrenPage) return 0;
  await Module.kavrenPage.replayWanted();
  return 1;
});

namespace web {

double PageNowMs() { return kavren_now(); }

void PageSleepUntil(double untilMs, bool wakeOnInput) { kavren_sleep(untilMs, wakeOnInput ? 1 : 0); }

bool PageTakeInput(std::string& event) {
  char* text = kavren_take_input();
  if (!text) return false;
  event = text;
  std::free(text);
  return true;
}

void PagePresent(const CanvasFrame& frame) {
  // The script reads the rectangles as plain 32-bit numbers, four to each, so padding or another
  // field in DotRect would shift all that follow.
  static_assert(sizeof(CanvasFrame::DotRect) == 4 * sizeof(int));
  kavren_present(frame.Dots(), static_cast<int>(frame.Size()),
                 reinterpret_cast<const int*>(frame.Changed().data()), static_cast<int>(frame.Changed().size()));
}

void PageScreenText(const std::string& text, int cursorRow, int cursorColumn) {
  // Told only when it changes: the page reads it out then.
  static std::string told;
  // Cursor positions count from 0, so -1 matches none and the first call gets through even with an
  // empty text.
  static int toldRow = -1, toldColumn = -1;
  if (text == told && cursorRow == toldRow && cursorColumn == toldColumn) return;
  told = text;
  toldRow = cursorRow;
  toldColumn = cursorColumn;
  kavren_screen_text(text.c_str(), cursorRow, cursorColumn);
}

void PageBell(unsigned count) { kavren_bell(static_cast<int>(count)); }

void PageOfferFile(const std::string& path) { kavren_offer_file(path.c_str()); }

void PageStatus(const char* state, std::uint64_t codesTaken) {
  // The count crosses as a JavaScript number, a double, which is exact for whole numbers up to
  // 2^53.
  kavren_status(state, static_cast<double>(codesTaken));
}

void PageEnded(int status, const char* fault) { kavren_ended(status, fault); }

void PageRunClockStarted(double startMs) { kavren_run_clock(startMs); }

bool PageWaitForReplay() { return kavren_wait_for_replay() != 0; }

}  // namespace web
