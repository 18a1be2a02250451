// The page as something to install and upload, in headless Chromium: its manifest parses and names icons
// that exist at their stated sizes, after one visit it plays with no network from its service worker's one
// cache, keeping nothing but the players' choice under its one key, a new release replaces the old files and
// the page says so, and the zip holds exactly the page's files and plays from a folder of a web site. Run by scripts/test-web: node install.test.js <build-web folder>
"use strict";
const assert = require("assert/strict");
const fs = require("fs");
const os = require("os");
const path = require("path");
const {describe, it} = require("node:test");
const {launch, openPage, tapKey} = require("./browser.js");
const {readZip} = require("./zip.js");
const {startMatch, awaitText, storageUsed, localKeys} = require("./screens.js");

const folder = process.argv[2] || "build-web";
const workerTimeoutMs = 90000;
const zips = fs.readdirSync(folder).filter((name) => /^ploven-.+-web\.zip$/.test(name));
const version = zips.length === 1 ? zips[0].replace(/^ploven-(.+)-web\.zip$/, "$1") : null;
const pageFiles = ["font-licence.txt", "icons/ploven-192.png", "icons/ploven-512.png",
                   "icons/ploven-maskable-512.png", "index.html", "manifest.webmanifest", "ploven.js", "ploven.wasm",
                   "service-worker.js"];

function pngSize(bytes) {
  assert.equal(bytes.toString("latin1", 1, 4), "PNG");
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

// A copy of the page's files in a folder of its own, which a test may change as a new release would.
function copyOfPage(into) {
  for (const name of pageFiles) {
    fs.mkdirSync(path.dirname(path.join(into, name)), {recursive: true});
    fs.copyFileSync(path.join(folder, name), path.join(into, name));
  }
}

// The page once its service worker has every file kept and serves the page.
async function openKept(session, pathName = "") {
  const opened = await openPage(session, pathName);
  await opened.page.evaluate(() => navigator.serviceWorker.ready);
  await opened.page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return opened;
}

// The service worker's caches, each with the names of the files it holds, relative to the page.
function cachesOf(page) {
  return page.evaluate(async () => {
    const held = {};
    for (const name of await caches.keys()) {
      const requests = await (await caches.open(name)).keys();
      held[name] = requests.map((r) => r.url.slice(new URL(".", location.href).href.length)).sort();
    }
    return held;
  });
}

async function withSession(served, run) {
  const session = await launch(served);
  try {
    await run(session);
  } finally {
    await session.close();
  }
}

describe("the page installed and uploaded", () => {
  it("has a manifest that parses, names icons at their stated sizes, and makes the page installable", async () => {
    await withSession(folder, async (session) => {
      const {page, problems} = await openKept(session);
      const cdp = await page.target().createCDPSession();
      const {errors, data} = await cdp.send("Page.getAppManifest");
      assert.deepEqual(errors, []);
      const manifest = JSON.parse(data);
      assert.equal(manifest.name, "Ploven");
      assert.equal(manifest.short_name, "Ploven");
      assert.ok(["standalone", "fullscreen"].includes(manifest.display));
      assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
      assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
      const sizes = [];
      for (const icon of manifest.icons) {
        const bytes = await page.evaluate(async (src) => [...new Uint8Array(await (await fetch(src)).arrayBuffer())],
                                          icon.src);
        assert.equal(pngSize(Buffer.from(bytes)), icon.sizes, `${icon.src} is ${icon.sizes}`);
        assert.equal(icon.type, "image/png");
        sizes.push(`${icon.sizes} ${icon.purpose}`);
      }
      for (const wanted of ["192x192 any", "512x512 any", "512x512 maskable"]) {
        assert.ok(sizes.includes(wanted), `an icon ${wanted}`);
      }
      assert.deepEqual((await cdp.send("Page.getInstallabilityErrors")).installabilityErrors, []);
      assert.deepEqual(problems, []);
    });
  });

  it("plays with no network after one visit, from one cache of the page's files and no other storage than the players' choice", async () => {
    await withSession(folder, async (session) => {
      const {page, problems} = await openKept(session);
      const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
      const kept = pageFiles.filter((name) => name !== "service-worker.js");
      assert.deepEqual(await cachesOf(page), {[`ploven-${version} ${scope}`]: kept});
      assert.deepEqual(await storageUsed(page), {local: 0, session: 0, cookies: "", databases: 0},
                       "nothing kept before a choice");
      await page.click("::-p-aria(Player 3: the computer, hard)");

      await page.setOfflineMode(true);
      await session.stopServing();
      const responses = [];
      page.on("response", (r) => responses.push([r.url(), r.fromServiceWorker()]));
      // Reloaded from an address without the choice, which the page then reads from its storage.
      await page.goto(session.url, {waitUntil: "load"});
      await startMatch(page, (key) => tapKey(page, key));
      assert.ok(responses.length >= 3 && responses.every(([, fromWorker]) => fromWorker), "every file from the worker");
      assert.equal(await page.evaluate(() => document.getElementById("players").elements.seat3.value), "hard");
      assert.deepEqual(await storageUsed(page), {local: 1, session: 0, cookies: "", databases: 0});
      assert.deepEqual(await localKeys(page), ["ploven-options"], "the one key of the players' choice");
      assert.deepEqual(problems, []);
      assert.equal(await page.evaluate(() => fetch("not-kept.txt").then(() => "fetched", () => "offline")), "offline");
    });
  });

  it("replaces an old release's files with a new release's, and says when the new one is ready", async () => {
    const served = fs.mkdtempSync(path.join(os.tmpdir(), "ploven-release-"));
    try {
      copyOfPage(served);
      await withSession(served, async (session) => {
        const first = await openKept(session);
        const scope = await first.page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
        assert.deepEqual(first.problems, []);
        await first.page.close();
        const next = `${version}.1`;
        for (const name of ["index.html", "service-worker.js"]) {
          const file = path.join(served, name);
          fs.writeFileSync(file, fs.readFileSync(file, "utf8").replaceAll(version, next));
        }

        // The next visit starts the old release from its cache while the new release's worker takes over, which
        // the browser schedules at its own pace: seconds at times.
        const {page, problems} = await openPage(session);
        await awaitText(page, "#notes", `Ploven ${version}.`);
        await awaitText(page, "#message", "A new version of Ploven is ready.", workerTimeoutMs);
        await Promise.all([page.waitForNavigation({waitUntil: "load"}), page.click("#update")]);
        await awaitText(page, "#notes", `Ploven ${next}.`);
        assert.deepEqual(Object.keys(await cachesOf(page)), [`ploven-${next} ${scope}`]);
        await startMatch(page, (key) => tapKey(page, key));
        assert.deepEqual(problems, []);
      });
    } finally {
      fs.rmSync(served, {recursive: true, force: true});
    }
  });

  it("says so when a file of the game cannot be fetched, and offers to start again", async () => {
    for (const [missing, told] of [["ploven.js", "ploven.js could not be fetched"], ["ploven.wasm", "ploven.wasm: HTTP 404"]]) {
      const served = fs.mkdtempSync(path.join(os.tmpdir(), "ploven-broken-"));
      try {
        copyOfPage(served);
        fs.rmSync(path.join(served, missing));
        await withSession(served, async (session) => {
          const {page, problems} = await openPage(session);
          await awaitText(page, "#message", `Error: the game could not be loaded (${told}).`);
          assert.ok(await page.$eval("#message", (m) => m.classList.contains("error")), missing);
          assert.ok(await page.$eval("#restart", (b) => b.offsetParent !== null), `${missing}: the page offers to start again`);
          assert.ok(problems.length > 0 && problems.every((p) => p.includes("404") || p.includes(missing)),
                    `${missing}: only its own failure: ${problems}`);
        });
      } finally {
        fs.rmSync(served, {recursive: true, force: true});
      }
    }
  });

  it("zips exactly the page's files with index.html at the root, and the unzipped page plays from a site's folder", async () => {
    assert.ok(version !== null, "one ploven-<version>-web.zip in the build folder");
    const entries = readZip(fs.readFileSync(path.join(folder, zips[0])));
    assert.deepEqual([...entries.keys()].sort(), pageFiles);
    const site = fs.mkdtempSync(path.join(os.tmpdir(), "ploven-site-"));
    try {
      for (const [name, bytes] of entries) {
        assert.deepEqual(bytes, fs.readFileSync(path.join(folder, name)), `${name} as built`);
        const file = path.join(site, "games", "ploven", name);
        fs.mkdirSync(path.dirname(file), {recursive: true});
        fs.writeFileSync(file, bytes);
      }
      await withSession(site, async (session) => {
        const {page, problems} = await openKept(session, "games/ploven/");
        assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.ready).scope),
                     `${session.url}games/ploven/`);
        await startMatch(page, (key) => tapKey(page, key));
        assert.deepEqual(problems, []);
      });
    } finally {
      fs.rmSync(site, {recursive: true, force: true});
    }
  });
});
