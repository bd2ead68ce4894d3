# SPDX-License-Identifier: GPL-3.0-or-later
# A program's manual page against what the program itself says: every
# command and option its --help (and each command's --help) lists is in the
# page, the page gives the exit statuses the help gives, and --version
# answers with the project's version. Run without a display, as a terminal
# over ssh would.
#
# PROGRAM: the built program; PAGE: its manual page source; VERSION: the
# project's version.

function(help_text out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help exits ${status}: ${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${PAGE} page)
# What man shows: \- is a minus, \fB and the like change the font.
string(REPLACE "\\-" "-" page "${page}")
string(REGEX REPLACE "\\\\f[BIRP]" "" page "${page}")

help_text(help)
# Commands: the names under "Subcommands:" (CLI11's help).
set(commands)
string(FIND "${help}" "Subcommands:" at)
if(at GREATER -1)
  string(SUBSTRING "${help}" ${at} -1 listed)
  string(REGEX MATCHALL "\n  [a-z]+ " names "${listed}")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    list(APPEND commands ${name})
  endforeach()
endif()

set(missing)
set(texts "${help}")
foreach(command IN LISTS commands)
  if(NOT page MATCHES "(^|[^a-z-])${command}([^a-z-]|$)")
    list(APPEND missing "the command ${command}")
  endif()
  help_text(command_help ${command})
  list(APPEND texts "${command_help}")
endforeach()

foreach(text IN LISTS texts)
  string(REGEX MATCHALL "(^|[ ,\n])(--[a-z][a-z0-9-]*|-[a-z])[ ,=\n]" options "${text}")
  foreach(option IN LISTS options)
    string(REGEX REPLACE "^[ ,\n]*(-+[a-z0-9-]*)[ ,=\n]$" "\\1" option "${option}")
    if(NOT page MATCHES "(^|[^a-z0-9-])${option}([^a-z0-9-]|$)")
      list(APPEND missing "the option ${option}")
    endif()
  endforeach()
endforeach()

# The exit statuses the help documents.
string(REGEX MATCHALL "\n  ([0-9]+) " statuses "${help}")
foreach(status IN LISTS statuses)
  string(STRIP "${status}" status)
  if(NOT page MATCHES "\n\\.B ${status}\n|\n\\.BR ${status} ")
    list(APPEND missing "the exit status ${status}")
  endif()
endforeach()

if(missing)
  list(REMOVE_DUPLICATES missing)
  string(REPLACE ";" ", " missing "${missing}")
  message(FATAL_ERROR "${PAGE} lacks what ${PROGRAM} --help lists: ${missing}")
endif()

execute_process(COMMAND ${PROGRAM} --version RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "^[A-Za-z-]+ ${VERSION}( \\(commit [0-9a-f]+\\))?\n$")
  message(FATAL_ERROR "${PROGRAM} --version exits ${status} and says: ${version}")
endif()
