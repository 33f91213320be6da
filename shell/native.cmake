# The native gravola: the same shell, rules and high-score sources over our Win32 layer, shown through SDL2.
include(${PROJECT_SOURCE_DIR}/platform/resources.cmake)
add_executable(gravola main.cpp)
gravola_embed_resources(gravola ${PROJECT_SOURCE_DIR}/res/gravola.rc ${CMAKE_BINARY_DIR}/assets
    DEPENDS ${CMAKE_BINARY_DIR}/assets/gravola.ico gravola_assets)
target_link_libraries(gravola PRIVATE gravola_shell gravola_platform_entry gravola_platform gravola_backend_sdl
                      gravola_warnings gravola_program_code)
# At the top of the build folder, where a player looks for it: build/native/gravola.
set_target_properties(gravola PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The cues are looked up in the current directory: put them beside the program, for a run from there.
list(TRANSFORM GRAVOLA_CUE_FILES PREPEND ${CMAKE_BINARY_DIR}/assets/ OUTPUT_VARIABLE cue_assets)
add_custom_target(gravola_native_sounds ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${cue_assets} $<TARGET_FILE_DIR:gravola>
    DEPENDS gravola_assets
    COMMENT "Putting the sound cues beside the native gravola"
    VERBATIM)

# The install: the player runs the launcher `gravola`, which starts the program from a folder of their own.
include(GNUInstallDirs)
set(GRAVOLA_PROGRAM_DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/gravola)
set(GRAVOLA_CUE_DESTINATION ${CMAKE_INSTALL_DATADIR}/gravola)
# The launcher finds the rest relative to itself, so an install moved as a whole, or staged with DESTDIR, works.
cmake_path(RELATIVE_PATH GRAVOLA_PROGRAM_DESTINATION BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR}
           OUTPUT_VARIABLE GRAVOLA_LAUNCHER_TO_PROGRAM)
string(APPEND GRAVOLA_LAUNCHER_TO_PROGRAM "/gravola")
cmake_path(RELATIVE_PATH GRAVOLA_CUE_DESTINATION BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR}
           OUTPUT_VARIABLE GRAVOLA_LAUNCHER_TO_CUES)
configure_file(gravola-launcher.sh ${CMAKE_CURRENT_BINARY_DIR}/launcher/gravola @ONLY)

install(TARGETS gravola RUNTIME DESTINATION ${GRAVOLA_PROGRAM_DESTINATION})
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/launcher/gravola DESTINATION ${CMAKE_INSTALL_BINDIR})
# Sourced by the launcher (and by scripts/play.sh from the source tree), so it lies beside the program it starts.
install(FILES player-folder.sh DESTINATION ${GRAVOLA_PROGRAM_DESTINATION})
install(FILES ${cue_assets} DESTINATION ${GRAVOLA_CUE_DESTINATION})
install(FILES ${PROJECT_SOURCE_DIR}/res/gravola.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS GRAVOLA_DESKTOP_ICON_SIZES)
    install(FILES ${CMAKE_BINARY_DIR}/assets/gravola-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME gravola.png)
endforeach()
# For software centres and man: the AppStream description, named by its component id, and the manual page, each
# with the version of project() filled in.
configure_file(${PROJECT_SOURCE_DIR}/packaging/gravola.metainfo.xml.in ${GRAVOLA_GENERATED_DIR}/gravola.metainfo.xml
               @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/gravola.6.in ${GRAVOLA_GENERATED_DIR}/gravola.6 @ONLY)
install(FILES ${GRAVOLA_GENERATED_DIR}/gravola.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME org.example.gravola.metainfo.xml)
install(FILES ${GRAVOLA_GENERATED_DIR}/gravola.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
