# The save files: their bytes, reading, the level conversion and how
# failures are told.
zechbold_add_test(tst_savefiles SOURCES tst_savefiles.cpp LIBS zechbold_life)

# Saves on real disks: killed in the middle, full, read-only.
add_executable(savefiles_saver savefiles_saver.cpp)
target_link_libraries(savefiles_saver PRIVATE zechbold_life)
zechbold_add_test(tst_savefiles_disk SOURCES tst_savefiles_disk.cpp LIBS zechbold_life)
target_compile_definitions(tst_savefiles_disk PRIVATE
  SAVER_PROGRAM="$<TARGET_FILE:savefiles_saver>")
add_dependencies(tst_savefiles_disk savefiles_saver)
