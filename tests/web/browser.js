// Shared by the browser tests and the page benchmark: serves the built page, starts Debian's Chromium
// headless with a profile of its own, opens pages, reads the canvas back as pixels and sends held keys and
// touches.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");
const {start} = require("./serve.js");

const chromium = "/usr/bin/chromium";
const screenWidth = 640;
const screenHeight = 480;
const pageViewport = {width: 1000, height: 700, deviceScaleFactor: 1};
// The size of the game's screen, so that the canvas in full screen shows its pixels unscaled.
const fullScreenViewport = {width: screenWidth, height: screenHeight, deviceScaleFactor: 1};

async function launch(folder, extraArgs = []) {
  const server = await start(folder);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ploven-chromium-"));
  const args = [
    "--headless", "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--disable-quic",
    // SwiftShader through ANGLE, the one GL that this Chromium's GPU process starts with. Asked for the old
    // way (--use-gl=swiftshader), the GPU process fails to start three times before it falls back to it,
    // and a page whose WebGL context is made meanwhile may get one that is lost for good.
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    // Frames keep coming while nothing is shown, and a slow machine does not see the page as hung.
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
    `--user-data-dir=${profile}`, ...extraArgs,
  ];
  if (process.getuid && process.getuid() === 0) {
    args.push("--no-sandbox");
  }
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args,
                                          userDataDir: profile, protocolTimeout: 120000});
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser, server, url, profile,
    // The network taken away: the server stops and drops the connections that the browser keeps open.
    async stopServing() {
      const stopped = new Promise((resolve) => server.close(resolve));
      server.closeAllConnections();
      await stopped;
    },
    async close() {
      await browser.close().catch(() => {});
      await new Promise((resolve) => server.close(resolve));
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// A page whose console errors, page errors and failed requests are collected in `problems`; `script` (with
// its arguments `args`), if given, is installed in the page before the game, after the frame probe.
async function openPage(session, pathName = "", viewport = pageViewport, script = null, ...args) {
  const page = await session.browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  page.on("console", (m) => { if (m.type() === "error") problems.push(`console: ${m.text()}`); });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("requestfailed", (r) => problems.push(`request failed: ${r.url()}`));
  page.on("response", (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
  await page.evaluateOnNewDocument(watchFrames);
  if (script !== null) {
    await page.evaluateOnNewDocument(script, ...args);
  }
  await page.goto(session.url + pathName, {waitUntil: "load"});
  return {page, problems};
}

// Installed in the page before the game: after each animation frame, the function set as
// window.plovenFrameProbe (if any) runs while the drawing buffer still holds the frame just drawn.
function watchFrames() {
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    callback(time);
    if (window.plovenFrameProbe) {
      window.plovenFrameProbe();
    }
  });
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Chromium's screenshots: 8-bit RGB or RGBA, not interlaced.
function decodePng(buffer) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("latin1", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) {
        throw new Error("unexpected PNG format");
      }
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      const add = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      line.copy(pixels, (y * width + x) * 3, x * channels, x * channels + 3);
    }
    previous = line;
  }
  return {width, height, pixels};
}

// The canvas as the page shows it, in the game's screen space: x rightwards, y upwards from the bottom. A
// canvas larger than the screen space is read through each game pixel's share of its pixels, those whose
// centres fall inside it, as GL fills a rectangle: the pixel of the share farthest from white stands for it,
// so that a line one device pixel wide is seen in the game pixel it lies in. The canvas's border is not read.
async function captureCanvas(page) {
  const box = await page.$eval("#canvas", (c) => {
    const r = c.getBoundingClientRect();
    const style = getComputedStyle(c);
    const [left, top, right, bottom] = ["Left", "Top", "Right", "Bottom"].map(
      (side) => parseFloat(style[`border${side}Width`]));
    return {x: r.left + left, y: r.top + top, width: r.width - left - right, height: r.height - top - bottom};
  });
  const png = await page.screenshot({type: "png", clip: box, captureBeyondViewport: false});
  const image = decodePng(Buffer.from(png));
  if (image.width < screenWidth || image.height < screenHeight) {
    throw Object.assign(new Error(`canvas shows ${image.width} x ${image.height}`), {undersized: true});
  }
  const share = (cell, size, screen) => {
    const first = Math.ceil(cell * size / screen - 0.5);
    return [first, Math.max(first + 1, Math.ceil((cell + 1) * size / screen - 0.5))];
  };
  return {
    at(x, y) {
      const [left, right] = share(x, image.width, screenWidth);
      const [top, bottom] = share(screenHeight - 1 - y, image.height, screenHeight);
      let chosen = null;
      for (let row = top; row < bottom; ++row) {
        for (let column = left; column < right; ++column) {
          const i = (row * image.width + column) * 3;
          const p = {r: image.pixels[i], g: image.pixels[i + 1], b: image.pixels[i + 2]};
          if (chosen === null || p.r + p.g + p.b < chosen.r + chosen.g + chosen.b) {
            chosen = p;
          }
        }
      }
      return chosen;
    },
  };
}

// Resolves after the page has run `count` animation frames, so that a game frame has seen the keys.
function animationFrames(page, count = 2) {
  return page.evaluate((n) => new Promise((resolve) => {
    const step = () => (--n <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
}

// A key held down across game frames and released across more, so that no frame sees both at once.
async function tapKey(page, key) {
  await page.keyboard.down(key);
  await animationFrames(page, 3);
  await page.keyboard.up(key);
  await animationFrames(page, 3);
}

// Fingers on a touch screen, through the browser's own touch input: each finger by its number, put down and
// moved, then all lifted or all cancelled at once (the browser's input lifts no finger alone).
async function touchScreenOf(page) {
  const session = await page.target().createCDPSession();
  const fingers = new Map();
  const send = (type) => session.send("Input.dispatchTouchEvent", {type, touchPoints: [...fingers.values()]});
  return {
    async down(id, x, y) {
      fingers.set(id, {id, x, y});
      await send("touchStart");
    },
    async move(id, x, y) {
      fingers.set(id, {id, x, y});
      await send("touchMove");
    },
    async lift() {
      fingers.clear();
      await send("touchEnd");
    },
    async cancel() {
      fingers.clear();
      await send("touchCancel");
    },
  };
}

// The middle of the element whose accessible name is `name`, in CSS pixels of the page.
async function centreOf(page, name) {
  const element = await page.$(`::-p-aria(${name})`);
  if (element === null) {
    throw new Error(`nothing on the page is named ${name}`);
  }
  const box = await element.boundingBox();
  return {x: box.x + box.width / 2, y: box.y + box.height / 2, width: box.width, height: box.height};
}

// A finger on the named button across game frames and lifted across more, as tapKey does with a key.
async function tapButton(page, screen, name) {
  const {x, y} = await centreOf(page, name);
  await screen.down(1, x, y);
  await animationFrames(page, 3);
  await screen.lift();
  await animationFrames(page, 3);
}

module.exports = {pageViewport, fullScreenViewport, launch, openPage, captureCanvas, animationFrames, tapKey,
                  touchScreenOf, centreOf, tapButton, screenWidth, screenHeight};
