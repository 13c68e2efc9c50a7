# The installed host layer (OS seam and SDK stand-in): targets Sparvo::pxos, Sparvo::Tessel*.
include(CMakeFindDependencyMacro)
find_dependency(Threads)
find_dependency(PkgConfig)
if(NOT TARGET PkgConfig::GLIBMM)
  pkg_check_modules(GLIBMM REQUIRED IMPORTED_TARGET GLOBAL glibmm-2.4)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/SparvoHostTargets.cmake)
