# cmake -DWINE=... -DWINESERVER=... -DPREFIX=... -DACTION=start|stop -P wine_prefix.cmake
# start: a wineserver for the prefix that stays while the tests run (and a
# while after, should stop never come), then the prefix itself, made on the
# first run. stop: ends that wineserver.
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINESERVER} ${WINESERVER})
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree=;mshtml=")  # no .NET or browser engine to install
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

if(ACTION STREQUAL "start")
  string(TIMESTAMP t0 "%s")
  # The daemon must not hold our output pipes, or the test would not end.
  execute_process(COMMAND ${WINESERVER} -p60 INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  if(NOT EXISTS ${PREFIX}/system.reg)
    execute_process(COMMAND ${WINE} wineboot --init RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out
                    TIMEOUT 240)
    if(NOT rc EQUAL 0 OR NOT EXISTS ${PREFIX}/system.reg)
      message(FATAL_ERROR "wineboot --init failed (${rc}):\n${out}")
    endif()
    string(TIMESTAMP t1 "%s")
    math(EXPR s "${t1} - ${t0}")
    message(STATUS "New wine prefix ${PREFIX} made in ${s} s")
  else()
    message(STATUS "Wine prefix ${PREFIX} is there already")
  endif()
elseif(ACTION STREQUAL "stop")
  execute_process(COMMAND ${WINESERVER} -k INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
else()
  message(FATAL_ERROR "ACTION must be start or stop")
endif()
