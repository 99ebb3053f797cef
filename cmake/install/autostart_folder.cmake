# The folder whose desktop files the session starts (XDG autostart): the
# user's own when the install goes into their home, the machine's otherwise.
cmake_policy(VERSION 3.25)

set(HKL_AUTOSTART_FOLDER /etc/xdg/autostart)
if(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "/" AND NOT "$ENV{HOME}" STREQUAL "")
  set(home "$ENV{HOME}")
  cmake_path(IS_PREFIX home "${CMAKE_INSTALL_PREFIX}" NORMALIZE in_home)
  if(in_home)
    if(IS_ABSOLUTE "$ENV{XDG_CONFIG_HOME}")
      set(HKL_AUTOSTART_FOLDER "$ENV{XDG_CONFIG_HOME}/autostart")
    else()
      set(HKL_AUTOSTART_FOLDER "$ENV{HOME}/.config/autostart")
    endif()
  endif()
endif()
