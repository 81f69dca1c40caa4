// The browser build in Debian's chromium, against the native program: the
// same command files and the same typed keys must give the same pixels, the
// same transcript and the same picture-file bytes.
//
//   node tests/web/browser_test.js [SITE_DIR [NATIVE_BUILD_DIR [DATA_DIR]]]
//
// Defaults: build-web/site, build, build-web/data (the files the site
// preloads). GLOBRIX_CHROMIUM names the browser when it is not `chromium`
// on the PATH.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const Root = path.resolve(__dirname, '../..');
const Site = path.resolve(process.argv[2] || path.join(Root, 'build-web/site'));
const NativeBuild = path.resolve(process.argv[3] || path.join(Root, 'build'));
const Data = path.resolve(process.argv[4] || path.join(Root, 'build-web/data'));
const Globrix = path.join(NativeBuild, 'globrix');
const Pic2png = path.join(NativeBuild, 'globrix-pic2png');
const Prn2png = path.join(NativeBuild, 'globrix-prn2png');
const Scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'globrix-web-'));
const Transcript = '/transcript.txt';  // in the page's file system
const StepTimeoutMs = 120000;

// --- Native side --------------------------------------------------------------

// A directory with the site's files (maps linked), plus extra files.
function demoDirectory(tag, extra = {}) {
  const dir = fs.mkdtempSync(path.join(Scratch, tag + '-'));
  for (const name of fs.readdirSync(Data)) {
    const from = path.join(Data, name);
    if (fs.statSync(from).isDirectory()) fs.symlinkSync(from, path.join(dir, name));
    else fs.copyFileSync(from, path.join(dir, name));
  }
  for (const [name, bytes] of Object.entries(extra)) fs.writeFileSync(path.join(dir, name), bytes);
  return dir;
}

// Runs globrix headless: its last screen, transcript and directory. It ends
// in order: with 0, or with 1 when it showed an error message (the screens
// compared here show some on purpose).
function runNative(tag, { cmd = null, keys = '', extra = {}, adapter = null } = {}) {
  const dir = demoDirectory(tag, extra);
  const args = ['--headless', '--screenshot', 'shot.png', '--transcript', 'transcript.txt'];
  if (adapter) args.push('--adapter', adapter);
  if (keys) args.push('--keys', keys);
  if (cmd) args.push(cmd);
  const run = spawnSync(Globrix, args, { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'], timeout: 60000 });
  const stderr = run.stderr ? run.stderr.toString('latin1') : '';
  assert.ok(run.status === 0 || run.status === 1, `globrix ${args.join(' ')}: ${run.status} ${run.error || ''}\n${stderr}`);
  return {
    dir,
    image: readPng(path.join(dir, 'shot.png')),
    transcript: fs.readFileSync(path.join(dir, 'transcript.txt'), 'latin1'),
  };
}

// An 8-bit palette or RGB PNG, unfiltered to RGBA.
function readPng(file) {
  const data = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, colourType = 0, palette = null;
  const idat = [];
  while (pos < data.length) {
    const length = data.readUInt32BE(pos);
    const type = data.toString('latin1', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, file + ': bit depth');
      colourType = body[9];
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + length;
  }
  const channels = { 2: 3, 3: 1, 6: 4 }[colourType];
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    const src = colourType === 3 ? palette.subarray(rows[i] * 3, rows[i] * 3 + 3) : rows.subarray(i * channels, i * channels + 3);
    rgba[i * 4] = src[0];
    rgba[i * 4 + 1] = src[1];
    rgba[i * 4 + 2] = src[2];
    rgba[i * 4 + 3] = colourType === 6 ? rows[i * 4 + 3] : 255;
  }
  return { width, height, rgba };
}

function expectSameImage(got, want, what) {
  assert.equal(`${got.width}x${got.height}`, `${want.width}x${want.height}`, what + ': picture size');
  let differ = 0, first = -1;
  for (let i = 0; i < want.rgba.length; i += 4) {
    if (got.rgba[i] !== want.rgba[i] || got.rgba[i + 1] !== want.rgba[i + 1] || got.rgba[i + 2] !== want.rgba[i + 2] ||
        got.rgba[i + 3] !== want.rgba[i + 3]) {
      if (first < 0) first = i / 4;
      ++differ;
    }
  }
  const colour = (image, i) => image.rgba.subarray(i * 4, i * 4 + 4).toString('hex');
  assert.equal(differ, 0, `${what}: ${differ} pixels differ, the first at x=${first % want.width} y=${Math.floor(first / want.width)}` +
               (first < 0 ? '' : ` (${colour(got, first)}, not ${colour(want, first)})`));
}

// --- Browser side ---------------------------------------------------------------

const Types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.svg': 'image/svg+xml' };
const Refused = new Set();  // paths the server answers with 404, as if missing

function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir) || Refused.has(name) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function findChromium() {
  if (process.env.GLOBRIX_CHROMIUM) return process.env.GLOBRIX_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(':')) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on the PATH; set GLOBRIX_CHROMIUM');
}

async function launch() {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--user-data-dir=' + fs.mkdtempSync(path.join(Scratch, 'profile-'))];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // The flags above say headless themselves.
  return puppeteer.launch({ executablePath: findChromium(), headless: false, args });
}

let BaseUrl = '';
let Browser = null;

async function openPage(query, viewport = null) {
  const page = await Browser.newPage();
  if (viewport) await page.setViewport(viewport);
  page.on('pageerror', e => console.error('page error:', e.message));
  await page.goto(BaseUrl + '/?' + query);
  await page.waitForFunction(() => window.Module && window.Module.calledRun, { timeout: StepTimeoutMs });
  return page;
}

// Waits until the program waits for a key with nothing typed ahead, or has ended.
async function settle(page) {
  await page.waitForFunction(() => Module.globrixWaiting || Module.globrixExitCode !== undefined,
                             { timeout: StepTimeoutMs, polling: 20 });
}

async function typeStep(page, step) {
  for (const key of step) {
    if (key.length > 1) await page.keyboard.press(key);
    else await page.keyboard.type(key);
  }
  await settle(page);
}

// The keys as --keys writes them.
function scriptOf(step) {
  const named = { Enter: '\\r', Escape: '\\e', ArrowUp: '{Up}', ArrowDown: '{Down}', ArrowLeft: '{Left}', ArrowRight: '{Right}' };
  return step.map(k => named[k] || (k === '\\' ? '\\\\' : k)).join('');
}

// Answers every further question with Esc, as a headless run does once its
// keys are used up, until the program has ended.
async function finish(page) {
  for (let i = 0; i < 20; ++i) {
    await settle(page);
    if (await page.evaluate(() => Module.globrixExitCode !== undefined)) break;
    await page.keyboard.press('Escape');
  }
  assert.equal(await page.evaluate(() => Module.globrixExitCode), 0, 'exit code');
}

// The screen picture the canvas shows: the canvas holds it widened by whole
// factors, every screen pixel a block of one colour, which is checked.
async function canvasImage(page) {
  const { width, height, data, broken } = await page.evaluate(() => {
    const c = Module.canvas;
    const width = Module.globrixPicture.width, height = Module.globrixPicture.height;
    const across = c.width / width, down = c.height / height;
    if (!Number.isInteger(across) || !Number.isInteger(down))
      return { width, height, data: '', broken: `a canvas of ${c.width}x${c.height} for ${width}x${height}` };
    const wide = new Uint32Array(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.buffer);
    const pixels = new Uint32Array(width * height);
    let broken = null;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const first = wide[y * down * c.width + x * across];
        pixels[y * width + x] = first;
        for (let j = 0; j < down && !broken; ++j)
          for (let i = 0; i < across; ++i)
            if (wide[(y * down + j) * c.width + x * across + i] !== first) broken = `pixel ${x},${y} is no block of one colour`;
      }
    }
    const bytes = new Uint8Array(pixels.buffer);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return { width, height, data: btoa(text), broken };
  });
  assert.equal(broken, null, 'the canvas holds the screen widened');
  return { width, height, rgba: Buffer.from(data, 'base64') };
}

async function pageFile(page, name) {
  const text = await page.evaluate(n => {
    let bytes;
    try { bytes = FS.readFile(n); } catch (e) { return null; }
    let t = '';
    for (let i = 0; i < bytes.length; i += 0x8000) t += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(t);
  }, name);
  return text === null ? null : Buffer.from(text, 'base64');
}

// --- The checks ------------------------------------------------------------------

const Checks = [];
function check(name, body) { Checks.push({ name, body }); }

const Views = ['WORLD', 'EUROPE', 'NAMERICA', 'ARCTIC', 'ANTARCT', 'LONLAT', 'PACIFIC'];

check('each demo view gives the native picture and transcript', async () => {
  const timings = [];
  for (const view of Views) {
    const native = runNative(view, { cmd: view + '.CMD' });
    const page = await openPage(`cmd=${view}&transcript=${Transcript}`);
    await settle(page);
    timings.push(await page.evaluate(() => [Module.globrixFirstPaintMs, Module.globrixFirstWaitMs]));
    await finish(page);
    expectSameImage(await canvasImage(page), native.image, view);
    assert.equal((await pageFile(page, Transcript)).toString('latin1'), native.transcript, view + ': transcript');
    await page.close();
  }
  console.log('  first paint / drawn and waiting (ms): ' +
              Views.map((v, i) => `${v} ${Math.round(timings[i][0])}/${Math.round(timings[i][1])}`).join(', '));
});

check('an EGA screen comes out in its own size', async () => {
  const native = runNative('ega', { cmd: 'EUROPE.CMD', adapter: 'ega' });
  const page = await openPage(`cmd=EUROPE&adapter=ega`);
  await finish(page);
  expectSameImage(await canvasImage(page), native.image, 'EUROPE on EGA');
  await page.close();
});

check('a bad URL parameter ends the program with its own message, as a bad option does', async () => {
  let nativeMessage = '';
  try {
    execFileSync(Globrix, ['--headless', '--adapter', 'cga9'], { cwd: Scratch, stdio: ['ignore', 'ignore', 'pipe'] });
    assert.fail('the native program accepted --adapter cga9');
  } catch (e) {
    assert.equal(e.status, 2, 'native exit code');
    nativeMessage = e.stderr.toString().trim().split('\n')[0];
  }
  const page = await openPage('adapter=cga9&cmd=WORLD');
  await settle(page);
  assert.equal(await page.evaluate(() => Module.globrixExitCode), 2, 'exit code in the page');
  const shown = await page.$eval('#status', e => e.textContent);
  assert.ok(shown.includes(nativeMessage), `the page shows "${nativeMessage}", not "${shown}"`);
  await page.close();
});

// Typed keys, step by step; after every step the screen and the transcript
// must be those of the native program given the same keys with {Idle}
// between the steps.
const Steps = [
  ['L', ' ', 'W', 'O', 'R', 'L', 'D', 'Enter'],
  ['D'],
  ['P', ' ', 'O', ' ', '4', '5', ' ', '1', '0', 'Enter'],
  ['D'],
  ['W'],
  ['ArrowRight'],
  ['ArrowRight'],
  ['ArrowUp'],
  ['ArrowLeft'],
  ['Enter'],
  ['Q'],
  ['Y'],
];
const Checkpoints = [2, 4, 8, 12];  // steps after which the screens are compared

check('typed keys give the screens and W readouts of the same --keys', async () => {
  for (const upTo of Checkpoints) {
    const steps = Steps.slice(0, upTo);
    const native = runNative('keys' + upTo, { keys: steps.map(scriptOf).join('{Idle}') });
    const page = await openPage(`transcript=${Transcript}`);
    await settle(page);
    for (const step of steps) await typeStep(page, step);
    await finish(page);
    expectSameImage(await canvasImage(page), native.image, `after ${upTo} steps`);
    assert.equal((await pageFile(page, Transcript)).toString('latin1'), native.transcript, `after ${upTo} steps: transcript`);
    await page.close();
  }
});

// --- The mouse -------------------------------------------------------------------

// The page point over the middle of screen pixel (column, row): the picture
// fills the canvas inside its border and padding.
async function pagePoint(page, column, row) {
  return page.evaluate((c, r) => {
    const canvas = Module.canvas, rect = canvas.getBoundingClientRect(), style = getComputedStyle(canvas);
    const px = name => parseFloat(style[name]);
    const left = rect.left + px('borderLeftWidth') + px('paddingLeft');
    const top = rect.top + px('borderTopWidth') + px('paddingTop');
    const width = canvas.clientWidth - px('paddingLeft') - px('paddingRight');
    const height = canvas.clientHeight - px('paddingTop') - px('paddingBottom');
    const picture = Module.globrixPicture;
    return { x: left + (c + 0.5) * width / picture.width, y: top + (r + 0.5) * height / picture.height };
  }, column, row);
}

// Where the cross-hair stands: the column and the row of the screen that
// differ from the picture without it over at least half their length; null
// when there is none.
function crossHair(without, withIt) {
  const { width, height } = without;
  const columns = new Array(width).fill(0), rows = new Array(height).fill(0);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 4;
      if (without.rgba.readUInt32BE(i) !== withIt.rgba.readUInt32BE(i)) { ++columns[x]; ++rows[y]; }
    }
  }
  const column = columns.indexOf(Math.max(...columns)), row = rows.indexOf(Math.max(...rows));
  if (columns[column] < height / 2 || rows[row] < width / 2) return null;
  return { column, row };
}

// The cursor keys that take the cross-hair from one pixel to another.
function cursorKeys(from, to) {
  const steps = (d, ten, one) => ten.repeat(Math.floor(Math.abs(d) / 10)) + one.repeat(Math.abs(d) % 10);
  const dx = to.column - from.column, dy = to.row - from.row;
  return (dx < 0 ? steps(dx, '{C-Left}', '{Left}') : steps(dx, '{C-Right}', '{Right}')) +
         (dy < 0 ? steps(dy, '{C-Up}', '{Up}') : steps(dy, '{C-Down}', '{Down}'));
}

function lastReadout(transcript) {
  return transcript.split('\n').filter(l => l.startsWith('message: Latitude: ')).pop();
}

// The page shows the screen at twice its width, so that every pixel has a
// page point of its own; the EGA's 350 rows are stretched to the 4:3 shape.
// Moves and presses are relative to where the cross-hair starts; a frame
// (border and padding) round the canvas is no part of the picture.
const PointerCases = [
  { adapter: 'vga', hover: { column: -37, row: 23 }, pick: { column: 52, row: -41 }, press: 'button', frame: '' },
  { adapter: 'ega', hover: { column: 61, row: -18 }, pick: { column: -84, row: 29 }, press: 'tap',
    frame: 'padding: 10px 24px; border: 4px solid #444' },
];

check('the mouse moves the cross-hair, a left click is Enter there, a right click Esc, and does nothing else', async () => {
  for (const c of PointerCases) {
    const page = await openPage(`cmd=WORLD&adapter=${c.adapter}&transcript=${Transcript}`,
                                { width: 1400, height: 1100, hasTouch: c.press === 'tap' });
    if (c.frame) await page.addStyleTag({ content: `canvas { ${c.frame} }` });
    await settle(page);
    await page.evaluate(() => {
      Module.menus = [];
      document.addEventListener('contextmenu', e => Module.menus.push(e.defaultPrevented));
    });
    const transcript = async () => (await pageFile(page, Transcript)).toString('latin1');
    const move = async (spot, how = 'move', button = 'left') => {
      const { x, y } = await pagePoint(page, spot.column, spot.row);
      if (how === 'move') await page.mouse.move(x, y);
      else await page.mouse.click(x, y, { button });
      await settle(page);
    };
    const drawn = await canvasImage(page);
    const quiet = await transcript();
    const what = c.adapter + ': ';

    // Without the cross-hair the mouse is the browser's.
    await move({ column: 300, row: 200 });
    await move({ column: 300, row: 200 }, 'click');
    await move({ column: 300, row: 200 }, 'click', 'right');
    expectSameImage(await canvasImage(page), drawn, what + 'after the mouse without the cross-hair');
    assert.equal(await transcript(), quiet, what + 'the mouse without the cross-hair leaves the transcript');
    assert.equal(await page.evaluate(() => Module.globrixWaiting), true, what + 'still waiting at the prompt');
    assert.deepEqual(await page.evaluate(() => Module.menus), [false], what + 'the browser menu without the cross-hair');

    // W: the cross-hair follows the pointer; the readout is that of the
    // cursor keys to the same pixel.
    await typeStep(page, ['W']);
    const centre = crossHair(drawn, await canvasImage(page));
    assert.ok(centre, what + 'W shows the cross-hair');
    const hover = { column: centre.column + c.hover.column, row: centre.row + c.hover.row };
    await move(hover);
    assert.deepEqual(crossHair(drawn, await canvasImage(page)), hover, what + 'the cross-hair under the pointer');
    // On the frame, or beside the canvas when it has none.
    const outside = await page.evaluate(() => {
      const rect = Module.canvas.getBoundingClientRect(), style = getComputedStyle(Module.canvas);
      const frame = parseFloat(style.borderRightWidth) + parseFloat(style.paddingRight);
      return { x: frame > 0 ? rect.right - frame / 2 : rect.right + 4, y: rect.top + rect.height / 2 };
    });
    await page.mouse.move(outside.x, outside.y);
    await settle(page);
    assert.deepEqual(crossHair(drawn, await canvasImage(page)), hover, what + 'a pointer beside the picture moves nothing');
    const native = runNative('hover', { cmd: 'WORLD.CMD', adapter: c.adapter, keys: '{Idle}W{Idle}' + cursorKeys(centre, hover) + '{Idle}\\e' });
    assert.equal(lastReadout(await transcript()), lastReadout(native.transcript), what + 'the readout under the pointer');
    const { x, y } = await pagePoint(page, hover.column, hover.row);
    await page.mouse.click(x, y, { button: 'right' });
    await settle(page);
    expectSameImage(await canvasImage(page), drawn, what + 'after a right click in W');
    assert.deepEqual(await page.evaluate(() => Module.menus), [false, true], what + 'no browser menu over the cross-hair');

    // Z with the cross-hair, the pointer resting where it was before the
    // cross-hair came up: a press there picks the south-west corner, and D
    // draws the window from it, as the cursor keys to that pixel do.
    const pick = { column: centre.column + c.pick.column, row: centre.row + c.pick.row };
    await move(pick);
    await typeStep(page, ['Z']);
    await typeStep(page, ['ArrowLeft']);
    const start = crossHair(drawn, await canvasImage(page));
    assert.ok(start, what + 'Z shows the cross-hair');
    if (c.press === 'tap') {
      // A touch arrives in whole CSS pixels, which the page takes at their
      // middles: the whole pixel whose middle is nearest the screen pixel's.
      const { x, y } = await pagePoint(page, pick.column, pick.row);
      await page.touchscreen.tap(Math.round(x - 0.5), Math.round(y - 0.5));
    } else {
      await page.mouse.down();
      await page.mouse.up();
    }
    await settle(page);
    await typeStep(page, ['Escape']);
    await typeStep(page, ['D']);
    await finish(page);
    const picked = runNative('pick', {
      cmd: 'WORLD.CMD', adapter: c.adapter,
      keys: '{Idle}W{Idle}\\e{Idle}Z{Idle}{Left}{Idle}' + cursorKeys(start, pick) + '\\r{Idle}\\e{Idle}D',
    });
    expectSameImage(await canvasImage(page), picked.image, what + 'the window picked with a click');
    await page.close();
  }
});

// The intermediate coastlines 300 times, each time in another colour: a
// drawing of several seconds whose every pass leaves its own picture.
const LongList = Buffer.from('; a long drawing\r\n' +
  Array.from({ length: 300 }, (_, i) => `COASTI ${(i % 15) + 1}\r\n`).join(''), 'latin1');

check('a key during a long drawing stops it, and the drawing shows its progress', async () => {
  const full = runNative('long', { keys: 'L LONG.LST\\r{Idle}D', extra: { 'LONG.LST': LongList } });
  const page = await openPage(`transcript=${Transcript}`);
  await settle(page);
  await page.evaluate(() => { Module.paints = 0; const was = Module.onPaint; Module.onPaint = () => { ++Module.paints; was(); }; });
  await dropFile(page, 'LONG.LST', LongList);
  await page.waitForFunction(() => Module.paints >= 10, { timeout: StepTimeoutMs, polling: 10 });
  assert.equal(await page.evaluate(() => Module.globrixWaiting), false, 'still drawing after ten pictures');
  await page.keyboard.type('Q');
  await settle(page);
  const transcript = (await pageFile(page, Transcript)).toString('latin1');
  assert.match(transcript.trim().split('\n').pop(), /^message: Do you really want to quit\?/);
  await typeStep(page, ['Y']);
  const stopped = await canvasImage(page);
  await finish(page);
  let differ = 0;
  for (let i = 0; i < stopped.rgba.length; ++i) differ += stopped.rgba[i] !== full.image.rgba[i] ? 1 : 0;
  assert.ok(differ > 0, 'the stopped drawing is not the whole drawing');
  await page.close();
});

async function dropFiles(page, files) {
  await page.evaluate(list => {
    const transfer = new DataTransfer();
    for (const [n, b64] of list) {
      const text = atob(b64);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      transfer.items.add(new File([bytes], n));
    }
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files.map(([name, bytes]) => [name, bytes.toString('base64')]));
}

async function dropFile(page, name, bytes) { await dropFiles(page, [[name, bytes]]); }

check('a dropped map file is drawn, and a dropped file that is no map gets the program\'s messages', async () => {
  const cases = [
    { name: 'MYCOAST.MP1', bytes: fs.readFileSync(path.join(Data, 'MAPS/COASTC.MP1')), keys: 'L MYCOAST\\r{Idle}D' },
    { name: 'NOTAMAP.TXT', bytes: Buffer.from('this is\r\nno map\r\n\x00\x01\x02'), keys: 'L NOTAMAP.TXT\\r{Idle}D' },
  ];
  for (const c of cases) {
    const native = runNative('drop', { keys: c.keys, extra: { [c.name]: c.bytes } });
    const page = await openPage(`transcript=${Transcript}`);
    await settle(page);
    await dropFile(page, c.name, c.bytes);
    await page.waitForFunction(() => !Module.globrixWaiting, { timeout: StepTimeoutMs, polling: 10 });
    await finish(page);
    expectSameImage(await canvasImage(page), native.image, 'dropped ' + c.name);
    assert.equal((await pageFile(page, Transcript)).toString('latin1'), native.transcript, c.name + ': transcript');
    await page.close();
  }
});

// The page's data as bytes: a link's or an image's blob.
async function blobBytes(page, selector, attribute) {
  const text = await page.evaluate(async (sel, attr) => {
    const bytes = new Uint8Array(await (await fetch(document.querySelector(sel)[attr])).arrayBuffer());
    let t = '';
    for (let i = 0; i < bytes.length; i += 0x8000) t += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(t);
  }, selector, attribute);
  return Buffer.from(text, 'base64');
}

check('saved pictures and printer output download with the native bytes, previewed as the tools make them', async () => {
  const native = runNative('save', { cmd: 'WORLD.CMD', keys: '{Idle}S{Idle}H' });
  execFileSync(Pic2png, ['SCREEN.PIC', 'native'], { cwd: native.dir, stdio: 'ignore' });
  execFileSync(Prn2png, ['LPT1.PRN', 'native-printer.png'], { cwd: native.dir, stdio: 'ignore' });
  const page = await openPage('cmd=WORLD');
  await settle(page);
  await typeStep(page, ['S']);
  await typeStep(page, ['H']);
  const downloads = fs.mkdtempSync(path.join(Scratch, 'downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const outputs = [
    { name: 'SCREEN.PIC', preview: 'native-1.png' },
    { name: 'LPT1.PRN', preview: 'native-printer.png' },
  ];
  for (const { name, preview } of outputs) {
    const item = `li[data-name="${name}"]`;
    await page.waitForSelector(item + ' img', { timeout: StepTimeoutMs });
    await page.click(item + ' a');
    const saved = path.join(downloads, name);
    for (let i = 0; i < 200 && !fs.existsSync(saved); ++i) await new Promise(r => setTimeout(r, 50));
    assert.ok(fs.existsSync(saved), name + ': the download arrived');
    assert.ok(fs.readFileSync(saved).equals(fs.readFileSync(path.join(native.dir, name))), name + ': downloaded bytes are the native ones');
    const previewFile = path.join(downloads, name + '.png');
    fs.writeFileSync(previewFile, await blobBytes(page, item + ' img', 'src'));
    expectSameImage(readPng(previewFile), readPng(path.join(native.dir, preview)), name + ': preview');
  }
  await finish(page);
  await page.close();
});

// --- The first download and the maps fetched later ------------------------------

// Requests the page made, in order, and the problems a visitor's console
// would show.
function watchPage(page) {
  const seen = { requests: [], problems: [] };
  page.on('request', r => seen.requests.push(new URL(r.url()).pathname));
  page.on('console', m => { if (m.type() === 'error' || m.type() === 'warning') seen.problems.push('console: ' + m.text()); });
  page.on('pageerror', e => seen.problems.push('page error: ' + e.message));
  page.on('requestfailed', r => seen.problems.push('failed: ' + r.url()));
  page.on('response', r => { if (r.status() >= 400) seen.problems.push(`HTTP ${r.status()}: ${r.url()}`); });
  return seen;
}

async function openWatched(query, viewport = null) {
  const page = await Browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const seen = watchPage(page);
  await page.goto(BaseUrl + '/?' + query);
  await page.waitForFunction(() => window.Module && window.Module.calledRun, { timeout: StepTimeoutMs });
  return { page, seen };
}

// The status line's every text from now on.
async function watchStatus(page) {
  await page.evaluate(() => {
    Module.statusTexts = [];
    new MutationObserver(() => Module.statusTexts.push(document.getElementById('status').textContent))
      .observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
  });
}

const FirstDownloadLimit = 2 * 1024 * 1024;

check('the first picture comes after a small download, without console errors, and the page has its icon', async () => {
  const figures = [];
  for (const query of ['', 'cmd=WORLD']) {
    const { page, seen } = await openWatched(query);
    await settle(page);
    const got = await page.evaluate(() => ({
      paintBytes: Module.globrixFirstPaintBytes, paintMs: Module.globrixFirstPaintMs,
      waitBytes: Module.globrixFirstWaitBytes, waitMs: Module.globrixFirstWaitMs,
    }));
    assert.ok(got.paintBytes > 100000 && got.paintBytes <= FirstDownloadLimit,
              `${query || 'no query'}: ${got.paintBytes} bytes before the title screen`);
    assert.ok(got.waitBytes >= got.paintBytes && got.waitBytes <= FirstDownloadLimit,
              `${query || 'no query'}: ${got.waitBytes} bytes before the first map is drawn`);
    assert.deepEqual(seen.requests.filter(r => r.startsWith('/later/')), [], 'no map fetched for the crude world');
    const icon = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="icon"]');
      const response = await fetch(link.href);
      return { status: response.status, type: response.headers.get('content-type'), text: await response.text() };
    });
    assert.equal(icon.status, 200, 'the icon is there');
    assert.match(icon.text, /<svg[^>]*>[\s\S]*<circle/, 'the icon is the globe drawing');
    assert.deepEqual(seen.problems, [], 'nothing in the console');
    figures.push(`${query || '/'}: title ${got.paintBytes} B at ${Math.round(got.paintMs)} ms, ` +
                 `first map ${got.waitBytes} B at ${Math.round(got.waitMs)} ms`);
    await finish(page);
    await page.close();
  }
  console.log('  first download: ' + figures.join('; '));
});

// A list whose maps come later: each is fetched once, when D opens it, with
// the progress line; one the server cannot give is not found, as a missing
// file is, and fetched when a command asks for it again.
check('a bigger map is fetched when a command opens it, with a progress line, and the program sees it as present', async () => {
  const Coast = '/later/MAPS/COASTL.MP3';
  const keys = '{Idle}L WORLDL\\r{Idle}D';
  const listWorld = ['L', ' ', 'W', 'O', 'R', 'L', 'D', 'L', 'Enter'];
  // Native, without the coast: a directory whose maps are all there but it.
  const without = demoDirectory('later-missing');
  fs.rmSync(path.join(without, 'MAPS'));
  fs.mkdirSync(path.join(without, 'MAPS'));
  for (const name of fs.readdirSync(path.join(Data, 'MAPS')))
    if (name !== 'COASTL.MP3') fs.symlinkSync(path.join(Data, 'MAPS', name), path.join(without, 'MAPS', name));
  const missingRun = spawnSync(Globrix, ['--headless', '--screenshot', 'shot.png', '--transcript', 'transcript.txt', '--keys', keys, 'WORLD.CMD'],
                              { cwd: without, stdio: ['ignore', 'ignore', 'pipe'], timeout: 60000 });
  assert.equal(missingRun.status, 1, 'the native run without the coast ends after its error message');

  // The server cannot give the coast: the program does not find it.
  {
    const { page, seen } = await openWatched(`cmd=WORLD&transcript=${Transcript}`);
    await settle(page);
    const listing = await page.evaluate(() => FS.readdir('/globrix/MAPS').filter(n => n.startsWith('COAST')).sort());
    assert.deepEqual(listing, ['COASTC.MP0', 'COASTC.MP1', 'COASTC.MP3', 'COASTI.MP3', 'COASTL.MP3'],
                     'the maps still to come stand in the directory');
    await watchStatus(page);
    Refused.add(Coast);
    try {
      await typeStep(page, listWorld);
      await typeStep(page, ['D']);
      await finish(page);
    } finally {
      Refused.delete(Coast);
    }
    expectSameImage(await canvasImage(page), readPng(path.join(without, 'shot.png')), 'drawn while the coast cannot be fetched');
    assert.equal((await pageFile(page, Transcript)).toString('latin1'), fs.readFileSync(path.join(without, 'transcript.txt'), 'latin1'),
                 'the transcript of a missing coast');
    assert.ok((await page.evaluate(() => Module.statusTexts)).some(t => t.startsWith('Could not fetch MAPS/COASTL.MP3 (HTTP 404)')),
              'the page says what it could not fetch');
    assert.deepEqual(seen.requests.filter(r => r === Coast), [Coast], 'asked for once');
    await page.close();
  }

  // Fetched when D opens it, once, with the progress line.
  {
    const native = runNative('later', { cmd: 'WORLD.CMD', keys: keys + '{Idle}D', });
    const { page, seen } = await openWatched(`cmd=WORLD&transcript=${Transcript}`);
    await settle(page);
    await watchStatus(page);
    await typeStep(page, listWorld);
    assert.deepEqual(seen.requests.filter(r => r.startsWith('/later/')), [], 'L alone fetches nothing');
    await typeStep(page, ['D']);
    await typeStep(page, ['D']);
    await finish(page);
    expectSameImage(await canvasImage(page), native.image, 'drawn with the fetched maps');
    assert.equal((await pageFile(page, Transcript)).toString('latin1'), native.transcript, 'the transcript with the fetched maps');
    const texts = await page.evaluate(() => Module.statusTexts);
    assert.ok(texts.some(t => /^Fetching MAPS\/COASTL\.MP3: \d+ % of 2\.2 MB$/.test(t)), 'a progress line: ' + texts.join(' | '));
    assert.ok(texts.includes('Fetching MAPS/COASTL.MP3: 100 % of 2.2 MB'), 'the progress line reaches 100 %');
    assert.deepEqual(seen.requests.filter(r => r.startsWith('/later/')).sort(),
                     ['/later/MAPS/BORDERL.MP3', Coast, '/later/MAPS/RIVERL.MP3'], 'each map of the list fetched once');
    await page.close();
  }

  // Refused once, then fetched when asked again.
  {
    const { page, seen } = await openWatched('cmd=WORLD');
    await settle(page);
    Refused.add(Coast);
    try {
      await typeStep(page, listWorld);
      await typeStep(page, ['D']);
      await typeStep(page, ['Escape']);  // the message that the map is not found
    } finally {
      Refused.delete(Coast);
    }
    await typeStep(page, ['D']);
    assert.deepEqual(seen.requests.filter(r => r === Coast), [Coast, Coast], 'asked for again');
    const size = await page.evaluate(() => FS.stat('/globrix/MAPS/COASTL.MP3').size);
    assert.equal(size, fs.statSync(path.join(Data, 'MAPS/COASTL.MP3')).size, 'the fetched file whole');
    await finish(page);
    await page.close();
  }
});

// --- Drawing speed ----------------------------------------------------------------

// The intermediate coastlines, the finest the site has, ten times over in
// one D in the Mercator world, in the page against the native headless
// program: the figures for the benchmarks page. The page draws on one
// thread, so the ratio is taken against the native program on one thread
// too (its threaded figure is printed beside it), best round against best
// run. The drawing's closing pause (the program's own, which headless runs
// skip) is left out. Only the picture is checked; times are printed, never
// asserted.
const CoastTimes = 10;
const FullCoast = Buffer.from('; the finest coastlines, ten times\r\n' + 'COASTI.MP3 11\r\n'.repeat(CoastTimes), 'latin1');

check('a full-coast drawing: the share outside the program and the ratio to native (printed)', async () => {
  const keys = '{Idle}L FULL\\r{Idle}D';
  const extra = { 'FULL.LST': FullCoast };
  const nativeMs = (count, threads) => {
    let best = Infinity;
    for (let i = 0; i < 3; ++i) {
      const dir = demoDirectory('speed', extra);
      const start = process.hrtime.bigint();
      execFileSync(Globrix, ['--headless', ...threads, '--keys', keys + '{Idle}D'.repeat(count - 1), 'WORLD.CMD'],
                   { cwd: dir, stdio: 'ignore', timeout: 120000 });
      best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e6);
    }
    return best;
  };
  const Rounds = 3;
  const native = runNative('speed-picture', { cmd: 'WORLD.CMD', keys: keys + '{Idle}D'.repeat(Rounds), extra });
  const nativeDrawing = nativeMs(Rounds + 1, ['--threads', '1']) - nativeMs(1, ['--threads', '1']);
  const nativeThreaded = nativeMs(Rounds + 1, []) - nativeMs(1, []);
  const page = await openPage('cmd=WORLD');
  await settle(page);
  await page.evaluate(b64 => FS.writeFile('/globrix/FULL.LST', Uint8Array.from(atob(b64), c => c.charCodeAt(0))),
                      FullCoast.toString('base64'));
  await typeStep(page, ['L', ' ', 'F', 'U', 'L', 'L', 'Enter']);
  await typeStep(page, ['D']);  // fetches the map
  let total = 0, yielding = 0, presenting = 0, bestRound = Infinity;
  for (let i = 0; i < Rounds; ++i) {
    await page.evaluate(() => {
      Module.drawStart = {
        at: performance.now(), yielding: Module._GlobrixTimeMs(0), presenting: Module._GlobrixTimeMs(1), waiting: Module._GlobrixTimeMs(2),
      };
    });
    await typeStep(page, ['D']);
    const run = await page.evaluate(() => ({
      total: Module.globrixLastWaitMs - Module.drawStart.at,
      yielding: Module._GlobrixTimeMs(0) - Module.drawStart.yielding,
      presenting: Module._GlobrixTimeMs(1) - Module.drawStart.presenting,
      waiting: Module._GlobrixTimeMs(2) - Module.drawStart.waiting,
    }));
    assert.ok(run.total > 0 && run.yielding + run.presenting + run.waiting < run.total, 'the parts lie within the whole');
    total += run.total - run.waiting;
    bestRound = Math.min(bestRound, run.total - run.waiting);
    yielding += run.yielding;
    presenting += run.presenting;
  }
  await finish(page);
  expectSameImage(await canvasImage(page), native.image, 'the full-coast drawing');
  const outside = yielding + presenting;
  const per = ms => (ms / Rounds / CoastTimes).toFixed(1) + ' ms';
  console.log(`  full-coast drawing, per pass of COASTI.MP3: page ${per(total)}, best round ${per(bestRound * Rounds)} ` +
              `(turns to the browser ${per(yielding)}, presenting ${per(presenting)}: ` +
              `${(100 * outside / total).toFixed(1)} % outside the program), native headless on one thread ` +
              `${per(nativeDrawing)}, ratio ${(bestRound * Rounds / nativeDrawing).toFixed(2)} (best against best); ` +
              `native on the cores it may use ${per(nativeThreaded)}`);
  await page.close();
});

// --- Phones and touch ---------------------------------------------------------------

// The on-screen keys and the text field, against the same keys for the
// native program; then the physical keyboard still quits.
const TouchSteps = [
  { text: 'L' }, { text: ' WORLDX' }, { key: 'Backspace' }, { key: 'Enter' }, { text: 'D' }, { text: 'W' },
  { key: 'ArrowRight' }, { key: 'ArrowUp' }, { key: 'ArrowLeft' }, { key: 'ArrowDown' }, { key: 'ArrowRight', ctrl: true },
  { key: 'ArrowUp', ctrl: true }, { key: 'ArrowLeft', ctrl: true }, { key: 'ArrowDown', ctrl: true }, { key: 'ArrowRight' },
  { key: 'Escape' },
];
const TouchScript = '{Idle}L{Idle} WORLDX{Idle}\\b{Idle}\\r{Idle}D{Idle}W{Idle}{Right}{Idle}{Up}{Idle}{Left}{Idle}{Down}' +
                    '{Idle}{C-Right}{Idle}{C-Up}{Idle}{C-Left}{Idle}{C-Down}{Idle}{Right}{Idle}\\e{Idle}QY';
const Phones = [
  { width: 390, height: 844, deviceScaleFactor: 3 },
  { width: 360, height: 640, deviceScaleFactor: 2 },
];

check('on a phone the page fits the width, the canvas keeps 4:3, and the on-screen keys type', async () => {
  const native = runNative('touch', { cmd: 'WORLD.CMD', keys: TouchScript });
  for (const phone of Phones) {
    const what = `${phone.width}x${phone.height}: `;
    const page = await openPage(`cmd=WORLD&transcript=${Transcript}`, { ...phone, isMobile: true, hasTouch: true });
    await settle(page);
    const layout = await page.evaluate(() => {
      const canvas = Module.canvas.getBoundingClientRect();
      const keys = Array.from(document.querySelectorAll('#touchkeys button, #touchkeys input'), b => b.getBoundingClientRect());
      return {
        scrollWidth: document.documentElement.scrollWidth, width: document.documentElement.clientWidth,
        canvas: { left: canvas.left, right: canvas.right, width: canvas.width, height: canvas.height },
        shown: !document.getElementById('touchkeys').hidden,
        smallest: Math.min(...keys.map(k => Math.min(k.width, k.height))),
        widest: Math.max(...keys.map(k => k.right)),
      };
    });
    assert.ok(layout.scrollWidth <= layout.width, what + `no horizontal scroll (${layout.scrollWidth} > ${layout.width})`);
    assert.ok(layout.canvas.left >= 0 && layout.canvas.right <= layout.width, what + 'the canvas within the width');
    assert.ok(Math.abs(layout.canvas.width * 3 / 4 - layout.canvas.height) <= 1, what + `a 4:3 canvas, not ${layout.canvas.width}x${layout.canvas.height}`);
    assert.ok(layout.shown, what + 'the on-screen keys are shown');
    assert.ok(layout.smallest >= 44, what + `keys large enough to tap (${layout.smallest} px)`);
    assert.ok(layout.widest <= layout.width, what + 'the keys within the width');
    for (const step of TouchSteps) {
      if (step.text) {
        await page.tap('#typed');
        for (const c of step.text) await page.keyboard.sendCharacter(c);
      } else {
        await page.tap(`#touchkeys button[data-key="${step.key}"]${step.ctrl ? '[data-ctrl]' : ':not([data-ctrl])'}`);
      }
      await settle(page);
    }
    await page.focus('#screen');
    await typeStep(page, ['Q']);
    await typeStep(page, ['Y']);
    assert.equal(await page.evaluate(() => Module.globrixExitCode), 0, what + 'the keyboard quits');
    expectSameImage(await canvasImage(page), native.image, what + 'the picture after the on-screen keys');
    assert.equal((await pageFile(page, Transcript)).toString('latin1'), native.transcript, what + 'transcript');
    await page.close();
  }
});

check('without a touch screen there is no row of on-screen keys', async () => {
  const page = await openPage('cmd=WORLD');
  await settle(page);
  assert.equal(await page.evaluate(() => document.getElementById('touchkeys').hidden), true);
  await finish(page);
  await page.close();
});

// --- The screen's rows ------------------------------------------------------------

// The canvas holds the screen widened by whole factors; only the last step
// is left to the page, smooth unless it is a whole factor too.
const WideningCases = [
  { adapter: 'herc', viewport: { width: 1400, height: 1100 }, widen: { across: 1, down: 2 }, rendering: 'auto' },
  { adapter: 'cga', viewport: { width: 1400, height: 1100 }, widen: { across: 2, down: 4 }, rendering: 'auto' },
  { adapter: 'vga', viewport: { width: 1400, height: 1100 }, widen: { across: 2, down: 2 }, rendering: 'pixelated' },
  { adapter: 'vga', viewport: { width: 800, height: 600 }, widen: { across: 1, down: 1 }, rendering: 'auto' },
];

check('the screen rows are widened by whole factors, the last step smooth unless whole', async () => {
  for (const c of WideningCases) {
    const what = `${c.adapter} at ${c.viewport.width}x${c.viewport.height}: `;
    const native = runNative('widen', { cmd: 'WORLD.CMD', adapter: c.adapter });
    const page = await openPage(`cmd=WORLD&adapter=${c.adapter}`, c.viewport);
    await settle(page);
    const shown = await page.evaluate(() => ({
      widen: Module.globrixWiden, rendering: Module.canvas.style.imageRendering,
      canvas: [Module.canvas.width, Module.canvas.height], picture: [Module.globrixPicture.width, Module.globrixPicture.height],
      box: [Module.canvas.clientWidth, Module.canvas.clientHeight],
    }));
    assert.deepEqual(shown.widen, c.widen, what + 'the factors');
    assert.equal(shown.rendering, c.rendering, what + 'the last step');
    assert.deepEqual(shown.canvas, [shown.picture[0] * c.widen.across, shown.picture[1] * c.widen.down], what + 'the canvas size');
    assert.ok(shown.canvas[0] <= shown.box[0] || c.widen.across === 1, what + 'no factor beyond the box');
    await finish(page);
    expectSameImage(await canvasImage(page), native.image, what + 'the picture');
    if (c.rendering === 'pixelated') {
      // What the page shows: every screen pixel a block of the factors' size.
      const rect = await page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; });
      const file = path.join(fs.mkdtempSync(path.join(Scratch, 'shot-')), 'page.png');
      fs.writeFileSync(file, await page.screenshot({ clip: rect, captureBeyondViewport: false }));
      const seen = readPng(file);
      const want = { width: seen.width, height: seen.height, rgba: Buffer.alloc(seen.width * seen.height * 4) };
      for (let y = 0; y < seen.height; ++y)
        for (let x = 0; x < seen.width; ++x) {
          const from = (Math.floor(y / c.widen.down) * native.image.width + Math.floor(x / c.widen.across)) * 4;
          native.image.rgba.copy(want.rgba, (y * seen.width + x) * 4, from, from + 4);
        }
      expectSameImage(seen, want, what + 'the page shows whole blocks');
    }
    await page.close();
  }
});

// --- A link to the view -----------------------------------------------------------

// Each answer on its own line, as a user gives them.
const LinkCases = [
  { query: 'cmd=WORLD', steps: [['P', 'O'], ['4', '5', 'Enter'], ['1', '0', 'Enter'], ['G', '1', '0', 'Enter'], ['1', '5', 'Enter'], ['D']] },
  { query: 'adapter=ega&cmd=ARCTIC', steps: [['W'], ['ArrowRight'], ['Escape'], ['Z', '4', '0', 'Enter'], ['-', '3', '0', 'Enter'],
                                             ['8', '0', 'Enter'], ['6', '0', 'Enter'], ['D']] },
  { query: '', steps: [['L', 'W', 'O', 'R', 'L', 'D', 'L', 'Enter'], ['D'], ['M'], ['Escape'], ['E'], ['D']] },
];

check('a link to the view draws the same picture, and so does a link made from it', async () => {
  for (const c of LinkCases) {
    const page = await openPage(c.query);
    await settle(page);
    for (const step of c.steps) await typeStep(page, step);
    const want = await canvasImage(page);
    await page.click('#makelink');
    const url = await page.evaluate(() => location.href);
    assert.equal(await page.$eval('#link', a => a.href), url, c.query + ': the link shown is the address');
    const params = new URL(url).searchParams;
    assert.ok(params.has('commands') && !params.has('cmd') && !params.has('record'), c.query + ': ' + url);
    if (c.query.includes('adapter=ega')) assert.equal(params.get('adapter'), 'ega', 'the options stay');
    await finish(page);
    await page.close();
    let link = url;
    for (const round of ['the link', 'the link of the link']) {
      const opened = await Browser.newPage();
      await opened.goto(link);
      await opened.waitForFunction(() => window.Module && window.Module.calledRun, { timeout: StepTimeoutMs });
      await settle(opened);
      expectSameImage(await canvasImage(opened), want, `${c.query || 'no query'}: ${round}`);
      await opened.click('#makelink');
      const again = await opened.evaluate(() => location.href);
      assert.equal(new URL(again).searchParams.get('commands'), params.get('commands'), round + ': the same commands again');
      link = again;
      await finish(opened);
      await opened.close();
    }
  }
});

// --- Added files' names ------------------------------------------------------------

// Every added file gets a DOS name the program opens; only that name is typed.
const NameCases = [
  { name: 'my map.MP1', dos: 'MY_MAP.MP1' },
  { name: 'Köln.MP1', dos: 'K_LN.MP1' },
  { name: 'A\rQY.MP1', dos: 'A_QY.MP1' },
];

check('an added file gets a DOS name, is told so and drawn under it', async () => {
  const bytes = fs.readFileSync(path.join(Data, 'MAPS/COASTC.MP1'));
  for (const c of NameCases) {
    const stem = c.dos.split('.')[0];
    const native = runNative('name', { keys: `L ${stem}\\r{Idle}D`, extra: { [c.dos]: bytes } });
    const page = await openPage(`transcript=${Transcript}`);
    await settle(page);
    await dropFile(page, c.name, bytes);
    await page.waitForFunction(() => !Module.globrixWaiting, { timeout: StepTimeoutMs, polling: 10 });
    await settle(page);
    const told = await page.$eval('#status', e => e.textContent);
    assert.ok(told.includes(`${c.name} as ${c.dos}`), `${JSON.stringify(c.name)}: told "${told}"`);
    await finish(page);
    expectSameImage(await canvasImage(page), native.image, JSON.stringify(c.name));
    assert.equal((await pageFile(page, Transcript)).toString('latin1'), native.transcript, JSON.stringify(c.name) + ': transcript');
    assert.ok((await pageFile(page, '/globrix/' + c.dos)).equals(bytes), c.dos + ': the bytes');
    await page.close();
  }
});

// Long names are cut, clashes numbered, and the same file added again
// keeps its name; the demo's own files are never overwritten. All in one
// drop: the program draws only the last.
const NameClashes = [
  ['my map.MP1', 'MY_MAP.MP1'], ['my_map.MP1', 'MY_MAP1.MP1'], ['My Map!.MP1', 'MY_MAP_.MP1'], ['my map.MP1', 'MY_MAP.MP1'],
  ['a very long name.extension', 'A_VERY_L.EXT'], ['world.lst', 'WORLD2.LST'], ['.hidden', '_HIDDEN'], ['noext', 'NOEXT'],
];

check('added names are cut to 8.3, clashes numbered, and no file of the demo is replaced', async () => {
  const page = await openPage('');
  await settle(page);
  const world = await pageFile(page, '/globrix/WORLD.LST');
  const files = NameClashes.map(([name], i) => [name, Buffer.from(`; ${name} #${i}\r\n`)]);
  await dropFiles(page, files);
  const told = NameClashes.map(([name, dos]) => name === dos ? dos : `${name} as ${dos}`).join(', ');
  await page.waitForFunction(t => document.getElementById('status').textContent.startsWith('Added ' + t + ';'),
                             { timeout: StepTimeoutMs }, told);
  const last = new Map(NameClashes.map(([, dos], i) => [dos, files[i][1]]));
  for (const [dos, bytes] of last) assert.ok((await pageFile(page, '/globrix/' + dos)).equals(bytes), dos);
  assert.ok((await pageFile(page, '/globrix/WORLD.LST')).equals(world), 'WORLD.LST untouched');
  assert.ok((await pageFile(page, '/globrix/WORLD1.LST')) !== null, 'WORLD1.LST untouched');
  await finish(page);
  await page.close();
});

// --- Object URLs ------------------------------------------------------------------

check('after many saves the page holds only the object URLs it shows', async () => {
  const page = await Browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const live = new Set();
    const create = URL.createObjectURL, revoke = URL.revokeObjectURL;
    URL.createObjectURL = blob => { const url = create(blob); live.add(url); return url; };
    URL.revokeObjectURL = url => { live.delete(url); revoke(url); };
    window.liveUrls = live;
  });
  await page.goto(BaseUrl + '/?cmd=WORLD');
  await page.waitForFunction(() => window.Module && window.Module.calledRun, { timeout: StepTimeoutMs });
  await settle(page);
  const Saves = 25;
  for (let i = 1; i <= Saves; ++i) {
    await typeStep(page, ['S']);
    await page.waitForFunction(n => document.querySelectorAll('li[data-name="SCREEN.PIC"] img').length === n,
                               { timeout: StepTimeoutMs }, i);
  }
  await typeStep(page, ['H']);
  await page.waitForSelector('li[data-name="LPT1.PRN"] img', { timeout: StepTimeoutMs });
  const held = await page.evaluate(() => {
    const shown = Array.from(document.querySelectorAll('#files a, #files img'), e => e.href || e.src);
    return { live: Array.from(window.liveUrls).sort(), shown: shown.sort() };
  });
  assert.equal(held.shown.length, Saves + 1 + 2, 'a link and a preview for each picture, and the printout\'s');
  assert.deepEqual(held.live, held.shown, 'the live object URLs are those shown');
  await finish(page);
  await page.close();
});

// --- Run -------------------------------------------------------------------------

(async () => {
  for (const needed of [path.join(Site, 'index.html'), Globrix, Data])
    if (!fs.existsSync(needed)) throw new Error(needed + ' is missing: run scripts/web.sh first');
  const server = await serve(Site);
  BaseUrl = `http://127.0.0.1:${server.address().port}`;
  Browser = await launch();
  let failed = 0, run = 0;
  const only = process.env.GLOBRIX_WEB_ONLY || '';  // runs only the checks whose names hold it
  for (const { name, body } of Checks) {
    if (only && !name.includes(only)) continue;
    ++run;
    const start = Date.now();
    try {
      await body();
      console.log(`ok    ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL  ${name}\n      ${e.stack || e}`);
    }
  }
  await Browser.close();
  server.close();
  fs.rmSync(Scratch, { recursive: true, force: true });
  console.log(failed ? `${failed} of ${run} browser checks failed` : `all ${run} browser checks passed`);
  process.exit(failed ? 1 : 0);
})().catch(e => {
  console.error(e);
  process.exit(1);
});
