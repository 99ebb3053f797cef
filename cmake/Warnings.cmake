# Warnings for our own targets: hkl_warnings(<target>).
add_library(hkl_warnings INTERFACE)
target_compile_options(hkl_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations -Wundef)
if(HKL_WERROR)
  target_compile_options(hkl_warnings INTERFACE -Werror)
endif()
