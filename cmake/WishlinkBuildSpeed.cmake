# How long the builds and the tests take: the slowest tests' costs for ctest,
# and how the unity builds of the asan and release presets (CMAKE_UNITY_BUILD
# in CMakePresets.json) are laid out. Included last, once every target exists.
#
# The program's own sources (src/) are compiled one by one in the dev preset,
# without precompiled headers, so a source file that forgets an include fails
# there (and in clang-tidy, which reads the dev build's compile commands).
#
# In a unity build only the program's own libraries and the program are
# batched: the test and benchmark files each keep helpers of the same names in
# their anonymous namespaces. Those are compiled one by one instead. In every
# preset the test programs precompile the headers nearly all their files
# include, once per target: the test files are half of the dev build, and
# parsing gtest, the JSON library and the engine's core headers is much of
# their time.
if(WL_BUILD_TESTS)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
    ${PROJECT_SOURCE_DIR}/cmake/WishlinkTestCosts.cmake)
endif()

get_property(_wl_targets DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
foreach(_t IN LISTS _wl_targets)
  get_target_property(_type ${_t} TYPE)
  if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$")
    continue()
  endif()
  if(CMAKE_UNITY_BUILD)
    # tools/check-tidy checks the batches of the asan build: the includes of a
    # batch are its sources, not a mistaken include of a .cpp file.
    set_target_properties(${_t} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE
      "// NOLINTNEXTLINE(bugprone-suspicious-include)")
  endif()
  get_target_property(_sources ${_t} SOURCES)
  if(NOT _sources MATCHES "/(tests|bench)/")
    continue()
  endif()
  get_target_property(_libs ${_t} LINK_LIBRARIES)
  if(_libs MATCHES "GTest::gtest")
    target_precompile_headers(${_t} PRIVATE <gtest/gtest.h> <nlohmann/json.hpp> <glm/glm.hpp>
      <glm/gtc/quaternion.hpp> <filesystem> <functional> <string> <vector>
      [["engine/core/World.h"]] [["engine/core/SceneObject.h"]])
  endif()
  if(NOT CMAKE_UNITY_BUILD)
    continue()
  endif()
  set_target_properties(${_t} PROPERTIES UNITY_BUILD OFF)
  if(WL_SANITIZE)
    # The tests' own code at -O0 compiles in half the time of -O1, and the
    # sanitized run spends its time in the program's code, which keeps -O1.
    target_compile_options(${_t} PRIVATE -O0)
  endif()
endforeach()
