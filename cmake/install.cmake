# What `cmake --install` puts where (GNUInstallDirs), the desktop files made for it, and the
# Debian package that CPack builds from the same rules (tools/package.sh).
#
#   bin/colouring                                    the game
#   share/colouring/                                 art and sounds
#   share/applications/colouring.desktop             the menu entry
#   share/metainfo/com.lumiroute.colouring.metainfo.xml
#   share/icons/hicolor/{scalable,48x48,...}/apps/colouring.{svg,png}
#   share/man/man6/colouring.6.gz, share/doc/colouring/

set(COLOURING_APP_ID com.lumiroute.colouring)
set(COLOURING_HOMEPAGE "https://lumiroute.example/colouring" CACHE STRING
    "The game's home page, named in its AppStream file")
set(COLOURING_SCREENSHOTS "${COLOURING_HOMEPAGE}/screenshots" CACHE STRING
    "Where the screenshots of the AppStream file are published (copies of docs/img)")
set(COLOURING_LICENSE "LicenseRef-proprietary" CACHE STRING
    "The game's licence as an SPDX expression, for its AppStream file")

install(TARGETS colouring RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The language files are built into the program (cmake/embed_lang.cmake): not installed.
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/colouring
        PATTERN "*.py" EXCLUDE PATTERN "README.md" EXCLUDE PATTERN "lang" EXCLUDE)

# --- menu entry and AppStream file, with the names of desktop/names.txt
set(DESKTOP_OUT ${CMAKE_BINARY_DIR}/desktop)
file(MAKE_DIRECTORY ${DESKTOP_OUT})
set(DESKTOP_FILE ${DESKTOP_OUT}/colouring.desktop)
set(METAINFO_FILE ${DESKTOP_OUT}/${COLOURING_APP_ID}.metainfo.xml)
set(DESKTOP_NAMES ${CMAKE_SOURCE_DIR}/desktop/names.txt)
set(DESKTOP_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/desktop_files.cmake)
# A program in bin/ is found on PATH; elsewhere (/usr/games) the entry names it in full.
if(CMAKE_INSTALL_BINDIR STREQUAL "bin")
  set(DESKTOP_EXEC colouring)
else()
  set(DESKTOP_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/colouring)
endif()
add_custom_command(OUTPUT ${DESKTOP_FILE}
  COMMAND ${CMAKE_COMMAND} -DKIND=desktop -DNAMES=${DESKTOP_NAMES} -DEXEC=${DESKTOP_EXEC}
          -DIN=${CMAKE_SOURCE_DIR}/desktop/colouring.desktop.in -DOUT=${DESKTOP_FILE}
          -P ${DESKTOP_SCRIPT}
  DEPENDS ${DESKTOP_NAMES} ${DESKTOP_SCRIPT} ${CMAKE_SOURCE_DIR}/desktop/colouring.desktop.in
          ${CMAKE_BINARY_DIR}/CMakeCache.txt
  COMMENT "Writing the menu entry")
add_custom_command(OUTPUT ${METAINFO_FILE}
  COMMAND ${CMAKE_COMMAND} -DKIND=metainfo -DNAMES=${DESKTOP_NAMES}
          -DIN=${CMAKE_SOURCE_DIR}/desktop/${COLOURING_APP_ID}.metainfo.xml.in -DOUT=${METAINFO_FILE}
          -DVERSION=${PROJECT_VERSION} -DHOMEPAGE=${COLOURING_HOMEPAGE}
          -DSCREENSHOTS=${COLOURING_SCREENSHOTS} -DLICENSE=${COLOURING_LICENSE}
          -P ${DESKTOP_SCRIPT}
  DEPENDS ${DESKTOP_NAMES} ${DESKTOP_SCRIPT}
          ${CMAKE_SOURCE_DIR}/desktop/${COLOURING_APP_ID}.metainfo.xml.in
          ${CMAKE_BINARY_DIR}/CMakeCache.txt
  COMMENT "Writing the AppStream file")

# --- icons: the SVG as drawn, and PNGs rendered from it
set(ICON_SVG ${CMAKE_SOURCE_DIR}/assets/icon/colouring.svg)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(ICON_PNGS "")
foreach(size 48 64 128 256)
  set(png ${DESKTOP_OUT}/icons/${size}x${size}/colouring.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DESKTOP_OUT}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${ICON_SVG}
    DEPENDS ${ICON_SVG}
    COMMENT "Rendering the ${size}x${size} icon")
  list(APPEND ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# --- manual page and Debian documents, compressed as Debian wants them (no time stamps)
find_program(GZIP gzip REQUIRED)
set(MAN_GZ ${DESKTOP_OUT}/colouring.6.gz)
set(CHANGELOG_GZ ${DESKTOP_OUT}/changelog.Debian.gz)
add_custom_command(OUTPUT ${MAN_GZ}
  COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/desktop/colouring.6 > ${MAN_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/desktop/colouring.6 COMMENT "Compressing the manual page")
add_custom_command(OUTPUT ${CHANGELOG_GZ}
  COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/desktop/changelog > ${CHANGELOG_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/desktop/changelog COMMENT "Compressing the changelog")

add_custom_target(colouring_desktop ALL
  DEPENDS ${DESKTOP_FILE} ${METAINFO_FILE} ${ICON_PNGS} ${MAN_GZ} ${CHANGELOG_GZ})

install(FILES ${DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- the Debian package (tools/package.sh): build-package/colouring_VERSION-1_ARCH.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME colouring)
set(CPACK_PACKAGE_VENDOR LumiRoute)
set(CPACK_PACKAGE_CONTACT "LumiRoute <games@lumiroute.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pictures for children to colour in")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A colouring book for children: ten pictures to fill with a tap or to draw\n\
over with a pencil in three sizes. The colours come from a palette of 96\n\
crayons or from a rainbow wheel. Every fill and pencil line can be undone and\n\
redone, the picture zooms up to five times, and finished pictures are kept in\n\
eight slots, printed, or saved as JPEG files. Music, a click sound and 27\n\
languages.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build names the target's architecture (dpkg's word for the compiler's triplet); its
# dependencies are the target's libraries (tools/package.sh sets dpkg's host variables for it).
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE COLOURING_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  if(COLOURING_DEB_ARCH)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${COLOURING_DEB_ARCH})
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${COLOURING_HOMEPAGE}")
# Fonts for the 27 languages' texts; printing (a CUPS scheduler) and a save dialog (the desktop
# portal, else zenity or kdialog) are used when they are there.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-core, fonts-noto-cjk, cups, xdg-desktop-portal-gtk | xdg-desktop-portal-backend | zenity | kdialog")
include(CPack)
