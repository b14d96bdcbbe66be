# Build helpers shared by every folder.
#
# nv_component(<name> SOURCES ... [LIBS ...])
#   A static library that is one folder's share of the application library `app`.
#   Tests link the components they need directly, so one folder can be built and
#   tested without the rest.
#
# nv_platform(<name> SOURCES ... [LIBS ...])
#   A static library of platform/: our own layers, linked by the components that use them.
#
# nv_add_test(<name> SOURCES ... [LIBS ...] [TIME_SCALE <factor>] [ENV k=v ...] [TIMEOUT s])
#   A QtTest program registered with ctest, run offscreen with its own HOME.
#
# nv_add_bench(<name> SOURCES ... [LIBS ...])

set_property(GLOBAL PROPERTY NV_APP_COMPONENTS "")

function(_nv_common_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

function(nv_component name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network QCoro6::Core ${ARG_LIBS})
  _nv_common_options(${name})
  set_property(GLOBAL APPEND PROPERTY NV_APP_COMPONENTS ${name})
endfunction()

function(nv_platform name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  _nv_common_options(${name})
endfunction()

function(nv_add_test name)
  cmake_parse_arguments(ARG "" "TIME_SCALE;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE NV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  _nv_common_options(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIME_SCALE)
    set(ARG_TIME_SCALE 1)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;NORVADO_TIME_SCALE=${ARG_TIME_SCALE};HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config;XDG_RUNTIME_DIR=${home}/run;LANG=C.UTF-8;LC_ALL=C.UTF-8;${ARG_ENV}")
endfunction()

function(nv_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  _nv_common_options(${name})
  set_property(GLOBAL APPEND PROPERTY NV_BENCHMARKS ${name})
endfunction()

# add_subdirectory for each listed folder that has a CMakeLists.txt, so a folder
# appears in the build by being created.
function(nv_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
