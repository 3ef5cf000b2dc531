# sources of the catalogue window are added to theme_app here
target_sources(theme_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/catalogue_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/click.cpp)
