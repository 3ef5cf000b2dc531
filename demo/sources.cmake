# The demo store: an invented catalogue served on loopback for running the program against.
add_executable(demo-store)
target_sources(demo-store PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/archive.cpp)
target_include_directories(demo-store PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(demo-store PRIVATE PkgConfig::HTTPLIB Qt6::Gui Threads::Threads)
