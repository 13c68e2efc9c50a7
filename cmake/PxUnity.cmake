# Unity builds: a cold build on two cores has to fit CI's time.
#
# Most of a compile here is reading headers (gtest, the C++ library, glibmm through the SDK
# stand-in), so compiling a batch of sources as one unit pays for the headers once.
#
# px_unity_build(): the test programs are unity builds in every tree; in the sanitizer and fuzz
# trees the libraries and every other program are too. The plain tree compiles the libraries
# as written, and the header and device checks never join a batch (each header is compiled on
# its own). So every file-local name (anonymous namespace, static) is unique within its target:
# two sources of one batch would otherwise clash, or worse, a call could silently pick the
# other file's overload.
include_guard(GLOBAL)
include(PxBuildScope)


function(px_unity_build)
  set(instrumented FALSE)
  if(PX_SANITIZE OR PX_TSAN OR PX_FUZZ)
    set(instrumented TRUE)
  endif()
  px_all_targets(targets ${PROJECT_SOURCE_DIR})
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|OBJECT|MODULE)_LIBRARY$|^EXECUTABLE$"
       OR t MATCHES "_(header|device)_check$")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    if(NOT (instrumented OR dir MATCHES "^${PROJECT_SOURCE_DIR}/tests(/|$)"))
      continue()
    endif()
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A batch includes its sources, so GCC takes a test's fixture in an anonymous namespace for
    # one declared in a header and warns that the test derived from it has internal linkage.
    target_compile_options(${t} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
  endforeach()
endfunction()
