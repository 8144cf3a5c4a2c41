// Serves the browser build (build-web/) on the loopback address only.
//   node web/serve.mjs DIR [PORT]     (PORT 0: any free port)
// Prints "serving http://127.0.0.1:PORT/" once it listens. Only the page's own files are
// served: plain names in DIR with the build's extensions, nothing below or above it.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

export function serve(dir, port = 0) {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname).slice(1) || 'index.html';
    const m = /^[A-Za-z0-9_-]+(\.[a-z]+)$/.exec(name);
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    if (!m || !types[m[1]]) {
      res.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(join(root, name));
      // Always the build just made: the page and its parts must match.
      res.writeHead(200, { 'Content-Type': types[m[1]], 'Cache-Control': 'no-store',
                           'Content-Length': body.length });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ok(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir = 'build-web', port = '8080'] = process.argv.slice(2);
  const server = await serve(dir, Number(port));
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
}
