# Bad input and faults of the store, driven through the program's windows.
foreach(name test_robust_listing test_robust_detail)
  theme_add_test(${name} SOURCES ${name}.cpp LIBS theme_app store_fixture Qt6::Test TIMEOUT 300)
endforeach()
