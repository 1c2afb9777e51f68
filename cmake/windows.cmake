# The Windows build: Debian's MinGW-w64 against the libraries scripts/windows-deps
# puts into one prefix (VELKOR_WIN_DEPS, ~/.cache/velkor/windows-deps by
# default). Qt's host tools (moc, rcc, lrelease) are the build machine's own,
# of the same version. Test programs run under Wine, in the prefix's own Wine
# folder (scripts/wine-run).
include(${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/mingw-w64-x86_64.cmake)

if(DEFINED ENV{VELKOR_WIN_DEPS} AND NOT "$ENV{VELKOR_WIN_DEPS}" STREQUAL "")
  set(VELKOR_WIN_DEPS "$ENV{VELKOR_WIN_DEPS}")
else()
  set(VELKOR_WIN_DEPS "$ENV{HOME}/.cache/velkor/windows-deps")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${VELKOR_WIN_DEPS}/qt-mingw ${VELKOR_WIN_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${VELKOR_WIN_DEPS}/qt-mingw ${VELKOR_WIN_DEPS})
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
# pkg-config finds the Windows hidapi, libsodium and zlib, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${VELKOR_WIN_DEPS}/lib/pkgconfig:/usr/${TOOLCHAIN_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
