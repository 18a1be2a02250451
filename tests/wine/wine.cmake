# Runs the Windows tests under Wine, all in one prefix in the build folder, made once by a ctest fixture and
# left without a Wine process when the tests are done.
if(NOT PLOVEN_WINE)
  message(FATAL_ERROR "The Windows tests need wine (scripts/install-deps installs it)")
endif()
find_program(PLOVEN_WINESERVER wineserver REQUIRED)

set(PLOVEN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# No Mono or Gecko installer prompts, and no Wine chatter in the test output.
set(PLOVEN_WINE_ENVIRONMENT "WINEPREFIX=${PLOVEN_WINE_PREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")

add_test(NAME wine_prefix COMMAND ${CMAKE_CURRENT_LIST_DIR}/make_prefix.sh)
# A prefix with no server left to stop is fine too.
add_test(NAME wine_stop COMMAND sh -c "\"$0\" -k 2>/dev/null; exit 0" ${PLOVEN_WINESERVER})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300 ENVIRONMENT "${PLOVEN_WINE_ENVIRONMENT}"
                                            ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${PLOVEN_WINE_ENVIRONMENT}")

# ploven_add_wine_test(name COMMAND command...): a test under Wine in the shared prefix. A command that is a
# target of this build runs through Wine by itself; tests that need a screen start an Xvfb of their own.
function(ploven_add_wine_test name)
  add_test(NAME ${name} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${PLOVEN_WINE_ENVIRONMENT}"
                                          ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
endfunction()
