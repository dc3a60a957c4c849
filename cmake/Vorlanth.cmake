# Build helpers shared by every layer, test folder, fuzz target and benchmark.
include(GoogleTest OPTIONAL)

set(VORLANTH_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/src)

# ---- global compile options -------------------------------------------------
if(VORLANTH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VORLANTH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORLANTH_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(vorlanth_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wno-unused-parameter>)
  if(VORLANTH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ---- layers -----------------------------------------------------------------
# vorlanth_layer(<name> [DEPS <targets...>] [EXCLUDE <regex...>])
# One static library from every .cpp/.c below the calling folder. Headers are
# included from src/ ("SystemLayer/core/TaskTree.h"). Cyclic DEPS between
# static layers are allowed: CMake repeats them on the link line.
function(vorlanth_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${placeholder} "// this layer has no sources yet\n")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${VORLANTH_SOURCE_ROOT} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  vorlanth_warnings(${name})
endfunction()

# ---- tests ------------------------------------------------------------------
# Every test runs with a private home folder (the per-user remote storage
# lives under XDG_DATA_HOME), the offscreen Mesa video driver and the dummy
# audio driver. LeakSanitizer is told about the leaks Mesa, dbus and SDL keep.
set(VORLANTH_TEST_HOME ${PROJECT_BINARY_DIR}/test-home)
set(VORLANTH_TEST_ENV
    "SDL_VIDEODRIVER=offscreen"
    "SDL_AUDIODRIVER=dummy"
    "XDG_DATA_HOME=${VORLANTH_TEST_HOME}/data"
    "XDG_RUNTIME_DIR=${VORLANTH_TEST_HOME}/run"
    "HOME=${VORLANTH_TEST_HOME}"
    "VORLANTH_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "VORLANTH_BINARY_DIR=${PROJECT_BINARY_DIR}"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
file(MAKE_DIRECTORY ${VORLANTH_TEST_HOME}/data ${VORLANTH_TEST_HOME}/run)

# vorlanth_test(<name> LIBS <targets...> [SOURCES <files...>] [TIMEOUT <s>])
# Without SOURCES every .cpp in the calling folder (not below it) is used,
# except fuzz_*.cpp: those are fuzz targets declared with vorlanth_fuzz.
function(vorlanth_test name)
  if(NOT VORLANTH_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER ARG_SOURCES EXCLUDE REGEX "/fuzz_[^/]*\\.cpp$")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vl_testsupport GTest::gmock GTest::gtest_main)
  vorlanth_warnings(${name})
  # The environment goes in through the test launcher: a list-valued
  # ENVIRONMENT property does not survive gtest_discover_tests (it keeps
  # only the first entry). The launcher's script reruns a passing program
  # whose leak check at exit could not run (see the script).
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${VORLANTH_TEST_ENV};${PROJECT_SOURCE_DIR}/tests/run-test.sh")
  # Listing a test program's cases takes about a second, but on a busy
  # machine, with many programs listed at once, it can pass the default 5 s.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# vorlanth_fuzz(<name> SOURCE <file> LIBS <targets...>)
# The source defines LLVMFuzzerTestOneInput. Built with VORLANTH_FUZZ it is a
# libFuzzer program; in the ordinary test build it is linked with a replay
# driver and every file of tests/fuzz/corpus/<name> runs through it as a test.
function(vorlanth_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE" "LIBS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  if(VORLANTH_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCE})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  elseif(VORLANTH_TESTS)
    add_executable(fuzz_${name} ${ARG_SOURCE})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS} vl_fuzzreplay)
    vorlanth_warnings(fuzz_${name})
    add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name} ${corpus})
    set_tests_properties(fuzz_replay.${name} PROPERTIES ENVIRONMENT "${VORLANTH_TEST_ENV}" TIMEOUT 600)
  endif()
endfunction()

# ---- benchmarks -------------------------------------------------------------
# vorlanth_bench(<name> LIBS <targets...> SOURCES <files...>)
function(vorlanth_bench name)
  if(NOT VORLANTH_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  vorlanth_warnings(${name})
endfunction()

# ---- embedded resources -------------------------------------------------------
include(${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake)
