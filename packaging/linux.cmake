# What `cmake --install` puts where on Linux, and the packages CPack makes from it: the .deb and the source
# tarball. Included from packaging/CMakeLists.txt.
include(GNUInstallDirs)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE PLOVEN_LICENSE_TEXT)
string(STRIP "${PLOVEN_LICENSE_TEXT}" PLOVEN_LICENSE_TEXT)

# The release date as the Debian changelog writes it, "Mon, 21 Dec 2026 00:00:00 +0000".
execute_process(COMMAND date -u -R -d ${PLOVEN_RELEASE_DATE} OUTPUT_VARIABLE PLOVEN_RELEASE_STAMP
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

set(generated ${CMAKE_CURRENT_BINARY_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/ploven.metainfo.xml.in ${generated}/${PLOVEN_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ploven.6.in ${generated}/ploven.6 @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${generated}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${generated}/changelog @ONLY)

# The manual page and the changelog go compressed, as Debian has them.
foreach(name ploven.6 changelog)
  add_custom_command(
    OUTPUT ${generated}/${name}.gz
    COMMAND gzip -9nkf ${name}
    DEPENDS ${generated}/${name}
    WORKING_DIRECTORY ${generated}
    VERBATIM)
endforeach()
add_custom_target(ploven_compressed_docs ALL DEPENDS ${generated}/ploven.6.gz ${generated}/changelog.gz)

install(TARGETS ploven RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ploven.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${PLOVEN_APP_ID}.desktop)
install(FILES ${generated}/${PLOVEN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${generated}/ploven.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The executable stays in bin/, on every user's PATH, where Debian would put a game in /usr/games.
install(FILES lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ploven)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES icons/ploven-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ploven.png)
endforeach()

set(CPACK_PACKAGE_NAME ploven)
set(CPACK_PACKAGE_VENDOR "The Ploven developers")
set(CPACK_PACKAGE_CONTACT "${PLOVEN_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block-dropping board game for three players")
# Lines under 80 characters, as the package's description shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Ploven is a hot-seat game for three players who share one keyboard and one"
  "screen. They take turns dropping blocks of their colour into the columns of a"
  "10 x 10 board; four or more connected blocks of one player score, blink and"
  "vanish, and the blocks above fall and may score again.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PLOVEN_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from what the executable links; the fonts are found through fontconfig at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fontconfig")

# The source tarball: the tree without version control and build folders.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ploven-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\.git$" "/\\.git/" "^${PROJECT_SOURCE_DIR}/build" "^${PROJECT_SOURCE_DIR}/compile_commands\\.json$"
  "\\.swp$" "\\.png\\.tmp$")
# Written into CPack's configuration as they stand, so that the patterns need no second escaping.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)

add_test(NAME installed_desktop_files
  COMMAND ${PROJECT_SOURCE_DIR}/tests/check_install.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION}
    ${PLOVEN_APP_ID})
