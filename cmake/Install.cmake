# Installs the programs, the desktop entry, the icons, the documentation, the AppStream
# metadata and the manual pages in the usual places under CMAKE_INSTALL_PREFIX.
include(GNUInstallDirs)

# Help, Information looks for <executable dir>/../share/doc/lensorva/readme.html.
set(LENSORVA_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/lensorva)
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATAROOTDIR STREQUAL "share")
  message(WARNING "An installed lensorva finds its user guide only with the default bin and share folders")
endif()
set(LENSORVA_FULL_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(LENSORVA_FULL_DOCDIR ${CMAKE_INSTALL_PREFIX}/${LENSORVA_DOCDIR})

execute_process(COMMAND date -u -R -d "${LENSORVA_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE LENSORVA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

set(LENSORVA_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(LENSORVA_METAINFO ${LENSORVA_DATA_DIR}/${LENSORVA_APPSTREAM_ID}.metainfo.xml)
set(LENSORVA_PROGRAMS lensorva lensorva-ctl)
if(TARGET lensorva-sign)
  list(APPEND LENSORVA_PROGRAMS lensorva-sign)
endif()
set(LENSORVA_MAN_PAGES)
foreach(program ${LENSORVA_PROGRAMS})
  configure_file(docs/man/${program}.1.in ${LENSORVA_DATA_DIR}/${program}.1 @ONLY)
  list(APPEND LENSORVA_MAN_PAGES ${LENSORVA_DATA_DIR}/${program}.1)
endforeach()
configure_file(resources/desktop/lensorva.metainfo.xml.in ${LENSORVA_METAINFO} @ONLY)
configure_file(resources/debian/changelog.in ${LENSORVA_DATA_DIR}/changelog @ONLY)

# Debian ships manual pages and the changelog compressed, without a time stamp.
set(compressed_files)
foreach(file ${LENSORVA_MAN_PAGES} ${LENSORVA_DATA_DIR}/changelog)
  add_custom_command(OUTPUT ${file}.gz
                     COMMAND gzip -9 -n -c ${file} > ${file}.gz
                     DEPENDS ${file}
                     VERBATIM)
  list(APPEND compressed_files ${file}.gz)
endforeach()
add_custom_target(lensorva_compressed_data ALL DEPENDS ${compressed_files})

install(TARGETS ${LENSORVA_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES resources/desktop/lensorva.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${LENSORVA_METAINFO} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The relative paths every install must hold; the install test checks each of them.
set(LENSORVA_INSTALLED_FILES
  ${CMAKE_INSTALL_DATAROOTDIR}/applications/lensorva.desktop
  ${CMAKE_INSTALL_DATAROOTDIR}/metainfo/${LENSORVA_APPSTREAM_ID}.metainfo.xml
  ${LENSORVA_DOCDIR}/simulated-cameras.md
  ${LENSORVA_DOCDIR}/copyright
  ${LENSORVA_DOCDIR}/changelog.gz)
foreach(program ${LENSORVA_PROGRAMS})
  install(FILES ${LENSORVA_DATA_DIR}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND LENSORVA_INSTALLED_FILES ${CMAKE_INSTALL_BINDIR}/${program} ${CMAKE_INSTALL_MANDIR}/man1/${program}.1.gz)
endforeach()

set(icon_dir ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
install(FILES resources/icons/lensorva.svg DESTINATION ${icon_dir}/scalable/apps)
install(FILES resources/icons/lensorva-128.png DESTINATION ${icon_dir}/128x128/apps RENAME lensorva.png)
list(APPEND LENSORVA_INSTALLED_FILES
  ${icon_dir}/scalable/apps/lensorva.svg
  ${icon_dir}/128x128/apps/lensorva.png
  ${LENSORVA_DOCDIR}/readme.html)

set(doc_files resources/readme.html docs/simulated-cameras.md resources/debian/copyright
              ${LENSORVA_DATA_DIR}/changelog.gz)
if(EXISTS ${CMAKE_SOURCE_DIR}/docs/real-cameras.md)
  list(APPEND doc_files docs/real-cameras.md)
  list(APPEND LENSORVA_INSTALLED_FILES ${LENSORVA_DOCDIR}/real-cameras.md)
endif()
install(FILES ${doc_files} DESTINATION ${LENSORVA_DOCDIR})
