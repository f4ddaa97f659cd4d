# Writes OUT with the commit the game is built from (and whether the tree had changes), for the
# recordings' headers. Run at every build; the file changes only when the version does.
execute_process(COMMAND git rev-parse --short=12 HEAD WORKING_DIRECTORY "${SOURCE_DIR}"
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                RESULT_VARIABLE failed)
if(failed OR commit STREQUAL "")
  set(version "unknown (not built from a git checkout)")
else()
  execute_process(COMMAND git diff --quiet HEAD WORKING_DIRECTORY "${SOURCE_DIR}"
                  RESULT_VARIABLE dirty ERROR_QUIET)
  set(version "commit ${commit}")
  if(dirty)
    string(APPEND version " with local changes")
  endif()
endif()
set(text "#pragma once\n#define FL_GAME_VERSION \"${version}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
