# sources of the automation services are added here
target_sources(runtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/automation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aria2_agent.cpp)
