# Embeds a resource script's compiled .res file in a native target, as the layer's kEmbeddedResources.
#
#   gravola_embed_resources(<target> <rc file> <icon dir> [DEPENDS <files or targets>...])
#
# Compiles the script with the MinGW resource compiler to the standard .res format (the compiler's own
# include path gives it windows.h; <icon dir> is searched for the files the script names, and
# GRAVOLA_GENERATED_DIR for the headers the build makes, the version's) and adds to <target> a generated
# source defining kEmbeddedResources and kEmbeddedResourcesSize. The .res is remade when the script, a
# header it includes or the manifest beside it (<rc name>.manifest) changes, and when anything after
# DEPENDS does: name the icons there, with the targets that make them. Call it from the directory that
# defines <target>.
#
# Run as a script (cmake -DRES_FILE=... -DSOURCE_FILE=... -P resources.cmake) it writes that source.

if(CMAKE_SCRIPT_MODE_FILE)
    file(READ ${RES_FILE} res_hex HEX)
    string(LENGTH "${res_hex}" hex_length)
    math(EXPR byte_count "${hex_length} / 2")
    # Sixteen bytes a line, each as 0xNN.
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," res_bytes "${res_hex}")
    string(REPEAT "0x..," 16 sixteen_bytes)  # CMake's regular expressions have no {16}
    string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n    " res_bytes "${res_bytes}")
    string(STRIP "${res_bytes}" res_bytes)
    get_filename_component(res_name ${RES_FILE} NAME)
    file(WRITE ${SOURCE_FILE}
        "// Made by platform/resources.cmake from ${res_name}: the program's compiled resources.\n"
        "#include <cstddef>\n\n"
        "extern const unsigned char kEmbeddedResources[] = {\n    ${res_bytes}\n};\n"
        "extern const std::size_t kEmbeddedResourcesSize = ${byte_count};\n")
    return()
endif()

include_guard(GLOBAL)

find_program(GRAVOLA_WINDRES i686-w64-mingw32-windres)
if(NOT GRAVOLA_WINDRES)
    message(FATAL_ERROR "i686-w64-mingw32-windres not found: the native build compiles the resource script "
                        "with it (Debian package binutils-mingw-w64-i686)")
endif()
set_property(GLOBAL PROPERTY GRAVOLA_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(gravola_embed_resources target rc_file icon_dir)
    cmake_parse_arguments(PARSE_ARGV 3 embed "" "" "DEPENDS")
    get_property(script GLOBAL PROPERTY GRAVOLA_RESOURCES_SCRIPT)
    get_filename_component(rc_file ${rc_file} ABSOLUTE)
    get_filename_component(rc_name ${rc_file} NAME_WE)
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
    set(res_file ${out_dir}/${rc_name}.res)
    set(source_file ${out_dir}/${rc_name}_res.cpp)
    get_filename_component(rc_dir ${rc_file} DIRECTORY)
    if(EXISTS ${rc_dir}/${rc_name}.manifest)
        list(APPEND embed_DEPENDS ${rc_dir}/${rc_name}.manifest)
    endif()
    # The preprocessor's dependency list names the headers the script includes.
    add_custom_command(OUTPUT ${res_file}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        # The host's C preprocessor, over the layer's own winresrc.h: no MinGW compiler or headers are needed.
        COMMAND ${GRAVOLA_WINDRES} -I ${icon_dir} -I ${GRAVOLA_GENERATED_DIR}
                -I ${PROJECT_SOURCE_DIR}/platform/include
                --preprocessor=${CMAKE_C_COMPILER} --preprocessor-arg=-E --preprocessor-arg=-xc
                --preprocessor-arg=-DRC_INVOKED
                --preprocessor-arg=-MD --preprocessor-arg=-MF --preprocessor-arg=${res_file}.d
                --preprocessor-arg=-MT --preprocessor-arg=${res_file}
                -O res -i ${rc_file} -o ${res_file}
        DEPENDS ${rc_file} ${embed_DEPENDS}
        DEPFILE ${res_file}.d
        COMMENT "Compiling ${rc_name}.rc to ${rc_name}.res for ${target}"
        VERBATIM)
    add_custom_command(OUTPUT ${source_file}
        COMMAND ${CMAKE_COMMAND} -DRES_FILE=${res_file} -DSOURCE_FILE=${source_file} -P ${script}
        DEPENDS ${res_file} ${script}
        COMMENT "Embedding ${rc_name}.res in ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source_file})
endfunction()
