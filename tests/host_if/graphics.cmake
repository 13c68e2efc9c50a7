# Fonts, images and blits of the platform layer: their oracles (Debian's own python3, which sees fontTools;
# TurboJPEG, pixman), the fonts of Debian's fonts-dejavu-core, and where drawn pictures are kept.
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(host_if_tests PRIVATE PkgConfig::TURBOJPEG PkgConfig::PIXMAN)
set(HOSTIF_PICTURES ${CMAKE_CURRENT_BINARY_DIR}/host_if_pictures)
file(MAKE_DIRECTORY ${HOSTIF_PICTURES})
target_compile_definitions(host_if_tests PRIVATE
  HOSTIF_PYTHON3="/usr/bin/python3"
  HOSTIF_FONT_DIR="/usr/share/fonts/truetype/dejavu"
  HOSTIF_PICTURES="${HOSTIF_PICTURES}"
  HOSTIF_REFERENCE_PICTURES="${CMAKE_CURRENT_SOURCE_DIR}/host_if/pictures")
