// Serves a folder on 127.0.0.1 (a secure context, where service workers run) at a free port and prints its
// address; scripts/web --serve and the browser tests start it. Usage: node serve.js <folder>
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

// The module as application/wasm, without which a browser cannot compile it while it downloads.
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".txt": "text/plain; charset=utf-8",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
};

function start(folder, port = 0) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    // A folder's address is its page, as on any web server, so that the page can be served from a folder.
    const file = path.join(root, name.endsWith("/") ? name + "index.html" : name);
    if (!file.startsWith(root + path.sep) || !types[path.extname(file)]) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {"Content-Type": types[path.extname(file)], "Cache-Control": "no-store"});
      response.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

module.exports = {start};

if (require.main === module) {
  if (process.argv.length !== 3) {
    console.error("usage: node serve.js <folder>");
    process.exit(2);
  }
  start(process.argv[2]).then((server) => {
    console.log(`Serving on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  }, (error) => {
    console.error(`Error: cannot serve: ${error.message}`);
    process.exit(1);
  });
}
