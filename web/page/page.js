// The page around a program compiled to WebAssembly: draws the card's frames
// on the canvas, turns keydown and paste events into the host's input events,
// offers the files the program writes as downloads, and tells when the
// program has ended. It sets up `Module` before the program's own script
// loads; the host (web/page_bridge.cpp) calls the functions of `kavrenPage`.
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(canvas.width, canvas.height);
  const files = document.getElementById('files');
  const ended = document.getElementById('ended');
  const again = document.getElementById('again');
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

  // The monitor is 4:3 whatever the mode's dots: 720x400 is stretched to fit.
  // With room to spare beside it the notices stand in a column at its side;
  // in a narrow window they go under it, so that the picture keeps the width.
  function fit() {
    const side = document.getElementById('side');
    const h1 = document.querySelector('h1').offsetHeight + 16;
    const keys = document.getElementById('keys').offsetHeight + 16;
    const byHeight = (window.innerHeight - h1 - keys) * 4 / 3;
    document.body.classList.remove('narrow');
    const columns = 2 * (side.offsetWidth + 12) + 16;
    let width = Math.min(window.innerWidth - columns, byHeight);
    if (window.innerWidth - columns < byHeight) {
      document.body.classList.add('narrow');
      width = Math.min(window.innerWidth - 16, byHeight - side.offsetHeight * 4 / 3);
    }
    width = Math.max(320, width);
    canvas.style.width = Math.floor(width) + 'px';
    canvas.style.height = Math.floor(width * 3 / 4) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  function push(event) {
    input.push(event);
    if (Module.kavrenWake) Module.kavrenWake();
  }

  // Keys the PC has that are no character; the host knows them by these names.
  const named = new Set(['Enter', 'Backspace', 'Tab', 'Escape', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
    'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'F1', 'F2', 'F3', 'F4',
    'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12']);
  // The browser keeps its own meaning of these too (reload, full screen, tools).
  const shared = new Set(['F5', 'F11', 'F12']);

  window.addEventListener('keydown', (e) => {
    startAudio();
    if (watch.state === 'ended' || e.isComposing) return;
    // Ctrl, Alt and Meta chords stay the browser's (Ctrl+V pastes); AltGr
    // types characters.
    if (e.ctrlKey || e.metaKey || (e.altKey && !e.getModifierState('AltGraph'))) return;
    if (named.has(e.key)) {
      push('key ' + (e.shiftKey ? 'shift+' : '') + e.key);
      if (!shared.has(e.key)) e.preventDefault();
    } else if ([...e.key].length === 1) {
      push('text ' + e.key);
      e.preventDefault();
    }
  });
  window.addEventListener('paste', (e) => {
    if (watch.state === 'ended') return;
    const text = e.clipboardData ? e.clipboardData.getData('text') : '';
    if (text) push('text ' + text);
    e.preventDefault();
  });

  // Focus stays on the canvas; a click on a link or a button goes there first.
  function focusCanvas() { if (watch.state !== 'ended') canvas.focus({ preventScroll: true }); }
  window.addEventListener('mousedown', (e) => {
    startAudio();
    if (!e.target.closest('a, button')) { e.preventDefault(); focusCanvas(); }
  });
  window.addEventListener('click', (e) => { if (e.target.closest('a')) setTimeout(focusCanvas, 0); });
  focusCanvas();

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
    // Offered at once as well; a browser may hold an unasked download back,
    // the link stays.
    const now = document.createElement('a');
    now.download = name;
    now.href = url;
    now.hidden = true;
    document.body.append(now);  // some browsers download only from a link in the page
    now.click();
    now.remove();
  }

  const page = {
    present(rgb) {
      const dots = image.data;
      for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
        dots[j] = rgb[i];
        dots[j + 1] = rgb[i + 1];
        dots[j + 2] = rgb[i + 2];
        dots[j + 3] = 255;
      }
      context.putImageData(image, 0, 0);
      watch.frames++;
    },
    bell(count) {
      if (!audio || audio.state !== 'running') return;
      for (let i = 0; i < Math.min(count, 3); i++) beep(audio.currentTime + i * 0.25);
    },
    offerFile(name, bytes) { offer(name, bytes.slice()); },
    status(state, codesTaken) {
      if (state === 'running' && (watch.state === 'loading' || watch.state === 'ended')) {
        watch.runs++;
        watch.runStartMs = performance.now();
        ended.hidden = true;
        focusCanvas();
      }
      watch.state = state;
      watch.codesTaken = codesTaken;
    },
    ended(status, fault) {
      watch.state = 'ended';
      watch.runEndMs = performance.now();
      watch.status = status;
      watch.fault = fault;
      if (fault) ended.firstChild.textContent = 'the program has stopped: ' + fault + '. ';
      ended.hidden = false;
      fit();
    },
    replayWanted() { return new Promise((resolve) => { replay = resolve; }); },
  };
  again.addEventListener('click', () => {
    if (!replay) return;
    const go = replay;
    replay = null;
    ended.firstChild.textContent = 'the program has ended. ';
    go();
  });

  window.Module = { kavrenPage: page, kavrenInput: input, kavrenWake: null };
})();
