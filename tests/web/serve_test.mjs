// The page server (web/serve.mjs, run as tools/serve-web would run it): it
// answers every request, whatever its path or Host, and stays up; it serves
// only its site, only to its own names; a bad or busy port is one line.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

const serve = join(dirname(fileURLToPath(import.meta.url)), '../../web/serve.mjs');

// A small site, with a secret beside it that must never be served.
const work = mkdtempSync(join(tmpdir(), 'egascene-serve-'));
const site = join(work, 'site');
mkdirSync(join(site, 'sub'), { recursive: true });
writeFileSync(join(site, 'index.html'), 'the page\n');
writeFileSync(join(site, 'egascene.wasm'), 'wasm');
writeFileSync(join(site, 'sub', 'a b.js'), 'spaced\n');
writeFileSync(join(work, 'secret'), 'secret\n');
// Links out of the site and in it, and a FIFO that nothing ever writes.
symlinkSync(join(work, 'secret'), join(site, 'outside-link.txt'));
symlinkSync('/etc', join(site, 'etc-link'));
symlinkSync('index.html', join(site, 'inside-link.html'));
spawnSync('mkfifo', [join(site, 'fifo.js')]);

// One request as raw bytes, so that nothing on this side cleans it up first;
// resolves with the status code and the body.
const request = (port, text) => new Promise((done, fail) => {
  const socket = connect(port, '127.0.0.1');
  let reply = '';
  socket.on('data', (chunk) => { reply += chunk; });
  socket.on('end', () => {
    const [head, ...body] = reply.split('\r\n\r\n');
    done({ status: Number(head.split(' ')[1]), body: body.join('\r\n\r\n') });
  });
  socket.on('error', fail);
  socket.write(text);
});
const get = (port, target, host = `127.0.0.1:${port}`, method = 'GET') =>
  request(port, `${method} ${target} HTTP/1.1\r\nHost: ${host}\r\nConnection: close\r\n\r\n`);

const runServe = (...args) => spawnSync(process.execPath, [serve, ...args], { encoding: 'utf8', timeout: 10000 });

describe('the page server', () => {
  let server, port;

  before(async () => {
    server = spawn(process.execPath, [serve, '0', site], { stdio: ['ignore', 'pipe', 'inherit'] });
    const line = await new Promise((done) => server.stdout.once('data', (data) => done(String(data))));
    port = Number(/127\.0\.0\.1:(\d+)\//.exec(line)[1]);
  });

  after(() => {
    server?.kill();
    rmSync(work, { recursive: true, force: true });
  });

  it('answers malformed and hostile paths without going down', async () => {
    const cases = [
      ['/', 200, 'the page\n'],
      ['/index.html?fps=35#top', 200, 'the page\n'],
      ['/sub/a%20b.js', 200, 'spaced\n'],
      ['//', 200, 'the page\n'],
      ['/%', 400],
      ['/%zz', 400],
      ['/sub/%e0%a4%a', 400],
      ['*', 400],
      ['http://127.0.0.1/index.html', 400],
      ['/../secret', 404],
      ['/%2e%2e/secret', 404],
      ['/sub/%2e%2e/%2e%2e/secret', 404],
      ['/%2e%2e%2fsecret', 404],
      ['/index.html%00', 404],
      ['/sub', 404],
      ['/missing.js', 404],
      ['/outside-link.txt', 404],
      ['/etc-link/passwd', 404],
      ['/inside-link.html', 200, 'the page\n'],
      ['/fifo.js', 404],
    ];
    for (const [target, status, body] of cases) {
      const reply = await get(port, target);
      assert.equal(reply.status, status, target);
      if (body !== undefined) assert.equal(reply.body, body, target);
      assert.ok(!reply.body.includes('secret'), target);
    }
    assert.equal((await get(port, '/', `127.0.0.1:${port}`, 'POST')).status, 405);
    assert.equal(server.exitCode, null);
    assert.equal((await get(port, '/')).status, 200);
  });

  // A FIFO in the site, asked for again and again, never holds up the others.
  it('answers every other request while FIFOs are asked for', async () => {
    const replies = await Promise.all([
      ...Array.from({ length: 8 }, () => get(port, '/fifo.js')),
      get(port, '/'),
    ]);
    assert.deepEqual(replies.map((r) => r.status), [...Array(8).fill(404), 200]);
    assert.equal((await get(port, '/')).status, 200);
  });

  it('serves only its own names, never a foreign Host', async () => {
    const cases = [
      [`localhost:${port}`, 200],
      [`LocalHost:${port}`, 200],
      [`127.0.0.1:${port}`, 200],
      [`attacker.example:${port}`, 421],
      [`localhost.attacker.example:${port}`, 421],
      [`127.0.0.1:${port + 1}`, 421],
      ['127.0.0.1', 421],
      ['', 421],
    ];
    for (const [host, status] of cases) {
      const reply = await get(port, '/', host);
      assert.equal(reply.status, status, `Host: ${host}`);
      if (status !== 200) assert.ok(!reply.body.includes('the page'), host);
    }
    // HTTP/1.0 may leave the Host out: then there is no name to trust.
    assert.equal((await request(port, 'GET / HTTP/1.0\r\n\r\n')).status, 400);
    assert.equal(server.exitCode, null);
  });

  it('a bad port is one usage line and status 2', () => {
    for (const args of [['abc'], ['-1'], ['65536'], ['80x'], ['1e3'], ['8080', site, 'more']]) {
      const run = runServe(...args);
      assert.equal(run.status, 2, args.join(' '));
      assert.match(run.stderr, /^usage: tools\/serve-web [^\n]*\n$/, args.join(' '));
    }
  });

  it('a busy port, or no page, is one line and status 1', async () => {
    const holder = createServer();
    await new Promise((done) => holder.listen(0, '127.0.0.1', done));
    try {
      const busy = runServe(String(holder.address().port), site);
      assert.equal(busy.status, 1);
      assert.match(busy.stderr, /^serve-web: port \d+ on 127\.0\.0\.1 is in use[^\n]*\n$/);
    } finally {
      holder.close();
    }
    const empty = runServe('0', work);
    assert.equal(empty.status, 1);
    assert.match(empty.stderr, /^serve-web: no page in [^\n]*: run tools\/build-web first\n$/);
  });
});
