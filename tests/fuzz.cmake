# Replays the fuzz target's cases through the same page-reading path.
theme_add_test(test_fuzz_cases SOURCES test_fuzz_cases.cpp ${CMAKE_SOURCE_DIR}/fuzz/page_check.cpp
               LIBS runtime resources)
target_compile_definitions(test_fuzz_cases PRIVATE
    FUZZ_CASES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz_cases")
