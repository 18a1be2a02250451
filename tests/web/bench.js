// Measures the page in headless Chromium and prints the figures: its weight (raw and gzip-compressed), the
// page's own files and with the files that its service worker keeps; start to first frame against a bare
// page that makes the same GL context and clears it, on a first visit and on a visit that the worker serves;
// and a frame's update and drawing against a bare clear in the same page. Not run by the tests:
// NODE_PATH=~/.cache/ploven-web/node/node_modules node tests/web/bench.js build-web
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const {launch, tapKey} = require("./browser.js");
const {readZip} = require("./zip.js");

const folder = process.argv[2] || "build-web";
// What the start waits for.
const pageFiles = ["index.html", "ploven.js", "ploven.wasm"];
const starts = 15;
const frames = 300;

// The same context as the game's shell asks for, cleared once on the first animation frame.
const barePage = `<!doctype html><html><head><meta charset="utf-8"><link rel="icon" href="data:,"></head><body>
<canvas id="canvas" width="640" height="480" style="width:640px;height:480px"></canvas><script>
const gl = document.getElementById("canvas").getContext("webgl",
  {antialias: false, alpha: false, depth: true, stencil: false});
requestAnimationFrame(() => { gl.clearColor(1, 1, 1, 1); gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT); });
</script></body></html>`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// Ends of the page's first animation frame that draws (a clear or a draw call in the canvas's GL context), in
// ms from navigation start; a pixel read waits for the drawing. Callbacks that draw nothing (the page's own)
// do not count.
function markFirstFrame() {
  let drawn = false;
  const gl = WebGLRenderingContext.prototype;
  for (const name of ["clear", "drawArrays", "drawElements"]) {
    const call = gl[name];
    gl[name] = function (...args) {
      drawn = true;
      return call.apply(this, args);
    };
  }
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    drawn = false;
    callback(time);
    if (drawn && window.plovenFirstFrame === undefined) {
      const canvas = document.getElementById("canvas");
      const context = canvas.getContext("webgl");
      context.readPixels(0, 0, 1, 1, context.RGBA, context.UNSIGNED_BYTE, new Uint8Array(4));
      window.plovenFirstFrame = performance.now();
    }
  });
}

// A first visit unless `kept`, when the page comes from its service worker.
async function firstFrameMs(session, pageName, kept = false) {
  const page = await session.browser.newPage();
  await page.setBypassServiceWorker(!kept);
  await page.evaluateOnNewDocument(markFirstFrame);
  await page.goto(session.url + pageName, {waitUntil: "load"});
  await page.waitForFunction(() => window.plovenFirstFrame !== undefined, {timeout: 30000});
  const ms = await page.evaluate(() => window.plovenFirstFrame);
  await page.close();
  return ms;
}

// Runs in the page: times `count` animation-frame callbacks, each followed by a one-pixel read so that the
// drawing is done; with `bare`, the game's frames are paused and each callback only clears.
function timeFrames(count, bare) {
  const gl = Module.ctx;
  const pixel = new Uint8Array(4);
  return new Promise((resolve) => {
    const times = [];
    if (bare) {
      Module.pauseMainLoop();
      const clear = () => {
        const start = performance.now();
        gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        times.push(performance.now() - start);
        if (times.length < count) requestAnimationFrame(clear); else resolve(times);
      };
      requestAnimationFrame(clear);
      return;
    }
    window.plovenFrameTimer = (start) => {
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      times.push(performance.now() - start);
      if (times.length >= count) {
        window.plovenFrameTimer = null;
        resolve(times);
      }
    };
  });
}

function timeEachFrame() {
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    const start = performance.now();
    callback(time);
    if (window.plovenFrameTimer) window.plovenFrameTimer(start);
  });
}

const gzipped = (bytes) => zlib.gzipSync(bytes, {level: 9}).length;

(async () => {
  const zips = fs.readdirSync(folder).filter((name) => /^ploven-.+-web\.zip$/.test(name));
  if (zips.length !== 1) {
    throw new Error(`no single ploven-<version>-web.zip in ${folder}`);
  }
  const files = readZip(fs.readFileSync(path.join(folder, zips[0])));
  let raw = 0, compressed = 0, allCompressed = 0;
  for (const [name, bytes] of files) {
    allCompressed += gzipped(bytes);
    if (pageFiles.includes(name)) {
      raw += bytes.length;
      compressed += gzipped(bytes);
    }
  }
  console.log(`page weight: ${raw} bytes, ${compressed} gzip-compressed (${pageFiles.join(", ")}); ` +
              `${allCompressed} with what the service worker keeps`);

  const served = fs.mkdtempSync(path.join(os.tmpdir(), "ploven-bench-"));
  for (const [name, bytes] of files) {
    fs.mkdirSync(path.dirname(path.join(served, name)), {recursive: true});
    fs.writeFileSync(path.join(served, name), bytes);
  }
  fs.writeFileSync(path.join(served, "bare.html"), barePage);
  const session = await launch(served);
  try {
    for (const kept of [false, true]) {
      const game = [], bare = [];
      if (kept) {
        const page = await session.browser.newPage();
        await page.goto(session.url, {waitUntil: "load"});
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 90000});
        await page.close();
      }
      for (let i = 0; i < starts; ++i) {
        game.push(await firstFrameMs(session, "", kept));
        bare.push(await firstFrameMs(session, "bare.html"));
      }
      console.log(`start to first frame, ${kept ? "served by the service worker" : "first visit"}: ` +
                  `game ${median(game).toFixed(1)} ms, bare page ${median(bare).toFixed(1)} ms, ` +
                  `ratio ${(median(game) / median(bare)).toFixed(2)} (medians of ${starts})`);
    }

    const page = await session.browser.newPage();
    await page.setViewport({width: 1000, height: 700});
    await page.evaluateOnNewDocument(timeEachFrame);
    await page.goto(session.url, {waitUntil: "load"});
    await page.waitForFunction(() => Module.calledRun === true);
    await tapKey(page, "Space");
    await tapKey(page, "Space");
    const board = await page.evaluate(timeFrames, frames, false);
    const clear = await page.evaluate(timeFrames, frames, true);
    console.log(`a frame on the board: ${median(board).toFixed(3)} ms, a bare clear ${median(clear).toFixed(3)} ms, ` +
                `ratio ${(median(board) / median(clear)).toFixed(2)} (medians of ${frames})`);
    await page.close();
  } finally {
    await session.close();
    fs.rmSync(served, {recursive: true, force: true});
  }
})().catch((error) => {
  console.error(`Error: ${error.message}`);
  process.exit(1);
});
