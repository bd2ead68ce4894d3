# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks that every file is
# where a desktop, a shell and man look for it.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()

set(expected
  bin/brinmar-process
  bin/brinmar-sim
  share/man/man1/brinmar-process.1.gz
  share/man/man1/brinmar-sim.1.gz
  share/doc/brinmar/copyright
  share/doc/brinmar/changelog.gz)
if(WITH_QT)
  list(APPEND expected
    bin/brinmar
    share/applications/org.brinmar.Brinmar.desktop
    share/metainfo/org.brinmar.Brinmar.metainfo.xml
    share/mime/packages/org.brinmar.Brinmar.xml
    share/icons/hicolor/scalable/apps/org.brinmar.Brinmar.svg
    share/man/man1/brinmar.1.gz)
endif()
foreach(f IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "cmake --install did not put ${f} in place")
  endif()
endforeach()
foreach(program brinmar-process brinmar-sim)
  execute_process(COMMAND ${PREFIX}/bin/${program} --help RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed ${program} does not run")
  endif()
endforeach()
# The Python package, where it was built, imports from where it went.
if(PYTHON)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${PREFIX}/${PYTHON_DIR} PYTHONDONTWRITEBYTECODE=1
                          ${PYTHON} -c "import brinmar; brinmar.read_device_file"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed Python package does not import from ${PREFIX}/${PYTHON_DIR}: ${errors}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
