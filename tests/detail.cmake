# Tests of the detail window and the automation services.
theme_add_test(test_automation SOURCES test_automation.cpp LIBS runtime PkgConfig::CURL Qt6::Core)
set(DETAIL_TEST_LIBS theme_app store_fixture Qt6::Widgets)
theme_add_test(test_detail_load SOURCES test_detail_load.cpp LIBS ${DETAIL_TEST_LIBS})
theme_add_test(test_detail_navigation SOURCES test_detail_navigation.cpp LIBS ${DETAIL_TEST_LIBS})
theme_add_test(test_detail_window SOURCES test_detail_window.cpp LIBS ${DETAIL_TEST_LIBS})
theme_add_test(test_detail_controls_table SOURCES test_detail_controls_table.cpp
               LIBS ${DETAIL_TEST_LIBS})
theme_add_test(test_detail_download SOURCES test_detail_download.cpp
               LIBS ${DETAIL_TEST_LIBS} PkgConfig::CURL)
theme_add_test(test_detail_review SOURCES test_detail_review.cpp LIBS ${DETAIL_TEST_LIBS})
