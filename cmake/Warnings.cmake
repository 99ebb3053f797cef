# Warnings for our own targets: hkl_warnings(<target>).
add_library(hkl_warnings INTERFACE)
target_compile_options(hkl_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow
  "$<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor;-Woverloaded-virtual>"
  -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations -Wundef)
if(HKL_WERROR)
  target_compile_options(hkl_warnings INTERFACE -Werror)
endif()
# g++ 12 reports -Wrestrict on plain std::string assignments at -O2 (a false
# positive in its inliner, fixed in later releases); it would fail every
# optimised build with -Werror.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(hkl_warnings INTERFACE -Wno-restrict)
endif()
