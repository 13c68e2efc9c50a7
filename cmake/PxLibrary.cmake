# px_add_library: the one way every deliverable library is made.
#
#   px_add_library(<target>
#     ALIAS <Sparvo::Name>          namespaced alias (also the exported name)
#     SOURCE_DIR <dir>              every *.cpp / *.c below it (recursively) is a source
#     [PUBLIC_INCLUDE <dir>]        public headers: installed, seen by consumers
#     [PRIVATE_INCLUDE <dir>...]    internal headers: never installed
#     [PUBLIC_LINK <lib>...]        [PRIVATE_LINK <lib>...]
#     [DEFINE_BUILDING <MACRO>]     defined while the library's own sources compile (export marks)
#     [EXCLUDE <regex>...]          sources to leave out (host/device back ends chosen by the caller)
#     [EXTRA_SOURCES <file>...]     generated or chosen sources added to the object library)
#
# Makes three targets from one compilation:
#   <target>_objects  OBJECT library (position-independent), compiled once;
#   <target>          the SHARED library (hidden visibility, explicit exports);
#   <target>_internal a STATIC library of the same objects, which test programs link so that
#                     internals stay testable without exporting them.
# Test programs that load title modules (dlopen) link the shared one instead, so each singleton
# exists once in the process.
include_guard(GLOBAL)
include(GNUInstallDirs)

function(px_add_library target)
  cmake_parse_arguments(PX "" "ALIAS;SOURCE_DIR;PUBLIC_INCLUDE;DEFINE_BUILDING"
    "PRIVATE_INCLUDE;PUBLIC_LINK;PRIVATE_LINK;EXCLUDE;EXTRA_SOURCES" ${ARGN})
  if(NOT PX_SOURCE_DIR)
    message(FATAL_ERROR "px_add_library(${target}): SOURCE_DIR is required")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PX_SOURCE_DIR}/*.cpp ${PX_SOURCE_DIR}/*.c)
  foreach(pattern IN LISTS PX_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  list(APPEND sources ${PX_EXTRA_SOURCES})

  add_library(${target}_objects OBJECT ${sources})
  add_library(${target} SHARED $<TARGET_OBJECTS:${target}_objects>)
  add_library(${target}_internal STATIC $<TARGET_OBJECTS:${target}_objects>)
  if(PX_ALIAS)
    add_library(${PX_ALIAS} ALIAS ${target})
  endif()

  set_target_properties(${target}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target})
  if(PX_DEFINE_BUILDING)
    target_compile_definitions(${target}_objects PRIVATE ${PX_DEFINE_BUILDING}=1)
  endif()
  # Calls inside a library bind to its own functions (no interposition through the symbol table).
  target_compile_options(${target}_objects PRIVATE -fno-semantic-interposition)

  foreach(t ${target}_objects ${target} ${target}_internal)
    if(PX_PUBLIC_INCLUDE)
      target_include_directories(${t} PUBLIC
        $<BUILD_INTERFACE:${PX_PUBLIC_INCLUDE}>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${target}>)
    endif()
    target_link_libraries(${t} PUBLIC ${PX_PUBLIC_LINK})
  endforeach()
  # Internal headers: the library's own sources and its tests (through _internal) see them.
  target_include_directories(${target}_objects PRIVATE ${PX_PRIVATE_INCLUDE})
  target_include_directories(${target}_internal PUBLIC $<BUILD_INTERFACE:${PX_PRIVATE_INCLUDE}>)
  target_link_libraries(${target}_objects PRIVATE ${PX_PRIVATE_LINK})
  target_link_libraries(${target} PRIVATE ${PX_PRIVATE_LINK})
  target_link_libraries(${target}_internal PUBLIC ${PX_PRIVATE_LINK})

  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  if(PX_PUBLIC_INCLUDE)
    install(DIRECTORY ${PX_PUBLIC_INCLUDE}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${target}
      FILES_MATCHING PATTERN "*.h")
  endif()
endfunction()

# px_write_pkgconfig(<target> [DESCRIPTION <text>] [REQUIRES <module>...] [REQUIRES_PRIVATE <module>...])
# Writes and installs <target>.pc for the library of that name, its headers in include/<target>.
# The file locates itself (pcfiledir), so the installed tree may be moved.
function(px_write_pkgconfig target)
  cmake_parse_arguments(PC "" "DESCRIPTION" "REQUIRES;REQUIRES_PRIVATE" ${ARGN})
  file(RELATIVE_PATH up ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" up "${up}")
  string(JOIN " " requires ${PC_REQUIRES})
  string(JOIN " " requiresPrivate ${PC_REQUIRES_PRIVATE})
  set(out ${CMAKE_BINARY_DIR}/pkgconfig/${target}.pc)
  file(WRITE ${out}
"prefix=\${pcfiledir}/${up}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: ${target}
Description: ${PC_DESCRIPTION}
Version: ${PROJECT_VERSION}
Requires: ${requires}
Requires.private: ${requiresPrivate}
Cflags: -I\${includedir}/${target}
Libs: -L\${libdir} -l${target}
")
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
