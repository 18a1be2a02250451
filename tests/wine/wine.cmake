# Runs the Windows tests under Wine, all in one prefix in the build folder, made once by a ctest fixture and
# left without a Wine process when the tests are done.
if(NOT PLOVEN_WINE)
  message(FATAL_ERROR "The Windows tests need wine (scripts/install-deps test installs it)")
endif()
find_program(PLOVEN_WINESERVER wineserver REQUIRED)

set(PLOVEN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# The tests that need a prefix of their own copy this one, in which no program ever runs: a copy of the shared
# prefix, taken while other tests' programs create and delete files in it, could fail or come out torn.
set(PLOVEN_WINE_SNAPSHOT ${CMAKE_BINARY_DIR}/wine-prefix-snapshot)
# No Mono or Gecko installer prompts, and no Wine chatter in the test output. No Mesa shader cache: a program's
# exit waits for the cache's writer thread, of the lowest priority, and a Wine server kills a program whose Linux
# side outlives its Windows side by a second, which a busy machine brings about after the tests have passed.
set(PLOVEN_WINE_ENVIRONMENT "WINEPREFIX=${PLOVEN_WINE_PREFIX}" "PLOVEN_WINE_SNAPSHOT=${PLOVEN_WINE_SNAPSHOT}"
                            "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=" "MESA_SHADER_CACHE_DISABLE=true")

add_test(NAME wine_prefix COMMAND ${CMAKE_CURRENT_LIST_DIR}/make_prefix.sh)
# A prefix with no server left to stop is fine too.
add_test(NAME wine_stop COMMAND sh -c "\"$0\" -k 2>/dev/null; exit 0" ${PLOVEN_WINESERVER})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300 ENVIRONMENT "${PLOVEN_WINE_ENVIRONMENT}"
                                            ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${PLOVEN_WINE_ENVIRONMENT}")

# One Xvfb screen for every test under Wine (screen.sh says why).
set(PLOVEN_WINE_SCREEN ${CMAKE_CURRENT_LIST_DIR}/screen.sh)
set(PLOVEN_WINE_SCREEN_FILE ${CMAKE_BINARY_DIR}/wine-screen)
add_test(NAME wine_screen_start COMMAND ${PLOVEN_WINE_SCREEN} start ${PLOVEN_WINE_SCREEN_FILE})
add_test(NAME wine_screen_stop COMMAND ${PLOVEN_WINE_SCREEN} stop ${PLOVEN_WINE_SCREEN_FILE})
set_tests_properties(wine_screen_start PROPERTIES FIXTURES_SETUP wine_screen TIMEOUT 60)
set_tests_properties(wine_screen_stop PROPERTIES FIXTURES_CLEANUP wine_screen)

# ploven_add_wine_test(name COMMAND command...): a test under Wine in the shared prefix, on the shared
# screen. A command that is a target of this build runs through Wine.
function(ploven_add_wine_test name)
  cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
  list(POP_FRONT ARG_COMMAND program)
  if(TARGET ${program})
    set(program ${PLOVEN_WINE} $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${name} COMMAND ${PLOVEN_WINE_SCREEN} run ${PLOVEN_WINE_SCREEN_FILE} ${program} ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "wine;wine_screen" ENVIRONMENT
                                          "${PLOVEN_WINE_ENVIRONMENT}")
endfunction()

# ploven_add_wine_screen_test(name geometry command...): a test under Wine on an Xvfb screen of the given
# size (640x480x24, say), with a copy of the prefix, and so a Wine server, of its own (on_screen.sh).
function(ploven_add_wine_screen_test name geometry)
  add_test(NAME ${name} COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/on_screen.sh ${geometry} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${PLOVEN_WINE_ENVIRONMENT}"
                                          TIMEOUT 300)
endfunction()

# Reads a shell shortcut as Explorer does, for the installer's test (packaging/windows.cmake).
add_executable(read_shortcut ${CMAKE_CURRENT_LIST_DIR}/read_shortcut_win32.cpp)
target_link_libraries(read_shortcut PRIVATE ole32 uuid)
