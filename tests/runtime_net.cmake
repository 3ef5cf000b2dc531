theme_add_test(test_fetch SOURCES test_fetch.cpp LIBS runtime store_fixture TIMEOUT 120)
