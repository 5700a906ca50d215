// A static file server for the built page, on 127.0.0.1 only.
//   node web/serve.mjs <site dir> [port]     (port 8080 by default, 0 for any)
// Also used by the page test, through serveSite().
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Resolves with { server, url } once the server listens.
export function serveSite(siteDir, port = 0) {
  const root = resolve(siteDir);
  const server = createServer(async (request, reply) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
    if (!file.startsWith(root + '/') || (request.method !== 'GET' && request.method !== 'HEAD')) {
      reply.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      reply.writeHead(200, {
        'Content-Type': types[extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      reply.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      reply.writeHead(404).end();
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () =>
      done({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [siteDir, port = '8080'] = process.argv.slice(2);
  if (!siteDir) {
    console.error('usage: node serve.mjs <site dir> [port]');
    process.exit(2);
  }
  const { url } = await serveSite(siteDir, Number(port));
  console.log(`egascene: ${url}  (Ctrl-C ends)`);
}
