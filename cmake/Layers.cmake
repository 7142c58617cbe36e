# One static library per source folder. A folder compiles against a view of the
# source tree that holds only itself and the folders it may use, so an include that
# runs back up (a lower folder reaching a higher one) fails to compile.
#
#   lensorva_layer(<folder> [USES <folders below it>...] [LINKS <libraries>...])
function(lensorva_layer dir)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "USES;LINKS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(REMOVE_ITEM sources ${LENSORVA_LAYER_EXCLUDED})
  set(target lensorva_${dir})
  add_library(${target} STATIC ${sources})

  # The folder's view: links to itself and to every folder below it, direct or not.
  set(visible ${dir})
  foreach(used ${layer_USES})
    list(APPEND visible ${used} ${LENSORVA_LAYER_SEES_${used}})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set(LENSORVA_LAYER_SEES_${dir} ${visible} PARENT_SCOPE)
  set(view ${CMAKE_BINARY_DIR}/layers/${dir})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder ${visible})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${view})

  foreach(used ${layer_USES})
    target_link_libraries(${target} PUBLIC lensorva_${used})
  endforeach()
  target_link_libraries(${target} PUBLIC ${layer_LINKS})
endfunction()
