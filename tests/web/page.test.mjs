// The page in Debian's Chromium, driven by playwright-core, served from 127.0.0.1 as any static
// server would: files through the multi-file input, a folder through the folder input, files
// dropped on the drop zone; each card's canvas read back and compared with the native tool's
// pixels; skipped and damaged files listed; "Save PNG" downloads the same pixels; the viewer by
// mouse and keyboard; light and dark schemes; nothing requested from elsewhere. Screenshots go to
// the test output folder.
import assert from 'node:assert/strict';
import { createReadStream, mkdirSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, normalize, sep } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chromium } from 'playwright-core';

import { artifactsDir, firstDifference, makeFixtures, webDir } from './fixtures.mjs';
import { readPng } from './png.mjs';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.mjs': 'text/javascript', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.ts': 'text/plain',
};

// The page's folder, read-only, on 127.0.0.1 at a port of the system's choice.
function serve(root) {
  const server = createServer((request, response) => {
    const path = normalize(join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    const file = path.endsWith(sep) ? join(path, 'index.html') : path;
    if (!file.startsWith(root + sep) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[file.slice(file.lastIndexOf('.'))] || 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let fixtures;
let server;
let origin;
let browser;
let page;
const foreignRequests = [];
const pageErrors = [];

before(async () => {
  fixtures = makeFixtures();
  mkdirSync(artifactsDir, { recursive: true });
  server = await serve(webDir);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    ],
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  context.on('request', (request) => {
    if (!request.url().startsWith(`${origin}/`) && !/^(blob|data):/.test(request.url())) foreignRequests.push(request.url());
  });
  page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.goto(`${origin}/`);
});

after(async () => {
  await browser?.close();
  server?.close();
  fixtures?.cleanUp();
});

// Waits until every file given so far is decoded and shown or listed.
async function settled(total) {
  await page.waitForFunction((count) => {
    const bar = document.getElementById('progress-bar');
    return Number(bar.max) === count && Number(bar.value) === count;
  }, total);
}

async function clear() {
  if (await page.locator('#clear').isVisible()) await page.click('#clear');
}

// A card's canvas as drawn: { width, height, rgba }, or null when there is none.
async function canvasPixels(name) {
  const drawn = await page.evaluate((wanted) => {
    const canvas = [...document.querySelectorAll('#pictures canvas')].find((c) => c.dataset.name === wanted);
    if (!canvas) return null;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
  }, name);
  return drawn && { ...drawn, rgba: new Uint8ClampedArray(Buffer.from(drawn.rgba, 'base64')) };
}

async function listed(list) {
  return page.$$eval(`#${list} li`, (items) => items.map((item) => ({ name: item.dataset.name, text: item.textContent })));
}

// What a person sees after giving the picture set (and perhaps the samples): a card with the
// tool's pixels and the facts for every picture, in the order given; the others listed.
async function assertShown(pictures) {
  await settled(pictures.length + fixtures.notOurs.length + fixtures.damaged.length + fixtures.tooLarge.length);
  const cards = await page.$$eval('#pictures .card', (all) => all.map((card) => ({
    name: card.dataset.name, facts: card.querySelector('.facts').textContent,
  })));
  assert.deepEqual(cards.map((card) => card.name), pictures.map((p) => p.name));
  for (const [i, { name, facts, expected }] of pictures.entries()) {
    assert.equal(firstDifference(await canvasPixels(name), expected), null, name);
    assert.ok(cards[i].facts.includes(`(${facts.format})`) && cards[i].facts.includes(`${facts.width} × ${facts.height}`) &&
              cards[i].facts.includes(`${facts.bitsPerPixel}-bit`), cards[i].facts);
  }
  const skipped = await listed('skipped-list');
  assert.deepEqual(skipped.map((item) => item.name).sort(), fixtures.notOurs.map((f) => f.name).sort());
  const damaged = await listed('damaged-list');
  assert.deepEqual(damaged.map((item) => item.name).sort(), [...fixtures.damaged, ...fixtures.tooLarge].map((f) => f.name).sort());
  for (const { name, text } of damaged) {
    const lead = fixtures.tooLarge.some((f) => f.name === name) ? 'too large for this build: ' : 'damaged: ';
    assert.ok(text.includes(`${name}: ${lead}`), text);
  }
  assert.match(await page.textContent('#progress-text'), new RegExp(`^${pictures.length + skipped.length + damaged.length} files: ${pictures.length} shown, ${skipped.length} skipped, ${damaged.length} damaged$`));
}

const setFiles = () => [...fixtures.pictures, ...fixtures.notOurs, ...fixtures.damaged, ...fixtures.tooLarge];
const setPictures = () => fixtures.pictures.filter((p) => p.file.startsWith(fixtures.set));

describe('the page', () => {
  test('the first file input of the page takes several files; the folder input a folder', async () => {
    assert.equal(await page.locator('input[type=file]').first().getAttribute('id'), 'file-input');
    assert.equal(await page.locator('input[type=file]').first().getAttribute('multiple'), '');

    await page.setInputFiles('#file-input', setFiles().map((f) => f.file));
    await assertShown(fixtures.pictures);
    await page.screenshot({ path: join(artifactsDir, 'page-files.png'), fullPage: true });

    await clear();
    await page.setInputFiles('#folder-input', fixtures.set);
    await assertShown(setPictures());
  });

  test('files dropped on the drop zone', async () => {
    await clear();
    const files = setFiles().map(({ name, bytes }) => ({ name, data: bytes.toString('base64') }));
    const transfer = await page.evaluateHandle((given) => {
      const made = new DataTransfer();
      for (const { name, data } of given) made.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
      return made;
    }, files);
    for (const type of ['dragenter', 'dragover', 'drop']) await page.dispatchEvent('#drop-zone', type, { dataTransfer: transfer });
    await assertShown(fixtures.pictures);
  });

  test('"Save PNG" downloads the picture\'s pixels as a PNG', async () => {
    for (const name of ['lz-rings8.bmp', 'lz-tiles16.bmp', 'gp-banner24-topdown.gpc']) {
      const card = page.locator('#pictures .card', { has: page.locator(`canvas[data-name="${name}"]`) });
      const [download] = await Promise.all([page.waitForEvent('download'), card.getByRole('button', { name: /Save .* as PNG/ }).click()]);
      assert.equal(download.suggestedFilename(), name.replace(/\.\w+$/, '.png'));
      const saved = readPng(readFileSync(await download.path()));
      assert.equal(firstDifference(saved, fixtures.pictures.find((p) => p.name === name).expected), null, name);
    }
  });

  test('a card opens the picture at full size, by mouse and by keyboard; zoomed pixels stay square', async () => {
    const name = 'lz-sunset24.bmp';
    const card = page.locator('#pictures .card', { has: page.locator(`canvas[data-name="${name}"]`) });
    await card.locator('canvas').click();
    const viewer = page.locator('#viewer');
    await assert.doesNotReject(viewer.waitFor({ state: 'visible' }));
    const shown = await page.$eval('#viewer-canvas', (c) => ({ name: c.dataset.name, width: c.width, height: c.height, css: c.getBoundingClientRect().width }));
    assert.deepEqual(shown, { name, width: 96, height: 64, css: 96 });
    await page.keyboard.press('+');
    assert.equal(await page.$eval('#viewer-canvas', (c) => getComputedStyle(c).imageRendering), 'pixelated');
    assert.equal(await page.$eval('#viewer-canvas', (c) => c.getBoundingClientRect().width), 192);
    await page.keyboard.press('ArrowRight');
    const moved = await page.$eval('#viewer-canvas', (c) => c.dataset.name);
    assert.notEqual(moved, name);
    await page.screenshot({ path: join(artifactsDir, 'page-viewer.png') });
    // Closing gives the focus back to the card last shown. The dialog's close event comes a task
    // after it is hidden, so this waits for the focus itself.
    const closeViewer = async (shownName) => {
      await page.keyboard.press('Escape');
      await viewer.waitFor({ state: 'hidden' });
      await page.waitForFunction((n) => document.activeElement?.closest('.card')?.dataset.name === n, shownName);
    };
    await closeViewer(moved);

    // Keyboard only: from the last control above the cards, Tab reaches the first card, Enter opens it.
    await page.focus('#clear');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.closest('.card')?.dataset.name), fixtures.pictures[0].name);
    await page.keyboard.press('Enter');
    await viewer.waitFor({ state: 'visible' });
    assert.equal(await page.$eval('#viewer-canvas', (c) => c.dataset.name), fixtures.pictures[0].name);
    await closeViewer(fixtures.pictures[0].name);
  });

  test('light and dark colour schemes', async () => {
    const colours = async (scheme) => {
      await page.emulateMedia({ colorScheme: scheme });
      return page.evaluate(() => ({ page: getComputedStyle(document.body).backgroundColor, text: getComputedStyle(document.body).color }));
    };
    const light = await colours('light');
    const dark = await colours('dark');
    assert.notEqual(light.page, dark.page);
    assert.notEqual(light.text, dark.text);
    await page.screenshot({ path: join(artifactsDir, 'page-dark.png'), fullPage: true });
    await page.emulateMedia({ colorScheme: 'light' });
    console.log(`screenshots: ${artifactsDir}/page-files.png, page-viewer.png, page-dark.png`);
  });

  test('the module in a page of the browser: decode, probe and a refusal', async () => {
    const { name, bytes, facts, expected } = fixtures.pictures.find((p) => p.name === 'lz-tiles16.bmp');
    const answer = await page.evaluate(async ({ data, noise }) => {
      const { decode, probe } = await import('./orvane.mjs');
      const file = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const picture = await decode(file);
      const refusal = await decode(Uint8Array.from(atob(noise), (c) => c.charCodeAt(0))).then(() => null, (error) => [error.kind, error.message]);
      let text = '';
      for (let i = 0; i < picture.rgba.length; i += 0x8000) text += String.fromCharCode(...picture.rgba.subarray(i, i + 0x8000));
      return { probed: await probe(file.buffer), width: picture.width, height: picture.height, rgba: btoa(text), refusal };
    }, { data: bytes.toString('base64'), noise: fixtures.damaged[0].bytes.toString('base64') });
    assert.deepEqual(answer.probed, facts);
    assert.equal(firstDifference({ ...answer, rgba: new Uint8ClampedArray(Buffer.from(answer.rgba, 'base64')) }, expected), null, name);
    assert.equal(answer.refusal[0], 'damaged');
    assert.match(answer.refusal[1], /^damaged: /);
  });

  test('nothing was requested from elsewhere, and the page raised no error', () => {
    assert.deepEqual(foreignRequests, []);
    assert.deepEqual(pageErrors, []);
  });
});
