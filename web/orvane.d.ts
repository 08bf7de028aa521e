// Declarations for orvane.mjs: GP and KMLZ pictures decoded by the orvane decoders in WebAssembly.
// Installed twice: as orvane.d.ts, and as orvane.d.mts, the name under which TypeScript finds the
// declarations of an .mjs module.

/** The picture formats: "GP" run-length pictures (.gpc) and "KMLZ" compressed bitmaps (.bmp). */
export type PictureFormat = 'gpc' | 'kmlz';

/** What a picture's header says. */
export interface PictureInfo {
  format: PictureFormat;
  width: number;
  /** Rows; the pixels are always upright, whichever order the file stores them in. */
  height: number;
  /** 8 (a colour table), 16 (5-5-5) or 24. */
  bitsPerPixel: 8 | 16 | 24;
}

export interface DecodedPicture extends PictureInfo {
  /**
   * width x height x 4 bytes, top row first, red, green, blue, alpha (always 255): 8-bit
   * pictures through their colour table, 5-5-5 channels widened to 8 bits (v << 3 | v >> 2).
   * Ready for `new ImageData(rgba, width, height)`: a fresh array over an ArrayBuffer of its own
   * (typed so for TypeScript 5.7 and later).
   */
  rgba: Uint8ClampedArray<ArrayBuffer>;
}

/** Why a file did not decode; the message says it for a person. */
export type PictureErrorKind = 'not-ours' | 'damaged' | 'too-large' | 'out-of-memory';

/** The Error that decode and probe throw for a file they refuse. */
export interface PictureError extends Error {
  kind: PictureErrorKind;
}

/**
 * Decodes a whole file. Throws a PictureError: `not-ours` for a file that is not a GP or KMLZ
 * picture, `damaged`, `too-large` (beyond this build's limits: 134217728 pixels, 768 MiB a file)
 * or `out-of-memory`. The module stays usable after any of them.
 */
export function decode(bytes: Uint8Array | ArrayBuffer | ArrayBufferView): Promise<DecodedPicture>;

/**
 * Reads the header only: the facts of a picture that decode would go on to decode, or null for a
 * file that is not a GP or KMLZ picture. Throws a PictureError for a damaged or too large one.
 */
export function probe(bytes: Uint8Array | ArrayBuffer | ArrayBufferView): Promise<PictureInfo | null>;

/** Bytes of WebAssembly memory the module holds now (0 before the first call). */
export function memoryBytes(): Promise<number>;
