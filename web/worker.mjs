// Decodes files for the page, off its main thread. A message { id, file } (a File) is answered
// with { id, picture } (its rgba buffer handed over, not copied), { id, skipped: true } for a file
// that is not a picture of ours, or { id, error: { kind, message } }.
import { decode, probe } from './orvane.mjs';

// Enough of a file to tell whether it is one of ours, so that large files of other kinds (videos,
// archives) are not read whole.
const kHeadBytes = 64 * 1024;

async function isOurs(file) {
  try {
    return (await probe(await file.slice(0, kHeadBytes).arrayBuffer())) !== null;
  } catch {
    return true;  // ours, but refused (or unreadable): decoding the whole file says why
  }
}

self.addEventListener('message', async ({ data: { id, file } }) => {
  let answer;
  try {
    answer = (await isOurs(file)) ? { id, picture: await decode(await file.arrayBuffer()) } : { id, skipped: true };
  } catch (error) {
    answer = { id, error: { kind: error.kind || 'unreadable', message: error.message || String(error) } };
  }
  self.postMessage(answer, answer.picture ? [answer.picture.rgba.buffer] : []);
});
