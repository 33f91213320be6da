# FreeType for the browser build, as Freetype::Freetype: built once from Debian's source package by
# build-freetype.sh and kept in GRAVOLA_FREETYPE_CACHE, since no wasm FreeType can be fetched from anywhere.
set(GRAVOLA_FREETYPE_CACHE ${PROJECT_SOURCE_DIR}/build/freetype-wasm CACHE PATH
    "Where the browser build keeps the FreeType it builds for wasm")
execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build-freetype.sh ${GRAVOLA_FREETYPE_CACHE}
    OUTPUT_VARIABLE freetype_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE freetype_result)
if(NOT freetype_result EQUAL 0 OR NOT EXISTS ${freetype_prefix}/lib/libfreetype.a)
    message(FATAL_ERROR "FreeType for wasm could not be built (cmake/web/build-freetype.sh said why above)")
endif()
add_library(Freetype::Freetype STATIC IMPORTED)
set_target_properties(Freetype::Freetype PROPERTIES
    IMPORTED_LOCATION ${freetype_prefix}/lib/libfreetype.a
    INTERFACE_INCLUDE_DIRECTORIES ${freetype_prefix}/include/freetype2)
