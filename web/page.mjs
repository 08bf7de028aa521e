// The viewer page: files and folders come in through the two inputs or a drop, are decoded by a few
// workers (worker.mjs, over orvane.mjs) and appear as cards in the order they came in; files that
// are not ours are listed as skipped, damaged ones with the reason. A card opens the picture at full
// size; "Save PNG" saves it as the browser encodes the canvas.

const $ = (id) => document.getElementById(id);

const kZooms = [1 / 16, 1 / 8, 1 / 4, 1 / 3, 1 / 2, 2 / 3, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32];
// Each worker holds its own WebAssembly instance: a few decode side by side, the page stays free.
const kWorkers = Math.max(1, Math.min(4, navigator.hardwareConcurrency || 2));
const formatNames = { gpc: 'GP', kmlz: 'KMLZ' };

function element(tag, attributes = {}, text) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  if (text !== undefined) made.textContent = text;
  return made;
}

// --- decoding in workers ----------------------------------------------------------------------

class WorkerPool {
  constructor(size) {
    this.size = size;
    this.workers = [];
    this.idle = [];
    this.queue = [];
    this.nextId = 1;
  }

  // Resolves to the worker's answer: { picture }, { skipped } or { error }.
  decode(file) {
    return new Promise((resolve) => {
      this.queue.push({ id: this.nextId++, file, resolve });
      this.pump();
    });
  }

  pump() {
    while (this.queue.length > 0) {
      if (this.idle.length === 0 && this.workers.length < this.size) this.idle.push(this.start());
      if (this.idle.length === 0) return;
      const worker = this.idle.pop();
      worker.job = this.queue.shift();
      worker.postMessage({ id: worker.job.id, file: worker.job.file });
    }
  }

  start() {
    const worker = new Worker(new URL('worker.mjs', import.meta.url), { type: 'module' });
    worker.addEventListener('message', ({ data }) => this.finish(worker, data));
    // The worker itself failed (it could not load, or it died): its file gets the reason, and a
    // fresh worker takes the next one.
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      this.workers = this.workers.filter((w) => w !== worker);
      this.idle = this.idle.filter((w) => w !== worker);
      worker.terminate();
      if (worker.job) worker.job.resolve({ error: { kind: 'failed', message: event.message || 'the decoder stopped' } });
      this.pump();
    });
    this.workers.push(worker);
    return worker;
  }

  finish(worker, answer) {
    const job = worker.job;
    worker.job = null;
    this.idle.push(worker);
    job.resolve(answer);
    this.pump();
  }
}

const pool = new WorkerPool(kWorkers);

// --- the files of one page session --------------------------------------------------------------

let generation = 0;  // Clear starts a new one; answers for an older one are dropped
let sequence = 0;    // the order files came in, which the cards keep
const counts = { total: 0, done: 0, shown: 0, skipped: 0, damaged: 0 };

// entries: [{ file, path }], path as the page shows it (a folder's files with their folders).
function addFiles(entries) {
  if (entries.length === 0) return;
  const mine = generation;
  counts.total += entries.length;
  $('clear').hidden = false;
  showProgress();
  for (const { file, path } of entries) {
    const place = sequence++;
    pool.decode(file).then((answer) => {
      if (mine !== generation) return;
      counts.done++;
      if (answer.picture) addPicture(place, file.name, path, answer.picture);
      else if (answer.skipped) addRefused('skipped', place, file.name, path);
      else addRefused('damaged', place, file.name, path, answer.error.message);
      showProgress();
    });
  }
}

function showProgress() {
  const { total, done, shown, skipped, damaged } = counts;
  $('progress').hidden = total === 0;
  $('progress-bar').max = Math.max(total, 1);
  $('progress-bar').value = done;
  const tally = `${shown} shown, ${skipped} skipped, ${damaged} damaged`;
  $('progress-text').textContent =
    done < total ? `Decoding: ${done} of ${total} files (${tally})` : `${total} ${total === 1 ? 'file' : 'files'}: ${tally}`;
}

function clearAll() {
  generation++;
  pool.queue.length = 0;  // files not started yet are not decoded at all
  Object.keys(counts).forEach((key) => { counts[key] = 0; });
  $('pictures').replaceChildren();
  $('damaged-list').replaceChildren();
  $('skipped-list').replaceChildren();
  $('refused').hidden = $('damaged-part').hidden = $('skipped-part').hidden = true;
  $('clear').hidden = true;
  showProgress();
}

// Puts an item where its place in the input order says, among those already there.
function insertInOrder(list, item, place) {
  item.dataset.place = place;
  const after = [...list.children].find((other) => Number(other.dataset.place) > place);
  list.insertBefore(item, after || null);
}

function factsText(picture) {
  return `${formatNames[picture.format]} (${picture.format}) · ${picture.width} × ${picture.height} · ${picture.bitsPerPixel}-bit`;
}

function addPicture(place, name, path, picture) {
  const canvas = element('canvas', { 'data-name': name });
  canvas.width = picture.width;
  canvas.height = picture.height;
  const context = canvas.getContext('2d');
  if (!context || canvas.width !== picture.width || canvas.height !== picture.height) {
    addRefused('damaged', place, name, path, `the picture is ${picture.width} x ${picture.height} pixels, more than this browser can draw`);
    return;
  }
  context.putImageData(new ImageData(picture.rgba, picture.width, picture.height), 0, 0);

  const card = element('article', {
    class: 'card', 'data-name': name, 'data-format': picture.format, 'data-width': picture.width,
    'data-height': picture.height, 'data-bits': picture.bitsPerPixel,
  });
  const open = element('button', { type: 'button', class: 'open', 'aria-label': `${path}: show at full size` });
  open.append(canvas);
  const title = element('h3', { class: 'name', title: path }, path);
  const facts = element('p', { class: 'facts' }, factsText(picture));
  const save = element('button', { type: 'button', class: 'button save', 'aria-label': `Save ${path} as PNG` }, 'Save PNG');
  card.append(open, title, facts, save);
  card.facts = facts.textContent;
  card.path = path;
  open.addEventListener('click', () => viewer.show(card));
  // A click anywhere on the card opens it, as on the picture itself.
  card.addEventListener('click', (event) => {
    if (event.target === card || event.target === title || event.target === facts) viewer.show(card);
  });
  save.addEventListener('click', () => savePng(canvas, name));
  insertInOrder($('pictures'), card, place);
  counts.shown++;
}

function addRefused(kind, place, name, path, reason) {
  const item = element('li', { 'data-name': name, class: kind });
  item.append(element('span', { class: 'name' }, path));
  if (reason) item.append(': ', element('span', { class: 'reason' }, reason));
  insertInOrder($(`${kind}-list`), item, place);
  $(`${kind}-part`).hidden = false;
  $('refused').hidden = false;
  counts[kind]++;
}

// --- saving -------------------------------------------------------------------------------------

function pngName(name) {
  const dot = name.lastIndexOf('.');
  return `${dot > 0 ? name.slice(0, dot) : name}.png`;
}

function savePng(canvas, name) {
  canvas.toBlob((blob) => {
    if (!blob) return;
    const url = URL.createObjectURL(blob);
    const link = element('a', { href: url, download: pngName(name) });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
  }, 'image/png');
}

// --- the full-size viewer -----------------------------------------------------------------------

const viewer = {
  card: null,
  zoom: 1,

  show(card) {
    this.card = card;
    const source = card.querySelector('canvas');
    const canvas = $('viewer-canvas');
    canvas.width = source.width;
    canvas.height = source.height;
    canvas.getContext('2d').drawImage(source, 0, 0);
    canvas.dataset.name = source.dataset.name;
    $('viewer-name').textContent = card.path;
    $('viewer-facts').textContent = card.facts;
    if (!$('viewer').open) $('viewer').showModal();
    this.setZoom(Math.min(1, this.fitZoom()));
    $('viewer-stage').focus();
  },

  fitZoom() {
    const stage = $('viewer-stage');
    const canvas = $('viewer-canvas');
    return Math.max(Math.min(stage.clientWidth / canvas.width, stage.clientHeight / canvas.height), 1 / 64);
  },

  setZoom(zoom) {
    this.zoom = zoom;
    const canvas = $('viewer-canvas');
    canvas.style.width = `${canvas.width * zoom}px`;
    canvas.style.height = `${canvas.height * zoom}px`;
    // Pixel art wants its pixels as squares when enlarged; smoothing only when shrunk.
    canvas.classList.toggle('zoomed', zoom > 1);
    $('zoom-level').textContent = `${Math.round(zoom * 100)}%`;
  },

  step(direction) {
    const next = direction > 0 ? kZooms.find((z) => z > this.zoom * 1.001) : [...kZooms].reverse().find((z) => z < this.zoom / 1.001);
    if (next !== undefined) this.setZoom(next);
  },

  move(direction) {
    const cards = [...$('pictures').children];
    const at = cards.indexOf(this.card);
    const next = cards[at + direction];
    if (next) this.show(next);
  },

  close() {
    $('viewer').close();
  },
};

$('zoom-in').addEventListener('click', () => viewer.step(1));
$('zoom-out').addEventListener('click', () => viewer.step(-1));
$('zoom-actual').addEventListener('click', () => viewer.setZoom(1));
$('zoom-fit').addEventListener('click', () => viewer.setZoom(viewer.fitZoom()));
$('viewer-previous').addEventListener('click', () => viewer.move(-1));
$('viewer-next').addEventListener('click', () => viewer.move(1));
$('viewer-save').addEventListener('click', () => savePng($('viewer-canvas'), $('viewer-canvas').dataset.name));
$('viewer-close').addEventListener('click', () => viewer.close());
$('viewer').addEventListener('close', () => viewer.card?.querySelector('.open')?.focus());
// A click on the backdrop (the dialog itself, outside its content) closes it.
$('viewer').addEventListener('click', (event) => { if (event.target === $('viewer')) viewer.close(); });
$('viewer').addEventListener('keydown', (event) => {
  if (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
  const actions = {
    '+': () => viewer.step(1), '=': () => viewer.step(1), '-': () => viewer.step(-1), '0': () => viewer.setZoom(1),
    f: () => viewer.setZoom(viewer.fitZoom()), ArrowLeft: () => viewer.move(-1), ArrowRight: () => viewer.move(1),
  };
  const action = actions[event.key];
  if (action && !event.ctrlKey && !event.metaKey && !event.altKey) {
    event.preventDefault();
    action();
  }
});

// --- input: the two inputs and drops ------------------------------------------------------------

function fromInput(input, byPath) {
  const files = [...input.files].map((file) => ({ file, path: file.webkitRelativePath || file.name }));
  // A folder's files in the order of their paths, as the tool walks a folder.
  if (byPath) files.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
  input.value = '';  // the same files may be chosen again
  return files;
}

$('file-input').addEventListener('change', (event) => addFiles(fromInput(event.target, false)));
$('folder-input').addEventListener('change', (event) => addFiles(fromInput(event.target, true)));
$('clear').addEventListener('click', clearAll);

// Every file under a dropped folder, by path.
async function walk(entry, into) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject)).catch(() => null);
    if (file) into.push({ file, path: entry.fullPath.replace(/^\//, '') });
    return;
  }
  const reader = entry.createReader();
  const children = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject)).catch(() => []);
    if (batch.length === 0) break;
    children.push(...batch);
  }
  children.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  for (const child of children) await walk(child, into);
}

async function fromDrop(transfer) {
  // Entries and files must be taken while the drop event lasts; folders are read afterwards.
  const taken = [...(transfer.items || [])]
    .filter((item) => item.kind === 'file')
    .map((item) => ({ entry: item.webkitGetAsEntry ? item.webkitGetAsEntry() : null, file: item.getAsFile() }));
  if (taken.length === 0) return [...(transfer.files || [])].map((file) => ({ file, path: file.name }));
  const files = [];
  for (const { entry, file } of taken) {
    if (entry && entry.isDirectory) await walk(entry, files);
    else if (file) files.push({ file, path: file.name });
  }
  return files;
}

const dropZone = $('drop-zone');
// Files dropped anywhere on the page are taken, so that a near miss does not make the browser open
// the file in place of the page.
document.addEventListener('dragover', (event) => {
  if (![...event.dataTransfer.types].includes('Files')) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
  dropZone.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) dropZone.classList.remove('dragging');
});
document.addEventListener('drop', async (event) => {
  event.preventDefault();
  dropZone.classList.remove('dragging');
  addFiles(await fromDrop(event.dataTransfer));
});
