// A PNG reader for the tests, independent of the code under test: 8-bit grey, RGB, palette, grey
// with alpha and RGBA pictures, not interlaced (what orvane convert and browsers write), inflated
// by Node's zlib. Gives the pixels as RGBA, top row first.
import { inflateSync } from 'node:zlib';

const kSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const kChannels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export function readPng(bytes) {
  const data = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (!data.subarray(0, 8).equals(kSignature)) throw new Error('not a PNG file');
  let header = null;
  let palette = null;
  const compressed = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      compressed.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  if (!header) throw new Error('PNG without IHDR');
  const { width, height, depth, colour, interlace } = header;
  const channels = kChannels[colour];
  if (depth !== 8 || channels === undefined || interlace !== 0) {
    throw new Error(`PNG of colour type ${colour}, depth ${depth}, interlace ${interlace}: not read here`);
  }
  if (colour === 3 && !palette) throw new Error('palette PNG without PLTE');

  const raw = inflateSync(Buffer.concat(compressed));
  const rowBytes = width * channels;
  if (raw.length < (rowBytes + 1) * height) throw new Error('PNG data too short');
  const rows = new Uint8Array(rowBytes * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (rowBytes + 1)];
    const line = raw.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1));
    const out = rows.subarray(y * rowBytes, (y + 1) * rowBytes);
    const above = y > 0 ? rows.subarray((y - 1) * rowBytes, y * rowBytes) : new Uint8Array(rowBytes);
    for (let x = 0; x < rowBytes; x++) {
      const left = x >= channels ? out[x - channels] : 0;
      const upLeft = x >= channels ? above[x - channels] : 0;
      const predictions = [0, left, above[x], (left + above[x]) >> 1, paeth(left, above[x], upLeft)];
      if (predictions[filter] === undefined) throw new Error(`PNG row filter ${filter}`);
      out[x] = (line[x] + predictions[filter]) & 0xff;
    }
  }

  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    const s = rows.subarray(i * channels, (i + 1) * channels);
    let pixel;
    switch (colour) {
      case 0: pixel = [s[0], s[0], s[0], 255]; break;
      case 2: pixel = [s[0], s[1], s[2], 255]; break;
      case 3: {
        if (3 * s[0] + 2 >= palette.length) throw new Error(`palette index ${s[0]} past the PLTE`);
        pixel = [palette[3 * s[0]], palette[3 * s[0] + 1], palette[3 * s[0] + 2], 255];
        break;
      }
      case 4: pixel = [s[0], s[0], s[0], s[1]]; break;
      default: pixel = [s[0], s[1], s[2], s[3]]; break;
    }
    rgba.set(pixel, i * 4);
  }
  return { width, height, rgba };
}
