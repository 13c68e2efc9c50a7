# Precompiled headers.
#
# px_pch_launcher(<target>...): ccache caches a compile that uses a precompiled header only
# when told that the header's macros and time stamps may be ignored.
#
# Unity builds (PxUnity.cmake) read each batch's headers once; a precompiled header on top of
# that costs more than it saves here (loading a GCC header image with debug information takes
# about as long as reading gtest.h), so only the GL test programs keep one, for the order of
# their headers.
include_guard(GLOBAL)

function(px_pch_launcher)
  set(launcher ${CMAKE_CXX_COMPILER_LAUNCHER})
  if(launcher MATCHES "ccache$")
    set(launcher env CCACHE_SLOPPINESS=pch_defines,time_macros ${launcher})
  endif()
  if(launcher)
    set_target_properties(${ARGN} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
  endif()
endfunction()
