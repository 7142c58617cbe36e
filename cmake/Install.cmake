# SPDX-License-Identifier: GPL-3.0-or-later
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

# The package changelog keeps one entry per release, newest first; a new version needs its
# own, dated the release day: the package's file dates come from it, and so does the About
# box's "Released on".
file(STRINGS debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^lensorva \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog has no entry for release ${PROJECT_VERSION} at its top: "
                      "add one (its first line reads: ${changelog_top})")
endif()
file(STRINGS debian/changelog changelog_trailers REGEX "^ -- ")
list(GET changelog_trailers 0 changelog_trailer)
string(REGEX MATCH "([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])" changelog_date "${changelog_trailer}")
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" month "${month}")
string(REGEX REPLACE "^([0-9])$" "0\\1" day "${day}")
if(NOT "${year}-${month}-${day}" STREQUAL LENSORVA_RELEASE_DATE)
  message(FATAL_ERROR "debian/changelog dates release ${PROJECT_VERSION} ${changelog_date}, "
                      "LENSORVA_RELEASE_DATE says ${LENSORVA_RELEASE_DATE}: make them agree")
endif()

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
# AppStream's <provides>: every installed program.
list(TRANSFORM LENSORVA_PROGRAMS REPLACE "(.+)" "    <binary>\\1</binary>" OUTPUT_VARIABLE provided)
list(JOIN provided "\n" LENSORVA_PROVIDED_BINARIES)
configure_file(resources/desktop/lensorva.metainfo.xml.in ${LENSORVA_METAINFO} @ONLY)
configure_file(debian/changelog ${LENSORVA_DATA_DIR}/changelog COPYONLY)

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
# The compilers' and C library's identification notes (.comment) serve nobody in an installed program.
if(CMAKE_OBJCOPY)
  foreach(program ${LENSORVA_PROGRAMS})
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

# Named after the component id, as AppStream and software centres expect.
set(LENSORVA_DESKTOP_FILE ${CMAKE_SOURCE_DIR}/resources/desktop/io.github.lensorva.Lensorva.desktop)
install(FILES ${LENSORVA_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications
        RENAME ${LENSORVA_APPSTREAM_ID}.desktop)
install(FILES ${LENSORVA_METAINFO} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The background keeper: a systemd user unit (systemctl --user enable --now lensorva-keeper)
# and the autostart entry that Device, "Keep Values in the Background" installs per user,
# shipped as a file to copy into ~/.config/autostart (not in /etc/xdg/autostart: the keeper is
# each user's choice). User units go below lib/ whatever the library folder is called.
set(LENSORVA_KEEPER_UNIT ${LENSORVA_DATA_DIR}/lensorva-keeper.service)
set(LENSORVA_KEEPER_AUTOSTART ${LENSORVA_DATA_DIR}/io.github.lensorva.Keeper.desktop)
configure_file(resources/systemd/lensorva-keeper.service.in ${LENSORVA_KEEPER_UNIT} @ONLY)
configure_file(resources/desktop/io.github.lensorva.Keeper.desktop.in ${LENSORVA_KEEPER_AUTOSTART} @ONLY)
set(LENSORVA_USER_UNIT_DIR lib/systemd/user)
install(FILES ${LENSORVA_KEEPER_UNIT} DESTINATION ${LENSORVA_USER_UNIT_DIR})
install(FILES ${LENSORVA_KEEPER_AUTOSTART} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lensorva/autostart)

# The relative paths every install must hold; the install test checks each of them.
set(LENSORVA_INSTALLED_FILES
  ${CMAKE_INSTALL_DATAROOTDIR}/applications/${LENSORVA_APPSTREAM_ID}.desktop
  ${CMAKE_INSTALL_DATAROOTDIR}/metainfo/${LENSORVA_APPSTREAM_ID}.metainfo.xml
  ${LENSORVA_USER_UNIT_DIR}/lensorva-keeper.service
  ${CMAKE_INSTALL_DATAROOTDIR}/lensorva/autostart/io.github.lensorva.Keeper.desktop
  ${LENSORVA_DOCDIR}/simulated-cameras.md
  ${LENSORVA_DOCDIR}/copyright
  ${LENSORVA_DOCDIR}/changelog.gz)
foreach(program ${LENSORVA_PROGRAMS})
  install(FILES ${LENSORVA_DATA_DIR}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND LENSORVA_INSTALLED_FILES ${CMAKE_INSTALL_BINDIR}/${program} ${CMAKE_INSTALL_MANDIR}/man1/${program}.1.gz)
endforeach()

set(icon_dir ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
install(FILES resources/icons/lensorva.svg DESTINATION ${icon_dir}/scalable/apps)
list(APPEND LENSORVA_INSTALLED_FILES ${icon_dir}/scalable/apps/lensorva.svg ${LENSORVA_DOCDIR}/readme.html)
# Panels, menus and task bars ask for the small sizes; a scaled-down SVG blurs there.
foreach(size 16 24 32 48 64 128)
  install(FILES resources/icons/lensorva-${size}.png DESTINATION ${icon_dir}/${size}x${size}/apps RENAME lensorva.png)
  list(APPEND LENSORVA_INSTALLED_FILES ${icon_dir}/${size}x${size}/apps/lensorva.png)
endforeach()

set(doc_files resources/readme.html docs/simulated-cameras.md debian/copyright
              ${LENSORVA_DATA_DIR}/changelog.gz)
if(EXISTS ${CMAKE_SOURCE_DIR}/docs/real-cameras.md)
  list(APPEND doc_files docs/real-cameras.md)
  list(APPEND LENSORVA_INSTALLED_FILES ${LENSORVA_DOCDIR}/real-cameras.md)
endif()
install(FILES ${doc_files} DESTINATION ${LENSORVA_DOCDIR})

# The user guide registered with doc-base, so documentation browsers list it.
configure_file(resources/debian/lensorva.doc-base.in ${LENSORVA_DATA_DIR}/lensorva.doc-base @ONLY)
install(FILES ${LENSORVA_DATA_DIR}/lensorva.doc-base DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc-base RENAME lensorva)
list(APPEND LENSORVA_INSTALLED_FILES ${CMAKE_INSTALL_DATAROOTDIR}/doc-base/lensorva)
