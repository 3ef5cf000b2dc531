target_sources(runtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fetch_address.cpp)
