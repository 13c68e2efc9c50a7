# px_add_host_library: the one way a library of the host layer is made (the OS seam and each
# service of the SDK stand-in).
#
#   px_add_host_library(<target>
#     DIR <dir>                      the library's folder:
#                                      include/  headers as the system's code includes them
#                                      control/  host-only headers (test hooks, host state)
#                                      src/      sources; src/host/ or src/device/ beside them
#                                                chosen by PX_DEVICE_BUILD, never by #if
#     [DESCRIPTION <text>]
#     [PUBLIC_LINK <lib>...] [PRIVATE_LINK <lib>...]
#     [PC_REQUIRES <module>...])     pkg-config modules the library's users need too
#
# Makes the SHARED library <target> (one copy of its host state per process) with
# the alias Sparvo::<target>, installs it with its headers into include/ (each keeps the folder
# it is included by: include/pxos/FileSystem.h, include/Plovix/Tessel/KernelMPI.h), adds it to
# the SparvoHost export set and writes <target>.pc; each header is compiled on its own
# (<target>_header_check).
include_guard(GLOBAL)

function(px_add_host_library target)
  cmake_parse_arguments(PX "" "DIR;DESCRIPTION" "PUBLIC_LINK;PRIVATE_LINK;PC_REQUIRES" ${ARGN})
  set(dir ${PX_DIR})
  if(PX_DEVICE_BUILD)
    set(variant device)
  else()
    set(variant host)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/src/*.cpp ${dir}/src/${variant}/*.cpp)
  add_library(${target} SHARED ${sources})
  add_library(Sparvo::${target} ALIAS ${target})
  target_include_directories(${target} PRIVATE ${dir}/src)
  # A library with a device side leaves its host-only headers out of the device build; the
  # SDK stand-in has none (on the device the real SDK takes its place).
  set(hostOnly FALSE)
  if(PX_DEVICE_BUILD AND IS_DIRECTORY ${dir}/src/device)
    set(hostOnly TRUE)
  endif()
  set(headerDirs)
  foreach(sub include control)
    if(IS_DIRECTORY ${dir}/${sub} AND NOT (hostOnly AND sub STREQUAL "control"))
      target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${dir}/${sub}>)
      install(DIRECTORY ${dir}/${sub}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
      list(APPEND headerDirs ${dir}/${sub})
    endif()
  endforeach()
  px_add_header_check(${target} ${headerDirs})
  px_write_header_list(${target} ${headerDirs})
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC ${PX_PUBLIC_LINK} PRIVATE ${PX_PRIVATE_LINK})
  # Installed beside each other: each finds the others it needs at link and run time.
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} EXPORT SparvoHost LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  px_write_pkgconfig(${target} DESCRIPTION "${PX_DESCRIPTION}" REQUIRES ${PX_PC_REQUIRES})
endfunction()
