// End-to-end runs of the page in headless Chromium: the screens, a scripted match that scores, blinks and
// ends, the "Full screen" button, Escape on the title ending the game, no use of the user's storage and no
// console error; checked on the canvas's pixels. Run by scripts/test: node e2e.test.js <build-web folder>
"use strict";
const assert = require("assert/strict");
const {describe, it, before, after} = require("node:test");
const {pageViewport, fullScreenViewport, launch, openPage, captureCanvas, animationFrames, tapKey, screenWidth, screenHeight} = require("./browser.js");

const folder = process.argv[2] || "build-web";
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
  let frame;
  do {
    frame = await captureCanvas(page);
    if (shown(frame)) {
      return frame;
    }
  } while (Date.now() < deadline);
  assert.fail(`the canvas never showed ${what}`);
}

async function awaitText(page, selector, text) {
  await page.waitForFunction((s, t) => document.querySelector(s).textContent.includes(t),
                             {timeout: screenTimeoutMs}, selector, text);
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
// buffer (GL rows count from the bottom, as the game's screen space does).
function recordBlinks() {
  const gl = Module.ctx;
  const pixel = new Uint8Array(4);
  const cell = (row, column) => {
    gl.readPixels(140 + 40 * column, 420 - 40 * row, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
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

async function storageUsed(page) {
  return page.evaluate(async () => ({
    local: localStorage.length,
    session: sessionStorage.length,
    cookies: document.cookie,
    databases: indexedDB.databases ? (await indexedDB.databases()).length : 0,
  }));
}

describe("the page in headless Chromium", () => {
  let session;
  before(async () => { session = await launch(folder); });
  after(async () => { await session.close(); });

  it("plays a scripted match from the title to the end of the game", async () => {
    const {page, problems} = await openPage(session);
    await awaitScreen(page, titleShown, "the title card");
    assert.equal(await page.title(), "Ploven - A Game by Varlo (Quorvel)");
    assert.equal(await page.evaluate(() => document.activeElement.id), "canvas", "the canvas has the keys");
    // A page long enough to scroll, so that a Space or an arrow that reached it would move it.
    const scrollBefore = await page.evaluate(() => {
      document.body.appendChild(document.createElement("div")).style.height = "3000px";
      window.plovenKeys = [];
      window.addEventListener("keydown", (e) => window.plovenKeys.push([e.code, e.defaultPrevented]));
      return [window.scrollX, window.scrollY];
    });
    await tapKey(page, "Space");
    await awaitScreen(page, instructionsShown, "the instructions card");
    await tapKey(page, "Space");
    const start = await awaitScreen(page, (f) => emptyBoardShown(f) && arrowAt(f, 0, 1),
                                    "an empty board with player 1's arrow over column 0");
    for (let player = 1; player <= 3; ++player) {
      assert.ok(regionHas(start, scoreLabel(player), (p) => inPlayerHue(p, player)), `label of player ${player}`);
    }

    for (const [key, column, arrowPlayer, row, cellColumn, player] of openingSteps) {
      await tapKey(page, key);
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
    await page.evaluate(recordBlinks);
    await tapKey(page, "Space");
    const scored = await awaitScreen(page, (f) => regionPixels(f, scoreLabel(2)) !== regionPixels(start, scoreLabel(2)) &&
                                                  arrowAt(f, 0, 3),
                                     "player 2's label changed and the turn with player 3");
    assert.ok(regionHas(scored, scoreLabel(2), (p) => inPlayerHue(p, 2)));
    assert.equal(regionPixels(scored, scoreLabel(1)), regionPixels(start, scoreLabel(1)));
    assert.equal(regionPixels(scored, scoreLabel(3)), regionPixels(start, scoreLabel(3)));

    const groupShown = (f) => [6, 7, 8, 9].every((r) => cellHolds(f, r, 0, 2));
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
      await tapKey(page, "ArrowLeft");
      afterBlink = await captureCanvas(page);
    } while (!arrowAt(afterBlink, 9, 3) && Date.now() < deadline);
    assert.ok(arrowAt(afterBlink, 9, 3), "the blink phase ends");
    assert.ok(groupHidden(afterBlink), "the group is gone");
    [1, 3, 1, 3, 1, 3, 1].forEach((player, i) => assert.ok(cellHolds(afterBlink, 9 - i, 9, player), `column 9 row ${9 - i}`));

    await tapKey(page, "Escape");
    const over = await awaitScreen(page, (f) => regionHas(f, gameOverCaption, isDark) &&
                                                regionHas(f, winnerBanner, (p) => inPlayerHue(p, 2)),
                                   "GAME OVER with player 2 announced");
    assert.ok(!regionHas(over, winnerBanner, (p) => inPlayerHue(p, 1)));
    assert.ok(!regionHas(over, winnerBanner, (p) => inPlayerHue(p, 3)));
    assert.ok(cellHolds(over, 9, 9, 1), "the board stays under the caption");

    await tapKey(page, "Escape");
    await awaitScreen(page, titleShown, "the title again");
    assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), scrollBefore,
                     "the game's keys do not scroll the page");
    await tapKey(page, "KeyA");
    const keys = await page.evaluate(() => window.plovenKeys);
    for (const code of ["Space", "ArrowLeft", "ArrowRight", "Escape"]) {
      assert.ok(keys.some(([c]) => c === code), `${code} was sent`);
    }
    for (const [code, prevented] of keys) {
      assert.equal(prevented, code !== "KeyA", `default action of ${code}`);
    }
    await tapKey(page, "Escape");
    await awaitText(page, "#message", "The game has ended.");
    assert.ok(await page.$eval("#restart", (b) => b.offsetParent !== null), "the page offers to start again");
    assert.deepEqual(await storageUsed(page), {local: 0, session: 0, cookies: "", databases: 0});
    const licence = await page.evaluate(async () => {
      const response = await fetch(document.querySelector("a[href='font-licence.txt']").href);
      return [response.status, await response.text()];
    });
    assert.equal(licence[0], 200, "the face's licence is served");
    assert.match(licence[1], /Red Hat[\s\S]*GNU GENERAL PUBLIC LICENSE\s+Version 2/);
    assert.deepEqual(problems, []);

    await Promise.all([page.waitForNavigation({waitUntil: "load"}), page.click("#restart")]);
    await awaitScreen(page, titleShown, "the title after starting again");
    assert.deepEqual(problems, []);
    await page.close();
  });

  it("keeps system keys out, and returns to the title when the Full screen button enters full screen and when full screen ends", async () => {
    const {page, problems} = await openPage(session);
    await awaitScreen(page, titleShown, "the title card");
    await tapKey(page, "Space");
    await tapKey(page, "Space");
    await awaitScreen(page, (f) => emptyBoardShown(f) && arrowAt(f, 0, 1), "the empty board");
    // Under Alt alone keys are system keys and stay out of the game; Ctrl with Alt lets them through.
    await page.keyboard.down("Alt");
    await tapKey(page, "ArrowRight");
    await page.keyboard.up("Alt");
    await animationFrames(page, 3);
    assert.ok(arrowAt(await captureCanvas(page), 0, 1), "Right under Alt does not move the arrow");
    await page.keyboard.down("Control");
    await page.keyboard.down("Alt");
    await tapKey(page, "ArrowRight");
    await page.keyboard.up("Alt");
    await page.keyboard.up("Control");
    await awaitScreen(page, (f) => arrowAt(f, 1, 1), "the arrow moved by Right under Ctrl and Alt");
    await tapKey(page, "F10");
    await tapKey(page, "ArrowLeft");
    await tapKey(page, "ArrowLeft");
    await awaitScreen(page, (f) => arrowAt(f, 9, 1), "the arrow over column 9");

    await page.click("#fullscreen");
    await page.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === "canvas",
                               {timeout: screenTimeoutMs});
    await page.setViewport(fullScreenViewport);
    await awaitScreen(page, titleShown, "the title after the toggle");
    assert.equal(await page.evaluate(() => document.activeElement.id), "canvas", "the canvas has the keys back");
    // Space reaches the game, not the button that was clicked.
    await tapKey(page, "Space");
    await awaitScreen(page, instructionsShown, "the instructions card in full screen");

    // The canvas covers the button now: the browser's own way out of full screen toggles back.
    await page.evaluate(() => document.exitFullscreen());
    await page.setViewport(pageViewport);
    await awaitScreen(page, titleShown, "the title after toggling back");
    await tapKey(page, "Space");
    await tapKey(page, "Space");
    await awaitScreen(page, (f) => emptyBoardShown(f) && arrowAt(f, 0, 1), "a fresh match after the toggles");

    // A browser that refuses full screen (as it does without a user's gesture): the page says so and the
    // toggle still brings the title back, as after a refused mode switch.
    await page.evaluate(() => {
      document.getElementById("canvas").requestFullscreen = () => Promise.reject(new TypeError("refused"));
    });
    await page.click("#fullscreen");
    await awaitText(page, "#message", "The browser refused full screen");
    await awaitScreen(page, titleShown, "the title after a refused full screen");
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("the page in a browser without WebGL", () => {
  let session;
  before(async () => { session = await launch(folder, ["--disable-webgl", "--disable-3d-apis"]); });
  after(async () => { await session.close(); });

  it("says that the GL window could not be made, and offers to start again", async () => {
    const {page, problems} = await openPage(session);
    await awaitText(page, "#message", "Error: Error Creating OpenGL Window");
    assert.ok(await page.$eval("#message", (m) => m.classList.contains("error")));
    assert.ok(await page.$eval("#restart", (b) => b.offsetParent !== null), "the page offers to start again");
    assert.ok(await page.$eval("#fullscreen", (b) => b.disabled), "no toggle without a game");
    assert.deepEqual(problems, []);
    await page.close();
  });
});
