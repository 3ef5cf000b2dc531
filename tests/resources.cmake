theme_add_test(test_pictures SOURCES test_pictures.cpp LIBS resources Qt6::Gui)
