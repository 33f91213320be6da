// The page's service worker: one build's files kept whole in one cache, so that a later visit plays with no
// network; a new build is a new cache that replaces the old one only once no page of the old build is open.
// The build writes the id, the files and their digests in (cmake/web/service_worker.cmake).
var kBuild = '@GRAVOLA_BUILD@';
var kFiles = '@GRAVOLA_FILES@'.split(' ');
var kDigests = '@GRAVOLA_DIGESTS@'.split(' ');  // each file's SHA-256, in the order of kFiles
var kCachePrefix = 'gravola-';
var kCache = kCachePrefix + kBuild;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), function(byte) { return byte.toString(16).padStart(2, '0'); }).join('');
}

// The response at an address and its body when the body has the digest, else null. `cache` is the fetch's cache
// mode: 'force-cache' takes what the browser's cache holds, however old, and asks the server only for what it
// lacks.
function fetchWithDigest(address, cache, digest) {
  return fetch(address, {cache: cache}).then(function(response) {
    if (!response.ok) return null;
    return response.arrayBuffer().then(function(body) {
      return crypto.subtle.digest('SHA-256', body).then(function(got) {
        return hex(got) === digest ? {response: response, body: body} : null;
      });
    });
  });
}

// Each file as the browser's cache holds it from the visit that registered the worker, so that a first visit
// transfers each file once; the page's own address stands for index.html, which the visit fetched under it. A file
// the cache lacks or holds of another build is asked of the server. Files that do not have this build's digests (a
// deployment half done, an old copy on the way) are not all of this build: the worker keeps nothing and the next
// visit tries again.
function fetchBuild() {
  return self.clients.matchAll({type: 'window', includeUncontrolled: true}).then(function(pages) {
    var scope = self.registration.scope;
    var pageAddresses = pages.map(function(page) { return page.url; }).filter(function(address) {
      var path = address.split(/[?#]/)[0];
      return path === scope || path === scope + 'index.html';
    });
    return Promise.all(kFiles.map(function(name, index) {
      var digest = kDigests[index];
      var cached = (name === 'index.html' ? pageAddresses : []).concat([name]);
      var tryCached = function(at) {
        if (at === cached.length) return fetchWithDigest(name, 'no-store', digest);
        return fetchWithDigest(cached[at], 'force-cache', digest).then(function(file) {
          return file || tryCached(at + 1);
        });
      };
      return tryCached(0).then(function(file) {
        if (!file) throw new Error(name + ' on the server is not of build ' + kBuild);
        return {name: name, response: file.response, body: file.body};
      });
    }));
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
