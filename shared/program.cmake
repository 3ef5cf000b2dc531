# Start-up (in the library, so that tests can start the program's parts) and the executable.
target_sources(theme_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)
add_executable(theme-browser ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(theme-browser PRIVATE theme_app)
