# Gives the packed files' id in gravola.js a value made from their contents: Emscripten's packager draws a random one
# at each link, and the same sources must give the same page.
#
#   cmake -DJS_FILE=gravola.js -DDATA_FILE=gravola.data -P stable_package_id.cmake
file(SHA256 ${DATA_FILE} hash)
string(SUBSTRING ${hash} 0 8 part1)
string(SUBSTRING ${hash} 8 4 part2)
string(SUBSTRING ${hash} 12 4 part3)
string(SUBSTRING ${hash} 16 4 part4)
string(SUBSTRING ${hash} 20 12 part5)
set(id "${part1}-${part2}-${part3}-${part4}-${part5}")
file(READ ${JS_FILE} script)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${id}\"" stable "${script}")
if(stable STREQUAL script AND NOT script MATCHES "\"package_uuid\":\"${id}\"")
    message(FATAL_ERROR "${JS_FILE} names no packed files' id to make stable")
endif()
file(WRITE ${JS_FILE} "${stable}")
