# The page's files beside ploven.js and ploven.wasm in the build folder, and the zip of them that game hosting
# sites take, ploven-<version>-web.zip with index.html at its root. Included from shell/CMakeLists.txt.

# What the service worker keeps for offline play, by name in the build folder; the zip adds the worker.
set(keptFiles index.html ploven.js ploven.wasm manifest.webmanifest font-licence.txt icons/ploven-192.png
    icons/ploven-512.png icons/ploven-maskable-512.png)
set(pageFiles ${keptFiles} service-worker.js)

configure_file(index_web.html ${CMAKE_BINARY_DIR}/index.html @ONLY)
configure_file(manifest_web.json ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)
list(JOIN keptFiles "\", \"" PLOVEN_PAGE_FILES_JS)
set(PLOVEN_PAGE_FILES_JS "\"${PLOVEN_PAGE_FILES_JS}\"")
configure_file(service_worker_web.js ${CMAKE_BINARY_DIR}/service-worker.js @ONLY)
foreach(icon IN ITEMS 192 512 maskable-512)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/icons/ploven-${icon}.png ${CMAKE_BINARY_DIR}/icons/ploven-${icon}.png
                 COPYONLY)
endforeach()
# The page's face is under the font's own licence: Red Hat's terms and the GPL version 2 they refer to.
file(READ /usr/share/doc/fonts-liberation/copyright fontTerms)
file(READ /usr/share/common-licenses/GPL-2 gpl2)
file(WRITE ${CMAKE_BINARY_DIR}/font-licence.txt "${fontTerms}\n\n${gpl2}")

# Every entry dated alike, so that the same page makes the same zip.
set(zip ${CMAKE_BINARY_DIR}/ploven-${PROJECT_VERSION}-web.zip)
add_custom_command(
  OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip "--mtime=2000-01-01 00:00:00" -- ${pageFiles}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS ploven ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/service-worker.js
          ${CMAKE_BINARY_DIR}/manifest.webmanifest ${CMAKE_BINARY_DIR}/font-licence.txt
  COMMENT "Zipping the page into ploven-${PROJECT_VERSION}-web.zip"
  VERBATIM)
add_custom_target(ploven_web_zip ALL DEPENDS ${zip})
