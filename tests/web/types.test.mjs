// orvane.d.ts (installed as orvane.d.mts too) as a TypeScript program sees it: a program that uses
// the module as documented type-checks, strictly, under Node's and a bundler's module resolution;
// one that misuses it does not.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { after, test } from 'node:test';

import { webDir } from './fixtures.mjs';

const tsc = createRequire(import.meta.url).resolve('typescript/bin/tsc');
const dir = mkdtempSync(join(tmpdir(), 'orvane-web-types-'));
after(() => rmSync(dir, { recursive: true, force: true }));
const from = `./${relative(dir, join(webDir, 'orvane.mjs'))}`;

function check(name, program, resolution) {
  const file = join(dir, name);
  writeFileSync(file, program);
  const options = resolution === 'nodenext' ? ['--module', 'nodenext', '--moduleResolution', 'nodenext']
    : ['--module', 'esnext', '--moduleResolution', 'bundler'];
  return spawnSync(process.execPath, [tsc, '--noEmit', '--strict', '--target', 'es2022', '--lib', 'es2022,dom', ...options, file],
    { encoding: 'utf8' });
}

const kUse = `
import { decode, probe, memoryBytes, type DecodedPicture, type PictureError, type PictureInfo } from '${from}';
export async function show(bytes: Uint8Array, canvas: HTMLCanvasElement): Promise<string> {
  const info: PictureInfo | null = await probe(bytes);
  if (info === null) return 'not ours';
  const picture: DecodedPicture = await decode(bytes.buffer as ArrayBuffer);
  const depth: 8 | 16 | 24 = picture.bitsPerPixel;
  canvas.getContext('2d')?.putImageData(new ImageData(picture.rgba, picture.width, picture.height), 0, 0);
  try {
    await decode(new Uint8Array(3));
  } catch (error) {
    const kind: 'not-ours' | 'damaged' | 'too-large' | 'out-of-memory' = (error as PictureError).kind;
    return kind + info.format + depth + (await memoryBytes());
  }
  return '';
}
`;

for (const resolution of ['nodenext', 'bundler']) {
  test(`a program that uses the module type-checks (${resolution} resolution)`, () => {
    const result = check(`use-${resolution}.mts`, kUse, resolution);
    assert.equal(result.status, 0, result.stdout + result.stderr);
  });
}

test('a program that misuses the module does not', () => {
  const misuse = `
import { decode } from '${from}';
export async function wrong(): Promise<number> {
  const picture = await decode('picture.gpc');
  const format: 'png' = picture.format;
  return picture.rgba + format;
}
`;
  const result = check('misuse.mts', misuse, 'nodenext');
  assert.notEqual(result.status, 0);
  for (const code of ['TS2345', 'TS2322']) assert.match(result.stdout, new RegExp(code), result.stdout);
});
