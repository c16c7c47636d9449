# Test support: GoogleTest for both builds, and one helper that declares a unit-test executable.
#
# Natively the distribution's GoogleTest package is used and every test case becomes its own CTest entry.
# The cross build compiles GoogleTest from the source tree that the distribution ships with it, and runs
# each test executable as one CTest entry through Wine (starting Wine per test case would cost more than
# the tests themselves).

include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree to build for the target")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Newer GoogleTest trees name their targets GTest::... themselves.
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run)
else()
  find_package(GTest REQUIRED)
endif()

# The Windows trees come in pairs, one for each architecture. The other tree's programs are the peers of
# the scenarios across the 32/64-bit boundary, and its Wine prefix, when it has one, is copied (as hard
# links) rather than a second one made: see scripts/wine-run.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(VORLANE_X86_64_BUILD_DIR "" CACHE PATH "Build tree of the x86_64 programs, for the i686 tree's tests")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(vorlane_other_windows_tree "${VORLANE_I686_BUILD_DIR}")
  else()
    set(vorlane_other_windows_tree "${VORLANE_X86_64_BUILD_DIR}")
  endif()
  set(vorlane_wine_environment "WINE_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(vorlane_other_windows_tree)
    list(APPEND vorlane_wine_environment "WINE_PREFIX_SEED=${vorlane_other_windows_tree}/wineprefix")
  endif()
endif()

# vorlane_wine_test(<test>...): the tests run under Wine, in this tree's prefix or copies of it (through
# scripts/wine-run, or tests/e2e/run-case, which both read this environment), once the prefix is made.
function(vorlane_wine_test)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT ${vorlane_wine_environment})
  set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED wine_prefix)
endfunction()

if(CMAKE_CROSSCOMPILING AND WIN32)
  # The tree's prefix is made by an entry of its own, before every test that runs in it or in a copy of it:
  # making one takes half a minute or more, which would otherwise count against the first tests' limits.
  add_test(NAME wine-run.prefix COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-run --prepare $<TARGET_FILE:Vorlane>)
  set_tests_properties(wine-run.prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
  set_property(TEST wine-run.prefix APPEND PROPERTY ENVIRONMENT ${vorlane_wine_environment})
endif()

# nlohmann-json is header-only; the cross build borrows the host's copy of the header.
find_path(NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH PATHS /usr/include REQUIRED)
set(json_include_dir ${NLOHMANN_JSON_INCLUDE_DIR})
if(CMAKE_CROSSCOMPILING)
  # The host's include directory also holds its C library's headers, which must not shadow the target's:
  # offer the library's own folder alone.
  set(json_include_dir ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${json_include_dir})
  file(CREATE_LINK ${NLOHMANN_JSON_INCLUDE_DIR}/nlohmann ${json_include_dir}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json_headers INTERFACE)
target_include_directories(nlohmann_json_headers SYSTEM INTERFACE ${json_include_dir})

# Every test has a time limit, so that a hang fails its test instead of stalling the run. The test presets
# give each one 60 s (CMakePresets.json), several times what a test takes on a loaded two-core machine under
# the sanitizers; an entry that needs more sets a TIMEOUT of its own.

# vorlane_unit_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>] [OWN_WINE_PREFIX])
# TIMEOUT bounds one CTest entry: natively one test case (by default the presets' limit), in the cross build
# the whole executable under Wine (by default 300 s, five times the presets' limit). OWN_WINE_PREFIX: in the
# cross build the executable runs in a copy of the tree's prefix of its own, since it takes "JED.App" over
# in the registry, which executables running in parallel in one prefix would share.
function(vorlane_unit_test name)
  cmake_parse_arguments(ARG "OWN_WINE_PREFIX" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main vorlane_settings)
  if(CMAKE_CROSSCOMPILING)
    if(NOT ARG_TIMEOUT)
      set(ARG_TIMEOUT 300)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    vorlane_wine_test(${name})
    if(ARG_OWN_WINE_PREFIX)
      set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT WINE_CLONE=${CMAKE_BINARY_DIR}/unit-prefixes/${name})
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    # The files a test writes (testing::TempDir()) go to a folder of this tree's, so that runs of other
    # trees, or of other checkouts on the same machine, never write the same file at once.
    set(scratch ${CMAKE_BINARY_DIR}/test-scratch)
    file(MAKE_DIRECTORY ${scratch})
    set(properties ENVIRONMENT TEST_TMPDIR=${scratch})
    if(ARG_TIMEOUT)
      list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endif()
endfunction()
