// The page around GLOBRIX: the command line from the URL, the canvas in the
// monitor's 4:3 shape, keys for touch screens, files the user adds, map
// files fetched when the program opens them, a link to the view, and the
// files GLOBRIX writes with their previews. The program itself (globrix.js)
// does the rest.
'use strict';

(function () {
  const Home = '/globrix';  // the demo directory, the program's current directory
  const LinkFile = '/link/VIEW.CMD';  // the commands of a link, run as the command file
  const RecordFile = '/session/RECORD.CMD';  // what the recorder writes, for the link
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const fileList = document.getElementById('files');
  const started = performance.now();
  let output = [];          // lines of standard output and errors
  let knownFiles = new Map(); // name -> mtime of files not written by GLOBRIX
  let shownFiles = new Map(); // name -> mtime of written files on the list
  let shownUrls = new Map();  // name -> the object URLs its list item holds
  let addedNames = new Map(); // a picked or dropped file's own name -> its DOS name
  let laterFiles = new Map(); // absolute path -> URL of a file fetched when opened
  let pendingKeys = '';     // keys for the program once it waits for a key
  let ended = false;

  // ?cmd=EUROPE&adapter=ega&keys=... : every parameter but cmd and commands
  // is the option of that name, cmd the command file; commands (lines of
  // command-file text, as a link to a view holds them) is run as the
  // command file instead.
  const query = new URLSearchParams(location.search);
  let startLines = null;    // the commands this page started with
  let recordFile = RecordFile;
  let commandFile = null;   // the command file as the command line names it
  function commandLine() {
    const args = [];
    for (const [name, value] of query) {
      if (name === 'cmd') commandFile = value;
      else if (name === 'commands') startLines = value.split(/\r?\n/).filter(l => l !== '');
      else if (value === '') args.push('--' + name);
      else args.push('--' + name, value);
      if (name === 'record') recordFile = value;
    }
    if (startLines !== null) commandFile = LinkFile;
    else if (commandFile !== null) startLines = ['X ' + commandFile];
    if (!query.has('record')) args.push('--record', RecordFile);
    if (commandFile !== null) args.push(commandFile);
    return args;
  }

  // The largest size in the monitor's shape that fits the window, in whole
  // multiples of 640x480 when there is room for them. The canvas holds the
  // picture widened by the whole factors that fit that size; only the rest
  // is scaled, smoothly unless it is none.
  function fitCanvas() {
    // Room for a scrollbar is kept, so that one coming or going changes nothing.
    const room = Math.max(160, Math.min(window.innerWidth - 32, (window.innerHeight - 140) * 4 / 3));
    const width = Math.floor(room >= 640 ? 640 * Math.floor(room / 640) : room);
    const height = Math.round(width * 3 / 4);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    // Centred on a whole CSS pixel, so that whole factors stay whole.
    canvas.style.marginLeft = (document.documentElement.clientWidth - 16 - width) % 2 ? '1px' : '0';
    const picture = Module.globrixPicture || { width: 640, height: 480 };
    const ratio = window.devicePixelRatio || 1;
    const across = Math.max(1, Math.floor(Math.round(width * ratio) / picture.width));
    const down = Math.max(1, Math.floor(Math.round(height * ratio) / picture.height));
    const exact = across * picture.width === Math.round(width * ratio) && down * picture.height === Math.round(height * ratio);
    canvas.style.imageRendering = exact ? 'pixelated' : 'auto';
    const was = Module.globrixWiden;
    if (was && was.across === across && was.down === down) return;
    Module.globrixWiden = { across, down };
    if (Module.calledRun && !ended) Module._GlobrixRepaint();
  }

  function say(text) { status.textContent = text; }

  function showOutput(line) {
    output.push(line);
    if (output.length > 4) output.shift();
    say(output.join('\n'));
  }

  function listDirectory() {
    const entries = new Map();
    for (const name of FS.readdir(Home)) {
      if (name === '.' || name === '..') continue;
      const st = FS.stat(Home + '/' + name);
      if (FS.isFile(st.mode)) entries.set(name, st.mtime.getTime());
    }
    return entries;
  }

  // --- Map files fetched when the program opens them --------------------------

  function absolute(path) {
    const parts = [];
    for (const part of (path.startsWith('/') ? path : FS.cwd() + '/' + path).split('/')) {
      if (part === '' || part === '.') continue;
      if (part === '..') parts.pop();
      else parts.push(part);
    }
    return '/' + parts.join('/');
  }

  function megabytes(bytes) { return (bytes / 1048576).toFixed(1) + ' MB'; }

  // Each stands in the file system as an empty file until it is fetched.
  function placeLaterFiles() {
    for (const [name, size] of Object.entries(window.GlobrixLaterFiles || {})) {
      const path = Home + '/' + name;
      let dir = '';
      for (const part of path.split('/').slice(1, -1)) {
        dir += '/' + part;
        try { FS.mkdir(dir); } catch (e) { /* already there */ }
      }
      FS.writeFile(path, new Uint8Array(0));
      laterFiles.set(path, { url: 'later/' + name, name, size });
    }
  }

  // 1 when the file came, -1 when it could not be fetched (it stays to be
  // fetched the next time), with a progress line meanwhile.
  async function fetchLater(path) {
    const file = laterFiles.get(absolute(path));
    if (!file) return 0;
    try {
      const response = await fetch(file.url);
      if (!response.ok) throw new Error('HTTP ' + response.status);
      const reader = response.body.getReader();
      const chunks = [];
      let got = 0, shown = -1;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        got += value.length;
        const percent = Math.floor(100 * got / Math.max(1, file.size));
        if (percent !== shown) say(`Fetching ${file.name}: ${percent} % of ${megabytes(file.size)}`);
        shown = percent;
      }
      const bytes = new Uint8Array(got);
      let at = 0;
      for (const chunk of chunks) { bytes.set(chunk, at); at += chunk.length; }
      FS.writeFile(absolute(path), bytes);
      laterFiles.delete(absolute(path));
      say(output.join('\n'));
      return 1;
    } catch (e) {
      say(`Could not fetch ${file.name} (${e.message}); it is tried again when a command asks for it.`);
      return -1;
    }
  }

  // --- Files GLOBRIX wrote -------------------------------------------------------

  // The page reads what the program and its previews wrote whatever mode
  // they gave it (the browser's file system keeps modes, without a umask).
  function blobUrl(path, type) {
    const was = FS.ignorePermissions;
    FS.ignorePermissions = true;
    try {
      return URL.createObjectURL(new Blob([FS.readFile(path)], { type: type }));
    } finally {
      FS.ignorePermissions = was;
    }
  }

  // Previews by the same code as globrix-pic2png and globrix-prn2png.
  function previews(name) {
    const upper = name.toUpperCase();
    const path = Home + '/' + name;
    const report = '/previews/report.txt';
    try { FS.mkdir('/previews'); } catch (e) { /* already there */ }
    for (const old of FS.readdir('/previews'))
      if (old !== '.' && old !== '..') FS.unlink('/previews/' + old);
    let status = 0;
    let images = [];
    if (upper.endsWith('.PIC')) {
      status = Module.ccall('GlobrixPreviewPicture', 'number', ['string', 'string', 'string'],
                            [path, '/previews/' + name, report]);
    } else if (upper.endsWith('.PRN')) {
      status = Module.ccall('GlobrixPreviewPrinter', 'number', ['string', 'string', 'string'],
                            [path, '/previews/' + name + '.png', report]);
      if (status === 0) images.push('/previews/' + name + '.png');
    } else {
      return { images: [], message: '' };
    }
    const lines = FS.readFile(report, { encoding: 'utf8' }).split('\n').filter(l => l !== '');
    for (const line of lines) if (line.endsWith('.png') && line.startsWith('/previews/')) images.push(line);
    const message = lines.filter(l => !l.startsWith('/previews/')).join(' ');
    return { images: images.map(p => blobUrl(p, 'image/png')), message: message, status: status };
  }

  // Files GLOBRIX wrote or changed, each with a download link and previews;
  // the object URLs of what an item showed before are given back.
  function refreshWrittenFiles() {
    let now;
    try { now = listDirectory(); } catch (e) { return; }
    for (const [name, mtime] of now) {
      if (knownFiles.get(name) === mtime || shownFiles.get(name) === mtime) continue;
      shownFiles.set(name, mtime);
      let item = fileList.querySelector('li[data-name="' + CSS.escape(name) + '"]');
      if (!item) {
        item = document.createElement('li');
        item.dataset.name = name;
        fileList.appendChild(item);
      }
      item.textContent = '';
      for (const url of shownUrls.get(name) || []) URL.revokeObjectURL(url);
      const link = document.createElement('a');
      link.href = blobUrl(Home + '/' + name, 'application/octet-stream');
      link.download = name;
      link.textContent = name + ' (' + FS.stat(Home + '/' + name).size + ' bytes)';
      item.appendChild(link);
      const shown = previews(name);
      shownUrls.set(name, [link.href, ...shown.images]);
      for (const url of shown.images) {
        const img = document.createElement('img');
        img.src = url;
        img.alt = 'preview of ' + name;
        item.appendChild(img);
      }
      if (shown.message) {
        const note = document.createElement('div');
        note.className = 'error';
        note.textContent = shown.message;
        item.appendChild(note);
      }
    }
  }

  // --- Keys ------------------------------------------------------------------------

  function typeKeys(keys) {
    for (const c of keys) Module._GlobrixTypeKey(c.charCodeAt(0));
  }

  function sendPendingKeys() {
    if (pendingKeys === '' || ended || !Module.globrixWaiting) return;
    const keys = pendingKeys;
    pendingKeys = '';
    typeKeys(keys);
  }

  // The program's list of on-screen keys, in its order (GlobrixPressKey).
  const OnScreenKeys = ['Enter', 'Escape', 'Backspace', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'];

  // On a touch screen: a row of the keys a phone's keyboard lacks, and a
  // text field whose characters are typed as keys (a key the keyboard
  // already delivered never reaches the field).
  function setUpTouchKeys() {
    const touch = navigator.maxTouchPoints > 0 || 'ontouchstart' in window ||
                  window.matchMedia('(pointer: coarse)').matches;
    const row = document.getElementById('touchkeys');
    row.hidden = !touch;
    for (const button of row.querySelectorAll('button')) {
      button.addEventListener('click', () => {
        if (!Module.calledRun || ended) return;
        Module._GlobrixPressKey(OnScreenKeys.indexOf(button.dataset.key), button.dataset.ctrl ? 1 : 0);
      });
    }
    const typed = document.getElementById('typed');
    typed.addEventListener('input', () => {
      const text = typed.value;
      typed.value = '';
      if (!Module.calledRun || ended) return;
      for (const c of text) {
        const code = c.charCodeAt(0);
        if (code >= 32 && code < 127) Module._GlobrixTypeKey(code);
      }
    });
  }

  // --- Files the user adds ---------------------------------------------------------

  // A name the program can open: letters and digits kept in upper case,
  // everything else '_', at most eight and three characters; a name that is
  // taken gets a number. The same file added again keeps its name.
  function dosNameFor(original) {
    if (addedNames.has(original)) return addedNames.get(original);
    const clean = text => Array.from(text, c => /[A-Za-z0-9]/.test(c) ? c.toUpperCase() : '_').join('');
    const dot = original.lastIndexOf('.');
    let stem = clean(dot > 0 ? original.substring(0, dot) : original).substring(0, 8) || '_';
    const ext = dot > 0 ? clean(original.substring(dot + 1)).substring(0, 3) : '';
    const full = s => ext ? s + '.' + ext : s;
    const taken = new Set(Array.from(listDirectory().keys(), n => n.toUpperCase()));
    for (const name of addedNames.values()) taken.add(name);
    let name = full(stem);
    for (let n = 1; taken.has(name); ++n) name = full(stem.substring(0, 8 - String(n).length) + n);
    addedNames.set(original, name);
    return name;
  }

  // What the program is asked to do with a file the user added: a map file
  // is drawn on its own (L with its name without extension finds it when no
  // list file of that name is there), a list file drawn, a command file run;
  // anything else is drawn as a list file and the program says what it finds.
  function keysForFile(name) {
    const dot = name.lastIndexOf('.');
    const ext = dot >= 0 ? name.substring(dot) : '';
    const stem = dot >= 0 ? name.substring(0, dot) : name;
    if (ext === '.CMD') return 'X ' + name + '\r';
    if (ext === '.MP0' || ext === '.MP1' || ext === '.MP3') return 'L ' + stem + '\rD';
    return 'L ' + name + '\rD';
  }

  async function addFiles(files) {
    let last = null;
    const told = [];
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const name = dosNameFor(file.name);
      FS.writeFile(Home + '/' + name, bytes);
      knownFiles.set(name, FS.stat(Home + '/' + name).mtime.getTime());
      told.push(name === file.name ? name : `${file.name} as ${name}`);
      last = name;
    }
    if (last === null || ended) return;
    say('Added ' + told.join(', ') + '; GLOBRIX draws ' + last + ' as soon as it waits for a key.');
    pendingKeys = keysForFile(last);
    sendPendingKeys();
  }

  // --- A link to the view ----------------------------------------------------------

  // The commands given so far as the recorder wrote them, after those the
  // page started with; comments and the quit are left out.
  function viewCommands() {
    let recorded = [];
    try { recorded = FS.readFile(recordFile, { encoding: 'utf8' }).split(/\r?\n/); } catch (e) { /* none yet */ }
    recorded = recorded.filter(l => l !== '' && !l.startsWith(';') && l !== 'Q');
    // The recorder starts with the command file the page was given, which a
    // link holds as its own lines.
    if (commandFile !== null && recorded[0] === 'X ' + commandFile) recorded.shift();
    return (startLines || []).concat(recorded);
  }

  function makeLink() {
    const params = new URLSearchParams();
    for (const [name, value] of query)
      if (!['cmd', 'commands', 'keys', 'keys-file', 'record'].includes(name)) params.append(name, value);
    params.append('commands', viewCommands().join('\n'));
    const url = location.pathname + '?' + params.toString();
    history.replaceState(null, '', url);
    const link = document.getElementById('link');
    link.href = location.href;
    link.textContent = 'this view';
    link.hidden = false;
    say('The address now draws this view; copy it, or the link beside the button.');
  }

  document.getElementById('makelink').addEventListener('click', makeLink);
  document.getElementById('picker').addEventListener('change', e => {
    addFiles(Array.from(e.target.files));
    e.target.value = '';
  });
  document.addEventListener('dragover', e => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', e => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer && e.dataTransfer.files.length) addFiles(Array.from(e.dataTransfer.files));
  });

  // Bytes the page has fetched so far, with their headers.
  function transferred() {
    let bytes = 0;
    for (const kind of ['navigation', 'resource'])
      for (const entry of performance.getEntriesByType(kind)) bytes += entry.transferSize || 0;
    return bytes;
  }

  window.Module = {
    canvas: canvas,
    arguments: commandLine(),
    thisProgram: 'GLOBRIX.EXE',
    print: showOutput,
    printErr: showOutput,
    preRun: [() => {
      try { FS.mkdir(Home); } catch (e) { /* the data package made it */ }
      for (const dir of ['/link', '/session']) try { FS.mkdir(dir); } catch (e) { /* there */ }
      if (startLines !== null && query.has('commands'))
        FS.writeFile(LinkFile, startLines.map(l => l + '\r\n').join(''));
      placeLaterFiles();
      FS.chdir(Home);
    }],
    onRuntimeInitialized: () => {
      knownFiles = listDirectory();
      say('');
      canvas.focus();
    },
    onPictureSize: fitCanvas,
    onPaint: () => {
      if (Module.globrixFirstPaintMs === undefined) {
        Module.globrixFirstPaintMs = performance.now() - started;
        Module.globrixFirstPaintBytes = transferred();
      }
    },
    onWaiting: waiting => {
      if (!waiting) return;
      Module.globrixLastWaitMs = performance.now();
      if (Module.globrixFirstWaitMs === undefined) {
        Module.globrixFirstWaitMs = performance.now() - started;
        Module.globrixFirstWaitBytes = transferred();
      }
      refreshWrittenFiles();
      sendPendingKeys();
    },
    onExit: code => {
      ended = true;
      Module.globrixExitCode = code;
      refreshWrittenFiles();
      showOutput('GLOBRIX ended with exit code ' + code + '. Reload the page to start again.');
    },
    globrixWaiting: false,
    globrixLaterFile: path => laterFiles.has(absolute(path)),
    globrixFetchLater: fetchLater,
  };
  setUpTouchKeys();
  window.addEventListener('resize', fitCanvas);
  new ResizeObserver(fitCanvas).observe(document.documentElement);
  fitCanvas();
})();
