# The Windows host, cross-compiled with mingw-w64 in a build of its own (win32/ in the build
# folder, a CMake project of its own: host/win32/CMakeLists.txt), and its tests, run under Wine
# on an Xvfb display of their own against the stub engine. The Wine prefix is made once and
# kept in win32/wine-prefix.
option(NORVADO_WIN32_HOST "Cross-build the Windows host and test it under Wine" ON)
if(NOT NORVADO_WIN32_HOST)
  return()
endif()
find_program(NV_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(NV_XVFB Xvfb)
if(NOT NV_MINGW_CXX OR NOT NV_XVFB OR NOT EXISTS /usr/lib/wine/wine64)
  message(STATUS "The Windows host is not built: mingw-w64, Wine or Xvfb is missing (./dev.sh installs them)")
  return()
endif()

include(ExternalProject)
set(win32_build ${CMAKE_BINARY_DIR}/win32)
ExternalProject_Add(norvado_win32
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${win32_build}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DNORVADO_WERROR=${NORVADO_WERROR}
    -DNORVADO_VERSION=${PROJECT_VERSION}
  # A handful of files: two jobs, inside the outer build's own.
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel 2
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

if(NOT NORVADO_BUILD_TESTS)
  return()
endif()
# This folder comes before the top folder enables testing.
enable_testing()
set(wine_test ${PROJECT_SOURCE_DIR}/tests/host_win32/wine_test.sh)
set(wine_prefix ${win32_build}/wine-prefix)
set(bin ${win32_build}/bin)
add_test(NAME host_win32_prefix COMMAND ${wine_test} ${wine_prefix} prepare)
# One Wine session per DPI: the window classes and every case of the program at 96, then the
# window alone at 120 and 144.
add_test(NAME host_win32_at_96 COMMAND ${wine_test} ${wine_prefix} at 96
  ${bin}/test_host_window.exe :: ${bin}/test_host_process.exe --dpi 96)
foreach(dpi 120 144)
  add_test(NAME host_win32_at_${dpi} COMMAND ${wine_test} ${wine_prefix} at ${dpi}
    ${bin}/test_host_process.exe --dpi ${dpi} "window at dpi")
endforeach()
set_tests_properties(host_win32_prefix PROPERTIES FIXTURES_SETUP norvado_wine TIMEOUT 600)
set_tests_properties(host_win32_at_96 host_win32_at_120 host_win32_at_144 PROPERTIES
  FIXTURES_REQUIRED norvado_wine TIMEOUT 300)
set_tests_properties(host_win32_prefix host_win32_at_96 host_win32_at_120 host_win32_at_144 PROPERTIES
  RESOURCE_LOCK norvado_wine_prefix)
