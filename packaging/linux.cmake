# What `cmake --install` puts where on Linux, which the Debian package in debian/ installs too, and the source
# tarball that CPack makes. Included from packaging/CMakeLists.txt.
include(GNUInstallDirs)

# The Debian package is versioned by its changelog, which dpkg reads before any build: its upstream part must
# be this project's version. The release tarball leaves debian/ out, as Debian asks of an upstream.
set(debianChangelog ${PROJECT_SOURCE_DIR}/debian/changelog)
if(EXISTS ${debianChangelog})
  file(STRINGS ${debianChangelog} debianEntry LIMIT_COUNT 1)
  string(REGEX MATCH "^ploven \\(([^)-]+)-[^)]+\\)" _ "${debianEntry}")
  if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "debian/changelog is at version '${CMAKE_MATCH_1}', the project at ${PROJECT_VERSION}")
  endif()
endif()

set(generated ${CMAKE_CURRENT_BINARY_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/ploven.metainfo.xml.in ${generated}/${PLOVEN_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ploven.6.in ${generated}/ploven.6 @ONLY)

# The manual page goes compressed, as the distributions have it.
add_custom_command(
  OUTPUT ${generated}/ploven.6.gz
  COMMAND gzip -9nkf ploven.6
  DEPENDS ${generated}/ploven.6
  WORKING_DIRECTORY ${generated}
  VERBATIM)
add_custom_target(ploven_compressed_docs ALL DEPENDS ${generated}/ploven.6.gz)

# bin/ under a prefix of one's own; a distribution's package sets CMAKE_INSTALL_BINDIR to games (debian/rules).
install(TARGETS ploven RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ploven.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${PLOVEN_APP_ID}.desktop)
install(FILES ${generated}/${PLOVEN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${generated}/ploven.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES icons/ploven-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ploven.png)
endforeach()

# The source tarball, Debian's orig tarball too: the tree without version control, build folders (debhelper's
# obj-* among them), debian/, which a distribution's package brings, and CI's entry, which checks this tarball
# against the clone's git (scripts/test-source).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ploven-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\.git$" "/\\.git/" "^${PROJECT_SOURCE_DIR}/build" "^${PROJECT_SOURCE_DIR}/obj-"
  "^${PROJECT_SOURCE_DIR}/debian/" "^${PROJECT_SOURCE_DIR}/\\.ci/" "^${PROJECT_SOURCE_DIR}/compile_commands\\.json$"
  "\\.swp$" "\\.png\\.tmp$")
# Written into CPack's configuration as they stand, so that the patterns need no second escaping.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)

if(BUILD_TESTING)
  add_test(NAME installed_desktop_files
    COMMAND ${PROJECT_SOURCE_DIR}/tests/check_install.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION}
      ${PLOVEN_APP_ID})
  # The validators and ImageMagick are the desktop's programs.
  set_tests_properties(installed_desktop_files PROPERTIES LABELS desktop)
endif()
