# What a build tree makes by default, and the main job's target.
#
# The header checks (<target>_header_check) and the device side compiled on the host
# (<target>_device_check) prove that code compiles; instrumentation adds nothing to that, so
# the sanitizer and fuzz trees leave them out of their default build. The plain tree leaves out
# the header checks too: the consumer test compiles the same headers, installed, each alone and
# twice included, with only their package's flags. px_header_checks builds them all.
#
# px_main_job: exactly what scripts/run.sh runs, the libraries, the launcher stand-in with the
# title module it installs, the factory program and its session player; no test, benchmark or
# fuzz program. px_fuzz_targets: the fuzz targets and what they link, nothing else.
include_guard(GLOBAL)

# px_all_targets(<out> <dir>): every target defined in <dir> and the folders below it.
function(px_all_targets out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    px_all_targets(below ${sub})
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(px_scope_checks)
  px_all_targets(targets ${PROJECT_SOURCE_DIR})
  set(headers ${targets})
  list(FILTER headers INCLUDE REGEX "_header_check$")
  if(headers)
    add_custom_target(px_header_checks)
    add_dependencies(px_header_checks ${headers})
  endif()
  set(left ${headers})
  if(PX_SANITIZE OR PX_TSAN OR PX_FUZZ)
    list(FILTER targets INCLUDE REGEX "_device_check$")
    list(APPEND left ${targets})
  endif()
  if(left)
    set_target_properties(${left} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()

function(px_add_main_job)
  if(PX_DEVICE_BUILD)
    return()
  endif()
  add_custom_target(px_main_job)
  add_dependencies(px_main_job SparvoJSON SparvoBase Sparvo2D SparvoUI PlovixPlugin hostif velvik tg4
    Tollgate px-launcher px-flashapp tollgate-session)
endfunction()

function(px_add_fuzz_targets)
  if(NOT PX_FUZZ)
    return()
  endif()
  px_all_targets(targets ${PROJECT_SOURCE_DIR}/fuzz)
  add_custom_target(px_fuzz_targets)
  add_dependencies(px_fuzz_targets ${targets})
endfunction()
