// What the page's end-to-end tests read from the canvas, in the game's screen space: the screens, the board's
// cells and arrow, the labels and banner, the blink recorded frame by frame, and the scripted match that the
// keyboard test and the touch test both play, each through its own input. Shared by tests/web/*.test.js.
"use strict";
const assert = require("assert/strict");
const {captureCanvas, screenWidth, screenHeight} = require("./browser.js");

const screenTimeoutMs = 15000;

// Rectangles of the game's screen space, lower-left inclusive, upper-right exclusive.
const rect = (x0, y0, x1, y1) => ({x0, y0, x1, y1, contains: (x, y) => x >= x0 && x < x1 && y >= y0 && y < y1});
const titleCard = rect(192, 176, 448, 304);
const instructionsCard = rect(64, 112, 576, 368);
const gameOverCaption = rect(192, 208, 448, 272);
const winnerBanner = rect(192, 192, 448, 208);
const scoreLabel = (player) => rect(120 + 128 * (player - 1), 0, 248 + 128 * (player - 1), 16);

const blockColor = [{r: 255, g: 255, b: 255}, {r: 255, g: 0, b: 0}, {r: 0, g: 204, b: 0}, {r: 0, g: 0, b: 153}];
const colorTolerance = 4;
const near = (p, e) => Math.abs(p.r - e.r) <= colorTolerance && Math.abs(p.g - e.g) <= colorTolerance &&
                       Math.abs(p.b - e.b) <= colorTolerance;
const isWhite = (p) => p.r >= 245 && p.g >= 245 && p.b >= 245;
const isDark = (p) => p.r < 60 && p.g < 60 && p.b < 60;

// Text in a player's hue at full intensity: that channel strong, the other two weak.
function inPlayerHue(p, player) {
  const channel = [p.r, p.g, p.b];
  return channel.every((v, i) => (i === player - 1 ? v >= 200 : v <= 80));
}

function regionHas(frame, area, test) {
  for (let y = area.y0; y < area.y1; ++y) {
    for (let x = area.x0; x < area.x1; ++x) {
      if (test(frame.at(x, y))) {
        return true;
      }
    }
  }
  return false;
}

function regionPixels(frame, area) {
  const pixels = [];
  for (let y = area.y0; y < area.y1; ++y) {
    for (let x = area.x0; x < area.x1; ++x) {
      const p = frame.at(x, y);
      pixels.push((p.r << 16) | (p.g << 8) | p.b);
    }
  }
  return pixels.join(",");
}

// A card screen: something drawn inside the card and nothing at all outside it.
function onlyCardShown(frame, card) {
  let drawnInside = false;
  for (let y = 0; y < screenHeight; ++y) {
    for (let x = 0; x < screenWidth; ++x) {
      const white = isWhite(frame.at(x, y));
      if (card.contains(x, y)) {
        drawnInside = drawnInside || !white;
      } else if (!white) {
        return false;
      }
    }
  }
  return drawnInside;
}

const titleShown = (f) => onlyCardShown(f, titleCard);
// The title card lies inside the instructions card's rectangle, so the title alone must not pass.
const instructionsShown = (f) => onlyCardShown(f, instructionsCard) && !titleShown(f);
const cellHolds = (f, row, column, player) => near(f.at(140 + 40 * column, 420 - 40 * row), blockColor[player]);

// The arrow's stem at x = 140 + 40 * column lights one of the two pixel columns beside that line.
function arrowAt(f, column, player) {
  const x = 140 + 40 * column;
  for (let y = 454; y <= 466; ++y) {
    if (!near(f.at(x - 1, y), blockColor[player]) && !near(f.at(x, y), blockColor[player])) {
      return false;
    }
  }
  return true;
}

// Every grid line dark, every cell empty.
function emptyBoardShown(f) {
  for (let k = 0; k <= 10; ++k) {
    const line = 120 + 40 * k;
    if (!isDark(f.at(line - 1, 300)) && !isDark(f.at(line, 300))) {
      return false;
    }
    if (!isDark(f.at(300, line - 81)) && !isDark(f.at(300, line - 80))) {
      return false;
    }
  }
  for (let row = 0; row < 10; ++row) {
    for (let column = 0; column < 10; ++column) {
      if (!cellHolds(f, row, column, 0)) {
        return false;
      }
    }
  }
  return true;
}

// The canvas once it shows what `shown` accepts; fails with `what` when it does not in time.
async function awaitScreen(page, shown, what) {
  const deadline = Date.now() + screenTimeoutMs;
  let frame = null;
  let size = "";
  do {
    // A canvas that the page is fitting anew, after a resize or on leaving full screen, can show smaller
    // than the screen space for a moment: not shown yet.
    frame = await captureCanvas(page).catch((error) => {
      if (!error.undersized) {
        throw error;
      }
      size = error.message;
      return null;
    });
    if (frame !== null && shown(frame)) {
      return frame;
    }
  } while (Date.now() < deadline);
  const seen = frame === null ? size : `its centre ${JSON.stringify(frame.at(320, 240))}`;
  assert.fail(`the canvas never showed ${what}; ${await pageState(page)}; ${seen}`);
}

// What a failed wait reports beside the canvas: the page's message, and whether the game ended or lost its
// GL context, so that a failure under load says which of them it was.
function pageState(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector("#canvas");
    const context = canvas.getContext("webgl2") || canvas.getContext("webgl");
    return `the page says "${document.querySelector("#message").textContent}", the game ` +
           `${window.Module && Module.ended ? "has ended" : "runs"}, its context ` +
           `${context === null ? "is not WebGL's" : context.isContextLost() ? "is lost" : "holds"}`;
  });
}

async function awaitText(page, selector, text, timeout = screenTimeoutMs) {
  await page.waitForFunction((s, t) => document.querySelector(s).textContent.includes(t), {timeout}, selector, text);
}

// Players 1 and 3 alternate in column 9, so neither ever holds four in a row; player 2 stacks column 0.
// Each step: the key, then the cursor column and arrow colour, and the cell filled (row -1 for a move).
const openingSteps = [
  ["ArrowLeft", 9, 1, -1, 0, 0], ["Space", 9, 2, 9, 9, 1], ["ArrowRight", 0, 2, -1, 0, 0],
  ["Space", 0, 3, 9, 0, 2], ["ArrowLeft", 9, 3, -1, 0, 0], ["Space", 9, 1, 8, 9, 3],
  ["Space", 9, 2, 7, 9, 1], ["ArrowRight", 0, 2, -1, 0, 0], ["Space", 0, 3, 8, 0, 2],
  ["ArrowLeft", 9, 3, -1, 0, 0], ["Space", 9, 1, 6, 9, 3], ["Space", 9, 2, 5, 9, 1],
  ["ArrowRight", 0, 2, -1, 0, 0], ["Space", 0, 3, 7, 0, 2], ["ArrowLeft", 9, 3, -1, 0, 0],
  ["Space", 9, 1, 4, 9, 3], ["Space", 9, 2, 3, 9, 1], ["ArrowRight", 0, 2, -1, 0, 0],
];

// Runs in the page: after every frame, the state of player 2's group in column 0, read from the drawing
// buffer at the cells' centres, however large the buffer (GL rows count from the bottom, as the game's
// screen space does).
function recordBlinks(width, height) {
  const gl = Module.ctx;
  const pixel = new Uint8Array(4);
  const cell = (row, column) => {
    const x = Math.floor((140 + 40 * column + 0.5) * gl.drawingBufferWidth / width);
    const y = Math.floor((420 - 40 * row + 0.5) * gl.drawingBufferHeight / height);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return (pixel[0] << 16) | (pixel[1] << 8) | pixel[2];
  };
  const green = 0x00cc00, white = 0xffffff, red = 0xff0000;
  window.plovenBlinks = [];
  window.plovenFrameProbe = () => {
    const group = [6, 7, 8, 9].map((row) => cell(row, 0));
    const state = group.every((c) => c === green) ? "S"
                  : group.every((c) => c === white) && cell(9, 9) === red ? "H" : "?";
    const blinks = window.plovenBlinks;
    if (blinks.length === 0 || blinks[blinks.length - 1] !== state || state === "H") {
      blinks.push(state);
    }
  };
}

// Runs in the page: after every frame, whose turn the arrow shows and over which column, read from the drawing
// buffer's row through the arrow's stem, however large the buffer (a one-pixel line of the buffer lies
// somewhere in the game pixels either side of the stem's coordinate); each change is recorded as
// "player:column".
function recordArrow(width, height) {
  const gl = Module.ctx;
  const colours = [[255, 0, 0], [0, 204, 0], [0, 0, 153]];
  window.plovenArrow = [];
  window.plovenFrameProbe = () => {
    const across = gl.drawingBufferWidth / width;
    const row = new Uint8Array(gl.drawingBufferWidth * 4);
    gl.readPixels(0, Math.floor(460.5 * gl.drawingBufferHeight / height), gl.drawingBufferWidth, 1, gl.RGBA,
                  gl.UNSIGNED_BYTE, row);
    let seen = "none";
    for (let column = 0; column < 10; ++column) {
      const x = 140 + 40 * column;
      for (let b = Math.floor((x - 1) * across); b < Math.ceil((x + 1) * across); ++b) {
        const player = colours.findIndex((c) => c.every((v, i) => Math.abs(v - row[b * 4 + i]) <= 4)) + 1;
        if (player > 0) {
          seen = `${player}:${column}`;
        }
      }
    }
    const arrow = window.plovenArrow;
    if (arrow.length === 0 || arrow[arrow.length - 1] !== seen) {
      arrow.push(seen);
    }
  };
}

// The player's own mark on the block in row r and column c, a shape in a shade that stands out on the player's
// colour (a white dot on red, a black cross on green, a white ring on blue), told by a few pixels: at its
// centre, along an axis and on a diagonal. Each probe gives, for players 1 to 3, 1 for the mark's shade or 0
// for what lies under it.
function blockMarked(frame, row, column, player) {
  const probes = [[0, 0, [1, 1, 0]], [9, 0, [0, 0, 1]], [6, 6, [0, 1, 1]], [0, -13, [0, 0, 0]]];
  const shade = [null, {r: 255, g: 255, b: 255}, {r: 0, g: 0, b: 0}, {r: 255, g: 255, b: 255}][player];
  return probes.every(([dx, dy, shows]) => near(frame.at(140 + 40 * column + dx, 420 - 40 * row + dy),
                                                shows[player - 1] ? shade : blockColor[player]));
}

// The same mark small, in the player's colour on white, in the 16-unit slot whose lower-left corner this is.
function slotMarked(frame, x, y, player) {
  const probes = [[0, 0, [1, 1, 0]], [4, 0, [0, 0, 1]], [2, 2, [1, 1, 1]], [-7, 0, [0, 0, 0]]];
  return probes.every(([dx, dy, shows]) => near(frame.at(x + 8 + dx, y + 8 + dy),
                                                shows[player - 1] ? blockColor[player] : blockColor[0]));
}

// From the title through the instructions to a new match's empty board, player 1 to move over column 0; `press`
// presses a key as the test's input does. The board's frame is returned.
async function startMatch(page, press) {
  await awaitScreen(page, titleShown, "the title card");
  await press("Space");
  await awaitScreen(page, instructionsShown, "the instructions card");
  await press("Space");
  return awaitScreen(page, (f) => emptyBoardShown(f) && arrowAt(f, 0, 1), "the empty board");
}

// From the title to a board with one block of each player side by side in the bottom row, players 1 to 3 in
// columns 0 to 2, and player 1's turn again; each block is read off its centre, where a mark may be.
async function dropOneBlockEach(page, press) {
  await startMatch(page, press);
  for (let player = 1; player <= 3; ++player) {
    await press("Space");
    await awaitScreen(page, (f) => near(f.at(124 + 40 * (player - 1), 60), blockColor[player]) &&
                                   arrowAt(f, player - 1, player % 3 + 1), `player ${player}'s block`);
    if (player < 3) {
      await press("ArrowRight");
    }
  }
  return awaitScreen(page, (f) => arrowAt(f, 2, 1), "player 1's turn again");
}

// That board with the marks and without: each player's mark on its block, before its label and beside the
// arrow; without, no mark, and every pixel of the board the same but the marks' squares, which show the
// blocks' plain colours.
function assertMarkedAndPlain(marked, plain) {
  for (let player = 1; player <= 3; ++player) {
    assert.ok(blockMarked(marked, 9, player - 1, player), `player ${player}'s block`);
    assert.ok(!blockMarked(plain, 9, player - 1, player), `player ${player}'s block unmarked`);
    assert.ok(slotMarked(marked, 120 + 128 * (player - 1), 0, player), `player ${player}'s label`);
  }
  assert.ok(slotMarked(marked, 140 + 40 * 2 + 6, 452, 1), "beside the arrow, whose turn it is");
  const inMarkSquare = (x, y) => y >= 48 && y < 72 && x >= 128 && x < 232 && (x - 128) % 40 < 24;
  let differing = 0;
  for (let y = 40; y <= 440; ++y) {
    for (let x = 120; x <= 520; ++x) {
      if (inMarkSquare(x, y)) {
        assert.ok(near(plain.at(x, y), blockColor[Math.floor((x - 128) / 40) + 1]), `the plain block at ${x}, ${y}`);
      } else {
        const a = plain.at(x, y), b = marked.at(x, y);
        differing += a.r !== b.r || a.g !== b.g || a.b !== b.b ? 1 : 0;
      }
    }
  }
  assert.equal(differing, 0, "pixels of the board beyond the marks' squares that differ");
}

// How many blocks each player has on the board, players 1 to 3.
function blocksOnBoard(frame) {
  const held = [0, 0, 0];
  for (let row = 0; row < 10; ++row) {
    for (let column = 0; column < 10; ++column) {
      for (let player = 1; player <= 3; ++player) {
        held[player - 1] += cellHolds(frame, row, column, player) ? 1 : 0;
      }
    }
  }
  return held;
}

// On the board, from the person's turn: the person's drop (by `press`) and the turns that follow, `turns` the
// players whose arrow shows from the person's on, the last of them the person who has the turn then. Each
// player between drops once by itself, its cursor seen in every frame to step one column at a time from where
// the last drop was. Resolves to the board then.
async function dropAndFollowTurns(page, press, turns) {
  const before = blocksOnBoard(await captureCanvas(page));
  await page.evaluate(recordArrow, screenWidth, screenHeight);
  await page.waitForFunction(() => window.plovenArrow.length > 0);
  // The computer's own Space may still be down for a moment after its drop, and a press then is no new press:
  // the person presses until the block lands, as a person would.
  const person = turns[0] - 1;
  const deadline = Date.now() + screenTimeoutMs;
  do {
    await press("Space");
  } while (blocksOnBoard(await captureCanvas(page))[person] === before[person] && Date.now() < deadline);
  await page.waitForFunction((wanted) => {
    const seen = window.plovenArrow.filter((a) => a !== "none").map((a) => a.split(":")[0]);
    return seen.filter((p, i) => i === 0 || p !== seen[i - 1]).join("") === wanted;
  }, {timeout: screenTimeoutMs}, turns.join("")).catch(() => {});
  const arrow = await page.evaluate(() => window.plovenArrow);
  await page.evaluate(() => { window.plovenFrameProbe = null; });
  const seen = arrow.filter((a) => a !== "none");
  const steps = seen.filter((a, i) => i === 0 || a !== seen[i - 1]).map((a) => a.split(":").map(Number));
  const order = steps.map(([player]) => player).filter((player, i, all) => i === 0 || all[i - 1] !== player);
  assert.deepEqual(order, turns, `the turns from the person's drop on: ${arrow.join(" ")}`);
  for (let i = 1; i < steps.length; ++i) {
    const [player, column] = steps[i];
    const [lastPlayer, lastColumn] = steps[i - 1];
    assert.ok(player !== lastPlayer ? column === lastColumn : [1, 9].includes((column - lastColumn + 10) % 10),
              `the cursor steps one column at a time: ${arrow.join(" ")}`);
  }
  const dropped = before.map((n, i) => n + (turns.slice(0, -1).includes(i + 1) ? 1 : 0));
  return awaitScreen(page, (f) => blocksOnBoard(f).every((n, i) => n === dropped[i]),
                     `one more block for each of players ${turns.slice(0, -1)}`);
}

// The names under which the page keeps anything in its local storage.
const localKeys = (page) => page.evaluate(() => Object.keys(localStorage).sort());

async function storageUsed(page) {
  return page.evaluate(async () => ({
    local: localStorage.length,
    session: sessionStorage.length,
    cookies: document.cookie,
    databases: indexedDB.databases ? (await indexedDB.databases()).length : 0,
  }));
}

// The scripted match from the title to the title again, played by `press` (given a key's name: "Space",
// "ArrowLeft", "ArrowRight", "Escape"), which presses it and lets it go: the opening's drops and moves land,
// player 2's group scores, changes only its label and blinks on, off, on and goes, the keys do nothing
// meanwhile, Escape ends the match with player 2 announced over the board, and Escape again shows the title.
async function playScriptedMatch(page, press) {
  await press("Space");
  await awaitScreen(page, instructionsShown, "the instructions card");
  await press("Space");
  const start = await awaitScreen(page, (f) => emptyBoardShown(f) && arrowAt(f, 0, 1),
                                  "an empty board with player 1's arrow over column 0");
  for (let player = 1; player <= 3; ++player) {
    assert.ok(regionHas(start, scoreLabel(player), (p) => inPlayerHue(p, player)), `label of player ${player}`);
  }

  for (const [key, column, arrowPlayer, row, cellColumn, player] of openingSteps) {
    await press(key);
    await awaitScreen(page, (f) => arrowAt(f, column, arrowPlayer) &&
                                   (row < 0 || cellHolds(f, row, cellColumn, player)),
                      `the step to column ${column}, row ${row}`);
  }
  const beforeScoring = await captureCanvas(page);
  for (let player = 1; player <= 3; ++player) {
    assert.equal(regionPixels(beforeScoring, scoreLabel(player)), regionPixels(start, scoreLabel(player)),
                 `no score yet for player ${player}`);
  }

  // Player 2's fourth block in column 0 completes a group of four: 4 x (4 - 3) points. Its cells are
  // read in every frame from here on: S shown, H gone with the rest of the board in place.
  await page.evaluate(recordBlinks, screenWidth, screenHeight);
  await press("Space");
  const scored = await awaitScreen(page, (f) => regionPixels(f, scoreLabel(2)) !== regionPixels(start, scoreLabel(2)) &&
                                                arrowAt(f, 0, 3),
                                   "player 2's label changed and the turn with player 3");
  assert.ok(regionHas(scored, scoreLabel(2), (p) => inPlayerHue(p, 2)));
  assert.equal(regionPixels(scored, scoreLabel(1)), regionPixels(start, scoreLabel(1)));
  assert.equal(regionPixels(scored, scoreLabel(3)), regionPixels(start, scoreLabel(3)));

  const groupHidden = (f) => [6, 7, 8, 9].every((r) => cellHolds(f, r, 0, 0)) && cellHolds(f, 9, 9, 1);
  // On, off and on again, frame by frame: a group that merely vanished, or never went off, fails here.
  // A hidden phase lasts 200 ms; thirty frames of H at the end outlast it.
  await page.waitForFunction(() => /H{30}$/.test(window.plovenBlinks.join("")), {timeout: screenTimeoutMs})
    .catch(() => {});
  const blinks = (await page.evaluate(() => window.plovenBlinks)).join("").replace(/H+/g, "H");
  assert.match(blinks, /S+H+S+H$/, "the group blinks on, off, on and is gone");

  // Keys do nothing while the group blinks; once it is gone player 3 can move again.
  await page.evaluate(() => { window.plovenFrameProbe = null; });
  let afterBlink;
  const deadline = Date.now() + screenTimeoutMs;
  do {
    await press("ArrowLeft");
    afterBlink = await captureCanvas(page);
  } while (!arrowAt(afterBlink, 9, 3) && Date.now() < deadline);
  assert.ok(arrowAt(afterBlink, 9, 3), "the blink phase ends");
  assert.ok(groupHidden(afterBlink), "the group is gone");
  [1, 3, 1, 3, 1, 3, 1].forEach((player, i) => assert.ok(cellHolds(afterBlink, 9 - i, 9, player), `column 9 row ${9 - i}`));

  await press("Escape");
  const over = await awaitScreen(page, (f) => regionHas(f, gameOverCaption, isDark) &&
                                              regionHas(f, winnerBanner, (p) => inPlayerHue(p, 2)),
                                 "GAME OVER with player 2 announced");
  assert.ok(!regionHas(over, winnerBanner, (p) => inPlayerHue(p, 1)));
  assert.ok(!regionHas(over, winnerBanner, (p) => inPlayerHue(p, 3)));
  assert.ok(cellHolds(over, 9, 9, 1), "the board stays under the caption");

  await press("Escape");
  await awaitScreen(page, titleShown, "the title again");
}

module.exports = {
  screenTimeoutMs, rect, titleCard, instructionsCard, scoreLabel, titleShown, instructionsShown, emptyBoardShown,
  cellHolds, arrowAt, regionHas, awaitScreen, awaitText, storageUsed, localKeys, playScriptedMatch, blocksOnBoard,
  dropAndFollowTurns, blockMarked, startMatch, dropOneBlockEach, assertMarkedAndPlain,
};
