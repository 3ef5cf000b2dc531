# The UI test driver (header-only) and the kit's and window runtime's tests.
add_library(ui_support INTERFACE)
target_link_libraries(ui_support INTERFACE runtime Qt6::Test Qt6::Widgets)
target_include_directories(ui_support INTERFACE ${CMAKE_SOURCE_DIR})

theme_add_test(test_window SOURCES test_window.cpp LIBS runtime ui_support TIMEOUT 60)
theme_add_test(test_kit_input SOURCES test_kit_input.cpp LIBS kit ui_support TIMEOUT 60)
theme_add_test(test_kit_paint SOURCES test_kit_paint.cpp LIBS kit ui_support TIMEOUT 60)
theme_add_test(test_kit_lifecycle SOURCES test_kit_lifecycle.cpp LIBS kit ui_support TIMEOUT 60)
theme_add_test(test_kit_threads SOURCES test_kit_threads.cpp LIBS kit ui_support TIMEOUT 60)
theme_add_test(test_kit_pictures SOURCES test_kit_pictures.cpp LIBS kit ui_support TIMEOUT 120)
