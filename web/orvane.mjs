// Decodes GP and KMLZ pictures in browsers and in Node 18 and later, with the same decoders as the
// orvane tool compiled to WebAssembly (orvane.wasm, beside this file). No bundler and no glue: the
// module imports nothing, and this file talks to its C interface (web/WasmInterface.cpp) directly.
//
//   import { decode, probe } from './orvane.mjs';
//   const { format, width, height, bitsPerPixel, rgba } = await decode(bytes);
//
// The WebAssembly instance is made at the first call and kept. A call that runs out of memory
// ends in a trap, after which the instance is thrown away and the next call makes a fresh one; so is
// an instance whose memory grew past kKeptMemory, so that one large picture does not hold that much
// memory for as long as the page lives.

const wasmUrl = new URL('orvane.wasm', import.meta.url);
const kKeptMemory = 256 * 1024 * 1024;
// Bytes enough for any header (a KMLZ header, compressed, takes at most about 100).
const kHeadBytes = 64 * 1024;

// Offsets in the answer record of orvane_probe and orvane_decode.
const Answer = { error: 0, format: 4, width: 8, height: 12, bitsPerPixel: 16, message: 20, messageBytes: 24, rgba: 28, rgbaBytes: 32 };
// The answer's error codes, and the kind each error carries.
const kinds = [null, 'not-ours', 'damaged', 'too-large', 'out-of-memory'];
const leads = { 'not-ours': '', damaged: 'damaged: ', 'too-large': 'too large for this build: ', 'out-of-memory': 'out of memory: ' };

let compiled = null;  // Promise of the WebAssembly.Module
// Promise of the current instance: { wasm: its exports, dead }. An instance that is let go is
// marked dead, so that a call that was already waiting for it takes a fresh one instead.
let instance = null;

function failure(kind, sentence) {
  const error = new Error(leads[kind] + sentence);
  error.kind = kind;
  return error;
}

async function compile() {
  // Node (and any host that runs modules from files): read the file. Browsers: fetch it.
  if (wasmUrl.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return WebAssembly.compile(await readFile(wasmUrl));
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(`cannot load ${wasmUrl}: ${response.status} ${response.statusText}`);
  if ((response.headers.get('Content-Type') || '').startsWith('application/wasm')) {
    return WebAssembly.compileStreaming(response);
  }
  // A server that does not know the type: compiled from the bytes all the same.
  return WebAssembly.compile(await response.arrayBuffer());
}

function exportsNow() {
  if (!instance) {
    if (!compiled) {
      compiled = compile();
      compiled.catch(() => { compiled = null; });  // a later call tries again
    }
    instance = compiled.then(async (module) => {
      const made = await WebAssembly.instantiate(module, {});
      made.exports._initialize();
      return { wasm: made.exports, dead: false };
    });
    instance.catch(() => { instance = null; });
  }
  return instance;
}

function bytesOf(input) {
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  throw new TypeError('orvane: give the whole file as a Uint8Array or an ArrayBuffer');
}

// One call of orvane_probe or orvane_decode over bytes: the answer as an object, or null for a
// file that is not ours when probing; otherwise throws.
function call(current, bytes, decoding) {
  const { wasm } = current;
  let buffer = 0;
  let answer = 0;
  let intact = true;
  try {
    buffer = wasm.orvane_alloc(bytes.length) >>> 0;
    if (buffer === 0) {
      intact = false;
      throw failure('out-of-memory', `there is not enough memory to read a file of ${bytes.length} bytes`);
    }
    new Uint8Array(wasm.memory.buffer, buffer, bytes.length).set(bytes);
    answer = (decoding ? wasm.orvane_decode : wasm.orvane_probe)(buffer, bytes.length) >>> 0;
    // Memory may have grown during the call: every view is made afresh from here on.
    const memory = wasm.memory.buffer;
    const record = new DataView(memory, answer, 36);
    const field = (offset) => record.getUint32(offset, true);
    const error = field(Answer.error);
    if (error !== 0) {
      const kind = kinds[error] || 'damaged';
      if (kind === 'not-ours' && !decoding) return null;
      const text = new TextDecoder().decode(new Uint8Array(memory, field(Answer.message), field(Answer.messageBytes)));
      throw failure(kind, text);
    }
    const picture = {
      format: field(Answer.format) === 1 ? 'kmlz' : 'gpc',
      width: field(Answer.width),
      height: field(Answer.height),
      bitsPerPixel: field(Answer.bitsPerPixel),
    };
    if (decoding) picture.rgba = new Uint8ClampedArray(memory, field(Answer.rgba), field(Answer.rgbaBytes)).slice();
    return picture;
  } catch (error) {
    if (error instanceof WebAssembly.RuntimeError) {
      // A trap: the instance may be half-way through anything, so it is not used again.
      intact = false;
      throw failure('out-of-memory', `there is not enough memory to decode a file of ${bytes.length} bytes`);
    }
    throw error;
  } finally {
    if (intact) {
      if (answer !== 0) wasm.orvane_release(answer);
      if (buffer !== 0) wasm.orvane_free(buffer);
    }
    if (!intact || wasm.memory.buffer.byteLength > kKeptMemory) {
      current.dead = true;
      instance = null;
    }
  }
}

async function run(input, decoding) {
  const bytes = bytesOf(input);
  let current;
  do current = await exportsNow(); while (current.dead);
  const maxFileBytes = current.wasm.orvane_max_file_bytes() >>> 0;
  // A probe reads the header only, which lies within the first bytes: they say what the whole
  // file would, and only they are copied in.
  const head = bytes.subarray(0, kHeadBytes);
  if (bytes.length > maxFileBytes) {
    if (call(current, head, false) === null) return decoding ? call(current, head, true) : null;  // says why
    throw failure('too-large', `the file is ${bytes.length} bytes, more than the ${maxFileBytes} this build takes`);
  }
  return call(current, decoding ? bytes : head, decoding);
}

// The picture in bytes (the whole file): its format, size, depth and upright RGBA pixels.
export function decode(bytes) {
  return run(bytes, true);
}

// The format, size and depth from the header alone, or null for a file that is not a GP or KMLZ
// picture.
export function probe(bytes) {
  return run(bytes, false);
}

// Bytes of WebAssembly memory the module holds now (0 before the first call, or after an instance
// was thrown away): for pages that watch their memory.
export async function memoryBytes() {
  if (!instance) return 0;
  const { wasm } = await instance;
  return wasm.memory.buffer.byteLength;
}
