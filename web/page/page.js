// The page around a program compiled to WebAssembly: draws the card's frames
// on the canvas, turns what is typed into a text field over it (keys, text
// from keyboards on screen, dead keys and input methods, pastes) and the bar
// of keys a phone keyboard lacks into the host's input events, offers the
// files the program writes as downloads, keeps the screen's characters as
// text for screen readers and tells when the program has ended. It sets up
// `Module` before the program's own script loads; the host
// (web/page_bridge.cpp) calls the functions of `kavrenPage`.
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  // Desynchronized: a put reaches the screen from the canvas's own surface,
  // with no round of the page's rendering (style, layout, paint, commit to
  // the compositor) for each frame; in Chromium that halves the CPU of a
  // small change. Browsers without it ignore the option.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  let frameDots = null;  // the program's frame, where it lies in the program's memory
  let frame = null;      // an ImageData over those dots
  const typing = document.getElementById('typing');  // none where the program reads no keys
  const touchKeys = document.getElementById('touchkeys');
  const files = document.getElementById('files');
  const ended = document.getElementById('ended');
  const again = document.getElementById('again');
  const screenText = document.getElementById('screen-text');
  const announce = document.getElementById('announce');
  const failure = document.getElementById('failure');
  const input = [];
  const links = {};
  let replay = null;
  let audio = null;

  // What the program is doing, for the page and for whoever watches it (the
  // tests read it): state "loading", "running", "key" (waiting for a key) or
  // "ended"; codesTaken counts the key codes the program has read this run.
  const watch = { state: 'loading', codesTaken: 0, frames: 0, runs: 0, runStartMs: 0, runEndMs: 0,
                  status: null, fault: '', files: {} };
  window.kavren = watch;

  // A page opened from a file, or a part that does not load: words instead
  // of a black page.
  function fail(what) {
    failure.textContent = what + ' The page must come from a web server: in the folder of the pages run ' +
      '"python3 -m http.server" and open http://localhost:8000/ (any static web server will do).';
    failure.hidden = false;
    watch.state = 'failed';
  }
  window.kavrenLoadFailed = (name) => fail('The program (' + name + ') did not load.');
  if (location.protocol === 'file:') fail('A browser does not run WebAssembly from a file opened on the disk.');
  window.addEventListener('unhandledrejection', (e) => {
    if (watch.state === 'loading') fail('The program did not load (' + (e.reason && e.reason.message || e.reason) + ').');
  });

  // The monitor is 4:3 whatever the mode's dots: 720x400 is stretched to fit
  // the visible part of the window (what a phone's keyboard leaves), never
  // beyond it. With room to spare beside it the notices stand in a column at
  // its side; in a narrow window they go under it.
  function fit() {
    const side = document.getElementById('side');
    const view = window.visualViewport;
    const viewWidth = document.documentElement.clientWidth;
    const viewHeight = view ? Math.min(view.height, window.innerHeight) : window.innerHeight;
    const h1 = document.querySelector('h1').offsetHeight + 16;
    const keys = document.getElementById('keys').offsetHeight + 16;
    const bar = touchKeys && touchKeys.offsetParent ? touchKeys.offsetHeight + 8 : 0;
    const byHeight = (viewHeight - h1 - keys - bar) * 4 / 3;
    document.body.classList.remove('narrow');
    const columns = 2 * (side.offsetWidth + 12) + 16;
    let width = Math.min(viewWidth - columns, byHeight);
    if (viewWidth - columns < byHeight) {
      // The notices go under the picture, within the view with it (the
      // file's link stays in sight); the help under them may be scrolled to.
      document.body.classList.add('narrow');
      width = Math.min(viewWidth - 16, (viewHeight - h1 - bar - side.offsetHeight - 16) * 4 / 3);
    }
    // Whole device dots: nearest-neighbour scaling stays even.
    const ratio = window.devicePixelRatio || 1;
    width = Math.max(64, Math.floor(width * ratio / 4) * 4) / ratio;
    canvas.style.width = width + 'px';
    canvas.style.height = width * 3 / 4 + 'px';
  }
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
  fit();

  function push(event) {
    releaseEscape();  // an Esc held back goes first, in the order typed
    if (event === 'key Enter') {
      // Read out at the next key wait (below).
      enterRow = cursorRow;
      enterColumn = cursorColumn;
    }
    input.push(event);
    if (Module.kavrenWake) Module.kavrenWake();
  }

  // Keys the PC has that are no character; the host knows them by these names.
  const named = new Set(['Enter', 'Backspace', 'Tab', 'Escape', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
    'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'F2', 'F3', 'F4', 'F5', 'F8',
    'F9', 'F11', 'F12']);
  // The browser keeps its own meaning of these too (reload, full screen, tools).
  const shared = new Set(['F5', 'F11', 'F12']);
  // And these are only the browser's: help, the next pane, caret browsing,
  // the menu bar. The program reads none of them.
  // (F1, F6, F7, F10 are in neither set.)

  // The way out for the keyboard, Tab being the program's: Esc twice
  // within this time, or Ctrl+]. An Esc is held back that long: with a
  // second one it was the way out and reaches the program not at all (in a
  // field it would have been typed there), else it goes on to it then, or
  // as soon as another key comes after it.
  const kEscapePairMs = 600;
  let heldEscape = null;  // {event, timer}
  function releaseEscape() {
    if (!heldEscape) return;
    const held = heldEscape;
    heldEscape = null;
    clearTimeout(held.timer);
    if (watch.state !== 'ended') push(held.event);
  }
  function dropEscape() {
    if (heldEscape) clearTimeout(heldEscape.timer);
    heldEscape = null;
  }
  let keysWanted = !!typing;  // the program's field holds the focus, or is to get it back

  function focusTyping() {
    if (!typing || watch.state === 'ended') return;
    keysWanted = true;
    if (document.activeElement !== typing) typing.focus({ preventScroll: true });
  }
  // Gives the keys back to the program unless the user has left it since.
  function restoreTyping() { if (keysWanted) focusTyping(); }
  function leave() {
    keysWanted = false;
    const next = files.querySelector('a') || (ended.hidden ? null : again) || document.getElementById('keys');
    next.focus();
    say('left the program\'s screen; Shift+Tab or a click on the picture goes back');
  }

  // What is read out: each message a new line added to the live region, so
  // that one coming soon after another does not take its place; the last few
  // are kept.
  function say(text) {
    const line = document.createElement('p');
    line.textContent = text;
    announce.append(line);
    while (announce.childElementCount > 4) announce.firstElementChild.remove();
  }

  // What the field holds is taken as typed text and the field emptied; an
  // input method's text waits until it is composed (dead keys: ´ then e
  // is é).
  let composing = false;
  function takeTyped() {
    if (composing) return;
    const text = typing.value;
    if (!text) return;
    typing.value = '';
    if (watch.state !== 'ended') push('text ' + text);
  }

  if (typing) {
    typing.addEventListener('keydown', (e) => {
      startAudio();
      // 229: a key the input method takes (a phone keyboard, a composition).
      if (watch.state === 'ended' || e.isComposing || e.keyCode === 229) return;
      if (e.ctrlKey && (e.key === ']' || e.code === 'BracketRight')) {
        e.preventDefault();
        leave();
        return;
      }
      if (e.key === 'Escape' && !e.repeat) {
        e.preventDefault();
        if (heldEscape) {
          dropEscape();
          leave();
          return;
        }
        heldEscape = { event: 'key ' + (e.shiftKey ? 'shift+' : '') + 'Escape',
                       timer: setTimeout(releaseEscape, kEscapePairMs) };
        return;
      }
      // Ctrl and Meta chords stay the browser's (Ctrl+V pastes); AltGr types
      // characters; Alt with a letter or a digit is the PC's Alt chord.
      if (e.ctrlKey || e.metaKey) return;
      if (e.altKey && !e.getModifierState('AltGraph')) {
        const chord = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(e.code);
        if (chord) {
          push('key alt+' + (chord[1] || chord[2]).toLowerCase());
          e.preventDefault();
        }
        return;
      }
      if (named.has(e.key)) {
        push('key ' + (e.shiftKey ? 'shift+' : '') + e.key);
        if (!shared.has(e.key)) e.preventDefault();
      }
      // Characters come through the field (beforeinput, input).
    });
    typing.addEventListener('compositionstart', () => {
      composing = true;
      typing.classList.add('composing');
    });
    typing.addEventListener('compositionend', () => {
      composing = false;
      typing.classList.remove('composing');
      takeTyped();
    });
    // What a phone keyboard sends for the keys it has besides characters.
    typing.addEventListener('beforeinput', (e) => {
      if (composing || e.isComposing) return;
      if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
        e.preventDefault();
        if (watch.state !== 'ended') push('key Enter');
      } else if (e.inputType.startsWith('delete') && !typing.value) {
        e.preventDefault();
        if (watch.state !== 'ended' && e.inputType.endsWith('Backward')) push('key Backspace');
      }
    });
    typing.addEventListener('input', (e) => { if (!e.isComposing) takeTyped(); });
    typing.addEventListener('paste', (e) => {
      const text = e.clipboardData ? e.clipboardData.getData('text') : '';
      e.preventDefault();
      if (text && watch.state !== 'ended') push('text ' + text);
    });
    typing.addEventListener('focus', () => { keysWanted = true; });
  }

  // The bar of keys: pressed, never focused, so a phone's keyboard stays up.
  if (touchKeys) {
    const hold = (e) => { if (e.target.closest('button')) e.preventDefault(); };
    touchKeys.addEventListener('pointerdown', hold);
    touchKeys.addEventListener('mousedown', hold);
    touchKeys.addEventListener('touchstart', (e) => { document.body.classList.add('touch'); }, { passive: true });
    touchKeys.addEventListener('click', (e) => {
      const button = e.target.closest('button');
      if (!button || watch.state === 'ended') return;
      startAudio();
      if (button.dataset.key) push('key ' + button.dataset.key);
      else push('text ' + button.dataset.text);
      focusTyping();
    });
  }
  window.addEventListener('touchstart', () => {
    if (!document.body.classList.contains('touch')) {
      document.body.classList.add('touch');
      fit();
    }
  }, { passive: true });
  window.addEventListener('pointerdown', startAudio);

  // A download (or anything else: the browser's downloads panel) that took
  // the focus gives it back once the page has it again; so does a click on
  // the file's link. A keyboard user who left on purpose keeps their place.
  window.addEventListener('focus', () => setTimeout(restoreTyping, 0));
  document.addEventListener('visibilitychange', () => { if (!document.hidden) restoreTyping(); });
  files.addEventListener('click', () => setTimeout(restoreTyping, 0));
  if (typing) focusTyping();

  // Sound needs a gesture first in most browsers; the bell is heard after it.
  function startAudio() {
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === 'suspended') audio.resume();
  }
  function beep(at) {
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 800;
    gain.gain.value = 0.1;
    tone.connect(gain).connect(audio.destination);
    tone.start(at);
    tone.stop(at + 0.2);
  }

  const panelTakesTheKeys = /\bFirefox\//.test(navigator.userAgent);
  function offer(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    let item = links[name];
    if (item) {
      URL.revokeObjectURL(item.link.href);
    } else {
      item = { li: document.createElement('li'), link: document.createElement('a') };
      item.li.append('your file: ', item.link);
      files.append(item.li);
      links[name] = item;
    }
    item.link.download = name;
    item.link.textContent = name;
    item.link.href = url;
    item.link.title = bytes.length + ' bytes';
    watch.files[name] = bytes.length;
    fit();
    say('your file ' + name + ' is written; its link is beside the picture');
    // Offered at once as well; a browser may hold an unasked download back,
    // the link stays. Firefox opens its downloads panel with every download
    // and the panel keeps the keyboard (Enter or the space there opens the
    // file) until Esc or a click: there the link alone offers it, and the
    // panel comes only when the user asks for the file.
    if (panelTakesTheKeys) return;
    const now = document.createElement('a');
    now.download = name;
    now.href = url;
    now.hidden = true;
    document.body.append(now);  // some browsers download only from a link in the page
    now.click();
    now.remove();
    // The browser may move the focus to its downloads list meanwhile.
    for (const ms of [0, 100, 500]) setTimeout(restoreTyping, ms);
  }

  // The screen as text. A change of many rows at once is a new screen and
  // its words are read out; after Enter, the field the cursor was in (its
  // label, on the row above, and what was typed) is read out once the
  // program waits for a key again.
  let rows = [];
  let cursorRow = 0, cursorColumn = 0;
  let enterRow = -1, enterColumn = 0;
  function showText(text, row, column) {
    const next = text.split('\n');
    let changed = 0;
    for (let i = 0; i < next.length; i++) if (next[i] !== rows[i]) changed++;
    screenText.textContent = text.replace(/\s+$/, '');
    if (changed >= 4) {
      say(next.map(words).filter((line) => line).join('\n'));
      enterRow = -1;
    }
    rows = next;
    cursorRow = row;
    cursorColumn = column;
  }

  // The text follows the screen at most every kTextEveryMs: a change at
  // once, the ones within that time after it together at its end. The
  // loader's effects change the text at most of its frames, and each change
  // costs the page a round of style and layout; a reader takes in less. What
  // the screen holds when the program waits for a key or ends is there then.
  const kTextEveryMs = 250;
  let textDue = null;   // the text, row and column not shown yet
  let textTimer = null;
  function takeText(text, row, column) {
    if (textTimer !== null) {
      textDue = [text, row, column];
      return;
    }
    showText(text, row, column);
    textTimer = setTimeout(textTimeUp, kTextEveryMs);
  }
  function textTimeUp() {
    textTimer = null;
    if (!textDue) return;
    const [text, row, column] = textDue;
    textDue = null;
    takeText(text, row, column);
  }
  function textNow() {
    if (textTimer !== null) clearTimeout(textTimer);
    textTimer = null;
    if (textDue) textTimeUp();
  }

  // A row's words, without what draws: the box, block and shade glyphs, the
  // dots, and the strokes of the ASCII art (| / \ _ and the like), so that
  // the logo, a drawing with a stray letter in it, is not spelled out. Words
  // set with a space between letters ("m a i n") are read as words.
  const kDrawing = /[\u2500-\u259f\u25a0-\u25ff\u00b7\u2219\u2022\u00a0|\\\/_`~^=+<>\-'"*#()\[\]{}]+/g;
  // At a word's ends, those and the runs of dots or colons a field or a
  // frame is drawn with.
  const kEdge = '(?:' + kDrawing.source + '|[.:]{2,})+';
  const kEdgeStart = new RegExp('^' + kEdge), kEdgeEnd = new RegExp(kEdge + '$');
  function words(line) {
    const spacedOut = line.replace(/(?:^|(?<=\s))([A-Za-z0-9](?: [A-Za-z0-9]){2,})(?=\s|$)/g,
                                   (m) => m.replace(/ /g, ''));
    const tokens = spacedOut.split(/\s+/).filter((t) => t);
    const alnum = (t) => (t.match(/[0-9A-Za-z\u00c0-\u024f]/g) || []).length;
    // Inner punctuation stays ("v1.1", "state/prO"); the glyphs around a word go.
    const bare = tokens.map((t) => t.replace(kEdgeStart, '').replace(kEdgeEnd, ''));
    const word = bare.map((t) => alnum(t) >= 2 || /^[0-9]$/.test(t));
    // A letter alone is a word beside other words ("exit Out a here"), not
    // amid strokes.
    return bare.filter((t, i) => word[i] || (alnum(t) === 1 && t.length === 1 &&
                                               (word[i - 1] || word[i + 1]))).join(' ');
  }

  // The stretch of `line` around `column` up to a gap of three spaces
  // either way, [start, end); the cursor may stand a little after what was
  // typed. null where there is nothing.
  function stretch(line, column) {
    if (!line) return null;
    const at = Math.min(Math.max(column, 0), line.length);
    let from = at;
    while (from > 0 && from > at - 3 && !(line[from] || ' ').trim()) from--;
    if (!(line[from] || ' ').trim()) return null;
    let start = from, end = from + 1;
    while (start > 0 && line.slice(Math.max(0, start - 3), start).trim()) start--;
    while (end < line.length && line.slice(end, end + 3).trim()) end++;
    return [start, end];
  }
  function fieldConfirmed() {
    if (enterRow >= 0) {
      const field = stretch(rows[enterRow], enterColumn);
      const typed = field ? words(rows[enterRow].slice(field[0], field[1])) : '';
      // The label above, over the same columns.
      const above = field ? stretch(rows[enterRow - 1], field[0] + 1) : null;
      const label = above && above[1] > field[0] ? words(rows[enterRow - 1].slice(above[0], above[1])) : '';
      const spoken = [label, typed].filter((part) => part).join(': ');
      if (spoken) say(spoken);
    }
    enterRow = -1;
  }

  const page = {
    // The program's frame: 720x400 dots of RGBA at `at` in its memory, read
    // there through an ImageData over that memory (made again only when the
    // memory grew and moved), and the rectangles that changed, each put by
    // itself. Nothing runs between frames.
    present(memory, at, size, rects) {
      if (!frameDots || frameDots.buffer !== memory || frameDots.byteOffset !== at) {
        frameDots = new Uint8ClampedArray(memory, at, size);
        frame = new ImageData(frameDots, canvas.width, canvas.height);
      }
      for (let i = 0; i < rects.length; i += 4) context.putImageData(frame, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
      watch.frames++;
    },
    screenText(text, row, column) { takeText(text, row, column); },
    bell(count) {
      if (!audio || audio.state !== 'running') return;
      for (let i = 0; i < Math.min(count, 3); i++) beep(audio.currentTime + i * 0.25);
    },
    offerFile(name, bytes) { offer(name, bytes.slice()); },
    status(state, codesTaken) {
      textNow();
      if (state === 'running' && (watch.state === 'loading' || watch.state === 'ended')) {
        watch.runs++;
        watch.runStartMs = performance.now();
        ended.hidden = true;
        restoreTyping();
      }
      watch.state = state;
      watch.codesTaken = codesTaken;
      if (state === 'key') fieldConfirmed();
    },
    // The waits are counted from the host's clock, which starts a moment
    // before the run says it is running.
    runClockStarted(ms) { watch.runStartMs = ms; },
    ended(status, fault) {
      textNow();
      watch.state = 'ended';
      watch.runEndMs = performance.now();
      watch.status = status;
      watch.fault = fault;
      ended.firstChild.textContent = fault ? 'the program has stopped: ' + fault + '. ' : 'the program has ended. ';
      ended.hidden = false;
      say(ended.firstChild.textContent + again.textContent + ' with the button beside the picture');
      fit();
    },
    replayWanted() { return new Promise((resolve) => { replay = resolve; }); },
  };
  again.addEventListener('click', () => {
    if (!replay) return;
    const go = replay;
    replay = null;
    go();
  });

  window.Module = {
    kavrenPage: page, kavrenInput: input, kavrenWake: null,
    onAbort(what) { if (watch.state === 'loading') fail('The program did not load (' + what + ').'); },
  };

  // Opened once, the page works offline and can be put on a phone's home
  // screen: a service worker keeps its files.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('service-worker.js').catch(() => {});
    });
  }
})();
