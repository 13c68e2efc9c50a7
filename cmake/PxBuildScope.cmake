# px_main_job: exactly what scripts/run.sh runs, the libraries, the launcher stand-in with the
# title module it installs, the factory program and its session player; no test, benchmark or
# fuzz program.
include_guard(GLOBAL)

function(px_add_main_job)
  if(PX_DEVICE_BUILD)
    return()
  endif()
  add_custom_target(px_main_job)
  add_dependencies(px_main_job SparvoJSON SparvoBase Sparvo2D SparvoUI PlovixPlugin hostif velvik tg4
    Tollgate px-launcher px-flashapp tollgate-session)
endfunction()
