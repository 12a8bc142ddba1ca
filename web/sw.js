// The page kept for reading offline: every file of one build, fetched when
// this worker is installed and answered from its cache from then on, the
// network only for what it does not hold. Each build has a worker of its
// own (its name is in the cache's name and in every file's address), and a
// new one takes over only when a page asks it to, before that page fetches
// anything (page.js): the files of two builds never meet in one page.
const VERSION = '@VERSION@';
const CACHE = `moonquill-${VERSION}`;
// Files asked for under their own names, and files asked for with the
// build's name in the address (page.js and the pages do).
const PLAIN = ['index.html', 'setup.html', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];
const VERSIONED = @VERSIONED@;

const versioned = (name) => `${name}?v=${encodeURIComponent(VERSION)}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const name of [...PLAIN, ...VERSIONED.map(versioned)]) {
      // Asked again of the server, which answers 304 for what the visit
      // just fetched (the build's name is in the address, so no older
      // file can be what the browser's cache holds under it).
      const response = await fetch(name, { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      // A server halfway through taking a new build: keep nothing now, the
      // browser tries again at a later visit.
      if (name.endsWith('.html') && !(await response.clone().text()).includes(`data-version="${VERSION}"`))
        throw new Error(`${name} is of another build`);
      await cache.put(name, response);
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('moonquill-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // A page is found by its name alone (its address may carry a query);
    // the folder's address is the magazine.
    let key = request;
    if (request.mode === 'navigate') {
      const scope = new URL(self.registration.scope);
      const name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : '';
      key = name === '' ? 'index.html' : name;
    }
    const hit = await cache.match(key, { ignoreSearch: request.mode === 'navigate' });
    return hit || fetch(request);
  })());
});
