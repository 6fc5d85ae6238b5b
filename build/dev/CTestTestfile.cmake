# CMake generated Testfile for 
# Source directory: /work/main
# Build directory: /work/main/build/dev
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build/dev/engine_tests[1]_include.cmake")
add_test([=[content_check]=] "/work/main/build/dev/wishlink" "--check-content" "--content" "/work/main/content")
set_tests_properties([=[content_check]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/cmake/WishlinkTargets.cmake;59;add_test;/work/main/cmake/WishlinkTargets.cmake;0;;/work/main/CMakeLists.txt;30;include;/work/main/CMakeLists.txt;0;")
add_test([=[layering_check]=] "/work/main/tools/check-layering" "/work/main")
set_tests_properties([=[layering_check]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/cmake/WishlinkTargets.cmake;60;add_test;/work/main/cmake/WishlinkTargets.cmake;0;;/work/main/CMakeLists.txt;30;include;/work/main/CMakeLists.txt;0;")
