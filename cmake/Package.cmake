# A Debian package of the installed files (scripts/package.sh builds it with cpack).

# lensorva-ctl reads whatever answers on a socket: its buffer functions are checked
# (fortified) in every optimized build, not only when the caller's flags ask for it.
if(NOT LENSORVA_SANITIZE)
  target_compile_options(lensorva-ctl PRIVATE
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lensorva)
set(CPACK_PACKAGE_VENDOR "The Lensorva developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LENSORVA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LENSORVA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the library scan cannot find them: Qt's window-system plug-ins,
# and the fonts of the program's Chinese messages; xdg-open opens the user guide.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "watch and adjust USB video cameras
Lensorva shows the live picture of a V4L2 video camera, such as a USB
webcam, in one window. Pick a camera and a capture format, mirror or
flip the picture, pass it through an image filter, move one slider per
hardware control (brightness, exposure, focus, ...), zoom, and save or
copy the shown picture.
.
Other programs on the same machine drive the window through a local
socket; lensorva-ctl sends such requests from a shell.")
include(CPack)
