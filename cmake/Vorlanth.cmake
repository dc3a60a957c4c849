# Build helpers shared by every layer, test folder, fuzz target and benchmark.

set(VORLANTH_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/src)

# ---- global compile options -------------------------------------------------
if(VORLANTH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VORLANTH_TSAN)
  if(VORLANTH_SANITIZE)
    message(FATAL_ERROR "VORLANTH_TSAN and VORLANTH_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(VORLANTH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORLANTH_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  # As in the tests, undefined behaviour stops the run at its first report:
  # a recovered report would not count as a finding.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Test code (test programs, their support libraries and the fuzz replays) is
# most of what the test build compiles, and optimising it buys nothing the
# tests check: under the Debug settings it is built at -O0, while the product
# code it links keeps the build's own level (-O1 under the sanitizers), so
# sanitized product code runs as it would. The fuzzing build keeps its level.
# Under the sanitizers, test code keeps AddressSanitizer but leaves out the
# undefined-behaviour checks, which made up a quarter of its compile time: the
# checks belong to the product code, which keeps them all. The benchmark
# programs' own code is built the same way there (not in batches): the test
# build compiles them only so that they keep building, and they are timed in
# a Release build, where this changes nothing.
#
# A test program's sources are also compiled in unity batches of eight: most
# of a test file's cost is the test framework's headers and templates, which a
# batch compiles once instead of eight times. Names at file scope of the test
# files of one program must therefore differ (an anonymous namespace spans the
# batch). The warning about types of anonymous namespaces in bases only fires
# because the batch includes the .cpp files.
#
# The batches are written here rather than by CMake's UNITY_BUILD, whose files
# include each source by its absolute path: the preprocessed batch then names
# the clone's folder, and ccache could not reuse a batch compiled in another
# clone of the same commit. Ours include each source relative to the batch's
# folder. They are made once the calling folder's list has been read, so that
# sources and source properties added after vorlanth_test_code count; a source
# with compile options or definitions of its own is compiled alone, as
# UNITY_BUILD would.
option(VORLANTH_UNITY_TESTS "Compile test programs in unity batches" ON)
set(VORLANTH_UNITY_BATCH 8)
function(vorlanth_test_code target)
  cmake_parse_arguments(ARG "NO_UNITY" "" "" ${ARGN})
  if(NOT VORLANTH_FUZZ)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
  if(VORLANTH_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  if(VORLANTH_UNITY_TESTS AND NOT ARG_NO_UNITY)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    # A deferred call reads its arguments when it runs: pass the name itself.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL vorlanth_unity_batches [[${target}]])")
  endif()
endfunction()

# vorlanth_unity_batches(<target> [PER_FOLDER])
# Replaces the target's eligible sources by batches of VORLANTH_UNITY_BATCH.
# With PER_FOLDER a batch holds sources of one folder only, so a source added
# to a folder changes no batch of any other folder.
function(vorlanth_unity_batches target)
  cmake_parse_arguments(ARG "PER_FOLDER" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batch_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-batches)
  set(groups "")
  set(written "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    get_source_file_property(generated ${source} GENERATED)
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    get_source_file_property(flags ${source} COMPILE_FLAGS)
    get_source_file_property(alone ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(generated OR options OR definitions OR flags OR alone)
      continue()
    endif()
    set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
    set(group batch)
    if(ARG_PER_FOLDER)
      get_filename_component(folder ${path} DIRECTORY)
      file(RELATIVE_PATH group ${source_dir} ${folder})
      string(REGEX REPLACE "[^A-Za-z0-9]+" "_" group "${group}")
      if(group STREQUAL "")
        set(group top)
      endif()
    endif()
    list(APPEND groups ${group})
    list(APPEND members_${group} ${path})
  endforeach()
  list(REMOVE_DUPLICATES groups)
  foreach(group IN LISTS groups)
    set(batch_index 0)
    set(members "")
    list(LENGTH members_${group} left)
    foreach(member IN LISTS members_${group})
      list(APPEND members ${member})
      math(EXPR left "${left} - 1")
      list(LENGTH members count)
      if(count LESS VORLANTH_UNITY_BATCH AND left GREATER 0)
        continue()
      endif()
      set(batch ${batch_dir}/${group}_${batch_index}.cpp)
      set(text "// One compilation of several test files (see vorlanth_test_code).\n")
      if(ARG_PER_FOLDER)
        set(text "// One compilation of several sources of one folder (see vorlanth_layer).\n")
      endif()
      foreach(path IN LISTS members)
        file(RELATIVE_PATH relative ${batch_dir} ${path})
        string(APPEND text "#include \"${relative}\"\n")
      endforeach()
      # Rewritten only when it changes, so a new configure rebuilds nothing.
      set(old "")
      if(EXISTS ${batch})
        file(READ ${batch} old)
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${batch} "${text}")
      endif()
      target_sources(${target} PRIVATE ${batch})
      list(APPEND written ${batch})
      if(ARG_PER_FOLDER)
        # Only the batches include .cpp files (see vorlanth_test_code): a
        # source compiled alone keeps the warning for a header's types.
        set_source_files_properties(${batch} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
      endif()
      set(members "")
      math(EXPR batch_index "${batch_index} + 1")
    endforeach()
  endforeach()
  # A batch that a moved or removed source left behind goes too.
  file(GLOB old_batches ${batch_dir}/*.cpp)
  foreach(old_batch IN LISTS old_batches)
    if(NOT old_batch IN_LIST written)
      file(REMOVE ${old_batch})
    endif()
  endforeach()
endfunction()

function(vorlanth_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wno-unused-parameter>)
  if(VORLANTH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ---- layers -----------------------------------------------------------------
# vorlanth_layer(<name> [DEPS <targets...>] [EXCLUDE <regex...>] [ALONE <files...>])
# One static library from every .cpp/.c below the calling folder. Headers are
# included from src/ ("SystemLayer/core/TaskTree.h"). Cyclic DEPS between
# static layers are allowed: CMake repeats them on the link line.
#
# A layer's sources are compiled in unity batches of up to eight sources of
# one folder, as test programs are (see vorlanth_test_code): the standard
# headers every source includes are most of a source's compile time. Names at
# file scope (anonymous namespaces, static functions, macros, using
# directives) of the sources of one folder must therefore differ, or the
# source is listed under ALONE (paths relative to the calling folder) and
# compiled on its own; so are sources with compile options or definitions of
# their own. A clash mostly fails the build; the quiet kind, where a call
# binds to another source's helper or overload, is found by
# scripts/unity-check, which compiles every source alone as well (so a source
# that leans on an include of another member fails there) and compares the
# symbols each batch defines and references with its members'.
option(VORLANTH_UNITY_LAYERS "Compile the layers in unity batches" ON)
function(vorlanth_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;ALONE" ${ARGN})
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
  if(VORLANTH_UNITY_LAYERS)
    if(ARG_ALONE)
      set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    cmake_language(EVAL CODE "cmake_language(DEFER CALL vorlanth_unity_batches [[${name}]] PER_FOLDER)")
  endif()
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
    # The leak check at exit read the dynamic-TLS ranges that AddressSanitizer
    # records from __tls_get_addr, and with some program layouts one of them
    # (a library loaded at run time, by a thread still alive at exit) was no
    # longer valid: the checker's tracer crashed ("Tracer caught signal 11")
    # after every test had passed. Without the interception the check reaches
    # those blocks as it reaches any other C-heap block, through the threads'
    # TLS vectors; the whole suite reports no leak either way.
    "ASAN_OPTIONS=intercept_tls_get_addr=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    # Read by ThreadSanitizer builds only (scripts/tsan): the software GL
    # driver's own threads are left out; each report goes to a file of its
    # own for the summary.
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp:die_after_fork=0:second_deadlock_stack=1:log_path=${PROJECT_BINARY_DIR}/tsan-reports/report"
    # Mesa's software driver would start a rendering thread per core in every
    # test program that opens a window; the tests' small frames draw as fast
    # on the calling thread, and the parallel programs keep the cores busy.
    # The command thread the game's start-up asks Mesa for stays: the tests
    # draw the way the game does.
    "LP_NUM_THREADS=0")
file(MAKE_DIRECTORY ${VORLANTH_TEST_HOME}/data ${VORLANTH_TEST_HOME}/run)

# vorlanth_test(<name> LIBS <targets...> [SOURCES <files...>] [TIMEOUT <s>]
#               [SHARDS <n>] [FRESH <filter> | SHARED <filter>])
# Without SOURCES every .cpp in the calling folder (not below it) is used,
# except fuzz_*.cpp: those are fuzz targets declared with vorlanth_fuzz.
#
# A test program runs whole, as one ctest test named after it: starting a
# sanitized program (its shared libraries, the sanitizer runtime, the leak
# check at exit) costs about a second of CPU, which once per test case was a
# large share of the suite's time. A long program is cut into SHARDS ctest
# tests (<name>.0, <name>.1, ...) by GoogleTest's own sharding, so the suite
# still spreads over the cores. Pick cases inside the programs with
# GTEST_FILTER in the environment; TIMEOUT is for the whole program or shard.
# The cases matching FRESH (a GoogleTest filter; "*" for all) need what a
# process sets up only once, such as the window or the whole start-up: they
# run as one more test, <name>.fresh, each case in a process of its own, and
# the whole program leaves them out. SHARED names the other side instead, for
# a program whose cases mostly need a fresh process: the cases matching it run
# in the whole program, every other case (a case added later too) fresh.
function(vorlanth_test name)
  if(NOT VORLANTH_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS;FRESH;SHARED" "LIBS;SOURCES;ENV" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER ARG_SOURCES EXCLUDE REGEX "/fuzz_[^/]*\\.cpp$")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  # ThreadSanitizer runs the game several times slower than the ordinary
  # build (whose times the limits are set for): its limits are three times as long.
  if(VORLANTH_TSAN)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # vl_testmain: the game's process start (its heap settings), then GoogleTest.
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vl_testsupport vl_testmain GTest::gmock GTest::gtest)
  vorlanth_warnings(${name})
  vorlanth_test_code(${name})
  # The launcher's script reruns a passing program whose leak check at exit
  # could not run (see the script).
  set(launch ${CMAKE_COMMAND} -E env ${VORLANTH_TEST_ENV} ${ARG_ENV})
  set(run_whole ${PROJECT_SOURCE_DIR}/tests/run-test.sh $<TARGET_FILE:${name}>)
  if(ARG_SHARED)
    vorlanth_add_sharded_test(${name}.fresh ${ARG_SHARDS} ${ARG_TIMEOUT}
      ${launch} ${PROJECT_SOURCE_DIR}/tests/run-fresh.sh $<TARGET_FILE:${name}> "*-${ARG_SHARED}")
    list(APPEND launch GTEST_FILTER=${ARG_SHARED})
  elseif(ARG_FRESH)
    vorlanth_add_sharded_test(${name}.fresh ${ARG_SHARDS} ${ARG_TIMEOUT}
      ${launch} ${PROJECT_SOURCE_DIR}/tests/run-fresh.sh $<TARGET_FILE:${name}> ${ARG_FRESH})
    if(ARG_FRESH STREQUAL "*")
      return()
    endif()
    list(APPEND launch GTEST_FILTER=-${ARG_FRESH})
  endif()
  vorlanth_add_sharded_test(${name} ${ARG_SHARDS} ${ARG_TIMEOUT} ${launch} ${run_whole})
endfunction()

# vorlanth_add_sharded_test(<name> <shards> <timeout> <command...>)
# One ctest test, or with several shards <name>.0, <name>.1, ..., each run
# with GoogleTest's shard variables (run-fresh.sh honours them too).
function(vorlanth_add_sharded_test name shards timeout)
  if(shards EQUAL 1)
    add_test(NAME ${name} COMMAND ${ARGN} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}.${shard}
             COMMAND ${CMAKE_COMMAND} -E env GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard} ${ARGN}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.${shard} PROPERTIES TIMEOUT ${timeout})
  endforeach()
endfunction()

# vorlanth_fuzz(<name> SOURCE <file> LIBS <targets...>)
# The source defines LLVMFuzzerTestOneInput. Built with VORLANTH_FUZZ it is a
# libFuzzer program; in the ordinary test build every file of
# tests/fuzz/corpus/<name> runs through it as a test, fuzz_replay.<name>.
# There the targets share one replay program (a sanitized link each cost more
# than the replays): fuzz_<name> is a library whose entry points take the
# target's name (vorlanthFuzzRun_<name>, vorlanthFuzzInit_<name>), and
# tests/CMakeLists.txt links them all into fuzz_replay, which runs the target
# named on its command line, each test in a process of its own as before.
# Its sources are compiled one by one: a helper source that several targets
# add (the font writer) is then taken once from the libraries.
function(vorlanth_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE" "LIBS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  if(VORLANTH_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCE})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  elseif(VORLANTH_TESTS)
    add_library(fuzz_${name} STATIC ${ARG_SOURCE})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    target_compile_definitions(fuzz_${name} PRIVATE LLVMFuzzerTestOneInput=vorlanthFuzzRun_${name}
                                                    LLVMFuzzerInitialize=vorlanthFuzzInit_${name})
    vorlanth_warnings(fuzz_${name})
    vorlanth_test_code(fuzz_${name} NO_UNITY)
    set_property(GLOBAL APPEND PROPERTY VORLANTH_FUZZ_TARGETS ${name})
    add_test(NAME fuzz_replay.${name} COMMAND $<TARGET_FILE:fuzz_replay> ${name} ${corpus})
    set_tests_properties(fuzz_replay.${name} PROPERTIES ENVIRONMENT "${VORLANTH_TEST_ENV}" TIMEOUT 600)
  endif()
endfunction()

# ---- benchmarks -------------------------------------------------------------
# vorlanth_bench(<name> LIBS <targets...> SOURCES <files...>)
# A source from another benchmark's folder (the renderer's bench device, say)
# is compiled once, into an object library that every program naming it
# links, instead of once in each.
function(vorlanth_bench name)
  if(NOT VORLANTH_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  set(sources "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(folder ${path} DIRECTORY)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/bench ${path})
    if(folder STREQUAL CMAKE_CURRENT_SOURCE_DIR OR relative MATCHES "^\\.\\./")
      list(APPEND sources ${source})
      continue()
    endif()
    string(REGEX REPLACE "[^A-Za-z0-9]+" "_" shared "vl_bench_${relative}")
    if(NOT TARGET ${shared})
      add_library(${shared} OBJECT ${path})
      target_link_libraries(${shared} PRIVATE ${ARG_LIBS} vl_benchsupport benchmark::benchmark)
      vorlanth_warnings(${shared})
      vorlanth_test_code(${shared} NO_UNITY)
      # The program adds its include folders after this call: the object
      # library takes them once the calling folder's list has been read.
      cmake_language(EVAL CODE
        "cmake_language(DEFER CALL vorlanth_bench_share_usage [[${shared}]] [[${name}]])")
    endif()
    list(APPEND sources $<TARGET_OBJECTS:${shared}>)
  endforeach()
  add_executable(${name} ${sources})
  # vl_benchmain's main (the game's process start) is used unless the
  # program has its own, which then calls that start itself.
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vl_benchsupport vl_benchmain benchmark::benchmark)
  vorlanth_warnings(${name})
  vorlanth_test_code(${name} NO_UNITY)
endfunction()

function(vorlanth_bench_share_usage shared program)
  foreach(property IN ITEMS INCLUDE_DIRECTORIES COMPILE_DEFINITIONS)
    get_target_property(values ${program} ${property})
    if(values)
      set_property(TARGET ${shared} APPEND PROPERTY ${property} ${values})
    endif()
  endforeach()
endfunction()

# ---- embedded resources -------------------------------------------------------
include(${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake)
