// Playing with the keyboard: Alt+G N starts a game; the piece shifts, turns and drops by whole cells; Pause holds
// it, and any key resumes without doing anything else.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openGame, press, advance, boxOfColour, untilMoved } from './helpers.js';

const kPiece = [255, 255, 255];  // the first piece of seed 1 is white

const browser = useBrowser();

test('the piece shifts, turns and drops by whole cells', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  await press(page, 'Alt+G', 'n');
  const start = await boxOfColour(page, kPiece);
  assert.ok(start, 'expected a white piece once the game starts');
  const fallen = await untilMoved(page, kPiece, start);
  const cell = fallen.top - start.top;
  assert.ok(cell > 4, `expected a fall of one cell, got ${cell} pixels`);
  assert.equal(fallen.left, start.left, 'expected the piece to fall straight down');

  await press(page, 'ArrowLeft');
  const shifted = await boxOfColour(page, kPiece);
  assert.deepEqual(shifted, { ...fallen, left: fallen.left - cell, right: fallen.right - cell }, 'expected one cell left');

  await press(page, 'ArrowUp');
  const turned = await boxOfColour(page, kPiece);
  assert.equal(turned.right - turned.left, shifted.bottom - shifted.top, 'expected the turned piece as wide as it was tall');
  assert.equal(turned.bottom - turned.top, shifted.right - shifted.left, 'expected it as tall as it was wide');
  assert.equal(Math.abs(turned.left - shifted.left) % cell, 0, `expected the turn to keep it on the ${cell}-pixel grid`);

  await page.keyboard.down('ArrowDown');
  await advance(page, 300);
  await page.keyboard.up('ArrowDown');
  const dropped = await boxOfColour(page, kPiece);
  const fall = dropped.top - turned.top;
  assert.ok(fall > cell && fall % cell === 0, `expected a drop of whole cells, got ${fall} pixels of ${cell}`);
});

test('Pause holds the piece and any key resumes without moving it', async () => {
  const page = await openGame(browser.context, browser.server.origin);
  await press(page, 'Alt+G', 'n');
  const before = await boxOfColour(page, kPiece);
  await press(page, 'Alt+P');
  await advance(page, 3000);
  await press(page, 'ArrowLeft');
  assert.deepEqual(await boxOfColour(page, kPiece), before,
    'expected the piece where it was before the pause: no fall while paused, no shift by the resuming key');
  await untilMoved(page, kPiece, before);
});
