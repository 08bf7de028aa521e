// What the browser build's tests decode and what they compare with: the samples and the picture
// set (written by the native orvane_picture_set), and for each picture the pixels that the native
// `orvane convert` writes into its PNG, read back with png.mjs. Paths come from the environment
// that `make test-web` sets, or default to the build folders of this checkout.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { readPng } from './png.mjs';

export const checkout = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = process.env.ORVANE_WEB || join(checkout, 'build/web');
export const nativeDir = process.env.ORVANE_NATIVE || join(checkout, 'build/native');
export const artifactsDir = process.env.ORVANE_WEB_TEST || join(checkout, 'build/web-test');
export const moduleUrl = pathToFileURL(join(webDir, 'orvane.mjs'));

const tool = join(nativeDir, 'orvane');

function filesIn(folder) {
  return readdirSync(folder).sort().map((name) => join(folder, name));
}

// The tool's pixels for each picture file: converted to PNG in one run, read back.
function toolPixels(files, out) {
  if (files.length === 0) return new Map();
  execFileSync(tool, ['convert', '--force', '-o', out, ...files], { stdio: ['ignore', 'ignore', 'inherit'] });
  return new Map(files.map((file) => [file, readPng(readFileSync(join(out, `${basename(file, extname(file))}.png`)))]));
}

// What `orvane info` says of each picture: { format, width, height (rows), bitsPerPixel }.
function toolFacts(files) {
  const lines = execFileSync(tool, ['info', ...files], { encoding: 'utf8' }).trim().split('\n');
  return new Map(lines.map((line, i) => {
    const [, format, width, height, bits] = /: (\w+), width (\d+), height (-?\d+), (\d+) bits per pixel$/.exec(line);
    return [files[i], { format, width: Number(width), height: Math.abs(Number(height)), bitsPerPixel: Number(bits) }];
  }));
}

// Writes the picture set and the tool's PNGs into a fresh temporary folder:
//   root             the folder (remove with cleanUp)
//   set              the picture set's folder: picture/, notours/, damaged/, toolarge/
//   pictures         every sample and every picture of the set: [{ file, name, bytes, facts, expected }]
//   notOurs, damaged, tooLarge   the refused files: [{ file, name, bytes }]
export function makeFixtures() {
  const root = mkdtempSync(join(tmpdir(), 'orvane-web-'));
  const set = join(root, 'set');
  execFileSync(join(nativeDir, 'orvane_picture_set'), [set]);
  const samples = filesIn(join(checkout, 'samples')).filter((file) => /\.(gpc|bmp)$/.test(file));
  const setPictures = filesIn(join(set, 'picture'));
  const expected = new Map([...toolPixels(samples, join(root, 'png-samples')), ...toolPixels(setPictures, join(root, 'png-set'))]);
  const facts = toolFacts([...samples, ...setPictures]);
  const describe = (file) => ({ file, name: basename(file), bytes: readFileSync(file) });
  return {
    root,
    set,
    pictures: [...samples, ...setPictures].map((file) => ({ ...describe(file), facts: facts.get(file), expected: expected.get(file) })),
    notOurs: filesIn(join(set, 'notours')).map(describe),
    damaged: filesIn(join(set, 'damaged')).map(describe),
    tooLarge: filesIn(join(set, 'toolarge')).map(describe),
    cleanUp: () => rmSync(root, { recursive: true, force: true }),
  };
}

// The first pixel where two RGBA pictures differ, as text, or null when they are the same.
export function firstDifference(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return `size ${actual.width} x ${actual.height}, expected ${expected.width} x ${expected.height}`;
  }
  if (actual.rgba.length !== expected.rgba.length) return `${actual.rgba.length} bytes, expected ${expected.rgba.length}`;
  for (let i = 0; i < expected.rgba.length; i++) {
    if (actual.rgba[i] !== expected.rgba[i]) {
      const pixel = i >> 2;
      const at = (rgba) => Array.from(rgba.subarray(pixel * 4, pixel * 4 + 4)).join(',');
      return `pixel (${pixel % expected.width}, ${Math.floor(pixel / expected.width)}) is ${at(actual.rgba)}, expected ${at(expected.rgba)}`;
    }
  }
  return null;
}
