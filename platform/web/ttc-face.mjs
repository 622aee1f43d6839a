// Writes one face of a TrueType collection (.ttc) as a plain font file: the browser's font checker refuses
// collections whose tables it finds misaligned, while a single face with its tables laid out anew loads. The
// tables are copied unchanged, each on a 4-byte boundary. `node ttc-face.mjs IN.ttc INDEX OUT.ttf`
import {readFileSync, writeFileSync} from 'node:fs';

const [input, indexText, output] = process.argv.slice(2);
const data = readFileSync(input);
const index = Number(indexText);
if (data.toString('latin1', 0, 4) !== 'ttcf') throw new Error(`${input} is not a font collection`);
const faces = data.readUInt32BE(8);
if (!(index >= 0 && index < faces)) throw new Error(`${input} has ${faces} faces, not a face ${index}`);
const start = data.readUInt32BE(12 + 4 * index);
const tables = data.readUInt16BE(start + 4);
const header = 12 + 16 * tables;
const records = [];
let size = header;
for (let t = 0; t < tables; ++t) {
  const at = start + 12 + 16 * t;
  const record = {tag: data.readUInt32BE(at), sum: data.readUInt32BE(at + 4), from: data.readUInt32BE(at + 8),
    length: data.readUInt32BE(at + 12)};
  record.to = size;
  size += (record.length + 3) & ~3;
  records.push(record);
}
const out = Buffer.alloc(size);
data.copy(out, 0, start, start + 12);
records.forEach((r, t) => {
  const at = 12 + 16 * t;
  out.writeUInt32BE(r.tag, at);
  out.writeUInt32BE(r.sum, at + 4);
  out.writeUInt32BE(r.to, at + 8);
  out.writeUInt32BE(r.length, at + 12);
  data.copy(out, r.to, r.from, r.from + r.length);
});
writeFileSync(output, out);
