# Installing the program as one folder, PREFIX/lib/hkl, since the program
# keeps its hook module, platform library, manual HKL.DOC and profile HKL.DAT
# beside itself, with the command PREFIX/bin/hkl linking to it; the menu entry,
# the icons and the manual page go to the XDG and man folders.
#
#   cmake --install build [--prefix DIR]     default ~/.local, /usr/local for root
#   cmake --build build --target uninstall   removes what the last install wrote
#   cmake --build build --target package     the Debian package (cmake/Package.cmake)
#
# Everything belongs to the component "hkl". Tests and tools are never
# installed: only what is named here is.

# The prefix when none is given: a user installs for themselves, root for
# the machine.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  execute_process(COMMAND id -u OUTPUT_VARIABLE hkl_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT hkl_uid STREQUAL "0" AND DEFINED ENV{HOME})
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Install prefix" FORCE)
  endif()
endif()

option(HKL_AUTOSTART
  "Also install the desktop file to start the program with every session: into /etc/xdg/autostart, or ~/.config/autostart when the prefix lies in your home"
  OFF)

set(hkl_folders ${HKL_FOLDER} bin share/applications share/man/man1 share/gnome-shell/extensions
  share/gnome-shell/extensions/${HKL_GNOME_EXTENSION_LEGACY} share/gnome-shell/extensions/${HKL_GNOME_EXTENSION_MODULE})
foreach(size IN LISTS HKL_ICON_SIZES)
  list(APPEND hkl_folders share/icons/hicolor/${size}x${size}/apps)
endforeach()

# First of all, note which folders this install is about to create, so that
# the uninstall removes those, and only those, once they are empty again.
install(CODE "set(HKL_INSTALL_FOLDERS \"${hkl_folders}\")
set(HKL_INSTALL_RECORD_DIR \"${CMAKE_BINARY_DIR}\")
if(NOT DEFINED HKL_AUTOSTART)
  set(HKL_AUTOSTART ${HKL_AUTOSTART})
endif()"
  COMPONENT hkl)
install(SCRIPT cmake/install/record_folders.cmake COMPONENT hkl)

# The program finds the platform library through its run path, wherever the
# folder lies; nothing needs LD_LIBRARY_PATH.
# (HKL is linked with its run path already, app/shell/CMakeLists.txt.)
set_target_properties(hklhook PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS HKL pm hklhook
  RUNTIME DESTINATION ${HKL_FOLDER} COMPONENT hkl
  LIBRARY DESTINATION ${HKL_FOLDER} COMPONENT hkl)
install(FILES ${PROJECT_SOURCE_DIR}/app/shell/HKL.DOC DESTINATION ${HKL_FOLDER} COMPONENT hkl)
install(FILES ${PROJECT_BINARY_DIR}/packaging/hkl DESTINATION bin COMPONENT hkl)

foreach(size IN LISTS HKL_ICON_SIZES)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/icons/${size}x${size}/hkl.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT hkl)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/packaging/hkl.1.gz DESTINATION share/man/man1 COMPONENT hkl)
# The GNOME Shell extension, in both its forms, where the shell looks for
# extensions of the machine (or of the user, for a prefix in the home).
install(DIRECTORY ${HKL_GNOME_EXTENSIONS_DIR}/${HKL_GNOME_EXTENSION_LEGACY}
                  ${HKL_GNOME_EXTENSIONS_DIR}/${HKL_GNOME_EXTENSION_MODULE}
  DESTINATION share/gnome-shell/extensions COMPONENT hkl)

# The menu entry names the command by its full path, which is known only now,
# at install time (the prefix may be given to cmake --install).
install(CODE "set(HKL_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/hkl.desktop.in\")" COMPONENT hkl)
install(SCRIPT cmake/install/desktop_file.cmake COMPONENT hkl)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing what the last cmake --install wrote"
  VERBATIM)
