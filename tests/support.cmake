# The tests' store: an in-process HTTP server on loopback.
add_library(store_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/support/store_fixture.cpp)
target_include_directories(store_fixture PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(store_fixture PRIVATE PkgConfig::HTTPLIB PUBLIC Threads::Threads)
