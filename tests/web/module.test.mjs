// orvane.mjs under Node, as a program imports it: every sample and every picture of the picture set
// decodes to exactly the native tool's pixels and probes to what `orvane info` says; every refused
// file throws the right kind of error and the module goes on working; the limits of this build;
// memory that stays bounded, and a fresh instance after the module runs out of memory.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';

import { firstDifference, makeFixtures, moduleUrl } from './fixtures.mjs';

const { decode, probe, memoryBytes } = await import(moduleUrl);

let fixtures;
before(() => { fixtures = makeFixtures(); });
after(() => fixtures.cleanUp());

// A GP file: "GP", a 24-bit BITMAPINFOHEADER, then the packets.
function gpFile(width, height, packets) {
  const header = Buffer.alloc(42);
  header.write('GP', 0, 'latin1');
  header.writeUInt32LE(40, 2);
  header.writeInt32LE(width, 6);
  header.writeInt32LE(height, 10);
  header.writeUInt16LE(1, 14);
  header.writeUInt16LE(24, 16);
  return Buffer.concat([header, Buffer.from(packets)]);
}
// One run packet: 128 units of blue, green, red.
const kRunOf128 = (blue, green, red) => [0xff, blue, green, red];

// The message of each kind: a lead that says which, then the decoders' own sentence.
const kMessages = {
  'not-ours': /^not a GP or KMLZ picture$/,
  damaged: /^damaged: \S.{10,}$/,
  'too-large': /^too large for this build: \S.{10,}$/,
};

async function assertRefused(promise, kind) {
  await assert.rejects(promise, (error) => {
    assert.ok(error instanceof Error);
    assert.equal(error.kind, kind);
    assert.match(error.message, kMessages[kind]);
    return true;
  });
}

async function assertStillWorks() {
  const { name, bytes, expected } = fixtures.pictures[0];
  assert.equal(firstDifference(await decode(bytes), expected), null, `${name} after a refusal`);
}

describe('pictures', () => {
  test('every sample and every picture of the set decodes to the tool\'s pixels', async () => {
    assert.ok(fixtures.pictures.length >= 6 + 18);
    for (const { name, bytes, facts, expected } of fixtures.pictures) {
      const picture = await decode(bytes);
      assert.ok(picture.rgba instanceof Uint8ClampedArray, name);
      assert.deepEqual({ format: picture.format, width: picture.width, height: picture.height, bitsPerPixel: picture.bitsPerPixel }, facts, name);
      assert.equal(firstDifference(picture, expected), null, name);
    }
  });

  test('decodes started all at once each give their own picture', async () => {
    const pictures = await Promise.all(fixtures.pictures.map(({ bytes }) => decode(bytes)));
    for (const [i, picture] of pictures.entries()) assert.equal(firstDifference(picture, fixtures.pictures[i].expected), null, fixtures.pictures[i].name);
  });

  test('probe gives what orvane info says, without pixels', async () => {
    for (const { name, bytes, facts } of fixtures.pictures) assert.deepEqual(await probe(bytes), facts, name);
  });

  test('takes an ArrayBuffer, a Uint8Array and a view into a larger buffer alike', async () => {
    const { bytes, expected } = fixtures.pictures.find((p) => p.name === 'lz-rings8.bmp');
    const larger = new Uint8Array(bytes.length + 7);
    larger.set(bytes, 5);
    const inputs = [new Uint8Array(bytes).buffer, new Uint8Array(bytes), larger.subarray(5, 5 + bytes.length), new DataView(larger.buffer, 5, bytes.length)];
    for (const input of inputs) assert.equal(firstDifference(await decode(input), expected), null, input.constructor.name);
    await assert.rejects(decode('lz-rings8.bmp'), TypeError);
    await assert.rejects(probe([1, 2, 3]), TypeError);
  });
});

describe('refused files', () => {
  test('files that are not ours: decode throws, probe gives null', async () => {
    assert.ok(fixtures.notOurs.length >= 4);
    for (const { name, bytes } of fixtures.notOurs) {
      await assertRefused(decode(bytes), 'not-ours');
      assert.equal(await probe(bytes), null, name);
      await assertStillWorks();
    }
  });

  test('damaged files and pictures beyond the decoders\' limits: decode and probe throw the reason', async () => {
    for (const [files, kind] of [[fixtures.damaged, 'damaged'], [fixtures.tooLarge, 'too-large']]) {
      assert.ok(files.length >= 3);
      for (const { bytes } of files) {
        await assertRefused(decode(bytes), kind);
        await assertRefused(probe(bytes), kind);
        await assertStillWorks();
      }
    }
  });
});

describe('this build\'s limits', () => {
  // 2^27 pixels: 16384 x 8192 decodes; one row or column more does not.
  test('a picture of the most pixels decodes; one more row or column is too large', async () => {
    const red = [0, 0, 255];
    const picture = await decode(gpFile(16384, 8192, kRunOf128(...red)));
    assert.equal(picture.width, 16384);
    assert.equal(picture.height, 8192);
    assert.equal(picture.rgba.length, 16384 * 8192 * 4);
    // The run fills the first 128 pixels of the bottom row (stored first); the data then ends,
    // and the rest is black.
    const pixel = (x, y) => Array.from(picture.rgba.subarray((y * 16384 + x) * 4, (y * 16384 + x) * 4 + 4));
    assert.deepEqual(pixel(0, 8191), [255, 0, 0, 255]);
    assert.deepEqual(pixel(127, 8191), [255, 0, 0, 255]);
    assert.deepEqual(pixel(128, 8191), [0, 0, 0, 255]);
    assert.deepEqual(pixel(16383, 0), [0, 0, 0, 255]);
    // The instance grew past what is kept, so it was let go.
    assert.ok((await memoryBytes()) < 256 * 1024 * 1024);

    for (const [width, height] of [[16385, 8192], [16384, 8193]]) {
      await assertRefused(decode(gpFile(width, height, kRunOf128(...red))), 'too-large');
      await assertRefused(probe(gpFile(width, height, [])), 'too-large');
    }
    await assertStillWorks();
  });

  test('a file larger than this build takes: not ours, or too large when it is a picture', async () => {
    const huge = Buffer.alloc(768 * 1024 * 1024 + 1);
    await assertRefused(decode(huge), 'not-ours');
    assert.equal(await probe(huge), null);
    gpFile(4, 4, []).copy(huge);
    await assertRefused(decode(huge), 'too-large');
    await assertRefused(probe(huge), 'too-large');
    await assertStillWorks();
  });
});

describe('memory', () => {
  test('many decodes and refusals do not make the instance grow', async () => {
    const round = async () => {
      for (const { bytes } of fixtures.pictures) await decode(bytes);
      for (const { bytes } of [...fixtures.notOurs, ...fixtures.damaged, ...fixtures.tooLarge]) {
        await decode(bytes).catch(() => {});
        await probe(bytes).catch(() => {});
      }
    };
    await round();
    const settled = await memoryBytes();
    assert.ok(settled > 0);
    for (let i = 0; i < 40; i++) await round();
    assert.equal(await memoryBytes(), settled);
  });

  // Under a memory cap far below this build's own (a V8 flag, in a program of its own): a picture
  // whose pixel block does not fit is refused by the decoder; one whose RGBA rows do not fit makes
  // the instance trap. Either way the error says so and the next decode works.
  test('out of memory: an error, and the module goes on working', () => {
    const script = `
      const { decode, memoryBytes } = await import(${JSON.stringify(moduleUrl.href)});
      const gp = (width, height) => {
        const file = Buffer.alloc(46);
        file.write('GP', 0, 'latin1');
        file.writeUInt32LE(40, 2); file.writeInt32LE(width, 6); file.writeInt32LE(height, 10);
        file.writeUInt16LE(1, 14); file.writeUInt16LE(24, 16);
        file.set([0xff, 1, 2, 3], 42);
        return file;
      };
      const outcomes = [];
      for (const [width, height] of [[6000, 6000], [4000, 4000], [2, 2]]) {
        try {
          const picture = await decode(gp(width, height));
          outcomes.push('decoded ' + picture.width + 'x' + picture.height + ' ' + picture.rgba.slice(0, 4).join(','));
        } catch (error) {
          outcomes.push(error.kind + ': ' + error.message);
        }
        outcomes.push(await memoryBytes());
      }
      console.log(JSON.stringify(outcomes));
    `;
    // 80 MiB: a 4000 x 4000 pixel block (48 MB) fits, its RGBA (64 MB) does not.
    const output = execFileSync(process.execPath, ['--wasm-max-mem-pages=1280', '--input-type=module', '-e', script], { encoding: 'utf8' });
    const [block, afterBlock, rows, afterRows, small] = JSON.parse(output);
    assert.match(block, /^out-of-memory: out of memory: there is not enough memory for a picture of 6000 x 6000 pixels/);
    assert.ok(afterBlock > 0, 'the decoder refused: the instance is kept');
    assert.match(rows, /^out-of-memory: out of memory: /);
    assert.equal(afterRows, 0, 'the instance trapped: it is let go');
    // The run of blue 1, green 2, red 3 goes on over the row's two bytes of padding.
    assert.equal(small, 'decoded 2x2 2,1,3,255');
  });
});
