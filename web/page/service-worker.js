// Keeps the pages' files so that they work offline once opened. Each request
// goes to the network first, so a new build is seen at once; the copy kept is
// the fallback when there is no network.
'use strict';
const kCache = 'kavren-pages';
const kFiles = ['./', 'index.html', 'appgen.html', 'loader.html', 'page.js', 'page.css', 'appgen.js', 'appgen.wasm',
                'loader.js', 'loader.wasm', 'favicon.png', 'icon-192.png', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => { event.waitUntil(self.clients.claim()); });
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((kept) => kept || Response.error())));
});
