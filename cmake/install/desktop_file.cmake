# Runs at install time: writes the menu entry hkl.desktop with the command's
# full path under the prefix of this install, into share/applications and,
# with HKL_AUTOSTART, into the autostart folder, and adds both to the install
# manifest.
cmake_policy(VERSION 3.25)

set(command "${CMAKE_INSTALL_PREFIX}/bin/hkl")
set(HKL_TRY_EXEC "${command}")
string(REPLACE "\\" "\\\\" HKL_TRY_EXEC "${HKL_TRY_EXEC}")
# An argument of Exec is quoted when it holds anything but a plain path, and
# inside the quotes the four reserved characters are escaped; the file's own
# escaping then doubles each backslash once more.
if(command MATCHES "^[A-Za-z0-9/._+-]+$")
  set(HKL_COMMAND "${command}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${command}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(HKL_COMMAND "\"${quoted}\"")
endif()

file(READ "${HKL_DESKTOP_TEMPLATE}" template)
set(destinations "${CMAKE_INSTALL_PREFIX}/share/applications")
if(HKL_AUTOSTART)
  include("${CMAKE_CURRENT_LIST_DIR}/autostart_folder.cmake")
  list(APPEND destinations "${HKL_AUTOSTART_FOLDER}")
endif()
# The manifest names files without DESTDIR, as CMake's own entries do.
foreach(folder IN LISTS destinations)
  set(file "${folder}/hkl.desktop")
  message(STATUS "Installing: $ENV{DESTDIR}${file}")
  file(CONFIGURE OUTPUT "$ENV{DESTDIR}${file}" CONTENT "${template}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
endforeach()
