// End-to-end runs of the page in headless Chromium: the screens, a scripted match that scores, blinks and ends,
// the textures of the first frames, the "Full screen" button, Escape on the title ending the game, a GL context
// that the browser takes back for good and one that it gives back mid-match, no use of the user's storage and
// no console error; the players' form by keyboard and the address, with computer seats that answer a person's
// drop; checked on the canvas's pixels.
// Run by scripts/test: node e2e.test.js <build-web folder>
"use strict";
const assert = require("assert/strict");
const {describe, it, before, after} = require("node:test");
const {pageViewport, fullScreenViewport, launch, openPage, captureCanvas, animationFrames, tapKey, screenWidth,
       screenHeight} = require("./browser.js");
const {screenTimeoutMs, scoreLabel, titleShown, instructionsShown, arrowAt, cellHolds, awaitScreen,
       awaitText, storageUsed, playScriptedMatch, dropAndFollowTurns, blockMarked, startMatch, dropOneBlockEach,
       assertMarkedAndPlain} = require("./screens.js");

const folder = process.argv[2] || "build-web";

// The sizes of the cards' textures: the title's, and the six others' (three labels, the game-over caption,
// the banner and the instructions).
const titleTexture = ["256x128"];
const otherTextures = ["128x16", "128x16", "128x16", "256x64", "256x16", "512x256"].sort();

// Runs in the page before the game: for each of its first `recorded` drawing frames, the sizes of the
// textures uploaded after the previous one's last draw and before its own, and which card the frame shows, read from the
// drawing buffer ("title", "instructions", "blank" or "other"). Just before the game's n-th frame (from
// 1), `script[n]` is applied: key presses and releases in the key table that the keyboard fills, and a
// toggle as the "Full screen" button posts it.
function recordFirstFrames(script, recorded) {
  const gl = WebGLRenderingContext.prototype;
  const uploads = [];
  const texImage2D = gl.texImage2D;
  gl.texImage2D = function (...args) {
    if (args.length === 9) {
      uploads.push(`${args[3]}x${args[4]}`);
    }
    return texImage2D.apply(this, args);
  };
  let frame = null;
  for (const name of ["clear", "drawArrays", "drawElements"]) {
    const call = gl[name];
    gl[name] = function (...args) {
      if (frame !== null) {
        frame.uploaded = uploads.length;
      }
      return call.apply(this, args);
    };
  }
  // A game pixel's card, in screen space, scaled to the drawing buffer.
  const cardsAt = (gl, x, y) => {
    const gx = (x + 0.5) * 640 / gl.drawingBufferWidth, gy = (y + 0.5) * 480 / gl.drawingBufferHeight;
    const inside = (x0, y0, x1, y1) => gx >= x0 && gx < x1 && gy >= y0 && gy < y1;
    return inside(192, 176, 448, 304) ? "title" : inside(64, 112, 576, 368) ? "instructions" : "other";
  };
  const shown = (gl) => {
    const width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
    const pixels = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    const drawn = new Set();
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const i = (y * width + x) * 4;
        if (pixels[i] < 245 || pixels[i + 1] < 245 || pixels[i + 2] < 245) {
          drawn.add(cardsAt(gl, x, y));
        }
      }
    }
    return drawn.has("other") ? "other" : drawn.has("instructions") ? "instructions"
           : drawn.has("title") ? "title" : "blank";
  };
  window.plovenFrames = [];
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    const frames = window.plovenFrames;
    const step = script[frames.length + 1];
    if (step && typeof Module !== "undefined" && Module.calledRun) {
      for (const [code, down] of step.keys || []) {
        Module._plovenTouchKey(code, down);
      }
      if (step.toggle) {
        Module._plovenToggleFullScreen();
      }
    }
    frame = {};
    callback(time);
    if (frame.uploaded !== undefined && frames.length < recorded) {
      frames.push({uploads: uploads.splice(0, frame.uploaded).sort(), shows: shown(Module.ctx)});
    }
    frame = null;
  });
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
    await playScriptedMatch(page, (key) => tapKey(page, key));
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

  it("draws the first frame with the title card alone and has every card by the second, at the start and after a toggle", async () => {
    const title = {uploads: titleTexture, shows: "title"};
    const rest = (shows) => ({uploads: otherTextures, shows});
    const nothingNew = (shows) => ({uploads: [], shows});
    // Space and Escape seen down by the first frame and up by the second, the earliest the title can be
    // left; a toggle before the third frame starts the pass again.
    const cases = [
      {what: "Space", script: {1: {keys: [[32, 1]]}, 2: {keys: [[32, 0]]}},
       frames: [title, rest("instructions"), nothingNew("instructions")]},
      {what: "Escape", script: {1: {keys: [[27, 1]]}, 2: {keys: [[27, 0]]}}, frames: [title], ended: true},
      {what: "a toggle", script: {3: {toggle: true}},
       frames: [title, rest("title"), title, rest("title"), nothingNew("title")]},
    ];
    for (const c of cases) {
      const {page, problems} = await openPage(session, "", pageViewport, recordFirstFrames, c.script, c.frames.length);
      if (c.ended) {
        await awaitText(page, "#message", "The game has ended.");
      } else {
        await page.waitForFunction((n) => window.plovenFrames.length >= n, {timeout: screenTimeoutMs}, c.frames.length);
      }
      assert.deepEqual(await page.evaluate(() => window.plovenFrames), c.frames, c.what);
      assert.deepEqual(problems, [], c.what);
      await page.close();
    }
  });

  it("keeps system keys out, and returns to the title when the Full screen button enters full screen and when full screen ends", async () => {
    const {page, problems} = await openPage(session);
    await startMatch(page, (key) => tapKey(page, key));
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
    await startMatch(page, (key) => tapKey(page, key));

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

describe("the page whose GL context the browser takes back", () => {
  let session;
  before(async () => { session = await launch(folder); });
  after(async () => { await session.close(); });

  it("stops its frames, says so and offers to start again", async () => {
    const {page, problems} = await openPage(session);
    await awaitScreen(page, titleShown, "the title card");
    await page.evaluate(() => {
      const canvas = document.getElementById("canvas");
      const context = canvas.getContext("webgl2") || canvas.getContext("webgl");
      window.plovenDraws = 0;
      for (const name of ["clear", "drawArrays", "drawElements"]) {
        const call = context[name].bind(context);
        context[name] = (...args) => { ++window.plovenDraws; return call(...args); };
      }
      context.getExtension("WEBGL_lose_context").loseContext();
    });
    await awaitText(page, "#message", "Error: the browser took the game's graphics away.");
    assert.ok(await page.$eval("#message", (m) => m.classList.contains("error")));
    assert.ok(await page.$eval("#restart", (b) => b.offsetParent !== null), "the page offers to start again");
    assert.ok(await page.$eval("#fullscreen", (b) => b.disabled), "no toggle without a game");
    const drawsAtTheMessage = await page.evaluate(() => window.plovenDraws);
    await animationFrames(page, 10);
    assert.equal(await page.evaluate(() => window.plovenDraws), drawsAtTheMessage, "no frame after the loss");
    assert.deepEqual(problems, []);
    await page.close();
  });
});

// The game's screen space as one string of pixels, to tell two frames apart.
function screenPixels(frame) {
  const pixels = [];
  for (let y = 0; y < screenHeight; ++y) {
    for (let x = 0; x < screenWidth; ++x) {
      const p = frame.at(x, y);
      pixels.push((p.r << 16) | (p.g << 8) | p.b);
    }
  }
  return pixels.join(",");
}

describe("the page whose GL context the browser takes back and gives back", () => {
  let session;
  before(async () => { session = await launch(folder); });
  after(async () => { await session.close(); });

  it("shows the same board, scores and turn after and plays on, with no message", async () => {
    const {page, problems} = await openPage(session);
    await startMatch(page, (key) => tapKey(page, key));
    // Player 1 stacks column 0 while players 2 and 3 stack columns 1 and 2: player 1's fourth block scores.
    const round = ["Space", "ArrowRight", "Space", "ArrowRight", "Space", "ArrowLeft", "ArrowLeft"];
    for (const key of [...round, ...round, ...round, "Space"]) {
      await tapKey(page, key);
    }
    // Keys do nothing while the group blinks: player 2's move to column 9 shows that it is gone.
    const played = (f) => arrowAt(f, 9, 2) && [6, 7, 8, 9].every((row) => cellHolds(f, row, 0, 0)) &&
                          [7, 8, 9].every((row) => cellHolds(f, row, 1, 2) && cellHolds(f, row, 2, 3));
    let before;
    const deadline = Date.now() + screenTimeoutMs;
    do {
      await tapKey(page, "ArrowLeft");
      before = await captureCanvas(page);
    } while (!played(before) && Date.now() < deadline);
    assert.ok(played(before), "player 1's group gone and player 2 to move over column 9");

    await page.evaluate(() => {
      const canvas = document.getElementById("canvas");
      window.plovenContext = canvas.getContext("webgl2") || canvas.getContext("webgl");
      window.plovenLoss = window.plovenContext.getExtension("WEBGL_lose_context");
      window.plovenContextEvents = [];
      for (const type of ["webglcontextlost", "webglcontextrestored"]) {
        canvas.addEventListener(type, () => window.plovenContextEvents.push(type));
      }
      window.plovenLoss.loseContext();
    });
    await page.waitForFunction(() => window.plovenContextEvents.includes("webglcontextlost"), {timeout: screenTimeoutMs});
    await animationFrames(page, 10);
    await page.evaluate(() => window.plovenLoss.restoreContext());
    await page.waitForFunction(() => window.plovenContextEvents.includes("webglcontextrestored"), {timeout: screenTimeoutMs});
    assert.ok(!(await page.evaluate(() => window.plovenContext.isContextLost())), "the context is back");
    const shownBefore = screenPixels(before);
    await awaitScreen(page, (f) => screenPixels(f) === shownBefore, "the same board, labels and arrow as before the loss");

    await tapKey(page, "Space");
    await awaitScreen(page, (f) => cellHolds(f, 9, 9, 2) && arrowAt(f, 9, 3), "player 2's drop and player 3 to move");
    assert.equal(await page.$eval("#message", (m) => m.textContent), "");
    assert.ok(await page.$eval("#restart", (b) => b.offsetParent === null), "no offer to start again");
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

// The form's seats, players 1 to 3: "person", or the computer's level; and the page's kept words.
const seatsInForm = (page) => page.evaluate(() => [1, 2, 3].map((p) => document.getElementById("players").elements["seat" + p].value));
const keptWords = (page) => page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));

// The rightmost drawn pixel column of a label, from its left edge: a computer's "CPU 2: 0" ends well before a
// person's "Player 2: 0".
function labelWidth(frame, player) {
  const area = scoreLabel(player);
  for (let x = area.x1 - 1; x >= area.x0; --x) {
    for (let y = area.y0; y < area.y1; ++y) {
      const p = frame.at(x, y);
      if (p.r < 245 || p.g < 245 || p.b < 245) {
        return x - area.x0;
      }
    }
  }
  return 0;
}

// A page whose storage holds nothing kept by an earlier test of the same browser.
async function openAfresh(session) {
  const opened = await openPage(session);
  await opened.page.evaluate(() => localStorage.clear());
  // The address shows the kept choice: the page is opened again without it.
  await opened.page.goto(session.url, {waitUntil: "load"});
  return opened;
}

describe("the players' choice on the page", () => {
  let session;
  before(async () => { session = await launch(folder); });
  after(async () => { await session.close(); });

  it("is made with the keys in the form, shown in the address, kept over a reload, and the computer answers", async () => {
    const {page, problems} = await openAfresh(session);
    await awaitScreen(page, titleShown, "the title card");
    // From the canvas the Tab key reaches the Full screen button, then each player's seats, whose arrow keys
    // go from the person to the computer's easy, normal and hard.
    for (const key of ["Tab", "Tab", "Tab", "ArrowRight", "ArrowRight", "ArrowRight", "Tab", "ArrowRight"]) {
      await page.keyboard.press(key);
    }
    assert.deepEqual(await seatsInForm(page), ["person", "hard", "easy"]);
    assert.equal(await page.evaluate(() => location.search), "?computer=2,3&level=hard,easy");
    assert.deepEqual(await keptWords(page), {"ploven-options": "computer=2,3&level=hard,easy"});
    assert.equal(await page.evaluate(() => document.activeElement.name), "seat3", "the keys stay with the form");

    for (const visit of ["first", "reloaded"]) {
      await page.focus("#canvas");
      const board = await startMatch(page, (key) => tapKey(page, key));
      assert.ok(labelWidth(board, 2) < labelWidth(board, 1) && labelWidth(board, 3) === labelWidth(board, 2),
                `${visit}: the labels of players 2 and 3 name the computer`);
      await dropAndFollowTurns(page, (key) => tapKey(page, key), [1, 2, 3, 1]);
      if (visit === "first") {
        await page.reload({waitUntil: "load"});
        assert.deepEqual(await seatsInForm(page), ["person", "hard", "easy"], "the form after a reload");
        assert.equal(await page.evaluate(() => location.search), "?computer=2,3&level=hard,easy");
      }
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

  it("is read from the address before the kept one, and one that cannot be used is said and left", async () => {
    const {page, problems} = await openAfresh(session);
    await awaitScreen(page, titleShown, "the title card");
    await page.click("::-p-aria(Player 3: the computer, hard)");
    assert.deepEqual(await keptWords(page), {"ploven-options": "computer=3&level=hard"});

    // Three computers: the match plays itself, player 1's drop with it.
    await page.goto(session.url + "?computer=1,2,3&level=easy", {waitUntil: "load"});
    assert.deepEqual(await seatsInForm(page), ["easy", "easy", "easy"]);
    assert.deepEqual(await keptWords(page), {"ploven-options": "computer=3&level=hard"}, "the address is not kept");
    await awaitScreen(page, titleShown, "the title card");
    await tapKey(page, "Space");
    await tapKey(page, "Space");
    await awaitScreen(page, (f) => [...Array(10).keys()].some((c) => cellHolds(f, 9, c, 1)),
                      "player 1's block, dropped by the computer");

    await page.goto(session.url, {waitUntil: "load"});
    assert.deepEqual(await seatsInForm(page), ["person", "person", "hard"], "the kept choice without an address");
    assert.equal(await page.evaluate(() => location.search), "?computer=3&level=hard");

    for (const [address, told] of [["?computer=5", "option '--computer' names seat '5': the seats are 1, 2 and 3"],
                                   ["?level=hard", "option '--level' needs '--computer'"],
                                   ["?marks=yes", "option '--marks' takes no value"],
                                   ["?computer=%E0", "option '--computer' names seat '%E0'"]]) {
      await page.goto(session.url + address, {waitUntil: "load"});
      await awaitText(page, "#message", `The address's choice of players was not used: ${told}`);
      await awaitText(page, "#message", "Every seat is a person.");
      assert.deepEqual(await seatsInForm(page), ["person", "person", "person"], address);
      assert.equal(await page.evaluate(() => location.search), "", `${address}: the address keeps no choice`);
      await awaitScreen(page, titleShown, `${address}: the title card`);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

  it("draws the marks that the address asks for, and the check box takes them away at once, leaving the board as it was", async () => {
    const {page, problems} = await openAfresh(session);
    await page.goto(session.url + "?marks", {waitUntil: "load"});
    assert.equal(await page.$eval("#marks", (box) => box.checked), true);
    const marked = await dropOneBlockEach(page, (key) => tapKey(page, key));
    await page.click("#marks");
    const plain = await awaitScreen(page, (f) => !blockMarked(f, 9, 0, 1), "the board without the marks");
    assertMarkedAndPlain(marked, plain);
    assert.equal(await page.evaluate(() => location.search), "");
    assert.deepEqual(await keptWords(page), {}, "the choice of every default keeps nothing");
    assert.deepEqual(problems, []);
    await page.close();
  });

  it("takes seats chosen during a match at the next one", async () => {
    const {page, problems} = await openAfresh(session);
    await startMatch(page, (key) => tapKey(page, key));
    await tapKey(page, "Space");
    await awaitScreen(page, (f) => cellHolds(f, 9, 0, 1) && arrowAt(f, 0, 2), "player 1's drop");
    await page.click("::-p-aria(Player 2: the computer, normal)");
    await awaitText(page, "#players-note", "The new players take their seats at the next match.");
    assert.equal(await page.evaluate(() => document.activeElement.id), "canvas", "a click gives the keys back");
    // Player 2 is still a person's in this match.
    await tapKey(page, "Space");
    await awaitScreen(page, (f) => cellHolds(f, 8, 0, 2) && arrowAt(f, 0, 3), "player 2's drop by the person's key");
    await tapKey(page, "Escape");
    await tapKey(page, "Escape");
    await awaitScreen(page, titleShown, "the title after the match");
    await page.waitForFunction(() => document.getElementById("players-note").textContent === "");

    await startMatch(page, (key) => tapKey(page, key));
    await dropAndFollowTurns(page, (key) => tapKey(page, key), [1, 2, 3]);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
