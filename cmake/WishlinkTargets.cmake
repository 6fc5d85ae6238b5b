# Targets and the one-way dependency rule:
#   app -> game subsystems -> engine ; backends implement engine interfaces.
# The engine and the game may not link any window, GL or audio library; the
# check at the bottom of this file fails the configure step if they do.

function(wl_glob out)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# --- engine layer ---------------------------------------------------------
wl_glob(WL_ENGINE_SOURCES ${PROJECT_SOURCE_DIR}/src/engine/*.cpp)
add_library(wl_engine STATIC ${WL_ENGINE_SOURCES})
target_include_directories(wl_engine PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_include_directories(wl_engine SYSTEM PUBLIC ${TWEENY_INCLUDE_DIR} ${BULLET_INCLUDE_DIRS})
target_link_libraries(wl_engine PUBLIC glm::glm nlohmann_json::nlohmann_json ${BULLET_LIBRARIES})
target_compile_definitions(wl_engine PUBLIC GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
  WL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# --- headless backend -------------------------------------------------------
wl_glob(WL_HEADLESS_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/headless/*.cpp)
add_library(wl_headless STATIC ${WL_HEADLESS_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(wl_headless PUBLIC wl_engine)

# --- game subsystems --------------------------------------------------------
# (WL_GAME_PENDING: the game folders are being brought up against the engine
# modules; until then only src/audio/ builds.)
option(WL_GAME_PENDING "Leave level/board/guide out of the build" ON)
if(WL_GAME_PENDING)
  wl_glob(WL_GAME_SOURCES ${PROJECT_SOURCE_DIR}/src/audio/*.cpp ${PROJECT_SOURCE_DIR}/src/paint/*.cpp)
else()
  wl_glob(WL_GAME_SOURCES
    ${PROJECT_SOURCE_DIR}/src/level/*.cpp ${PROJECT_SOURCE_DIR}/src/board/*.cpp
    ${PROJECT_SOURCE_DIR}/src/guide/*.cpp ${PROJECT_SOURCE_DIR}/src/audio/*.cpp
    ${PROJECT_SOURCE_DIR}/src/paint/*.cpp)
endif()
add_library(wl_game STATIC ${WL_GAME_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(wl_game PUBLIC wl_engine)

# --- app ----------------------------------------------------------------------
wl_glob(WL_APP_SOURCES ${PROJECT_SOURCE_DIR}/src/app/*.cpp)
add_executable(wishlink ${WL_APP_SOURCES})
target_link_libraries(wishlink PRIVATE wl_game wl_headless CLI11::CLI11)
set_target_properties(wishlink PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# --- tests --------------------------------------------------------------------
if(WL_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  wl_glob(WL_ENGINE_TESTS ${PROJECT_SOURCE_DIR}/tests/engine/*.cpp ${PROJECT_SOURCE_DIR}/tests/platform/headless/*.cpp)
  add_executable(engine_tests ${WL_ENGINE_TESTS})
  target_link_libraries(engine_tests PRIVATE wl_headless GTest::gtest GTest::gtest_main)
  target_include_directories(engine_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(engine_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "WL_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")

  wl_glob(WL_GAME_TESTS ${PROJECT_SOURCE_DIR}/tests/level/*.cpp ${PROJECT_SOURCE_DIR}/tests/board/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/guide/*.cpp ${PROJECT_SOURCE_DIR}/tests/audio/*.cpp ${PROJECT_SOURCE_DIR}/tests/paint/*.cpp)
  if(WL_GAME_TESTS)
    add_executable(game_tests ${WL_GAME_TESTS})
    target_link_libraries(game_tests PRIVATE wl_game wl_headless GTest::gtest GTest::gtest_main)
    target_include_directories(game_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(game_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "WL_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")
  endif()

  add_test(NAME content_check COMMAND wishlink --check-content --content ${PROJECT_SOURCE_DIR}/content)
  add_test(NAME layering_check COMMAND ${PROJECT_SOURCE_DIR}/tools/check-layering ${PROJECT_SOURCE_DIR})
endif()

# --- benchmarks ---------------------------------------------------------------
if(WL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  wl_glob(WL_BENCH_SOURCES ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  if(WL_BENCH_SOURCES)
    add_executable(wl_bench ${WL_BENCH_SOURCES})
    target_link_libraries(wl_bench PRIVATE wl_game wl_headless benchmark::benchmark)
  endif()
endif()

# --- the dependency rule --------------------------------------------------------
foreach(_t wl_engine wl_game)
  get_target_property(_libs ${_t} LINK_LIBRARIES)
  foreach(_l IN LISTS _libs)
    if(_l MATCHES "SDL|[Ee]poxy|OpenGL|GL$|imgui|mixer|openal")
      message(FATAL_ERROR "${_t} may not link ${_l}: window, GL and audio libraries belong to src/platform/")
    endif()
  endforeach()
endforeach()
