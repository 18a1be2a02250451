# The Windows program's icon and version resources, and what Windows players get: the zip that CPack makes
# (ploven.exe, a README with the keys and the toggle, and the licence) and the installer that NSIS makes from
# the same files. Included from packaging/CMakeLists.txt.
if(NOT TARGET ploven)
  return()
endif()

set(generated ${CMAKE_CURRENT_BINARY_DIR})
set(PLOVEN_ICON ${CMAKE_CURRENT_LIST_DIR}/icons/ploven.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/version.rc.in ${generated}/version.rc @ONLY)
target_sources(ploven PRIVATE ${generated}/version.rc)
set_property(SOURCE ${generated}/version.rc APPEND PROPERTY OBJECT_DEPENDS ${PLOVEN_ICON})

# Text files with Windows line ends, which every editor there shows as lines.
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README.txt ${generated}/README.unix.txt @ONLY)
foreach(pair "README.unix.txt;README.txt" "${PROJECT_SOURCE_DIR}/LICENSE;LICENSE.txt")
  list(GET pair 0 from)
  list(GET pair 1 to)
  if(NOT IS_ABSOLUTE ${from})
    set(from ${generated}/${from})
  endif()
  file(READ ${from} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${generated}/${to} "${text}")
endforeach()

install(TARGETS ploven RUNTIME DESTINATION .)
install(FILES ${generated}/README.txt ${generated}/LICENSE.txt DESTINATION .)

# The installer holds the executable stripped, as the zip does.
find_program(PLOVEN_MAKENSIS makensis REQUIRED)
set(payload ${generated}/installer)
set(installer ${PROJECT_BINARY_DIR}/ploven-${PROJECT_VERSION}-setup.exe)
set(script ${CMAKE_CURRENT_LIST_DIR}/windows/ploven.nsi)
add_custom_command(
  OUTPUT ${installer}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${payload}
  COMMAND ${CMAKE_STRIP} -o ${payload}/ploven.exe $<TARGET_FILE:ploven>
  COMMAND ${CMAKE_COMMAND} -E copy ${generated}/README.txt ${generated}/LICENSE.txt ${payload}
  COMMAND ${PLOVEN_MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION} "-DPUBLISHER=The Ploven developers"
          -DHOMEPAGE=${PLOVEN_HOMEPAGE} -DICON=${PLOVEN_ICON} -DPAYLOAD=${payload} -DOUTFILE=${installer} ${script}
  DEPENDS ploven ${script} ${PLOVEN_ICON} ${generated}/README.txt ${generated}/LICENSE.txt
  VERBATIM)
add_custom_target(ploven_installer ALL DEPENDS ${installer})

set(CPACK_PACKAGE_NAME ploven)
set(CPACK_PACKAGE_VENDOR "The Ploven developers")
set(CPACK_PACKAGE_FILE_NAME ploven-${PROJECT_VERSION}-windows)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)

if(NOT BUILD_TESTING)
  return()
endif()
# The zip as a player gets it: made afresh, unpacked, and its program started under Wine until the title card
# shows and Escape ends it. The installer in a prefix of its own: installed silently, its program started, and
# uninstalled. The Wine tests' settings are those of the tests folder, which made them.
get_directory_property(PLOVEN_WINE_ENVIRONMENT DIRECTORY ${PROJECT_SOURCE_DIR}/tests DEFINITION
  PLOVEN_WINE_ENVIRONMENT)
get_directory_property(PLOVEN_TAP_KEY DIRECTORY ${PROJECT_SOURCE_DIR}/tests DEFINITION PLOVEN_TAP_KEY)
ploven_add_wine_screen_test(windows_zip 640x480x24 ${PROJECT_SOURCE_DIR}/tests/check_windows_zip.sh
  ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${PLOVEN_ICON} ${PLOVEN_TAP_KEY})
ploven_add_wine_screen_test(windows_installer 640x480x24 ${PROJECT_SOURCE_DIR}/tests/check_windows_installer.sh
  ${installer} ${PROJECT_VERSION} ${PLOVEN_ICON} $<TARGET_FILE:read_shortcut> ${PLOVEN_TAP_KEY})
