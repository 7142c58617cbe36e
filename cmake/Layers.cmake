# SPDX-License-Identifier: GPL-3.0-or-later
# One static library per source folder. A folder compiles against a view of the
# source tree that holds only itself and the folders it may use, so an include that
# runs back up (a lower folder reaching a higher one) fails to compile.
#
#   lensorva_layer(<folder> [NESTED <subfolders>...] [USES <folders below it>...] [LINKS <libraries>...])
#
# A folder may hold layers of its own (NESTED, each declared after it as
# <folder>/<subfolder>, e.g. platform/v4l2 above platform): the folder's library and
# view then leave those subfolders out, so the folder itself cannot include them.
function(lensorva_layer dir)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "NESTED;USES;LINKS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(REMOVE_ITEM sources ${LENSORVA_LAYER_EXCLUDED})
  foreach(nested ${layer_NESTED})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/${nested}/")
  endforeach()
  set(LENSORVA_LAYER_NESTED_${dir} ${layer_NESTED} PARENT_SCOPE)
  string(REPLACE "/" "_" name ${dir})
  set(target lensorva_${name})
  add_library(${target} STATIC ${sources})

  # The folder's view: links to itself and to every folder below it, direct or not.
  set(visible ${dir})
  foreach(used ${layer_USES})
    list(APPEND visible ${used} ${LENSORVA_LAYER_SEES_${used}})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set(LENSORVA_LAYER_SEES_${dir} ${visible} PARENT_SCOPE)
  set(view ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder ${visible})
    set(leave_out ${LENSORVA_LAYER_NESTED_${folder}})
    if(folder STREQUAL dir)
      set(leave_out ${layer_NESTED})
    endif()
    if(leave_out)
      # A folder with layers inside: its own entries one by one, without those layers.
      file(MAKE_DIRECTORY ${view}/${folder})
      file(GLOB entries LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${folder} ${CMAKE_SOURCE_DIR}/${folder}/*)
      foreach(entry ${entries})
        if(NOT entry IN_LIST leave_out)
          file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder}/${entry} ${view}/${folder}/${entry} SYMBOLIC)
        endif()
      endforeach()
    else()
      get_filename_component(parent ${view}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${view})

  foreach(used ${layer_USES})
    string(REPLACE "/" "_" used_name ${used})
    target_link_libraries(${target} PUBLIC lensorva_${used_name})
  endforeach()
  target_link_libraries(${target} PUBLIC ${layer_LINKS})
endfunction()
