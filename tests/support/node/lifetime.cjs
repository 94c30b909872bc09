'use strict';
// How the tests' loopback servers end: after their lifetime (at most an hour),
// on SIGTERM or SIGINT, or when their standard input closes (the test that
// started them is gone). Then they announce themselves: one JSON line on stdout.

// The value of `--name value` among the command-line arguments, or `fallback`.
function option(name, fallback) {
  const args = process.argv.slice(2);
  const index = args.indexOf(name);
  return index >= 0 && index + 1 < args.length ? args[index + 1] : fallback;
}

function lifetimeSeconds() {
  return Math.min(Number(option('--lifetime-seconds', '300')) || 300, 3600);
}

function serveUntilDone(servers, announcement) {
  const stop = () => {
    for (const server of servers) {
      server.closeAllConnections?.();
    }
    process.exit(0);
  };
  setTimeout(stop, lifetimeSeconds() * 1000);
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  process.stdin.on('end', stop);
  process.stdin.on('error', stop);
  process.stdin.resume();
  process.stdout.write(JSON.stringify(announcement) + '\n');
}

// Binds 127.0.0.1 only, on a free port; resolves to the port.
function listenOnLoopback(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server.address().port));
  });
}

module.exports = {option, lifetimeSeconds, serveUntilDone, listenOnLoopback};
