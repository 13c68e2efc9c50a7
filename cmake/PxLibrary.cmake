# px_add_library: the one way every deliverable library is made.
#
#   px_add_library(<target>
#     ALIAS <Sparvo::Name>          namespaced alias, also the name the installed package exports
#     SOURCE_DIR <dir>              every *.cpp / *.c below it (recursively) is a source
#     [PUBLIC_INCLUDE <dir>]        the include root of the public headers, which sit in
#                                   <dir>/<target>/ and are included as <target/Header.h>:
#                                   installed, seen by consumers, each compiled on its own by a
#                                   generated check (<target>_header_check)
#     [PRIVATE_INCLUDE <dir>...]    internal headers (beside their sources): never installed
#     [PUBLIC_LINK <lib>...]        [PRIVATE_LINK <lib>...]
#     [DEFINE_BUILDING <MACRO>]     defined while the library's own sources compile (export marks)
#     [EXCLUDE <regex>...]          sources to leave out (host/device back ends chosen by the caller)
#     [EXTRA_SOURCES <file>...]     generated or chosen sources added to the object library
#     [DESCRIPTION <text>]          for the pkg-config file
#     [PACKAGE_DEPENDS <pkg>...]    CMake packages the installed one finds first (SparvoHost, Boost)
#     [PC_REQUIRES <module>...]     [PC_REQUIRES_PRIVATE <module>...]   pkg-config modules
#
# Makes three targets from one compilation:
#   <target>_objects  OBJECT library (position-independent), compiled once;
#   <target>          the SHARED library (hidden visibility, explicit exports);
#   <target>_internal a STATIC library of the same objects, which test programs link so that
#                     internals stay testable without exporting them.
# Test programs that load title modules (dlopen) link the shared one instead, so each singleton
# exists once in the process.
#
# Installs the shared library with its public headers (include/<target>/), the export set
# <target>Targets under Sparvo:: (find_package(<target> <version>), with a version file) and
# <target>.pc. PACKAGE_DEPENDS and PC_REQUIRES name what the public headers and the exported
# link interface need, so that a consumer needs nothing else; the consumer test checks both.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

function(px_add_library target)
  cmake_parse_arguments(PX "" "ALIAS;SOURCE_DIR;PUBLIC_INCLUDE;DEFINE_BUILDING;DESCRIPTION"
    "PRIVATE_INCLUDE;PUBLIC_LINK;PRIVATE_LINK;EXCLUDE;EXTRA_SOURCES;PACKAGE_DEPENDS;PC_REQUIRES;PC_REQUIRES_PRIVATE"
    ${ARGN})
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
  set(exportName ${target})
  if(PX_ALIAS)
    add_library(${PX_ALIAS} ALIAS ${target})
    string(REGEX REPLACE "^.*::" "" exportName ${PX_ALIAS})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${exportName})
  endif()

  set_target_properties(${target}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # Installed beside the host libraries it needs: found at link and run time.
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target} INSTALL_RPATH "$ORIGIN")
  if(PX_DEFINE_BUILDING)
    target_compile_definitions(${target}_objects PRIVATE ${PX_DEFINE_BUILDING}=1)
  endif()
  # Calls inside a library bind to its own functions (no interposition through the symbol table).
  target_compile_options(${target}_objects PRIVATE -fno-semantic-interposition)

  foreach(t ${target}_objects ${target} ${target}_internal)
    if(PX_PUBLIC_INCLUDE)
      target_include_directories(${t} PUBLIC
        $<BUILD_INTERFACE:${PX_PUBLIC_INCLUDE}>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    endif()
    target_link_libraries(${t} PUBLIC ${PX_PUBLIC_LINK})
  endforeach()
  # Internal headers: the library's own sources and its tests (through _internal) see them.
  target_include_directories(${target}_objects PRIVATE ${PX_PRIVATE_INCLUDE})
  foreach(dir IN LISTS PX_PRIVATE_INCLUDE)
    target_include_directories(${target}_internal PUBLIC $<BUILD_INTERFACE:${dir}>)
  endforeach()
  target_link_libraries(${target}_objects PRIVATE ${PX_PRIVATE_LINK})
  target_link_libraries(${target} PRIVATE ${PX_PRIVATE_LINK})
  target_link_libraries(${target}_internal PUBLIC ${PX_PRIVATE_LINK})

  install(TARGETS ${target} EXPORT ${target}Targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT ${target}Targets NAMESPACE Sparvo:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/${target})
  set(config ${CMAKE_BINARY_DIR}/cmake/${target}Config.cmake)
  set(lines "# ${target}: targets Sparvo::${exportName}.\ninclude(CMakeFindDependencyMacro)\n")
  foreach(pkg IN LISTS PX_PACKAGE_DEPENDS)
    string(APPEND lines "find_dependency(${pkg})\n")
  endforeach()
  string(APPEND lines "include(\${CMAKE_CURRENT_LIST_DIR}/${target}Targets.cmake)\n")
  file(WRITE ${config} "${lines}")
  px_write_config_version(${target})
  install(FILES ${config} ${CMAKE_BINARY_DIR}/cmake/${target}ConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/${target})
  px_write_pkgconfig(${target} DESCRIPTION "${PX_DESCRIPTION}"
    REQUIRES ${PX_PC_REQUIRES} REQUIRES_PRIVATE ${PX_PC_REQUIRES_PRIVATE})

  if(PX_PUBLIC_INCLUDE)
    install(DIRECTORY ${PX_PUBLIC_INCLUDE}/${target} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
      FILES_MATCHING PATTERN "*.h")
    px_add_header_check(${target} ${PX_PUBLIC_INCLUDE})
    px_write_header_list(${target} ${PX_PUBLIC_INCLUDE}/${target})
  endif()
endfunction()

# px_write_config_version(<name>): <name>ConfigVersion.cmake in the build tree's cmake/, the
# project's version; a newer major version is refused.
function(px_write_config_version name)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/${name}ConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
endfunction()

# px_write_header_list(<target> <dir>...): the build tree's pkgconfig/<target>.headers, one
# installed header a line as included (SparvoJSON/BaseUtils.h): the consumer test compiles
# each with only its package's flags and checks that every header it reaches belongs to that
# package or one it requires. Never installed.
function(px_write_header_list target)
  set(names)
  foreach(dir IN LISTS ARGN)
    get_filename_component(base ${dir} DIRECTORY)
    get_filename_component(top ${dir} NAME)
    # A folder named after the library is installed as it stands; any other keeps its contents.
    if(top STREQUAL target)
      file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${base} ${dir}/*.h)
    else()
      file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
    endif()
    list(APPEND names ${headers})
  endforeach()
  list(SORT names)
  string(JOIN "\n" text ${names})
  set(out ${CMAKE_BINARY_DIR}/pkgconfig/${target}.headers)
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL "${text}\n")
    file(WRITE ${out} "${text}\n")
  endif()
endfunction()

# px_add_header_check(<target> <dir>...): compiles each header below the folders on its own,
# twice included, with only what the library's users see: a header that leans on another's
# includes or on an internal one fails the build.
function(px_add_header_check target)
  set(units)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
    foreach(header IN LISTS headers)
      string(MAKE_C_IDENTIFIER ${header} name)
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/header_check/${target}/${name}.cpp)
      set(text "#include <${header}>\n#include <${header}>\n")
      set(old "")
      if(EXISTS ${unit})
        file(READ ${unit} old)
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${unit} "${text}")
      endif()
      list(APPEND units ${unit})
    endforeach()
  endforeach()
  add_library(${target}_header_check OBJECT ${units})
  target_link_libraries(${target}_header_check PRIVATE ${target})
endfunction()

# px_write_pkgconfig(<target> [DESCRIPTION <text>] [REQUIRES <module>...] [REQUIRES_PRIVATE <module>...])
# Writes and installs <target>.pc for the library of that name; its users include its headers
# by their folder (<target/Header.h>, <pxos/FileSystem.h>), so the flags name include/ itself.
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
Cflags: -I\${includedir}
Libs: -L\${libdir} -l${target}
")
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
