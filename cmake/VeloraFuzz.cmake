# Fuzz targets, built two ways from one declaration:
#
#   velora_add_fuzz(NAME SOURCES ... [DEPS ...] [CORPUS folder] [MAX_LEN bytes])
#
# - In the fuzz build (VELORA_FUZZ, clang): a libFuzzer program bin/NAME;
#   its seed corpus is linked at seeds/NAME, which tools/run-fuzzers hands to
#   the fuzzer beside the corpus it grows. MAX_LEN caps the inputs of a reader
#   whose real inputs are short (a date), so that the fuzzer explores instead
#   of spending its time on megabytes; it goes to fuzz-options/NAME.max_len.
# - In the test build: NAME_replay, an ordinary program that runs every file
#   of the seed corpus through the target's LLVMFuzzerTestOneInput under the
#   sanitizers, as the ctest entry NAME_replay (label "fuzz"). So a target
#   that no longer compiles, or whose seeds crash it, fails `make test`.
#
# The seed corpus is the folder corpus/NAME next to the CMakeLists.txt unless
# CORPUS names another: a few small inputs that reach the reader's main
# paths. A replay without seeds fails.
#
# A fuzz target links the libraries it fuzzes (DEPS): the fuzz tree compiles
# every library with the fuzzer's coverage instrumentation and
# AddressSanitizer (cmake/Velora.cmake), so their code is seen and checked
# without compiling it again into each target. Its SOURCES are its own files,
# the test builders it uses, and library files only where that library is
# otherwise not built in the fuzz tree and the target reads a few of its
# files (the AR kit's data set reader, the download library, the stand-in
# service). The replay links the library that owns such a file instead (the
# test build's libraries are unity batches, and a batch holding the file
# would define it twice); files no library owns (test builders, the target's
# own) are compiled into the replay.

# Called by velora_add_library: remembers which library compiles each file.
function(_velora_remember_owner library)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    string(MD5 key "${path}")
    set_property(GLOBAL PROPERTY VELORA_SOURCE_OWNER_${key} ${library})
  endforeach()
endfunction()

function(velora_add_fuzz name)
  cmake_parse_arguments(A "" "CORPUS;MAX_LEN" "SOURCES;DEPS" ${ARGN})
  if(NOT A_CORPUS)
    set(A_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
  get_filename_component(A_CORPUS ${A_CORPUS} ABSOLUTE)

  if(VELORA_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(${name} PRIVATE ${A_DEPS} Threads::Threads)
    # `make fuzz` builds the fuzzers and what they need, not the whole tree.
    if(NOT TARGET velora_fuzzers)
      add_custom_target(velora_fuzzers)
    endif()
    add_dependencies(velora_fuzzers ${name})
    if(EXISTS ${A_CORPUS})
      file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/seeds)
      file(CREATE_LINK ${A_CORPUS} ${CMAKE_BINARY_DIR}/seeds/${name} SYMBOLIC)
    endif()
    if(A_MAX_LEN)
      file(WRITE ${CMAKE_BINARY_DIR}/fuzz-options/${name}.max_len "${A_MAX_LEN}\n")
    else()
      file(REMOVE ${CMAKE_BINARY_DIR}/fuzz-options/${name}.max_len)
    endif()
    return()
  endif()
  if(NOT VELORA_TESTS)
    return()
  endif()

  set(compiled "")
  set(owners "")
  foreach(source ${A_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    string(MD5 key "${path}")
    get_property(owner GLOBAL PROPERTY VELORA_SOURCE_OWNER_${key})
    if(owner)
      list(APPEND owners ${owner})
    else()
      list(APPEND compiled ${path})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES owners)
  # For the layering check: a target depends on the libraries whose files it
  # compiles, as its replay links them.
  _velora_record(fuzz ${name} SOURCES ${A_SOURCES} DEPS ${A_DEPS} ${owners})
  add_executable(${name}_replay ${compiled} ${CMAKE_SOURCE_DIR}/cmake/FuzzReplayMain.cpp)
  target_include_directories(${name}_replay PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name}_replay PRIVATE ${owners} ${A_DEPS} Threads::Threads)
  add_test(NAME ${name}_replay COMMAND ${VELORA_IN_RUN_FOLDER} $<TARGET_FILE:${name}_replay> ${A_CORPUS})
  set_tests_properties(${name}_replay PROPERTIES LABELS fuzz TIMEOUT ${VELORA_TEST_TIMEOUT}
    ENVIRONMENT "VELORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  velora_test_defaults(${name}_replay)
endfunction()
