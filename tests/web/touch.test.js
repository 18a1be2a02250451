// End-to-end runs of the page on touch screens in headless Chromium, phone and tablet sized: the canvas fits
// the screen either way up, a whole match is played by tapping the four buttons only, two buttons hold two
// keys, a finger that leaves or is cancelled lets its key go, nothing scrolls or zooms under a finger, and the
// players' form chooses computer seats by taps; checked on the canvas's pixels. Run by scripts/test-web: node touch.test.js <build-web folder>
"use strict";
const assert = require("assert/strict");
const {describe, it, before, after} = require("node:test");
const {launch, openPage, animationFrames, captureCanvas, touchScreenOf, centreOf, tapButton} = require("./browser.js");
const {titleShown, instructionsShown, emptyBoardShown, arrowAt, awaitScreen, awaitText, playScriptedMatch,
       dropAndFollowTurns, startMatch} = require("./screens.js");

const folder = process.argv[2] || "build-web";

const touch = {isMobile: true, hasTouch: true};
const phoneUpright = {width: 390, height: 844, deviceScaleFactor: 3, ...touch};
const phoneOnItsSide = {width: 844, height: 390, deviceScaleFactor: 3, ...touch};
const tablet = {width: 820, height: 1180, deviceScaleFactor: 2, ...touch};
const buttonOf = {Space: "Drop", ArrowLeft: "Left", ArrowRight: "Right", Escape: "Back"};
const smallestButton = 48;

async function openOn(session, viewport) {
  const opened = await openPage(session, "", viewport);
  await awaitScreen(opened.page, titleShown, "the title card");
  return opened;
}

// Where the canvas (with its border) and the buttons lie, the size the canvas shows its picture at, and
// whether anything lies beyond the screen.
async function layoutOf(page) {
  return page.evaluate(() => {
    const box = (element) => element.getBoundingClientRect().toJSON();
    const canvas = document.getElementById("canvas");
    const style = getComputedStyle(canvas);
    return {
      screen: {width: innerWidth, height: innerHeight, scale: devicePixelRatio},
      page: {width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight},
      canvas: box(canvas),
      picture: {width: parseFloat(style.width), height: parseFloat(style.height)},
      buffer: {width: canvas.width, height: canvas.height},
      buttons: [...document.querySelectorAll("#pad button")].map((b) => ({name: b.textContent, ...box(b)})),
    };
  });
}

const inside = (b, s) => b.left >= 0 && b.top >= 0 && b.right <= s.width && b.bottom <= s.height;
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// The canvas as large as the screen lets it be beside the buttons: 4:3, within the screen with nothing to
// scroll to, across all but the page's margins of the screen one way, its drawing buffer the screen's own
// pixels; the four buttons on screen, clear of it and large enough for a thumb.
function assertFits(layout, what) {
  const {screen, canvas, picture, buffer} = layout;
  assert.ok(layout.page.width <= screen.width && layout.page.height <= screen.height, `${what}: nothing to scroll to`);
  assert.ok(inside(canvas, screen), `${what}: the canvas is on screen`);
  assert.equal(buffer.width * 3, buffer.height * 4, `${what}: the canvas is 4:3`);
  assert.equal(buffer.width, Math.round(picture.width * screen.scale), `${what}: a buffer pixel per screen pixel`);
  assert.equal(buffer.height, Math.round(picture.height * screen.scale), `${what}: a buffer pixel per screen pixel`);
  const margins = 24;
  assert.ok(canvas.width >= screen.width - margins || canvas.height >= screen.height - margins,
            `${what}: the canvas spans the screen one way (${canvas.width} x ${canvas.height})`);
  assert.deepEqual(layout.buttons.map((b) => b.name).sort(), ["Back", "Drop", "Left", "Right"]);
  for (const button of layout.buttons) {
    assert.ok(inside(button, screen) && !overlap(button, canvas), `${what}: ${button.name} on screen, clear of the game`);
    assert.ok(button.width >= smallestButton && button.height >= smallestButton, `${what}: ${button.name} fits a thumb`);
  }
}

describe("the page on touch screens", () => {
  let session;
  before(async () => { session = await launch(folder); });
  after(async () => { await session.close(); });

  it("fits the canvas to a phone either way up and to a tablet, and again when the phone turns", async () => {
    for (const [what, viewport] of [["a phone upright", phoneUpright], ["a phone on its side", phoneOnItsSide],
                                    ["a tablet", tablet]]) {
      const {page, problems} = await openOn(session, viewport);
      assertFits(await layoutOf(page), what);
      assert.deepEqual(problems, []);
      await page.close();
    }

    // Turned: the canvas is fitted anew, and the game draws over the whole of its new drawing buffer.
    const {page, problems} = await openOn(session, phoneUpright);
    const upright = await layoutOf(page);
    await page.setViewport(phoneOnItsSide);
    await page.waitForFunction((w) => document.getElementById("canvas").width !== w, {}, upright.buffer.width);
    assertFits(await layoutOf(page), "a phone turned on its side");
    await awaitScreen(page, titleShown, "the title card over the turned canvas");
    await page.setViewport(phoneUpright);
    await page.waitForFunction((w) => document.getElementById("canvas").width === w, {}, upright.buffer.width);
    await awaitScreen(page, titleShown, "the title card upright again");
    assert.deepEqual(problems, []);
    await page.close();
  });

  it("takes its buttons into full screen with the canvas, and returns to the title either way", async () => {
    const {page, problems} = await openOn(session, phoneUpright);
    const screen = await touchScreenOf(page);
    await tapButton(page, screen, "Drop");
    await awaitScreen(page, instructionsShown, "the instructions card");
    await tapButton(page, screen, "Full screen");
    await page.waitForFunction(() => document.fullscreenElement !== null && document.fullscreenElement.id === "game");
    await awaitScreen(page, titleShown, "the title after the toggle");
    assertFits(await layoutOf(page), "a phone in full screen");
    await tapButton(page, screen, "Drop");
    await awaitScreen(page, instructionsShown, "the instructions card in full screen");
    await page.evaluate(() => document.exitFullscreen());
    await awaitScreen(page, titleShown, "the title after full screen ends");
    assert.deepEqual(problems, []);
    await page.close();
  });

  it("plays a scripted match by tapping the four buttons only, and Back on the title ends the game", async () => {
    const {page, problems} = await openOn(session, phoneUpright);
    const screen = await touchScreenOf(page);
    assert.match(await page.$eval("#notes", (n) => n.innerText), /"Space" is Drop, and Escape is Back/);
    await playScriptedMatch(page, (key) => tapButton(page, screen, buttonOf[key]));
    await tapButton(page, screen, "Back");
    await awaitText(page, "#message", "The game has ended.");
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
    assert.deepEqual(problems, []);
    await page.close();
  });

  it("holds a key while a finger is on its button, two buttons as two keys, lets go when a finger lifts, leaves or is cancelled, and sees a tap quicker than a frame", async () => {
    const {page, problems} = await openOn(session, phoneUpright);
    const screen = await touchScreenOf(page);
    const [drop, left, right] = [await centreOf(page, "Drop"), await centreOf(page, "Left"), await centreOf(page, "Right")];
    const arrowOver = async (column) => awaitScreen(page, (f) => arrowAt(f, column, 1), `the arrow over column ${column}`);
    // Fingers lifted, and frames for the game to see every key up, as a new press needs.
    const liftAll = async () => {
      await screen.lift();
      await animationFrames(page, 3);
    };
    const stillOver = async (column, what) => {
      await animationFrames(page, 6);
      assert.ok(arrowAt(await captureCanvas(page), column, 1), what);
    };

    // Space acts on its release, on the title as on the keyboard.
    await screen.down(1, drop.x, drop.y);
    await animationFrames(page, 6);
    assert.ok(titleShown(await captureCanvas(page)), "a held Drop leaves the title up");
    await screen.lift();
    await awaitScreen(page, instructionsShown, "the instructions once Drop is lifted");
    await tapButton(page, screen, "Drop");
    await awaitScreen(page, (f) => emptyBoardShown(f) && arrowAt(f, 0, 1), "the empty board");

    // Two fingers hold two keys: with Left held, Right moves nothing; once Right's finger slides off, Left is
    // still held and holds the action back, so Right pressed anew moves nothing either.
    const offButton = (b) => b.y - b.height;
    await screen.down(1, left.x, left.y);
    await arrowOver(9);
    await screen.down(2, right.x, right.y);
    await stillOver(9, "Right while Left is held moves nothing");
    await screen.move(2, right.x, offButton(right));
    await screen.down(3, right.x, right.y);
    await stillOver(9, "Right again while Left is still held moves nothing");
    await liftAll();
    await tapButton(page, screen, "Right");
    await arrowOver(0);

    // A finger that slides off its button lets its key go while it stays down, so that another press acts.
    await screen.down(1, right.x, right.y);
    await arrowOver(1);
    await screen.move(1, right.x, offButton(right));
    await screen.down(2, left.x, left.y);
    await arrowOver(0);
    await liftAll();
    // A touch the screen cancels lets its key go too.
    await screen.down(1, left.x, left.y);
    await arrowOver(9);
    await screen.cancel();
    await animationFrames(page, 3);
    await tapButton(page, screen, "Right");
    await arrowOver(0);
    // A tap quicker than a frame counts all the same: down and up within one task of the page, which the
    // browser's touch input cannot make.
    await page.evaluate(() => {
      const button = [...document.querySelectorAll("#pad button")].find((b) => b.textContent === "Right");
      for (const type of ["pointerdown", "pointerup"]) {
        button.dispatchEvent(new PointerEvent(type, {pointerId: 99, pointerType: "touch", bubbles: true}));
      }
    });
    await arrowOver(1);
    assert.deepEqual(problems, []);
    await page.close();
  });

  it("chooses computer seats by taps in the form that its button opens, keeps them over a reload, and the computer answers a tapped drop", async () => {
    const {page, problems} = await openOn(session, phoneUpright);
    const screen = await touchScreenOf(page);
    const seats = () => page.evaluate(() => [1, 2, 3].map((p) => document.getElementById("players").elements["seat" + p].value));
    const formShown = () => page.$eval("#players", (f) => f.offsetParent !== null);
    assert.equal(await formShown(), false, "the form keeps out of the game's room until asked for");
    await tapButton(page, screen, "Players");
    assert.equal(await formShown(), true);
    await tapButton(page, screen, "Player 2: the computer, easy");
    await tapButton(page, screen, "Player 3: the computer, hard");
    assert.deepEqual(await seats(), ["person", "easy", "hard"]);
    assert.equal(await page.evaluate(() => location.search), "?computer=2,3&level=easy,hard");
    await tapButton(page, screen, "Players");
    assert.equal(await formShown(), false);
    assertFits(await layoutOf(page), "a phone with the form shut again");

    await page.reload({waitUntil: "load"});
    await awaitScreen(page, titleShown, "the title card after a reload");
    assert.deepEqual(await seats(), ["person", "easy", "hard"], "the form after a reload");
    const tap = (key) => tapButton(page, screen, buttonOf[key]);
    await startMatch(page, tap);
    await dropAndFollowTurns(page, tap, [1, 2, 3, 1]);
    await page.evaluate(() => localStorage.clear());
    assert.deepEqual(problems, []);
    await page.close();
  });

  it("neither scrolls nor zooms under pinches, double taps and swipes, on the canvas or beside it", async () => {
    const {page, problems} = await openOn(session, phoneUpright);
    const screen = await touchScreenOf(page);
    // A page long enough to scroll, so that a swipe that reached it would move it.
    await page.evaluate(() => { document.body.appendChild(document.createElement("div")).style.height = "3000px"; });
    const middleOf = (selector) => page.$eval(selector, (e) => {
      const r = e.getBoundingClientRect();
      return {x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2)};
    });
    const gesture = async (steps) => {
      for (const step of steps) {
        await step();
        await animationFrames(page, 1);
      }
    };
    for (const at of [await middleOf("#canvas"), await middleOf("#notes")]) {
      const apart = [...Array(10).keys()].map((i) => async () => {
        await screen.move(1, at.x - 10 * i, at.y - 10 * i);
        await screen.move(2, at.x + 20 + 10 * i, at.y + 20 + 10 * i);
      });
      await gesture([() => screen.down(1, at.x, at.y), () => screen.down(2, at.x + 20, at.y + 20), ...apart,
                     () => screen.lift()]);
      await gesture([() => screen.down(1, at.x, at.y), () => screen.lift(), () => screen.down(1, at.x, at.y),
                     () => screen.lift()]);
      const swipe = [...Array(10).keys()].map((i) => () => screen.move(1, at.x, at.y - 20 * i));
      await gesture([() => screen.down(1, at.x, at.y), ...swipe, () => screen.lift()]);
      await animationFrames(page, 3);
      assert.deepEqual(await page.evaluate(() => ({scroll: [scrollX, scrollY], scale: visualViewport.scale})),
                       {scroll: [0, 0], scale: 1});
    }
    assert.deepEqual(problems, []);
    await page.close();
  });
});
