zechbold_add_test(tst_lifecycle SOURCES tst_lifecycle.cpp LIBS zechbold_life)
