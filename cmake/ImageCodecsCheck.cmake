# SPDX-License-Identifier: GPL-3.0-or-later
# Run after linking a program (cmake -DPROGRAM=<file> -P ImageCodecsCheck.cmake): fails when
# OpenCV's image codecs are among the libraries it loads. They pull GDAL, HDF5, Poppler and
# a few hundred more packages into every install; pictures go through Qt's writers instead.
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd could not read ${PROGRAM}")
endif()
if(libraries MATCHES "libopencv_imgcodecs")
  message(FATAL_ERROR "${PROGRAM} loads OpenCV's image codecs (libopencv_imgcodecs); link opencv core and imgproc only")
endif()
