# Tests of the start-up and the catalogue window, driven through the start window.
foreach(name test_catalogue_startup test_catalogue_listing test_catalogue_click
             test_catalogue_controls_table test_catalogue_waits)
  theme_add_test(${name} SOURCES ${name}.cpp LIBS theme_app store_fixture Qt6::Test ui_support)
endforeach()
