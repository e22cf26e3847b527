# Toolchain of the portable wheel: this machine's GCC, with the headers, C
# library, libgcc_s and libgomp of an older Debian unpacked into KELDA_SYSROOT
# (tools/wheel.sh prepares it), so that what is built needs no newer glibc
# than that sysroot's.
#
#   cmake -DKELDA_PORTABLE=ON -DKELDA_SYSROOT=/path/to/sysroot
#         -DSLEEF_INCLUDE_DIR=... -DSLEEF_LIBRARY=.../libsleef.a ...
#
# The compiler's own C++ headers and libstdc++.a are this GCC's; the
# project's CMakeLists links that runtime into the core only.

if(NOT KELDA_SYSROOT)
  set(KELDA_SYSROOT "$ENV{KELDA_SYSROOT}")
endif()
if(NOT KELDA_SYSROOT OR NOT EXISTS "${KELDA_SYSROOT}/usr/include/stdio.h")
  message(FATAL_ERROR "KELDA_PORTABLE needs KELDA_SYSROOT: a directory holding an older glibc's "
                      "headers and libraries (tools/wheel.sh prepares one); got '${KELDA_SYSROOT}'")
endif()
# try_compile projects read this file again and need the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELDA_SYSROOT)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_LIBRARY_ARCHITECTURE x86_64-linux-gnu)

set(_sr "${KELDA_SYSROOT}")
set(_lib "${_sr}/usr/lib/x86_64-linux-gnu")
# --sysroot alone still finds the build root's crt files and libc through the
# compiler's built-in paths: -B and -L put the sysroot's first.
set(_link "--sysroot=${_sr} -B${_lib} -L${_lib} -L${_sr}/lib/x86_64-linux-gnu -pthread")
set(CMAKE_CXX_FLAGS_INIT "--sysroot=${_sr} -include ${CMAKE_CURRENT_LIST_DIR}/glibc_pins.h")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_link}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_link} -static-libstdc++")
# CMake's checks compile without linking: a test program would need the
# runtime arrangement that only the core gets.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# OpenMP: GCC's, with the sysroot's runtime (auditwheel bundles it).
set(OpenMP_CXX_FLAGS "-fopenmp" CACHE STRING "")
set(OpenMP_CXX_LIB_NAMES "gomp" CACHE STRING "")
set(OpenMP_gomp_LIBRARY "${_lib}/libgomp.so.1" CACHE FILEPATH "")
