# Everything comes from Debian packages installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
# SQLite's static archive where the package ships one: the shared library costs the dynamic
# loader some 1,600 symbol bindings at every start, a fifth of all it binds for the game.
find_library(FL_SQLITE3_STATIC NAMES libsqlite3.a)
if(FL_SQLITE3_STATIC)
  set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${FL_SQLITE3_STATIC}")
  set_property(TARGET SQLite::SQLite3 APPEND PROPERTY INTERFACE_LINK_LIBRARIES
               m ${CMAKE_DL_LIBS} Threads::Threads)
endif()
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(SDL2 REQUIRED)
find_package(PkgConfig REQUIRED)
# Debian's libbullet-dev is the single-precision build; its pkg-config file keeps the
# headers and libraries of that one build together.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# fl_library(NAME SOURCES... DEPS ...)
function(fl_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# The game binary the tests start. Cross-built, it runs under the emulator through a small
# wrapper, so tests that start it through the shell need no binfmt registration.
set(FL_GAME_BINARY "${PROJECT_BINARY_DIR}/firelane")
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " _fl_emulator)
  file(WRITE "${PROJECT_BINARY_DIR}/firelane-emulated"
       "#!/bin/sh\nexec ${_fl_emulator} \"${PROJECT_BINARY_DIR}/firelane\" \"$@\"\n")
  file(CHMOD "${PROJECT_BINARY_DIR}/firelane-emulated" PERMISSIONS OWNER_READ OWNER_WRITE
       OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(FL_GAME_BINARY "${PROJECT_BINARY_DIR}/firelane-emulated")
endif()

# Compile options for the test sources only (the CI presets: "-O1;-g1", which compiles them in
# about half the time; the code under test keeps the build type's flags).
set(FL_TEST_FLAGS "" CACHE STRING "extra compile options of the test sources")
option(FL_PCH "test binaries share one precompiled header of the test framework" OFF)

# fl_test(NAME SOURCES... DEPS ...): a GoogleTest binary registered with CTest. Its tests are
# listed when CTest runs (PRE_TEST), so building does not run every test binary once.
function(fl_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${FL_TEST_FLAGS})
  if(FL_PCH)
    target_precompile_headers(${name} REUSE_FROM fl_test_pch)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} fl_test_support GTest::gtest GTest::gmock
                                        GTest::gtest_main)
  # Tests find the shipped assets and the game binary through these.
  target_compile_definitions(${name} PRIVATE
    FL_TEST_ASSETS="${PROJECT_SOURCE_DIR}/assets" FL_TEST_BINARY="${FL_GAME_BINARY}")
  set(cost 0)
  foreach(label IN LISTS A_LABELS)
    if(DEFINED FL_LABEL_COST_${label} AND FL_LABEL_COST_${label} GREATER cost)
      set(cost ${FL_LABEL_COST_${label}})
    endif()
  endforeach()
  # Windows on one display take the focus from each other (SDL takes it where no window manager
  # runs), and a focus lost is input to the game: the window tests take the display in turn.
  set(lock "")
  if("window" IN_LIST A_LABELS)
    set(lock RESOURCE_LOCK display)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${A_LABELS}" COST ${cost} ${lock})
endfunction()
# CTest starts the tests of the greatest COST first. A fresh clone (CI) has no timings of earlier
# runs, and on two cores a long test that starts last leaves the other core idle at the end, so
# the labels of the long tests carry a cost of their own (the soak runs for FL_SOAK_SECONDS).
set(FL_LABEL_COST_soak 1000)
set(FL_LABEL_COST_window 500)
set(FL_LABEL_COST_scenario 100)
set(FL_LABEL_COST_app 50)

# The window's side: glTF models, images (stb), Dear ImGui with its SDL2 backend, and the
# Khronos GLES 3 header for the GL types (functions are loaded through SDL at run time).
find_package(TinyGLTF REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_path(GLES3_INCLUDE_DIR GLES3/gl3.h REQUIRED)
