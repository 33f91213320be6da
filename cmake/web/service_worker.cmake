# Writes the page's service worker into the site with the files it keeps, each file's SHA-256 and the build's id:
# the SHA-256 of the lines "<SHA-256 of the file> <name>", one for each file in order. The worker keeps a file only
# when what it got has that file's digest, and keeps the files under the id.
# Then leaves every file of the site at mode 644: a web host serves them as they are, and none is a program to run
# (the linker marks gravola.wasm executable).
#
#   cmake -DSITE_DIR=site -DTEMPLATE=service_worker.js -DFILES=index.html,page.css,... -P service_worker.cmake
string(REPLACE "," ";" names "${FILES}")
set(listing "")
set(digests "")
foreach(name IN LISTS names)
    file(SHA256 ${SITE_DIR}/${name} digest)
    string(APPEND listing "${digest} ${name}\n")
    list(APPEND digests ${digest})
endforeach()
string(SHA256 id "${listing}")
string(REPLACE ";" " " spaced "${names}")
string(REPLACE ";" " " spaced_digests "${digests}")
file(READ ${TEMPLATE} text)
string(REPLACE "@GRAVOLA_BUILD@" "${id}" text "${text}")
string(REPLACE "@GRAVOLA_FILES@" "${spaced}" text "${text}")
string(REPLACE "@GRAVOLA_DIGESTS@" "${spaced_digests}" text "${text}")
file(WRITE ${SITE_DIR}/service_worker.js "${text}")
file(GLOB_RECURSE site_files ${SITE_DIR}/*)
file(CHMOD ${site_files} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
