# The browser's gravola: the same shell, rules and high-score sources over our Win32 layer, shown by the web
# backend, linked to gravola.js and gravola.wasm in site/ with the page, the packed faces and the cues' recipes.
if(GRAVOLA_HOST_BUILD STREQUAL "" OR NOT EXISTS ${GRAVOLA_HOST_BUILD}/assets/gravola.ico
   OR NOT EXISTS ${GRAVOLA_HOST_BUILD}/assets/gravola-512.png)
    message(FATAL_ERROR "The browser build takes its icons from a native build: configure with "
                        "-DGRAVOLA_HOST_BUILD=<a native build directory of this tree> and build its gravola_assets")
endif()
include(${PROJECT_SOURCE_DIR}/platform/resources.cmake)
set(web_dir ${PROJECT_SOURCE_DIR}/platform/backends/web)
set(site_dir ${CMAKE_BINARY_DIR}/site)
set(host_assets ${GRAVOLA_HOST_BUILD}/assets)

add_executable(gravola main.cpp)
gravola_embed_resources(gravola ${PROJECT_SOURCE_DIR}/res/gravola.rc ${host_assets} DEPENDS ${host_assets}/gravola.ico)
target_link_libraries(gravola PRIVATE gravola_shell gravola_web_entry gravola_platform gravola_backend_web
                      gravola_warnings gravola_program_code)
set_target_properties(gravola PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site_dir} SUFFIX .js)

set(web_libraries web_events.js web_desktop.js web_touch.js web_typing.js web_gamepad.js web_audio.js
    web_testing.js)
set(packed_files "")
foreach(face system.ttf ms_sans_serif.ttf)
    # The layer looks for its faces where Debian's fonts-wine puts them.
    list(APPEND packed_files "SHELL:--preload-file /usr/share/wine/fonts/${face}@/usr/share/wine/fonts/${face}")
endforeach()
# The cues go as their recipes, 3 KB where the WAV files take 99 KB gzipped: the page makes the files at start with
# mkwav's own synthesis (web_entry.cpp), so their bytes are the native build's.
set(cue_recipes ${PROJECT_SOURCE_DIR}/sounds/cues.txt)
list(APPEND packed_files "SHELL:--preload-file ${cue_recipes}@/cues/cues.txt")
set(link_dependencies ${web_dir}/web_pre.js ${cue_recipes})
foreach(library IN LISTS web_libraries)
    target_link_options(gravola PRIVATE "SHELL:--js-library ${web_dir}/${library}")
    list(APPEND link_dependencies ${web_dir}/${library})
endforeach()
target_link_options(gravola PRIVATE
    "SHELL:--pre-js ${web_dir}/web_pre.js"
    ${packed_files}
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    # The program allocates little and seldom: the small allocator saves 4 KB of the page's gzipped wasm.
    -sMALLOC=emmalloc
    # Wasm puts static data from address 1024, where IS_INTRESOURCE would take a string for a resource number.
    -sGLOBAL_BASE=65536
    # The wait blocks the program's message loops as on Windows: the one import that sleeps, with the writer's
    # fsync (Emscripten's own list) that pushes the record to IndexedDB (web_pre.js).
    -sASYNCIFY
    "-sASYNCIFY_IMPORTS=['gravola_web_wait']"
    # Deep enough for a Name dialog opened from a timer tick inside a menu loop.
    -sASYNCIFY_STACK_SIZE=131072
    # FreeType never waits: left out of the instrumentation it stays less than half the size. Nor do the making of
    # the cues, their generator's code and the C library's reading of numbers under strtod.
    "-sASYNCIFY_REMOVE=['FT_*','ft_*','tt_*','TT_*','sfnt_*','gravola_web_make_start_cue','gravola_web_make_other_cues','*MakeCues*','*cue_synthesis::*','AppendU8*','AppendU16*','AppendU32*','scanexp','__shgetc','__shlim']")
set_property(TARGET gravola APPEND PROPERTY LINK_DEPENDS ${link_dependencies})
add_custom_command(TARGET gravola POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DJS_FILE=${site_dir}/gravola.js -DDATA_FILE=${site_dir}/gravola.data
            -P ${PROJECT_SOURCE_DIR}/cmake/web/stable_package_id.cmake
    VERBATIM)

# The page reads a file it must judge (a record to load, the stored one) through the program's own reader, reads
# the game's record for what it tells a screen reader, and makes the cues with the generator's synthesis, built
# here from the same sources as the native tools.
set(tools_dir ${PROJECT_SOURCE_DIR}/tools)
add_library(cue_synthesis STATIC ${tools_dir}/cue_synthesis.cpp ${tools_dir}/generator_io.cpp)
target_include_directories(cue_synthesis PUBLIC ${tools_dir})
target_link_libraries(cue_synthesis PRIVATE gravola_warnings gravola_program_code)
target_link_libraries(gravola_web_entry PRIVATE gravola_highscore gravola_core cue_synthesis)
# The start cue, which web_pre.js makes apart from the others once the program's first picture is up: the first of
# the cues, in the order of SoundCue.
list(GET GRAVOLA_CUE_FILES 0 start_cue)
target_compile_definitions(gravola_web_entry PRIVATE GRAVOLA_START_CUE="${start_cue}")

# The page and its own style and script, which stand apart from it so that a strict content policy allows them,
# with its manifest and the icons the native build draws from the program icon's pixel map. The service worker
# keeps the files a visit needs for offline play: the large icons only matter to installing.
set(page_files index.html page.css page.js gravola.webmanifest)
list(TRANSFORM page_files PREPEND ${web_dir}/ OUTPUT_VARIABLE page_sources)
set(page_icons "")
foreach(icon gravola-192.png gravola-512.png gravola.ico)
    # The program icon is the page's favicon.
    set(name ${icon})
    if(icon STREQUAL "gravola.ico")
        set(name favicon.ico)
    endif()
    add_custom_command(OUTPUT ${site_dir}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${host_assets}/${icon} ${site_dir}/${name}
        DEPENDS ${host_assets}/${icon}
        VERBATIM)
    list(APPEND page_icons ${site_dir}/${name})
endforeach()
set(offline_files index.html page.css page.js gravola.js gravola.wasm gravola.data gravola.webmanifest favicon.ico)
string(REPLACE ";" "," offline_list "${offline_files}")
add_custom_target(gravola_site ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_sources} ${site_dir}
    COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${site_dir} -DTEMPLATE=${web_dir}/service_worker.js -DFILES=${offline_list}
            -P ${PROJECT_SOURCE_DIR}/cmake/web/service_worker.cmake
    DEPENDS gravola ${page_sources} ${page_icons} ${web_dir}/service_worker.js
            ${PROJECT_SOURCE_DIR}/cmake/web/service_worker.cmake
    COMMENT "Putting the page beside gravola.js, with the service worker of this build"
    VERBATIM)
