# Writes a plain 32 x 32 icon (a blue square) for builds that have no generated icon yet.
function(gravola_little_endian out value bytes)
    set(text "")
    foreach(i RANGE 1 ${bytes})
        math(EXPR low "${value} % 256")
        math(EXPR value "${value} / 256")
        math(EXPR low "${low}" OUTPUT_FORMAT HEXADECIMAL)
        string(SUBSTRING ${low} 2 -1 digits)
        string(LENGTH ${digits} width)
        if(width EQUAL 1)
            set(digits "0${digits}")
        endif()
        string(APPEND text "\\x${digits}")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(gravola_write_placeholder_icon path)
    set(pixel_bytes 4096)  # 32 x 32 pixels, blue, green, red, alpha
    set(mask_bytes 128)    # 32 rows of 32 bits, all opaque
    math(EXPR image_bytes "40 + ${pixel_bytes} + ${mask_bytes}")
    set(fields "0 2" "1 2" "1 2"                                   # icon directory with one image
               "32 1" "32 1" "0 1" "0 1" "1 2" "32 2" "${image_bytes} 4" "22 4"  # its entry
               "40 4" "32 4" "64 4" "1 2" "32 2" "0 4" "0 4" "0 4" "0 4" "0 4" "0 4")  # bitmap header
    set(bytes "")
    foreach(field IN LISTS fields)
        separate_arguments(parts UNIX_COMMAND "${field}")
        list(GET parts 0 value)
        list(GET parts 1 width)
        gravola_little_endian(encoded ${value} ${width})
        string(APPEND bytes "${encoded}")
    endforeach()
    string(REPEAT "\\xc0\\x40\\x20\\xff" 1024 pixels)
    string(REPEAT "\\x00" ${mask_bytes} mask)
    execute_process(COMMAND printf "${bytes}${pixels}${mask}" OUTPUT_FILE ${path} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Could not write the placeholder icon ${path}")
    endif()
endfunction()
