// The page's service worker, registered by index_web.html: it keeps the page's files in one cache per release
// and serves them from there, so that after one visit the page starts and plays with no network. The build
// configures it with the release's version and the page's files.
"use strict";

// The scope keeps apart two copies of the page on one site, such as two uploads to one game host.
const cacheName = "ploven-@PROJECT_VERSION@ " + self.registration.scope;
const pageFiles = [@PLOVEN_PAGE_FILES_JS@];

// A release's worker takes over as soon as it holds all of its files: the page in use keeps running what it
// has loaded, and its next start gets the new release.
self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(pageFiles.map((name) => new Request(name, {cache: "reload"}))))
    .then(() => self.skipWaiting()));
});

// The caches of earlier releases of this copy go, so that nothing is served from them any more.
self.addEventListener("activate", (event) => {
  const earlier = (name) => name !== cacheName && name.startsWith("ploven-") &&
                            name.endsWith(" " + self.registration.scope);
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter(earlier).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's files by name, the page also by its folder's address; anything else from the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") {
    return;
  }
  const key = new URL(request.url).pathname.endsWith("/") ? "index.html" : request;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(key, {ignoreSearch: true}))
    .then((kept) => kept || fetch(request)));
});
