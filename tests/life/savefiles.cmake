# The save files: their bytes, reading, the level conversion and how
# failures are told.
zechbold_add_test(tst_savefiles SOURCES tst_savefiles.cpp LIBS zechbold_life)
