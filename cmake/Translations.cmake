# SPDX-License-Identifier: GPL-3.0-or-later
# The window's texts in other languages. The texts in the sources are the ones shown
# in the C locale; resources/translations/lensorva_<language>.ts holds each language's
# texts, built to .qm files that are embedded in the program under :/translations.
#
#   cmake --build build --target update_translations   # lupdate: new texts into every .ts
#   linguist resources/translations/lensorva_en.ts      # translate them (or edit the XML)
#
# A new language: add its .ts file to LENSORVA_TRANSLATIONS and build update_translations.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(LENSORVA_TRANSLATIONS ${CMAKE_SOURCE_DIR}/resources/translations/lensorva_en.ts)
# Every folder that may hold a visible text (the process entry included).
set(LENSORVA_TRANSLATED_FOLDERS platform processing camera view ipc record about app)
set(translated_sources)
foreach(folder ${LENSORVA_TRANSLATED_FOLDERS})
  file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  list(APPEND translated_sources ${folder_sources})
endforeach()

# Without source locations, a .ts file changes only where a text does.
qt_add_translations(lensorva_app
  TS_FILES ${LENSORVA_TRANSLATIONS}
  SOURCES ${translated_sources}
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}
  RESOURCE_PREFIX /translations
  LUPDATE_OPTIONS -locations none -no-obsolete)
