# Fails unless EXE is a 32-bit i386 GUI program importing only the system DLLs the game needs, and carrying
# the game's icon rather than the PLACEHOLDER_ICON of a build without the host's.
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

if(problems)
    message(FATAL_ERROR "${EXE}:\n${problems}")
endif()
message(STATUS "${EXE}: PE32 i386 GUI, imports ${imported_dlls}")
