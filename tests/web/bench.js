// Measures the page in headless Chromium and prints the figures: its weight (raw and gzip-compressed), the
// page's own files and with the files that its service worker keeps; start to first frame against two floors,
// a bare page that makes the same GL context and clears it, and one that makes it and draws one textured quad,
// on a first visit and on a visit that the worker serves; and a frame of a full board with a group blinking,
// in turns with the textured-quad page's frame, and against a bare clear in the same page. Not run by the
// tests: NODE_PATH=~/.cache/ploven-web/node/node_modules node tests/web/bench.js build-web
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const {launch} = require("./browser.js");
const {readZip} = require("./zip.js");

const folder = process.argv[2] || "build-web";
// What the start waits for.
const pageFiles = ["index.html", "ploven.js", "ploven.wasm"];
const starts = 15;
const frames = 300;
// The frames are timed in this many turns of the game's and the textured-quad page's; the first frame of a
// turn, which waits for its page to come to the front, is not counted.
const rounds = 30;

// The same context as the game's shell asks for, cleared once on the first animation frame.
const barePage = `<!doctype html><html><head><meta charset="utf-8"><link rel="icon" href="data:,"></head><body>
<canvas id="canvas" width="640" height="480" style="width:640px;height:480px"></canvas><script>
const gl = document.getElementById("canvas").getContext("webgl",
  {antialias: false, alpha: false, depth: true, stencil: false});
requestAnimationFrame(() => { gl.clearColor(1, 1, 1, 1); gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT); });
</script></body></html>`;

// The same context again; on the first animation frame, a minimal shader pair (a position attribute, one
// varying, texture2D of one sampler), one 512 x 512 RGBA texture uploaded, and one quad drawn with it over the
// cleared canvas. drawQuad draws the frame again, for the frames in turns with the game's.
const quadPage = `<!doctype html><html><head><meta charset="utf-8"><link rel="icon" href="data:,"></head><body>
<canvas id="canvas" width="640" height="480" style="width:640px;height:480px"></canvas><script>
const gl = document.getElementById("canvas").getContext("webgl",
  {antialias: false, alpha: false, depth: true, stencil: false});
function drawQuad() {
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
}
requestAnimationFrame(() => {
  const program = gl.createProgram();
  const attach = (type, source) => {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    gl.attachShader(program, shader);
  };
  attach(gl.VERTEX_SHADER, "attribute vec2 position; varying vec2 texel; " +
    "void main() { texel = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }");
  attach(gl.FRAGMENT_SHADER, "precision mediump float; uniform sampler2D image; varying vec2 texel; " +
    "void main() { gl_FragColor = texture2D(image, texel); }");
  gl.bindAttribLocation(program, 0, "position");
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  const texels = new Uint8Array(512 * 512 * 4).fill(160);
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 512, 512, 0, gl.RGBA, gl.UNSIGNED_BYTE, texels);
  gl.clearColor(1, 1, 1, 1);
  drawQuad();
});
</script></body></html>`;

// From the board's first frame, in turns from player 1 at column 0: ninety blocks in rows 1 to 9, with no
// group, then a drop that makes one of four. Space, Left and Right, each pressed for one frame and released
// for the next.
const fullBoard = "SSRSLSSSSSSLSSSSSSSSSLSLSSSRSSSSSSSSRRSRSRSLSSSSSSSRSSSSSSSSRSRSSSSSSSSLSSSSSSSSRSRSSSSSSSSSRSSSSSSSSRSSSSSSLS";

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

// A first visit, in a browser context of its own, with nothing cached; or, with `kept`, a visit that the
// service worker serves, in the default context where it was installed.
async function firstFrameMs(session, pageName, kept = false) {
  const context = kept ? null : await session.browser.createBrowserContext();
  const page = kept ? await session.browser.newPage() : await context.newPage();
  await page.evaluateOnNewDocument(markFirstFrame);
  await page.goto(session.url + pageName, {waitUntil: "load"});
  await page.waitForFunction(() => window.plovenFirstFrame !== undefined, {timeout: 30000});
  const ms = await page.evaluate(() => window.plovenFirstFrame);
  await page.close();
  if (context !== null) {
    await context.close();
  }
  return ms;
}

// Installed in the game's page: Space twice from the title, then `actions` ("S", "L", "R"), each pressed for
// one of the game's frames and released for the next, through the key table that the keyboard fills; a game
// frame is an animation frame that clears. The game's clock, which reads performance.now, then stands 300 ms
// after the last drop, in the group's second, shown phase of its blink, so that every timed frame draws the
// same full board. From there the page's animation frames run only while timeGameFrames times them.
function driveGame(actions) {
  const clock = performance.now.bind(performance);
  window.plovenClock = clock;
  let heldAt = null;
  performance.now = () => (heldAt === null ? clock() : heldAt);
  let cleared = false;
  const clear = WebGLRenderingContext.prototype.clear;
  WebGLRenderingContext.prototype.clear = function (...args) {
    cleared = true;
    return clear.apply(this, args);
  };
  const codes = {S: 32, L: 37, R: 39};
  const script = ["S", "S", ...actions];
  let step = 0;
  let timer = null;
  const waiting = [];
  window.plovenBoardReady = false;
  const request = window.requestAnimationFrame.bind(window);
  const run = (callback, time) => {
    const start = clock();
    const scripted = step < 2 * script.length && typeof Module !== "undefined" && Module.calledRun === true;
    if (scripted) {
      Module._plovenTouchKey(codes[script[step >> 1]], step % 2 === 0 ? 1 : 0);
    }
    cleared = false;
    callback(time);
    if (!cleared) {
      return;
    }
    if (scripted && ++step === 2 * script.length - 1) {
      heldAt = start + 300;
    } else if (scripted && step === 2 * script.length) {
      window.plovenBoardReady = true;
    }
    if (timer) {
      timer(start);
    }
  };
  window.requestAnimationFrame = (callback) => request((time) => {
    if (window.plovenBoardReady && timer === null) {
      waiting.push(callback);
    } else {
      run(callback, time);
    }
  });
  window.timeGameFrames = (count, gl) => new Promise((resolve) => {
    const pixel = new Uint8Array(4);
    const times = [];
    timer = (start) => {
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      times.push(clock() - start);
      if (times.length >= count) {
        timer = null;
        resolve(times);
      }
    };
    for (const callback of waiting.splice(0)) {
      request((time) => run(callback, time));
    }
  });
}

// Runs in the textured-quad page: `count` of its frames, each followed by a one-pixel read.
function timeQuadFrames(count) {
  const pixel = new Uint8Array(4);
  return new Promise((resolve) => {
    const times = [];
    const frame = () => {
      const start = performance.now();
      drawQuad();
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      times.push(performance.now() - start);
      if (times.length < count) requestAnimationFrame(frame); else resolve(times);
    };
    requestAnimationFrame(frame);
  });
}

// Runs in the game's page once its frames are timed: `count` bare clears, each followed by a one-pixel read,
// with the game's frames stopped for good; timed by the clock that the game's no longer reads.
function timeClears(count) {
  const clock = window.plovenClock;
  const gl = Module.ctx;
  const pixel = new Uint8Array(4);
  Module.pauseMainLoop();
  // The page's animation frames are held no more.
  window.plovenBoardReady = false;
  return new Promise((resolve) => {
    const times = [];
    const clear = () => {
      const start = clock();
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      times.push(clock() - start);
      if (times.length < count) requestAnimationFrame(clear); else resolve(times);
    };
    requestAnimationFrame(clear);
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
  fs.writeFileSync(path.join(served, "quad.html"), quadPage);
  const session = await launch(served);
  try {
    for (const kept of [false, true]) {
      const game = [], bare = [], quad = [];
      if (kept) {
        const page = await session.browser.newPage();
        await page.goto(session.url, {waitUntil: "load"});
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 90000});
        await page.close();
      }
      for (let i = 0; i < starts; ++i) {
        game.push(await firstFrameMs(session, "", kept));
        bare.push(await firstFrameMs(session, "bare.html"));
        quad.push(await firstFrameMs(session, "quad.html"));
      }
      const [g, b, q] = [median(game), median(bare), median(quad)];
      console.log(`start to first frame, ${kept ? "served by the service worker" : "first visit"}: ` +
                  `game ${g.toFixed(1)} ms, bare page ${b.toFixed(1)} ms, textured-quad page ${q.toFixed(1)} ms; ` +
                  `game against bare ${(g / b).toFixed(2)}, against textured quad ${(g / q).toFixed(2)}, ` +
                  `textured quad against bare ${(q / b).toFixed(2)} (medians of ${starts}, in turns)`);
    }

    const page = await session.browser.newPage();
    await page.setViewport({width: 1000, height: 700});
    await page.evaluateOnNewDocument(driveGame, fullBoard.split(""));
    await page.goto(session.url, {waitUntil: "load"});
    await page.waitForFunction(() => window.plovenBoardReady === true, {polling: 100, timeout: 60000});
    const floor = await session.browser.newPage();
    await floor.setViewport({width: 1000, height: 700});
    await floor.goto(session.url + "quad.html", {waitUntil: "load"});
    const board = [], quad = [];
    for (let round = 0; round < rounds; ++round) {
      await page.bringToFront();
      board.push(...(await page.evaluate((n) => timeGameFrames(n, Module.ctx), frames / rounds + 1)).slice(1));
      await floor.bringToFront();
      quad.push(...(await floor.evaluate(timeQuadFrames, frames / rounds + 1)).slice(1));
    }
    await page.bringToFront();
    const clear = await page.evaluate(timeClears, frames);
    const [b, q, c] = [median(board), median(quad), median(clear)];
    console.log(`a frame of the full board with a group blinking: ${b.toFixed(3)} ms, the textured-quad page's ` +
                `${q.toFixed(3)} ms in turns with it, ratio ${(b / q).toFixed(2)}; a bare clear after it ` +
                `${c.toFixed(3)} ms, ratio ${(b / c).toFixed(2)} (medians of ${frames})`);
    await floor.close();
    await page.close();
  } finally {
    await session.close();
    fs.rmSync(served, {recursive: true, force: true});
  }
})().catch((error) => {
  console.error(`Error: ${error.message}`);
  process.exit(1);
});
