// Reads the page's zip for the tests and the benchmark: every entry by name, with its bytes.
"use strict";
const zlib = require("zlib");

// The entries of a zip by name, each with its bytes: its central directory read, each entry inflated.
function readZip(bytes) {
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const count = bytes.readUInt16LE(end + 10);
  let at = bytes.readUInt32LE(end + 16);
  const entries = new Map();
  for (let i = 0; i < count; ++i) {
    if (bytes.readUInt32LE(at) !== 0x02014b50) {
      throw new Error("not a zip's central directory");
    }
    const method = bytes.readUInt16LE(at + 10);
    const packed = bytes.readUInt32LE(at + 20);
    const size = bytes.readUInt32LE(at + 24);
    const nameLength = bytes.readUInt16LE(at + 28);
    const extraLength = bytes.readUInt16LE(at + 30);
    const commentLength = bytes.readUInt16LE(at + 32);
    const local = bytes.readUInt32LE(at + 42);
    const name = bytes.toString("utf8", at + 46, at + 46 + nameLength);
    const data = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const stored = bytes.subarray(data, data + packed);
    entries.set(name, method === 8 ? zlib.inflateRawSync(stored) : Buffer.from(stored));
    if (entries.get(name).length !== size) {
      throw new Error(`${name} does not unpack to its size`);
    }
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

module.exports = {readZip};
