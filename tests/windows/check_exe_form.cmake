# Fails unless EXE is a 32-bit i386 GUI program importing only the system DLLs the game needs, carrying the game's
# icon rather than the PLACEHOLDER_ICON of a build without the host's, small once stripped (a C-style Win32 program
# linking nothing of libstdc++), and built from OBJECTS (|-separated) that use no std::string, exceptions or heap.
set(stripped_size_limit 65536)
set(allowed_dlls GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL WINMM.DLL)

execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()

set(problems "")
if(NOT headers MATCHES "file format pei-i386")
    string(APPEND problems "expected file format pei-i386\n")
endif()
if(NOT headers MATCHES "Magic[ \t]+010b")
    string(APPEND problems "expected the PE32 optional header (magic 010b)\n")
endif()
if(NOT headers MATCHES "Subsystem[ \t]+00000002")
    string(APPEND problems "expected the Windows GUI subsystem (2)\n")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${headers}")
set(imported_dlls "")
foreach(line IN LISTS import_lines)
    string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOUPPER "${dll}" dll)
    list(APPEND imported_dlls ${dll})
endforeach()
list(REMOVE_DUPLICATES imported_dlls)
list(SORT imported_dlls)
if(NOT imported_dlls STREQUAL allowed_dlls)
    string(APPEND problems "expected imports ${allowed_dlls}, got ${imported_dlls}\n")
endif()

# A resource compiler embeds an icon's image, the file's bytes after its 6-byte directory and one 16-byte
# entry, unchanged.
file(READ ${PLACEHOLDER_ICON} placeholder_image HEX OFFSET 22)
file(READ ${EXE} exe_bytes HEX)
string(FIND "${exe_bytes}" "${placeholder_image}" placeholder_at)
math(EXPR placeholder_nibble "${placeholder_at} % 2")
if(placeholder_at GREATER_EQUAL 0 AND placeholder_nibble EQUAL 0)
    string(APPEND problems "the icon is the placeholder square, not the game's: "
                           "configure with GRAVOLA_HOST_BUILD set to a native build that made its gravola_assets\n")
endif()

# Stripped here as well, so that the figure holds whatever the link's own options are.
set(stripped ${EXE}.stripped-for-size)
execute_process(COMMAND ${STRIP} -o ${stripped} ${EXE} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${STRIP} -o ${stripped} ${EXE} failed")
endif()
file(SIZE ${stripped} stripped_size)
file(REMOVE ${stripped})
if(NOT stripped_size LESS stripped_size_limit)
    string(APPEND problems "expected under ${stripped_size_limit} bytes stripped, got ${stripped_size}\n")
endif()

# std::string's code, the unwinder and the heap each bring a share of libstdc++ and the runtime with them.
string(REPLACE "|" ";" objects "${OBJECTS}")
set(forbidden "std::__cxx11|basic_string|__cxa_|__gxx_personality|_Unwind_|operator new|operator delete")
string(APPEND forbidden "|(^| )_*(malloc|calloc|realloc|free|strdup)$")
foreach(object IN LISTS objects)
    execute_process(COMMAND ${NM} -C ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${NM} -C ${object} failed")
    endif()
    string(REPLACE "\n" ";" symbol_lines "${symbols}")
    foreach(line IN LISTS symbol_lines)
        string(REGEX REPLACE "^[0-9a-fA-F ]* [A-Za-z] " "" name "${line}")
        if(name MATCHES "${forbidden}")
            get_filename_component(object_name ${object} NAME)
            string(APPEND problems "${object_name} uses ${name}\n")
        endif()
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "${EXE}:\n${problems}")
endif()
list(LENGTH objects object_count)
message(STATUS "${EXE}: PE32 i386 GUI, imports ${imported_dlls}, ${stripped_size} bytes stripped; "
               "${object_count} objects without std::string, exceptions or heap")
