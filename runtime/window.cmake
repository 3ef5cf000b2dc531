# sources of the window services are added here
target_sources(runtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/window.h
  ${CMAKE_CURRENT_LIST_DIR}/window_native.h
  ${CMAKE_CURRENT_LIST_DIR}/window_handoff.h
  ${CMAKE_CURRENT_LIST_DIR}/window_impl.h
  ${CMAKE_CURRENT_LIST_DIR}/window_instance.h
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_handoff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_wait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_end.cpp)
