# libFuzzer targets (the "fuzz" preset: clang with -fsanitize=fuzzer): the
# content check, the stored settings reader and the input script reader.
# Their seed corpora and dictionaries are in tests/fuzz/; tools/fuzz runs
# them for as long as asked, ./run-tests for a short fixed number of runs.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "WL_FUZZ needs clang (libFuzzer): use the fuzz preset")
endif()
foreach(_target content settings script)
  string(SUBSTRING ${_target} 0 1 _first)
  string(TOUPPER ${_first} _first)
  string(SUBSTRING ${_target} 1 -1 _rest)
  add_executable(fuzz_${_target} ${PROJECT_SOURCE_DIR}/tests/fuzz/Fuzz${_first}${_rest}.cpp)
  target_link_options(fuzz_${_target} PRIVATE -fsanitize=fuzzer)
  target_include_directories(fuzz_${_target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(fuzz_${_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endforeach()
target_sources(fuzz_content PRIVATE ${PROJECT_SOURCE_DIR}/src/app/Registration.cpp)
target_link_libraries(fuzz_content PRIVATE wl_game wl_paint wl_headless)
target_link_libraries(fuzz_settings PRIVATE wl_engine)
target_link_libraries(fuzz_script PRIVATE wl_headless)
