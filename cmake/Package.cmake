# The Debian package, built by CPack from the install rules of
# cmake/Install.cmake with the prefix /usr:
#
#   cmake --build build --target package     build/hkl_VERSION_ARCH.deb
#   cpack -G DEB --config build/CPackConfig.cmake -B DIR
#
# The libraries it needs are found by dpkg-shlibdeps from the binaries
# themselves; what the program opens by name rather than links (the fonts,
# xdg-open, a terminal emulator, DOSBox) is listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hkl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quintelbarrow developers")
set(CPACK_PACKAGE_CONTACT "The Quintelbarrow developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hot-key program launcher (Quintelbarrow)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quintelbarrow keeps a list of program entries, each with a letter. Pressing\n\
Ctrl+Shift and that letter anywhere on the desktop brings the entry's program\n\
to the front if it already runs, and starts it (or opens its file or desktop\n\
application) otherwise. The program and its own Presentation Manager\n\
platform live in /usr/lib/hkl; the command is hkl.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Only the program's component, so that CPack's own install run writes its
# manifest as install_manifest_hkl.txt and leaves the manifest of a user's
# cmake --install (install_manifest.txt, read by the uninstall) alone.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};hkl;/")
set(CPACK_DEB_COMPONENT_INSTALL OFF)

set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libpm.so is the package's own library, found beside the program through
# its run path; it is nobody else's to depend on.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}/bin")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xfonts-100dpi, xfonts-base, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, xterm | x-terminal-emulator")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox")

# The profile that a run as root saves in /usr/lib/hkl is deleted on purge.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(HKL_AUTOSTART)
  # A file under /etc is the administrator's to change: dpkg keeps it over
  # upgrades when it is listed as a configuration file.
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/conffiles "/etc/xdg/autostart/hkl.desktop\n")
  list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/conffiles)
endif()

include(CPack)
