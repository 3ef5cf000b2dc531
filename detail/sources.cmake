# sources of the detail window are added to theme_app here
target_sources(theme_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/detail_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/detail_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/detail_navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/detail_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/detail_download.cpp)
