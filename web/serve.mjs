// A static file server for the built page, on 127.0.0.1 only.
//   node web/serve.mjs [port] [site dir]     (what tools/serve-web runs)
// Also used by the page test, through serveSite().
//
// Any page the user visits can make the browser send requests here, so every
// request is answered and none can end the server: a malformed path gets 400,
// a Host other than this server's own 421 (a foreign name that resolves to
// 127.0.0.1 must not read the page: DNS rebinding), a path outside the site
// 404. Only regular files whose real path lies inside the site are served: a
// link that leads out of it, a FIFO or a device is 404, and none is waited
// on, so that other requests are answered meanwhile.
import { constants, existsSync, realpathSync } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import { STATUS_CODES, createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

const answer = (reply, code, headers = {}, note = '') => {
  const body = `${code} ${STATUS_CODES[code]}${note}\n`;
  reply.writeHead(code, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(body), ...headers });
  reply.end(body);
};

// The decoded path of a request target in origin form (what browsers send);
// null for anything else, or for a broken percent escape.
const pathOf = (target) => {
  if (!target.startsWith('/')) return null;
  try {
    return decodeURIComponent(target.split(/[?#]/, 1)[0]);
  } catch {
    return null;
  }
};

// The names this server answers to once it listens on `port`.
const ownHosts = (port) => {
  const names = ['127.0.0.1', 'localhost'];
  const hosts = names.map((name) => `${name}:${port}`);
  return new Set(port === 80 ? [...hosts, ...names] : hosts);
};

// The bytes of `file` when it is a regular file whose real path lies inside
// `root` (itself a real path); null otherwise. Opened without waiting (a
// FIFO's opening would wait for a writer) and never through a link, then
// checked for what it is before anything is read.
const readInside = async (file, root) => {
  let handle;
  try {
    const real = await realpath(file);
    if (!real.startsWith(root + sep)) return null;
    handle = await open(real, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOFOLLOW | constants.O_NOCTTY);
    if (!(await handle.stat()).isFile()) return null;
    return await handle.readFile();
  } catch {
    return null;
  } finally {
    await handle?.close();
  }
};

const serveFile = async (request, reply, root, hosts) => {
  const host = request.headers.host;
  if (host === undefined) return answer(reply, 400);
  if (!hosts.has(host.toLowerCase())) {
    return answer(reply, 421, {}, `: this server answers only to ${[...hosts].join(' and ')}`);
  }
  if (request.method !== 'GET' && request.method !== 'HEAD') return answer(reply, 405, { Allow: 'GET, HEAD' });
  const path = pathOf(request.url);
  if (path === null) return answer(reply, 400);
  const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
  if (path.includes('\0') || !file.startsWith(root + sep)) return answer(reply, 404);
  const body = await readInside(file, root);
  if (body === null) return answer(reply, 404);
  reply.writeHead(200, {
    'Content-Type': types[extname(file)] ?? 'application/octet-stream',
    'Content-Length': body.length,
    'Cache-Control': 'no-store',
    'X-Content-Type-Options': 'nosniff',
  });
  reply.end(request.method === 'HEAD' ? undefined : body);
};

// Resolves with { server, url } once the server listens; rejects with the
// listen error (such as EADDRINUSE).
export function serveSite(siteDir, port = 0) {
  const root = realpathSync(resolve(siteDir));
  let hosts = new Set();
  const server = createServer((request, reply) => {
    serveFile(request, reply, root, hosts).catch(() => {
      if (!reply.headersSent) answer(reply, 500);
      else reply.destroy();
    });
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', fail);
      hosts = ownHosts(server.address().port);
      done({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

const usage = 'usage: tools/serve-web [port] [site dir]  (port 0-65535, 8080 by default, 0 picks a free one; '
  + 'site dir build-web/site by default)';

// The command line: every failure is one line on standard error.
const main = async (args) => {
  if (args[0] === '-h' || args[0] === '--help') {
    console.log(usage);
    return;
  }
  const [portText = '8080', siteDir = join(dirname(fileURLToPath(import.meta.url)), '../build-web/site')] = args;
  if (args.length > 2 || !/^[0-9]{1,5}$/.test(portText) || Number(portText) > 65535) {
    console.error(usage);
    process.exit(2);
  }
  const port = Number(portText);
  const site = resolve(siteDir);
  if (!existsSync(join(site, 'egascene.wasm'))) {
    console.error(`serve-web: no page in ${site}: run tools/build-web first`);
    process.exit(1);
  }
  try {
    const { url } = await serveSite(site, port);
    console.log(`egascene: ${url}  (Ctrl-C ends)`);
  } catch (error) {
    console.error(error.code === 'EADDRINUSE'
      ? `serve-web: port ${port} on 127.0.0.1 is in use; name another (tools/serve-web 9000) or 0 for any free one`
      : `serve-web: cannot listen on 127.0.0.1:${port}: ${error.code ?? error.message}`);
    process.exit(1);
  }
};

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  await main(process.argv.slice(2));
}
