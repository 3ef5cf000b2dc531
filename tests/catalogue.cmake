# Tests of the start-up and the catalogue window, driven through the start window.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/support/ui.h)
  set(catalogue_test_libs theme_app store_fixture Qt6::Test)
  if(TARGET ui_support)
    list(APPEND catalogue_test_libs ui_support)
  endif()
  foreach(name test_catalogue_startup test_catalogue_listing test_catalogue_click
               test_catalogue_controls_table test_catalogue_waits)
    theme_add_test(${name} SOURCES ${name}.cpp LIBS ${catalogue_test_libs})
  endforeach()
endif()
