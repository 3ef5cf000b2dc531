theme_add_test(test_codepage SOURCES test_codepage.cpp LIBS runtime)
theme_add_test(test_regex SOURCES test_regex.cpp LIBS runtime resources)
theme_add_test(test_table SOURCES test_table.cpp LIBS runtime)
theme_add_test(test_thread SOURCES test_thread.cpp LIBS runtime)
