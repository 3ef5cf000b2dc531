target_sources(runtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/curl_url.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fetch_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_zone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_zone_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_zone_policy.cpp)
