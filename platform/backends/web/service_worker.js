// The page's service worker: one build's files kept whole in one cache, so that a later visit plays with no
// network; a new build is a new cache that replaces the old one only once no page of the old build is open.
// The build writes the id and the files in (cmake/web/service_worker.cmake).
var kBuild = '@GRAVOLA_BUILD@';
var kFiles = '@GRAVOLA_FILES@'.split(' ');
var kCachePrefix = 'gravola-';
var kCache = kCachePrefix + kBuild;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), function(byte) { return byte.toString(16).padStart(2, '0'); }).join('');
}

// The id is a digest of every file's digest and name, so files that do not give it are not all of this build
// (a deployment half done, an old copy on the way): the worker keeps nothing and the next visit tries again.
function fetchBuild() {
  return Promise.all(kFiles.map(function(name) {
    return fetch(name, {cache: 'no-store'}).then(function(response) {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      return response.arrayBuffer().then(function(body) {
        return crypto.subtle.digest('SHA-256', body).then(function(digest) {
          return {name: name, response: response, body: body, digest: hex(digest)};
        });
      });
    });
  })).then(function(files) {
    var listing = files.map(function(file) { return file.digest + ' ' + file.name + '\n'; }).join('');
    return crypto.subtle.digest('SHA-256', new TextEncoder().encode(listing)).then(function(id) {
      if (hex(id) !== kBuild) throw new Error('the files on the server are not all of build ' + kBuild);
      return files;
    });
  });
}

self.addEventListener('install', function(event) {
  event.waitUntil(fetchBuild().then(function(files) {
    return caches.open(kCache).then(function(cache) {
      return Promise.all(files.map(function(file) {
        var headers = new Headers(file.response.headers);
        return cache.put(file.name, new Response(file.body, {status: 200, headers: headers}));
      }));
    });
  }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) {
      return name.indexOf(kCachePrefix) === 0 && name !== kCache;
    }).map(function(name) { return caches.delete(name); }));
  }));
});

// The folder's address is its index.html; the query (the tests' ?test) does not change a file.
self.addEventListener('fetch', function(event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  var scope = new URL(self.registration.scope);
  var path = url.pathname.slice(scope.pathname.length);
  if (kFiles.indexOf(path || 'index.html') < 0) return;
  event.respondWith(caches.open(kCache).then(function(cache) {
    return cache.match(path || 'index.html');
  }).then(function(kept) {
    return kept || fetch(request);
  }));
});
