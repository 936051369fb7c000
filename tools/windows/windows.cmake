# Building the game for Windows with mingw-w64 against the static Qt that
# tools/windows/build-qt.sh makes.

# One executable that needs nothing but the system's own DLLs: the GCC
# runtime, the C++ library and the thread library are linked in.
add_link_options(-static -static-libgcc -static-libstdc++)

# The resources are packed by the build machine's rcc, which compresses with
# zstd; a Qt without zstd could not unpack them.
if(NOT QT_FEATURE_zstd)
  list(APPEND CMAKE_AUTORCC_OPTIONS --no-zstd)
endif()

if(CMAKE_CROSSCOMPILING)
  # The tests run under Wine, in a Wine prefix of their own inside the
  # build directory.
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(ZECHBOLD_WINE NAMES wine)
    if(ZECHBOLD_WINE)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${ZECHBOLD_WINE})
    endif()
  endif()
  set(ZECHBOLD_WINE_ENVIRONMENT
    WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix
    WINEDEBUG=-all
    # No prompts to install Mono or Gecko when the prefix is made.
    WINEDLLOVERRIDES=mscoree,mshtml=)
endif()
