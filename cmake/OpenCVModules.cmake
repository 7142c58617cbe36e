# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's split OpenCV -dev packages ship headers and libraries but no CMake
# package file (that comes only with the meta-package), so find the modules we use.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module ${ARGN} ${LENSORVA_OPENCV_MODULES})
  find_library(OPENCV_${module}_LIBRARY NAMES opencv_${module} REQUIRED)
  if(NOT TARGET opencv::${module})
    add_library(opencv::${module} UNKNOWN IMPORTED)
    set_target_properties(opencv::${module} PROPERTIES
      IMPORTED_LOCATION ${OPENCV_${module}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${OPENCV_INCLUDE_DIR})
  endif()
endforeach()
