// Debian's WebKitGTK driven through its WebKitWebDriver over classic W3C WebDriver, on an X server of its own: a
// context of one page exposing the few calls of playwright's page that the tests shared by every engine make.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createServer } from 'node:net';

const kMiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const kWaitMilliseconds = 30000;
const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// WebDriver's code points of the keys the tests press, by playwright's names; a character stands for itself.
const kKeys = {
  Alt: '\uE00A', Control: '\uE009', Shift: '\uE008', Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C',
  Backspace: '\uE003', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  F4: '\uE034', Pause: '\uE00B', Space: ' ',
};
const keyValue = (name) => {
  if (kKeys[name]) return kKeys[name];
  if ([...name].length === 1) return name.toLowerCase();
  throw new Error(`no WebDriver key for ${name}`);
};

// Resolves to a port of 127.0.0.1 that was free a moment ago, for the driver, which takes no port 0.
const freePort = () => new Promise((resolve, reject) => {
  const probe = createServer().once('error', reject).listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

// Starts a process and resolves once it is running, so that an exit it makes later is not mistaken for a failure
// to start.
function started(command, args, options) {
  const child = spawn(command, args, options);
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('spawn', () => resolve(child));
  });
}

async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill();
  await exited;
}

// The page of a session: goto, evaluate, waitForFunction, keyboard, screenshot, as playwright's page has them.
function pageOf(call) {
  const evaluate = async (work, argument) => {
    // The script runs as a function's body: its arguments are the one given and the callback that ends the call.
    const script = `const done = arguments[1];
      Promise.resolve().then(() => (${work.toString()})(arguments[0]))
        .then((value) => done({ value: value === undefined ? null : value }), (error) => done({ error: String(error) }));`;
    const result = await call('POST', '/execute/async', { script, args: [argument ?? null] });
    if (result.error) throw new Error(`page error: ${result.error}`);
    return result.value;
  };
  // One key action sequence: keyDown and keyUp of the keys' code points, in order.
  const keys = (actions) => call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  return {
    async goto(url) { await call('POST', '/url', { url }); },
    evaluate,
    async waitForFunction(work, argument, { timeout = kWaitMilliseconds } = {}) {
      for (const start = Date.now(); Date.now() - start < timeout;) {
        if (await evaluate(work, argument)) return;
        await sleep(20);
      }
      throw new Error(`waitForFunction: ${work} stayed false for ${timeout} ms`);
    },
    keyboard: {
      // 'Alt+G': the modifiers held down around the last key, as playwright presses them.
      press: (combination) => {
        const names = combination.split('+');
        const values = names.map(keyValue);
        return keys([...values.map((value) => ({ type: 'keyDown', value })),
          ...values.reverse().map((value) => ({ type: 'keyUp', value }))]);
      },
      down: (name) => keys([{ type: 'keyDown', value: keyValue(name) }]),
      up: (name) => keys([{ type: 'keyUp', value: keyValue(name) }]),
      type: (text) => keys([...text].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }])),
    },
    async screenshot({ path }) {
      const png = Buffer.from(await call('GET', '/screenshot'), 'base64');
      if (path) writeFileSync(path, png);
      return png;
    },
  };
}

// Launches MiniBrowser in automation mode through WebKitWebDriver on a private Xvfb, its window the viewport's size
// (the page gets that less MiniBrowser's tool bar); resolves to a context with pages() (its one page), newPage()
// (that page) and close(). An automation session keeps its data only while it lasts: there is no profile to reopen.
export async function launchWebKit({ viewport = { width: 800, height: 600 }, browserArgs = [], env = {} } = {}) {
  const xvfb = await started('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    xvfb.stdio[3].once('data', (data) => resolve(`:${data.toString().trim()}`));
    xvfb.once('exit', () => reject(new Error('Xvfb ended before it took a display')));
  });
  const port = await freePort();
  const driver = await started('WebKitWebDriver', [`--port=${port}`],
    { env: { ...process.env, ...env, DISPLAY: display }, stdio: 'ignore' });
  const origin = `http://127.0.0.1:${port}`;
  let sessionPath = '';
  const call = async (method, path, body) => {
    const response = await fetch(`${origin}${sessionPath}${path}`,
      { method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body) });
    const answer = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  };
  // A test process that ends without closing the browser, failing, takes the X server and the driver with it.
  const stopAtExit = () => {
    driver.kill();
    xvfb.kill();
  };
  process.once('exit', stopAtExit);
  const stop = async () => {
    process.off('exit', stopAtExit);
    await stopProcess(driver);
    await stopProcess(xvfb);
  };
  try {
    // A driver that lost its port to another process between freePort() and its start ends at once.
    for (let waited = 0; ; waited += 20) {
      if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended at its start, on port ${port}`);
      const ready = await call('GET', '/status').then((status) => status.ready, () => false);
      if (ready && driver.exitCode === null) break;
      if (waited > kWaitMilliseconds) throw new Error('WebKitWebDriver never became ready');
      await sleep(20);
    }
    const { sessionId } = await call('POST', '/session', { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: kMiniBrowser, args: ['--automation', ...browserArgs] },
    } } });
    sessionPath = `/session/${sessionId}`;
    await call('POST', '/timeouts', { script: kWaitMilliseconds * 6 });
    await call('POST', '/window/rect', { x: 0, y: 0, ...viewport });
  } catch (error) {
    await stop();
    throw error;
  }
  const page = pageOf(call);
  let open = true;
  return {
    pages: () => (open ? [page] : []),
    newPage: async () => page,
    async close() {
      if (!open) return;
      open = false;
      try {
        await call('DELETE', '');
      } finally {
        await stop();
      }
    },
  };
}
