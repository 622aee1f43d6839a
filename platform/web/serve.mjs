// Serves a folder (build/web by default) over HTTP, compressed as a web server would send it, and prints the
// addresses to open. `node platform/web/serve.mjs [--dir DIR] [--host HOST] [--port PORT]`; a port of 0 takes
// any free one. Used by `make play-web` and by the browser test, which imports startServer.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {networkInterfaces} from 'node:os';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};

export function startServer({dir, host = '127.0.0.1', port = 0}) {
  const root = resolve(dir);
  const cache = new Map();
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://page').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    let body;
    try {
      body = await readFile(file);
    } catch {
      response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
      return;
    }
    const headers = {'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache'};
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      const key = file + ':' + body.length;
      if (!cache.has(key)) cache.set(key, gzipSync(body));
      body = cache.get(key);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => done(server));
  });
}

function lanAddresses() {
  return Object.values(networkInterfaces()).flat()
    .filter((a) => a && a.family === 'IPv4' && !a.internal).map((a) => a.address);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const at = args.indexOf(name);
    return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
  };
  const dir = option('--dir', 'build/web');
  const host = option('--host', '0.0.0.0');
  const port = Number(option('--port', '8080'));
  startServer({dir, host, port}).then((server) => {
    const actual = server.address().port;
    console.log(`Breakstack is served from ${dir}. Open http://localhost:${actual}/ in a browser on this machine.`);
    if (host === '0.0.0.0') {
      for (const address of lanAddresses()) console.log(`On a phone on the same network: http://${address}:${actual}/`);
    }
    console.log('Ctrl+C stops the server.');
  }, (error) => {
    console.error(`The server cannot start on ${host}:${port}: ${error.message}`);
    process.exit(1);
  });
}
