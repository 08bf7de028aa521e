// The browser build against the native decoder, end to end, on the same pictures: the benchmark's
// pictures (written by orvane_decode_timing), each decoded by orvane.mjs under Node from its bytes
// in memory to a Uint8ClampedArray of RGBA, against DecodePicture and the PixelExpander natively
// (orvane_decode_timing time) from the same bytes to new RGBA rows. Both must give the same pixels.
// Native and module runs take turns, ROUNDS times, so that a busy machine slows both alike; each
// side's least CPU time (the process's, with every thread of it) counts. Prints a Markdown table and the ratios. Not a test.
//
//     node bench/web-bench.mjs WEB_DIR/orvane.mjs ORVANE_DECODE_TIMING [ROUNDS] [MILLISECONDS]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modulePath, timing, roundsText = '5', millisecondsText = '300'] = process.argv.slice(2);
if (!modulePath || !timing) {
  console.error('usage: node bench/web-bench.mjs WEB_DIR/orvane.mjs ORVANE_DECODE_TIMING [ROUNDS] [MILLISECONDS]');
  process.exit(2);
}
const rounds = Number(roundsText);
const milliseconds = Number(millisecondsText);
const { decode } = await import(pathToFileURL(resolve(modulePath)).href);

function fnv1a32(bytes) {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
  return h;
}

const lines = (text) => text.trim().split('\n').map((line) => JSON.parse(line));

// The process's CPU time in milliseconds, as the native side counts its own.
function cpuMilliseconds() {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
}

// The least CPU time of one module decode, over at least the given milliseconds of them.
async function timeModule(bytes) {
  let best = Infinity;
  for (let n = 0, total = 0; n < 5 || total < milliseconds; n++) {
    const start = cpuMilliseconds();
    await decode(bytes);
    const ms = cpuMilliseconds() - start;
    best = Math.min(best, ms);
    total += ms;
  }
  return best;
}

const dir = mkdtempSync(join(tmpdir(), 'orvane-web-bench-'));
try {
  const pictures = lines(execFileSync(timing, ['write', dir], { encoding: 'utf8' }))
    .map((picture) => ({ ...picture, bytes: readFileSync(picture.file), native: Infinity, module: Infinity }));
  for (let round = 0; round < rounds; round++) {
    const natives = lines(execFileSync(timing, ['time', String(milliseconds), ...pictures.map((p) => p.file)], { encoding: 'utf8' }));
    for (const [i, picture] of pictures.entries()) {
      const native = natives[i];
      if (round === 0) {
        if (fnv1a32((await decode(picture.bytes)).rgba) !== native.fnv) throw new Error(`${picture.name}: the module's pixels differ from the native decoder's`);
        picture.megapixels = native.pixels / 1e6;
      }
      picture.native = Math.min(picture.native, native.ms);
      picture.module = Math.min(picture.module, await timeModule(picture.bytes));
    }
  }

  console.log(`Node ${process.version}, ${cpus().length} x ${cpus()[0].model}; CPU time, the least of ${rounds} rounds of at least ${milliseconds} ms of decodes for each side\n`);
  console.log('| picture | megapixels | native ms | module ms | module / native |');
  console.log('|---|---:|---:|---:|---:|');
  for (const p of pictures) {
    console.log(`| ${p.name} | ${p.megapixels.toFixed(2)} | ${p.native.toFixed(2)} | ${p.module.toFixed(2)} | ${(p.module / p.native).toFixed(2)} |`);
  }
  const sum = (key) => pictures.reduce((total, p) => total + p[key], 0);
  console.log(`| all, one after another | | ${sum('native').toFixed(2)} | ${sum('module').toFixed(2)} | ${(sum('module') / sum('native')).toFixed(2)} |`);
  const geometric = Math.exp(pictures.reduce((total, p) => total + Math.log(p.module / p.native), 0) / pictures.length);
  console.log(`\nGeometric mean of the ratios: ${geometric.toFixed(2)}; all pictures one after another: ${(sum('module') / sum('native')).toFixed(2)} (goal: at most 1.5)`);
} finally {
  rmSync(dir, { recursive: true, force: true });
}
