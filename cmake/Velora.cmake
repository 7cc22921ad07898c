# Helpers shared by every CMakeLists.txt of the tree.
#
#   velora_add_library(NAME [UNITY] [STATIC] [SOURCES files...] [DEPS targets...])
#       One library per folder. Without SOURCES every .c/.cpp below the folder
#       is compiled. DEPS are linked PUBLIC. Includes are written from the
#       repository root: #include "platform/foundation/Value.h".
#       Libraries are shared in the sanitized tree (VELORA_SHARED_LIBS) and
#       static elsewhere; STATIC keeps one static everywhere.
#       Every library is a unity build (VELORA_UNITY_BATCH below); UNITY is
#       still accepted and changes nothing.
#   velora_add_executable(NAME [SOURCES ...] [DEPS ...])
#   velora_add_test(NAME LABEL labels... [HEAVY] [TIMEOUT seconds] [SOURCES ...] [DEPS ...])
#       One GoogleTest executable, one ctest entry with the labels (and
#       "heavy", left out of the default run, when HEAVY is given). Label
#       "threads" marks tests that `make tsan` runs under ThreadSanitizer.
#       Every test program has a time limit: VELORA_TEST_TIMEOUT seconds
#       (VELORA_HEAVY_TEST_TIMEOUT for heavy ones) unless TIMEOUT names a
#       longer one, so that a hang ends the program instead of the run.
#       Tests are unity builds too and reuse the precompiled header of
#       GoogleTest/GoogleMock (_velora_test_pch).
#   velora_add_bench(NAME [SOURCES ...] [DEPS ...])   Google Benchmark program;
#       in the test tree also a ctest entry (label "bench") that runs it once.
#   velora_bench_test_support(FOLDER...)   tests/support folders a benchmark links.
#   velora_add_fuzz(NAME SOURCES ... [DEPS ...] [CORPUS folder])
#       libFuzzer target (clang) in the fuzz build, seed-corpus replay test in
#       the test build (cmake/VeloraFuzz.cmake).
#   velora_pkg(NAME MODULE...)
#       A global imported target pkg::NAME from pkg-config modules, made once.

include(${CMAKE_CURRENT_LIST_DIR}/VeloraFuzz.cmake)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # ccache serves compiles that use a precompiled header only with these
  # sloppiness settings; without them every test file would miss the cache.
  set(launcher env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

add_compile_options(-Wall -Wextra -mcx16)
# The sanitized test build is compiled without optimisation: most of its
# compile time went to optimising instrumented code that runs once, and the
# tests stay fast enough. The ThreadSanitizer and fuzz builds keep -O1, for
# the speed of what they run. -g1 keeps the line tables (file and line in
# every frame of a sanitizer report or a debugger backtrace) and drops the
# type and variable descriptions, half of the object size.
if(VELORA_SANITIZE AND NOT VELORA_FUZZ)
  set(default_optimization -O0)
else()
  set(default_optimization -O1)
endif()
set(VELORA_DEBUG_OPTIMIZATION ${default_optimization} CACHE STRING "Optimisation of the Debug builds")
set(CMAKE_C_FLAGS_DEBUG "-g1 ${VELORA_DEBUG_OPTIMIZATION}")
set(CMAKE_CXX_FLAGS_DEBUG "-g1 ${VELORA_DEBUG_OPTIMIZATION}")

# mold (or lld) links the sanitized executables several times faster than
# the default linker.
find_program(VELORA_MOLD mold)
find_program(VELORA_LLD ld.lld)
if(VELORA_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(VELORA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Unity builds: the files of a library or a test executable are compiled in
# batches of this many, one compiler run per batch, so that the headers and
# the templates they share are parsed and generated once per batch instead of
# once per file. Compiler messages and test failures still name the original
# file and line. A file that cannot share a batch (file-local names that
# clash with another file's) sets SKIP_UNITY_BUILD_INCLUSION.
set(VELORA_UNITY_BATCH 8 CACHE STRING "Source files per unity batch (0 turns unity builds off)")
option(VELORA_TEST_PCH "Test executables share one precompiled header of GoogleTest/GoogleMock" ON)
option(VELORA_LIBRARY_PCH "Libraries share one precompiled header of the common standard headers" ON)

if(VELORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  # The sanitized test programs are linked as fixed-address executables: as
  # position-independent ones each carried about 130 MB of relocations for
  # the sanitizers' per-check records, and the test tree's programs together
  # came to tens of gigabytes. (The release build keeps position-independent
  # executables.)
  add_link_options(-fsanitize=address,undefined -no-pie)
endif()
# The code that checks the engine rather than being checked by it (the test
# programs and the benchmarks) is compiled without
# three of UndefinedBehaviorSanitizer's checks: null, alignment and vptr
# instrument every member access, reference and dynamic type there, and took
# a third of the test programs' compile time at -O0. The libraries, the
# code under test, keep every check; a null dereference in a test still
# stops it with AddressSanitizer's report.
function(_velora_checking_code target)
  if(VELORA_SANITIZE AND NOT VELORA_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=null,alignment,vptr)
  endif()
endfunction()

# In the sanitized tree every library is a shared object, linked once, and the
# test programs hold only their own code: as static libraries each of the
# 250 programs carried its own sanitized copy of everything it linked (150 to
# 400 MB a program), and the tree outgrew the disk of a CI machine.
if(VELORA_SANITIZE AND NOT VELORA_FUZZ)
  set(default_shared ON)
else()
  set(default_shared OFF)
endif()
option(VELORA_SHARED_LIBS "Libraries are shared objects" ${default_shared})
if(VELORA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# In the fuzz tree the libraries are compiled with the fuzzer's coverage
# instrumentation and AddressSanitizer, as the targets' own files are: a fuzz
# target links the libraries it reads through, and the fuzzer sees and checks
# their code (each library compiled once, not again into every target that
# reads it).
if(VELORA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()

function(velora_pkg name)
  if(NOT TARGET pkg::${name})
    pkg_check_modules(VELORA_PKG_${name} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
    add_library(pkg::${name} ALIAS PkgConfig::VELORA_PKG_${name})
  endif()
endfunction()

function(_velora_sources out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_velora_unity target)
  if(VELORA_UNITY_BATCH GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELORA_UNITY_BATCH})
    # A batch includes its .cpp files, so g++ takes each file's anonymous
    # namespace for a header's and warns about every type that uses it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# The standard headers most library files include, compiled once into a
# precompiled header that every library reuses. Only standard headers: a
# header of ours in it would make every library depend on it.
set(VELORA_COMMON_STD_HEADERS
    <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstring> <functional> <map> <memory>
    <mutex> <optional> <string> <string_view> <vector>)
function(_velora_library_pch target)
  if(NOT VELORA_LIBRARY_PCH OR VELORA_FUZZ)
    return()
  endif()
  if(NOT TARGET velora_library_pch)
    add_library(velora_library_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/LibraryPrecompiledHeaderHost.cpp)
    target_compile_options(velora_library_pch PRIVATE -Wno-subobject-linkage)
    # C++ headers for C++ files only; a C file would not compile them.
    set(headers "")
    foreach(h ${VELORA_COMMON_STD_HEADERS})
      string(REPLACE ">" "$<ANGLE-R>" h "${h}")
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
    endforeach()
    target_precompile_headers(velora_library_pch PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM velora_library_pch)
endfunction()

# GoogleTest, GoogleMock and the standard headers most tests use, compiled
# once into a precompiled header that every test executable reuses: the
# host is a test-shaped program so that its flags are the tests' flags.
function(_velora_test_pch target)
  if(NOT VELORA_TEST_PCH)
    return()
  endif()
  if(NOT TARGET velora_test_pch)
    add_executable(velora_test_pch ${CMAKE_SOURCE_DIR}/cmake/TestPrecompiledHeaderHost.cpp)
    _velora_checking_code(velora_test_pch)
    target_link_libraries(velora_test_pch PRIVATE GTest::gmock GTest::gtest Threads::Threads)
    target_precompile_headers(velora_test_pch PRIVATE
      <gmock/gmock.h> <gtest/gtest.h> ${VELORA_COMMON_STD_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM velora_test_pch)
endfunction()

# Every library, program and test made with the helpers below is recorded
# (name, folder, sources, declared links) in build/layering-manifest.txt at
# the end of the configure step; tools/check-layering reads it to check that
# each file includes only its own library and the ones it links.
function(_velora_record kind name)
  cmake_parse_arguments(R "" "" "SOURCES;DEPS" ${ARGN})
  file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(sources "")
  foreach(s ${R_SOURCES})
    get_filename_component(s ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH s ${CMAKE_SOURCE_DIR} ${s})
    list(APPEND sources ${s})
  endforeach()
  string(REPLACE ";" " " sources "${sources}")
  string(REPLACE ";" " " deps "${R_DEPS}")
  set_property(GLOBAL APPEND_STRING PROPERTY VELORA_LAYERING_MANIFEST
    "target ${kind} ${name}\ndir ${dir}\nsources ${sources}\ndeps ${deps}\n")
  set_property(GLOBAL APPEND PROPERTY VELORA_DECLARED_LINKS ${R_DEPS})
  get_property(deferred GLOBAL PROPERTY VELORA_LAYERING_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY VELORA_LAYERING_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _velora_write_manifest)
  endif()
endfunction()

function(_velora_write_manifest)
  get_property(manifest GLOBAL PROPERTY VELORA_LAYERING_MANIFEST)
  file(WRITE ${CMAKE_BINARY_DIR}/layering-manifest.txt "${manifest}")
  # A link to one of our libraries that this tree does not make would be
  # passed to the linker as a plain -l name and fail only when linking (a
  # benchmark that links a test-support library in a tree without tests).
  get_property(links GLOBAL PROPERTY VELORA_DECLARED_LINKS)
  list(REMOVE_DUPLICATES links)
  foreach(link ${links})
    if(link MATCHES "^(kovex|velora|zarvik)_" AND NOT TARGET ${link})
      message(SEND_ERROR "${link} is linked but not made in this tree (velora_bench_test_support adds test-support folders)")
    endif()
  endforeach()
endfunction()

function(velora_add_library name)
  cmake_parse_arguments(A "UNITY;STATIC" "" "SOURCES;DEPS" ${ARGN})
  # SOURCES given (even empty) means exactly those files; absent means the folder.
  if(NOT "SOURCES" IN_LIST ARGN)
    _velora_sources(A_SOURCES)
  endif()
  _velora_record(library ${name} SOURCES ${A_SOURCES} DEPS ${A_DEPS})
  if(A_SOURCES)
    set(kind STATIC)
    if(VELORA_SHARED_LIBS AND NOT A_STATIC)
      set(kind SHARED)
    endif()
    add_library(${name} ${kind} ${A_SOURCES})
    _velora_remember_owner(${name} ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
    _velora_unity(${name})
    _velora_library_pch(${name})
  else()
    # A library whose code is all in headers, or that has no sources.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS} Threads::Threads)
  endif()
endfunction()

function(velora_add_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    _velora_sources(A_SOURCES)
  endif()
  _velora_record(program ${name} SOURCES ${A_SOURCES} DEPS ${A_DEPS})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} Threads::Threads)
  add_dependencies(${name} velora_bundle)
endfunction()

find_package(GTest QUIET)
# The limits are set for a 2-core machine under the sanitizers, about ten
# times what the slowest program of each kind takes on a developer's machine.
set(VELORA_TEST_TIMEOUT 300 CACHE STRING "Seconds a test program may run")
# What every test command starts with: it gives the test its ctest run's own
# temporary folder (velora_test_defaults).
set(VELORA_IN_RUN_FOLDER ${CMAKE_SOURCE_DIR}/tools/test-in-run-folder)
set(VELORA_HEAVY_TEST_TIMEOUT 3600 CACHE STRING "Seconds a heavy test program may run")
# Code that sets the C library's own allocator, and its test, are compiled and
# linked without the sanitizers in every tree: a sanitizer's allocator takes
# the place of the C library's and ignores its settings.
function(velora_without_sanitizers target)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS -Wall -Wextra)
  set_property(TARGET ${target} PROPERTY LINK_OPTIONS "")
  set_property(TARGET ${target} PROPERTY DISABLE_PRECOMPILE_HEADERS ON)
endfunction()

function(velora_add_test name)
  cmake_parse_arguments(A "HEAVY" "TIMEOUT" "LABEL;SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    _velora_sources(A_SOURCES)
  endif()
  if(NOT A_SOURCES)
    return()  # nothing written yet
  endif()
  _velora_record(test ${name} SOURCES ${A_SOURCES} DEPS ${A_DEPS})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main
                        Threads::Threads)
  _velora_unity(${name})
  _velora_checking_code(${name})
  _velora_test_pch(${name})
  add_dependencies(${name} velora_bundle)
  set(labels ${A_LABEL})
  set(timeout ${VELORA_TEST_TIMEOUT})
  if(A_HEAVY)
    list(APPEND labels heavy)
    set(timeout ${VELORA_HEAVY_TEST_TIMEOUT})
  endif()
  if(A_TIMEOUT)
    set(timeout ${A_TIMEOUT})
  endif()
  add_test(NAME ${name} COMMAND ${VELORA_IN_RUN_FOLDER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
    ENVIRONMENT "VELORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELORA_BUNDLE=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/bundle")
  velora_test_defaults(${name})
endfunction()

# A benchmark that uses a library of tests/support (a writer of test data, a
# stand-in server, the GLES scene) names its folders here: the test tree has
# them already, a tree without tests (`make bench`) builds them for it.
function(velora_bench_test_support)
  foreach(folder ${ARGN})
    get_property(added GLOBAL PROPERTY VELORA_BENCH_SUPPORT_${folder})
    if(NOT VELORA_TESTS AND NOT added)
      set_property(GLOBAL PROPERTY VELORA_BENCH_SUPPORT_${folder} ON)
      add_subdirectory(${CMAKE_SOURCE_DIR}/tests/support/${folder} ${CMAKE_BINARY_DIR}/bench-support/${folder})
    endif()
  endforeach()
endfunction()

function(velora_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    _velora_sources(A_SOURCES)
  endif()
  if(NOT A_SOURCES)
    return()  # nothing written yet
  endif()
  find_package(benchmark REQUIRED)
  _velora_record(bench ${name} SOURCES ${A_SOURCES} DEPS ${A_DEPS})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark Threads::Threads)
  _velora_checking_code(${name})
  set_property(GLOBAL APPEND PROPERTY VELORA_BENCHES ${name})
  # In the test tree every benchmark also runs once, each case one iteration,
  # so that one that no longer starts, crashes or fails its check that both
  # sides did the same work fails the run. Its times and ratios mean nothing
  # there (no optimisation, sanitizers) and are not looked at; VELORA_BENCH_SMOKE
  # lets a benchmark take smaller inputs and one repetition (BenchSmoke.h).
  # A case that reports an error (SkipWithError, as a failed same-work check
  # does) leaves the program's exit status at 0, so its console line fails
  # the test.
  if(VELORA_TESTS)
    add_test(NAME ${name} COMMAND ${VELORA_IN_RUN_FOLDER} $<TARGET_FILE:${name}> --benchmark_min_time=0 --benchmark_repetitions=1)
    set_tests_properties(${name} PROPERTIES LABELS bench FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
      ENVIRONMENT "VELORA_BENCH_SMOKE=1;VELORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELORA_BUNDLE=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/bundle")
    velora_test_defaults(${name})
  endif()
endfunction()

# Adds every direct subfolder (and, for Runtime and platform, their areas)
# that has a CMakeLists.txt, in name order.
function(velora_add_subdirectories)
  foreach(root ${ARGN})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt)
      add_subdirectory(${root})
      continue()
    endif()
    file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
    list(SORT lists)
    foreach(l ${lists})
      get_filename_component(dir ${l} DIRECTORY)
      add_subdirectory(${dir})
    endforeach()
  endforeach()
endfunction()

# Adds the shallowest folders below root that have a CMakeLists.txt
# (tests/platform/foundation, tests/Runtime/Core, ...).
function(velora_add_subdirectories_recursive root)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt)
    add_subdirectory(${root})
    return()
  endif()
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*CMakeLists.txt)
  # Shallow folders first, so that a folder with its own CMakeLists.txt owns
  # everything below it.
  set(by_depth "")
  foreach(l ${lists})
    string(REGEX MATCHALL "/" slashes "${l}")
    list(LENGTH slashes depth)
    string(LENGTH "000${depth}" len)
    math(EXPR start "${len} - 3")
    string(SUBSTRING "000${depth}" ${start} 3 key)
    list(APPEND by_depth "${key}|${l}")
  endforeach()
  list(SORT by_depth)
  set(taken "")
  foreach(entry ${by_depth})
    string(REGEX REPLACE "^[0-9]+\\|" "" l "${entry}")
    get_filename_component(dir ${l} DIRECTORY)
    set(nested FALSE)
    foreach(t ${taken})
      string(FIND "${dir}/" "${t}/" pos)
      if(pos EQUAL 0)
        set(nested TRUE)
      endif()
    endforeach()
    if(NOT nested)
      list(APPEND taken ${dir})
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# What every ctest entry of the tree has, whether made by the helpers here or
# by add_test in a CMakeLists.txt (which then calls this in the same folder):
# a time limit when it names none, and its temporary files in its ctest
# run's folder below one folder of the build tree, which must be empty when
# the run ends (tools/test-tmp-check, whose two entries velora_finish_tests
# adds). Its command starts with ${VELORA_IN_RUN_FOLDER}, which picks the
# run's folder.
function(velora_test_defaults)
  set(tmp ${CMAKE_BINARY_DIR}/test-tmp)
  foreach(test ${ARGN})
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${VELORA_TEST_TIMEOUT})
    endif()
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "TMPDIR=${tmp};TEST_TMPDIR=${tmp}")
    # A program that boots the player without a sandbox of its own gets the
    # build tree's, not the one in the user's home that the application and
    # every other tree on the machine use.
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "VELORA_SANDBOX=${CMAKE_BINARY_DIR}/test-sandbox")
    if(VELORA_SANITIZE)
      # The sanitizers' record of a dynamically loaded library's thread-local
      # block (the GL driver's compiler, on the thread that draws) guesses
      # the block's bounds from a header older C libraries put before it;
      # ours has none, and a block that starts 16 bytes into a page gives a
      # range from the allocator's own header, which the leak check's tracer
      # then reads and crashes on at exit ("Tracer caught signal 11"). The
      # blocks are still scanned without the record: the leak check keeps
      # everything the dynamic linker allocates reachable.
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=intercept_tls_get_addr=0")
    endif()
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED velora_test_tmp)
  endforeach()
endfunction()

# Called once, after every folder is added.
function(velora_finish_tests)
  set(tmp ${CMAKE_BINARY_DIR}/test-tmp)
  add_test(NAME test_tmp_prepare COMMAND ${CMAKE_SOURCE_DIR}/tools/test-tmp-check prepare ${tmp})
  add_test(NAME test_tmp_left_empty COMMAND ${CMAKE_SOURCE_DIR}/tools/test-tmp-check verify ${tmp})
  set_tests_properties(test_tmp_prepare PROPERTIES FIXTURES_SETUP velora_test_tmp LABELS tmp TIMEOUT 60)
  set_tests_properties(test_tmp_left_empty PROPERTIES FIXTURES_CLEANUP velora_test_tmp LABELS tmp TIMEOUT 60)
endfunction()
