# Undoes the last install: removes every file of the install manifest, then
# the folders that the install created (noted beside the manifest by
# cmake/install/record_folders.cmake), each only when it is empty. A folder
# that still holds something the install did not write, such as the profile
# HKL.DAT that the program saves beside itself, is kept and named.
#
#   [DESTDIR=...] cmake -DMANIFEST=build/install_manifest.txt -P cmake/Uninstall.cmake
#
# Like the manifest, the record names paths without DESTDIR: give the same
# DESTDIR as to the install.
cmake_policy(VERSION 3.25)

if(NOT DEFINED MANIFEST)
  message(FATAL_ERROR "uninstall: give the install manifest as -DMANIFEST=FILE")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "uninstall: ${MANIFEST} does not exist; nothing was installed from this build")
endif()

file(STRINGS "${MANIFEST}" installed)
set(failed)
foreach(entry IN LISTS installed)
  set(file "$ENV{DESTDIR}${entry}")
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      list(APPEND failed "${file}")
    endif()
  else()
    message(STATUS "Already gone: ${file}")
  endif()
endforeach()

cmake_path(GET MANIFEST PARENT_PATH folder_of_manifest)
cmake_path(GET MANIFEST FILENAME manifest_name)
string(REPLACE "install_manifest" "install_folders" record_name "${manifest_name}")
set(record "${folder_of_manifest}/${record_name}")
if(EXISTS "${record}")
  file(STRINGS "${record}" noted)
  set(remaining)
  foreach(folder IN LISTS noted)
    list(APPEND remaining "$ENV{DESTDIR}${folder}")
  endforeach()
  # Over and over until nothing changes: a folder is empty only once the
  # folders inside it are gone.
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    foreach(folder IN LISTS remaining)
      if(NOT IS_DIRECTORY "${folder}" OR IS_SYMLINK "${folder}")
        list(REMOVE_ITEM remaining "${folder}")
        continue()
      endif()
      file(GLOB children LIST_DIRECTORIES true "${folder}/*")
      if(NOT children)
        message(STATUS "Removing folder: ${folder}")
        file(REMOVE_RECURSE "${folder}")
        list(REMOVE_ITEM remaining "${folder}")
        set(changed TRUE)
      endif()
    endforeach()
  endwhile()
  set(kept)
  foreach(folder IN LISTS remaining)
    message(STATUS "Keeping: ${folder} (not empty: it holds what the install did not write)")
    string(LENGTH "$ENV{DESTDIR}" cut)
    string(SUBSTRING "${folder}" ${cut} -1 folder)
    list(APPEND kept "${folder}")
  endforeach()
  string(REPLACE ";" "\n" content "${kept}")
  file(WRITE "${record}" "${content}")
endif()

if(failed)
  string(REPLACE ";" "\n  " failed "${failed}")
  message(FATAL_ERROR "uninstall: could not remove\n  ${failed}")
endif()
