# The managed API's bindings: tools/make-managed-bindings reads one table per
# managed class (scripts/<assembly>/<Class>.bindings) and writes the wrappers,
# the internal-call registrations and the native bodies' declarations into
# the build tree, nothing into the sources. It reads the native sources and
# the scripts too, to fail on a call of a class that has a table registered
# or asked for there by hand.
# A library that includes what it writes calls velora_use_managed_bindings.
set(VELORA_BINDINGS_DIR ${CMAKE_BINARY_DIR}/bindings)
file(GLOB_RECURSE velora_binding_tables CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/*.bindings)
file(GLOB velora_binding_tool_modules CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/bindings/*.py)
file(GLOB_RECURSE velora_binding_native_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/Runtime/*.cpp ${CMAKE_SOURCE_DIR}/Runtime/*.h ${CMAKE_SOURCE_DIR}/Runtime/*.inc
     ${CMAKE_SOURCE_DIR}/Classes/*.cpp ${CMAKE_SOURCE_DIR}/Classes/*.h
     ${CMAKE_SOURCE_DIR}/scripts/*.cpp ${CMAKE_SOURCE_DIR}/scripts/*.h)
set(velora_binding_outputs
    ${VELORA_BINDINGS_DIR}/Runtime/Scripting/ManagedInternalCalls.inc
    ${VELORA_BINDINGS_DIR}/Runtime/Scripting/ManagedNativeEntries.h)
# Each listed module's registration file is its own output, so that a table
# line's change rebuilds only the module that registers its call. The
# modules are read from the tables here: a module newly listed needs the
# build configured again (`make` always does).
foreach(table ${velora_binding_tables})
  file(RELATIVE_PATH stem ${CMAKE_SOURCE_DIR} ${table})
  string(REGEX REPLACE "\\.bindings$" "" stem ${stem})
  list(APPEND velora_binding_outputs ${VELORA_BINDINGS_DIR}/${stem}.bindings.h ${VELORA_BINDINGS_DIR}/${stem}.bindings.inc)
  file(STRINGS ${table} listed_lines REGEX "^(registrar|module) [^ ]+ listed")
  foreach(line ${listed_lines})
    string(REGEX REPLACE "^(registrar|module) ([^ ]+)\\.[a-z]+ listed.*$" "\\2" module ${line})
    list(APPEND velora_binding_outputs ${VELORA_BINDINGS_DIR}/${module}.calls.inc)
  endforeach()
endforeach()
list(REMOVE_DUPLICATES velora_binding_outputs)
add_custom_command(
  OUTPUT ${velora_binding_outputs}
  COMMAND ${CMAKE_SOURCE_DIR}/tools/make-managed-bindings --source ${CMAKE_SOURCE_DIR} --out ${VELORA_BINDINGS_DIR}
          --scan Runtime --scan Classes --scan scripts ${velora_binding_tables}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make-managed-bindings ${velora_binding_tool_modules} ${velora_binding_tables}
          ${velora_binding_native_sources}
  COMMENT "Making the managed bindings from their tables"
  VERBATIM)
add_custom_target(velora_managed_bindings DEPENDS ${velora_binding_outputs})

function(velora_use_managed_bindings target)
  add_dependencies(${target} velora_managed_bindings)
  target_include_directories(${target} PUBLIC ${VELORA_BINDINGS_DIR})
endfunction()
