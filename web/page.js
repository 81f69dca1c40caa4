// The page around GLOBRIX: the command line from the URL, the canvas in the
// monitor's 4:3 shape, files the user adds, and the files GLOBRIX writes
// with their previews. The program itself (globrix.js) does the rest.
'use strict';

(function () {
  const Home = '/globrix';  // the demo directory, the program's current directory
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const fileList = document.getElementById('files');
  const started = performance.now();
  let output = [];          // lines of standard output and errors
  let knownFiles = new Map(); // name -> mtime of files not written by GLOBRIX
  let shownFiles = new Map(); // name -> mtime of written files on the list
  let pendingKeys = '';     // keys for the program once it waits for a key
  let ended = false;

  // ?cmd=EUROPE&adapter=ega&keys=... : every parameter but cmd is the option
  // of that name, cmd the command file.
  function commandLine() {
    const args = [];
    let commandFile = null;
    for (const [name, value] of new URLSearchParams(location.search)) {
      if (name === 'cmd') commandFile = value;
      else if (value === '') args.push('--' + name);
      else args.push('--' + name, value);
    }
    if (commandFile !== null) args.push(commandFile);
    return args;
  }

  // The largest size in the monitor's shape that fits the window, in whole
  // multiples of 640x480 when there is room for them.
  function fitCanvas() {
    const room = Math.max(320, Math.min(window.innerWidth - 16, (window.innerHeight - 140) * 4 / 3));
    const width = room >= 640 ? 640 * Math.floor(room / 640) : room;
    canvas.style.width = Math.round(width) + 'px';
    canvas.style.height = Math.round(width * 3 / 4) + 'px';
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

  function blobUrl(path, type) {
    return URL.createObjectURL(new Blob([FS.readFile(path)], { type: type }));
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

  // Files GLOBRIX wrote or changed, each with a download link and previews.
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
      const link = document.createElement('a');
      link.href = blobUrl(Home + '/' + name, 'application/octet-stream');
      link.download = name;
      link.textContent = name + ' (' + FS.stat(Home + '/' + name).size + ' bytes)';
      item.appendChild(link);
      const shown = previews(name);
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

  function typeKeys(keys) {
    for (const c of keys) Module._GlobrixTypeKey(c.charCodeAt(0));
  }

  function sendPendingKeys() {
    if (pendingKeys === '' || ended || !Module.globrixWaiting) return;
    const keys = pendingKeys;
    pendingKeys = '';
    typeKeys(keys);
  }

  // What the program is asked to do with a file the user added: a map file
  // is drawn on its own (L with its name without extension finds it when no
  // list file of that name is there), a list file drawn, a command file run;
  // anything else is drawn as a list file and the program says what it finds.
  function keysForFile(name) {
    const upper = name.toUpperCase();
    const dot = upper.lastIndexOf('.');
    const ext = dot >= 0 ? upper.substring(dot) : '';
    const stem = dot >= 0 ? upper.substring(0, dot) : upper;
    if (ext === '.CMD') return 'X ' + upper + '\r';
    if (ext === '.MP0' || ext === '.MP1' || ext === '.MP3') return 'L ' + stem + '\rD';
    return 'L ' + upper + '\rD';
  }

  async function addFiles(files) {
    let last = null;
    for (const file of files) {
      const name = file.name.replace(/[\\/:]/g, '_').substring(0, 63);
      if (name === '') continue;
      FS.writeFile(Home + '/' + name, new Uint8Array(await file.arrayBuffer()));
      knownFiles.set(name, FS.stat(Home + '/' + name).mtime.getTime());
      last = name;
    }
    if (last === null || ended) return;
    say('Added ' + last + '; GLOBRIX draws it as soon as it waits for a key.');
    pendingKeys = keysForFile(last);
    sendPendingKeys();
  }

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
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  window.Module = {
    canvas: canvas,
    arguments: commandLine(),
    thisProgram: 'GLOBRIX.EXE',
    print: showOutput,
    printErr: showOutput,
    preRun: [() => {
      try { FS.mkdir(Home); } catch (e) { /* the data package made it */ }
      FS.chdir(Home);
    }],
    onRuntimeInitialized: () => {
      knownFiles = listDirectory();
      say('');
      canvas.focus();
    },
    onPaint: () => {
      if (Module.globrixFirstPaintMs === undefined)
        Module.globrixFirstPaintMs = performance.now() - started;
    },
    onWaiting: waiting => {
      if (!waiting) return;
      if (Module.globrixFirstWaitMs === undefined)
        Module.globrixFirstWaitMs = performance.now() - started;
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
  };
})();
