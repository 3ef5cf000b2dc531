# The end-to-end test: the real program in a virtual X server, driven by mouse and keyboard,
# against the demo store and a real aria2.
add_executable(theme-browser-e2e ${CMAKE_CURRENT_LIST_DIR}/e2e/e2e_main.cpp)
target_link_libraries(theme-browser-e2e PRIVATE theme_app)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(E2E_PYTHON ${Python3_EXECUTABLE})
else()
  set(E2E_PYTHON python3)
endif()

add_test(NAME e2e
         COMMAND ${E2E_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/e2e/run_e2e.py
                 --program $<TARGET_FILE:theme-browser-e2e>
                 --store $<TARGET_FILE:demo-store>
                 --artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts)
set_tests_properties(e2e PROPERTIES TIMEOUT 240 LABELS e2e)
