# Runs at install time, before anything is copied: notes each folder that the
# install is about to create (a destination folder, or one above it, up to the
# first that exists) in install_folders[_COMPONENT].txt beside the install
# manifest, without DESTDIR as the manifest names its files. The uninstall
# removes these folders again when they are empty. A folder noted by an
# earlier install under the same DESTDIR that still exists stays noted; the
# first line names that DESTDIR, so that a staged install (CPack's) and a
# real one never take each other's folders for their own.
cmake_policy(VERSION 3.25)

set(targets)
foreach(folder IN LISTS HKL_INSTALL_FOLDERS)
  list(APPEND targets "${CMAKE_INSTALL_PREFIX}/${folder}")
endforeach()
if(HKL_AUTOSTART)
  include("${CMAKE_CURRENT_LIST_DIR}/autostart_folder.cmake")
  list(APPEND targets "${HKL_AUTOSTART_FOLDER}")
endif()

if(CMAKE_INSTALL_COMPONENT)
  set(record "${HKL_INSTALL_RECORD_DIR}/install_folders_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  set(record "${HKL_INSTALL_RECORD_DIR}/install_folders.txt")
endif()

set(header "# DESTDIR=$ENV{DESTDIR}")
set(created)
if(EXISTS "${record}")
  file(STRINGS "${record}" noted)
  list(POP_FRONT noted first)
  if(first STREQUAL header)
    foreach(folder IN LISTS noted)
      if(IS_DIRECTORY "$ENV{DESTDIR}${folder}")
        list(APPEND created "${folder}")
      endif()
    endforeach()
  endif()
endif()

foreach(target IN LISTS targets)
  cmake_path(NORMAL_PATH target)
  string(REGEX REPLACE "/+$" "" folder "${target}")
  while(NOT folder STREQUAL "/" AND NOT EXISTS "$ENV{DESTDIR}${folder}")
    list(APPEND created "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES created)

string(REPLACE ";" "\n" content "${header};${created}")
file(WRITE "${record}" "${content}")
