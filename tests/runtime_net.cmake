theme_add_test(test_fetch SOURCES test_fetch.cpp LIBS runtime store_fixture TIMEOUT 120)
theme_add_test(test_net_zone SOURCES test_net_zone.cpp LIBS runtime store_fixture TIMEOUT 120)
