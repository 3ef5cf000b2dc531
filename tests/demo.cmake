# The demo store, tested as the process the run script starts.
theme_add_test(test_demo_store SOURCES test_demo_store.cpp
               LIBS resources runtime Qt6::Gui PkgConfig::HTTPLIB)
target_compile_definitions(test_demo_store PRIVATE DEMO_STORE_PATH="$<TARGET_FILE:demo-store>")
add_dependencies(test_demo_store demo-store)
