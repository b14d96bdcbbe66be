# Build helpers shared by every folder.
#
# nv_component(<name> SOURCES ... LIBS ...)
#   A library that is one folder's share of the application library `app`: shared (in lib/ of
#   the build folder), so that the program, every test and every benchmark link it once and
#   cheaply; static where NORVADO_SHARED_LIBS is off (Windows), and then linked whole into `app`.
#   LIBS names everything the folder uses, the Qt modules and QCoro included
#   (Qt6::Core, Qt6::Widgets, QCoro6::Core ...): nothing is linked for it otherwise.
#   Tests link the components they need directly, so one folder can be built and
#   tested without the rest.
#
# nv_platform(<name> SOURCES ... [LIBS ...])
#   A library of platform/ (or the local service): our own layers, linked by the components
#   that use them; shared or static as the components are.
#
# nv_add_test(<name> SOURCES ... [LIBS ...] [TIME_SCALE <factor>] [SERVICE_WAIT_SCALE <factor>]
#             [ENV k=v ...] [TIMEOUT s])
#   A QtTest program registered with ctest, run offscreen with its own HOME. TIME_SCALE runs the
#   program's timers faster; its waits for the web service stay at full length (SERVICE_WAIT_SCALE,
#   default 1), so a slow machine cannot make them run out: a test that checks such a time-out
#   holds the answer and shortens the waits itself (test::ShortServiceWaits).
#
# nv_add_bench(<name> SOURCES ... [LIBS ...])
#
# nv_common_options(<target>) and nv_use_pch(<target> <what it links ...>) give a target
# made with plain add_library/add_executable the warnings and the shared precompiled header.
#
# nv_finish(), once at the end of the top-level CMakeLists.txt, sets moc up for every target
# of the tree (see _nv_moc_setup): nothing to call for a new target.
#
# Precompiled headers: shared ones, built once and reused by every target. A target that
# links Qt Widgets (itself or through what it links) reuses a widgets header, one that links
# Qt Core only a core header, so a widget include in the records or the platform layers still
# fails to build. nlohmann/json is in the "_json" variants only, for the targets that link it:
# in the others it costs every file seconds of loading. Only system headers go in them: their
# text, and so the compiler cache's keys, are then the same in every clone. A user must define
# every macro its header was built with (GCC refuses it otherwise), so the hosts link no more
# Qt modules than the least of their users (no Network, no Test).

set_property(GLOBAL PROPERTY NV_APP_COMPONENTS "")

# The system's loader library (dlopen) as a target: the presets allow targets only as link
# items (CMAKE_LINK_LIBRARIES_ONLY_TARGETS), so that a name that is none fails at configure time.
add_library(nv_system_dl INTERFACE IMPORTED)
if(CMAKE_DL_LIBS)
  set_property(TARGET nv_system_dl PROPERTY IMPORTED_LIBNAME ${CMAKE_DL_LIBS})
endif()

if(WIN32)
  set(_nv_shared_default OFF)
else()
  set(_nv_shared_default ON)
endif()
option(NORVADO_SHARED_LIBS "Build the components and platform layers as shared libraries" ${_nv_shared_default})
if(NORVADO_SHARED_LIBS)
  set(_nv_lib_type SHARED)
else()
  set(_nv_lib_type STATIC)
endif()
# One folder for every shared library: the programs and tests find them all through one path.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

option(NORVADO_WERROR "Treat compiler warnings as errors" "$ENV{CI}")
# The sources of a component or platform layer compiled in batches, a few files to one
# compiler run (unity build): the headers, the precompiled header and the templates they
# instantiate are then paid once per batch, not once per file (eight of the records' files:
# 10 s of CPU in one batch, 62 s one by one). Files of one library that are compiled together
# must not define helpers of the same name in anonymous namespaces; a file that has to stand
# apart is marked SKIP_UNITY_BUILD_INCLUSION in its CMakeLists, with the reason.
option(NORVADO_UNITY "Compile each library's sources in batches (unity build)" ON)
set(NORVADO_UNITY_BATCH 16 CACHE STRING "Sources per batch of a unity build")

function(_nv_unity target)
  if(NORVADO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${NORVADO_UNITY_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # g++ takes a source included by the batch for a header, and then warns of every
      # coroutine frame that holds a type of the file's anonymous namespace.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

set(_nv_pch_core_headers
  <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QString> <QStringList> <QVariant>
  <algorithm> <chrono> <functional> <memory> <optional> <string> <string_view> <vector>)
set(_nv_pch_widgets_headers
  ${_nv_pch_core_headers}
  <QApplication> <QEvent> <QFrame> <QHBoxLayout> <QLabel> <QPainter> <QPointer> <QPushButton>
  <QTimer> <QVBoxLayout> <QWidget>
  <QCoroTask>)

function(nv_common_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(NORVADO_WERROR)
    # g++ 12 reports std::variant members as maybe-uninitialized where they are not; it stays a warning.
    target_compile_options(${target} PRIVATE -Werror -Wno-error=maybe-uninitialized)
  endif()
endfunction()

# The shared precompiled header a target reuses: "widgets", "core" or "" (no Qt at all), with
# "_json" where it links nlohmann/json (itself or through what it links).
function(_nv_pch_kind out)
  set(kind "")
  set(json "")
  foreach(lib ${ARGN})
    if(lib STREQUAL "Qt6::Widgets")
      set(kind widgets)
    elseif(lib STREQUAL "nlohmann_json::nlohmann_json" OR lib STREQUAL "nv_json")
      set(json _json)
    elseif(TARGET ${lib})
      get_target_property(dep_kind ${lib} NV_PCH)
      if(dep_kind MATCHES "_json$")
        set(json _json)
      endif()
      if(dep_kind MATCHES "^widgets")
        set(kind widgets)
      elseif(dep_kind MATCHES "^core" AND NOT kind)
        set(kind core)
      endif()
    endif()
    if(NOT kind AND lib MATCHES "^Qt6::")
      set(kind core)
    endif()
  endforeach()
  if(NOT kind)
    # No Qt: no precompiled header, but what links it still learns of the json.
    set(${out} "${json}" PARENT_SCOPE)
  else()
    set(${out} "${kind}${json}" PARENT_SCOPE)
  endif()
endfunction()

function(nv_use_pch target)
  _nv_pch_kind(kind ${ARGN})
  set_target_properties(${target} PROPERTIES NV_PCH "${kind}")
  if(kind MATCHES "^(core|widgets)")
    target_precompile_headers(${target} REUSE_FROM nv_pch_${kind})
  endif()
endfunction()

function(_nv_pch_host name)
  add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_host.cpp)
  target_link_libraries(${name} PUBLIC ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  nv_common_options(${name})
endfunction()

_nv_pch_host(nv_pch_core Qt6::Core)
target_precompile_headers(nv_pch_core PRIVATE ${_nv_pch_core_headers})
_nv_pch_host(nv_pch_core_json Qt6::Core nlohmann_json::nlohmann_json)
target_precompile_headers(nv_pch_core_json PRIVATE ${_nv_pch_core_headers} <nlohmann/json.hpp>)
_nv_pch_host(nv_pch_widgets Qt6::Widgets QCoro6::Core)
target_precompile_headers(nv_pch_widgets PRIVATE ${_nv_pch_widgets_headers})
_nv_pch_host(nv_pch_widgets_json Qt6::Widgets QCoro6::Core nlohmann_json::nlohmann_json)
target_precompile_headers(nv_pch_widgets_json PRIVATE ${_nv_pch_widgets_headers} <nlohmann/json.hpp>)

function(nv_component name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${_nv_lib_type} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  nv_common_options(${name})
  nv_use_pch(${name} ${ARG_LIBS})
  _nv_unity(${name})
  set_property(GLOBAL APPEND PROPERTY NV_APP_COMPONENTS ${name})
endfunction()

function(nv_platform name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${_nv_lib_type} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  nv_common_options(${name})
  nv_use_pch(${name} ${ARG_LIBS})
  _nv_unity(${name})
endfunction()

function(nv_add_test name)
  cmake_parse_arguments(ARG "" "TIME_SCALE;SERVICE_WAIT_SCALE;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR})
  # Relative to the test's working folder (its build folder), so that the compiler cache
  # serves a clone in another folder too.
  file(RELATIVE_PATH data_dir ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/tests/data)
  target_compile_definitions(${name} PRIVATE NV_TEST_DATA_DIR="${data_dir}")
  nv_common_options(${name})
  nv_use_pch(${name} ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT ARG_TIME_SCALE)
    set(ARG_TIME_SCALE 1)
  endif()
  if(NOT ARG_SERVICE_WAIT_SCALE)
    set(ARG_SERVICE_WAIT_SCALE 1)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;NORVADO_TIME_SCALE=${ARG_TIME_SCALE};NORVADO_SERVICE_WAIT_SCALE=${ARG_SERVICE_WAIT_SCALE};HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config;XDG_RUNTIME_DIR=${home}/run;LANG=C.UTF-8;LC_ALL=C.UTF-8;${ARG_ENV}")
endfunction()

function(nv_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark nv_memory ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  nv_common_options(${name})
  nv_use_pch(${name} ${ARG_LIBS})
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

# Moc, as each target needs it; called once at the end of the top-level CMakeLists.txt, for
# every target of the tree. A target none of whose sources holds a moc macro gets no moc step
# at all. A source includes the moc of its own header (#include "moc_<name>.cpp" at its end),
# so that it is compiled in the source's batch, not in a compiler run of its own; where every
# header is covered so, mocs_compilation.cpp is empty and compiled without the precompiled
# header, which costs an empty one seconds of loading (and megabytes of object) for nothing.
function(_nv_moc_setup target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(automoc ${target} AUTOMOC)
  if(imported OR NOT automoc)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  # What AUTOMOC reads: the listed sources and the header beside each listed source.
  set(files "")
  foreach(source ${sources})
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(h|hpp|cpp|cc)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
    list(APPEND files ${source})
    if(source MATCHES "\\.(cpp|cc)$")
      cmake_path(REPLACE_EXTENSION source LAST_ONLY .h OUTPUT_VARIABLE header)
      list(APPEND files ${header})
    endif()
  endforeach()
  set(needs_moc OFF)
  set(header_moc OFF)
  foreach(file ${files})
    if(EXISTS ${file})
      file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include [\"<]([^\">]*/)?moc_|\\.moc[\">]")
      if(hits)
        set(needs_moc ON)
        if(file MATCHES "\\.(h|hpp)$")
          # A header whose source includes its moc_*.cpp is compiled there, in the batch.
          cmake_path(GET file STEM stem)
          cmake_path(REPLACE_EXTENSION file LAST_ONLY .cpp OUTPUT_VARIABLE own_source)
          set(included "")
          if(EXISTS ${own_source})
            file(STRINGS ${own_source} included REGEX "#include \"moc_${stem}\\.cpp\"")
          endif()
          if(NOT included)
            set(header_moc ON)
            break()
          endif()
        endif()
      endif()
    endif()
  endforeach()
  if(NOT needs_moc)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  elseif(NOT header_moc)
    # Only sources that include their own .moc: mocs_compilation.cpp is empty.
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
      DIRECTORY ${source_dir} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

function(_nv_moc_setup_dir dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    _nv_moc_setup(${target})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    _nv_moc_setup_dir(${subdir})
  endforeach()
endfunction()

function(nv_finish)
  _nv_moc_setup_dir(${PROJECT_SOURCE_DIR})
endfunction()
