# The same white-box tests, built natively against our Win32 layer and run on its headless backend.
find_package(GTest REQUIRED)
include(GoogleTest)
include(${PROJECT_SOURCE_DIR}/platform/resources.cmake)
add_executable(windows_tests
    window_fixture.cpp
    paint_test.cpp
    window_test.cpp
    dialog_procedures_test.cpp
    tick_gate_test.cpp)
gravola_embed_resources(windows_tests ${PROJECT_SOURCE_DIR}/res/gravola.rc ${CMAKE_BINARY_DIR}/assets
    DEPENDS ${CMAKE_BINARY_DIR}/assets/gravola.ico gravola_assets)
target_link_libraries(windows_tests PRIVATE gravola_shell gravola_platform gravola_backend_headless gravola_warnings
                      GTest::gtest_main)
gtest_discover_tests(windows_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS quick)
