# Run by cmake --install and by cpack: installs the desktop entry with the
# game's full path under the prefix this install uses.
file(READ "${zechbold_entry_source}" entry)
string(REPLACE "\nExec=zechbold\n" "\nExec=${CMAKE_INSTALL_PREFIX}/games/zechbold\n" entry
  "${entry}")
file(WRITE "${zechbold_entry_built}" "${entry}")
file(INSTALL "${zechbold_entry_built}" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
