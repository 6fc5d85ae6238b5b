# Targets and the one-way dependency rule:
#   app -> game subsystems -> engine ; backends implement engine interfaces.
# The engine and the game may not link any window, GL or audio library; the
# check at the bottom of this file fails the configure step if they do.

function(wl_glob out)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# --- engine layer -----------------------------------------------------------
# The engine is built in rooms, one folder and one target each. A room links,
# and its files include, only itself and the rooms named after it; the rooms
# named must come earlier in this list. These wl_engine_room() lines are the
# one statement of the rule: tools/check-layering reads them to check the
# includes, and tools/draw-architecture draws docs/architecture.svg from them.
function(wl_engine_room room)
  wl_glob(_sources ${PROJECT_SOURCE_DIR}/src/engine/${room}/*.cpp)
  add_library(wl_engine_${room} STATIC ${_sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  foreach(_below IN LISTS ARGN)
    if(NOT TARGET wl_engine_${_below})
      message(FATAL_ERROR "engine room ${room} uses ${_below}, which is not a room listed before it")
    endif()
    target_link_libraries(wl_engine_${room} PUBLIC wl_engine_${_below})
  endforeach()
  add_dependencies(wl_engine_${room} layering_rule)
  set_property(GLOBAL APPEND PROPERTY WL_ENGINE_ROOMS ${room})
endfunction()

# The include check runs before anything of the engine compiles, so an
# include against the rooms fails the build, not only the test.
add_custom_target(layering_rule ALL COMMAND ${PROJECT_SOURCE_DIR}/tools/check-layering ${PROJECT_SOURCE_DIR}
  COMMENT "Checking the layering of the includes" VERBATIM)

wl_engine_room(core)
target_include_directories(wl_engine_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_include_directories(wl_engine_core SYSTEM PUBLIC ${TWEENY_INCLUDE_DIR})
target_link_libraries(wl_engine_core PUBLIC glm::glm nlohmann_json::nlohmann_json)
target_compile_definitions(wl_engine_core PUBLIC GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
  WL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
wl_engine_room(android)
target_include_directories(wl_engine_android PUBLIC ${PROJECT_SOURCE_DIR}/src)
wl_engine_room(sound core)
wl_engine_room(render core)
wl_engine_room(anim core)
wl_engine_room(physics core render)
target_include_directories(wl_engine_physics SYSTEM PUBLIC ${BULLET_INCLUDE_DIRS})
target_link_libraries(wl_engine_physics PUBLIC ${BULLET_LIBRARIES})
wl_engine_room(ui core render)
wl_engine_room(particles core render physics)
wl_engine_room(content core sound render anim physics ui particles)

# The whole engine, for the game, the backends and the tests.
add_library(wl_engine INTERFACE)
get_property(_rooms GLOBAL PROPERTY WL_ENGINE_ROOMS)
foreach(_room IN LISTS _rooms)
  target_link_libraries(wl_engine INTERFACE wl_engine_${_room})
endforeach()

# --- headless backend -------------------------------------------------------
wl_glob(WL_HEADLESS_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/headless/*.cpp)
add_library(wl_headless STATIC ${WL_HEADLESS_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(wl_headless PUBLIC wl_engine)

# --- Android bridge (JNI) -------------------------------------------------------
# Only src/platform/android/ includes <jni.h>. On desktop the JNI headers come
# from Debian's JDK (default-java, not any other JDK beside it); the library
# itself needs no libjvm, the VM is handed over at run time (JavaVm::Use).
if(EXISTS /usr/lib/jvm/default-java)
  set(WL_JAVA_HOME /usr/lib/jvm/default-java CACHE PATH "JDK for the JNI headers and the JVM tests")
else()
  set(WL_JAVA_HOME "$ENV{JAVA_HOME}" CACHE PATH "JDK for the JNI headers and the JVM tests")
endif()
set(JAVA_HOME ${WL_JAVA_HOME})
find_package(JNI COMPONENTS JVM)
if(JNI_FOUND)
  wl_glob(WL_ANDROID_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/android/*.cpp)
  add_library(wl_android_bridge STATIC ${WL_ANDROID_SOURCES})
  target_include_directories(wl_android_bridge SYSTEM PUBLIC ${JNI_INCLUDE_DIRS})
  target_link_libraries(wl_android_bridge PUBLIC wl_engine)
else()
  message(STATUS "No JNI headers (set WL_JAVA_HOME): wl_android_bridge and its tests are left out")
endif()

# --- SDL2_mixer sound backend -------------------------------------------------------
# Audio only (no window): the SDL2+OpenGL backend in the same folder is a target of its own.
# SDL2_mixer is not linked: the device opens it when the first one is made
# (SdlLibrary.h), so a window without sound never loads it nor the decoder
# libraries behind it. The build takes its headers and names its file.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
# A companion library opened at run time by `target`: its headers, and its file
# as the dynamic loader finds it (the versioned name of the file the imported
# target names, "libSDL2_mixer-2.0.so.0") in <PREFIX>_LIBRARY, with the file
# itself in <PREFIX>_FILE to try when that fails.
function(wl_open_at_run_time target imported prefix)
  get_target_property(_file ${imported} IMPORTED_LOCATION)
  if(NOT _file)
    get_target_property(_file ${imported} IMPORTED_LOCATION_RELEASE)
  endif()
  file(REAL_PATH "${_file}" _real)
  get_filename_component(_name "${_real}" NAME)
  if(_name MATCHES "^(lib.*\\.so\\.[0-9]+)")
    set(_name "${CMAKE_MATCH_1}")
  endif()
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${imported},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE ${prefix}_LIBRARY="${_name}" ${prefix}_FILE="${_real}")
endfunction()
add_library(wl_sdl_audio STATIC ${PROJECT_SOURCE_DIR}/src/platform/sdl/SdlSoundDevice.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/sdl/SdlLibrary.cpp)
target_link_libraries(wl_sdl_audio PUBLIC wl_engine PRIVATE SDL2::SDL2)
wl_open_at_run_time(wl_sdl_audio SDL2_mixer::SDL2_mixer WL_SDL2_MIXER)

# --- SDL2 + OpenGL window backend ------------------------------------------------------
# The window, input, OpenGL rendering (through libepoxy), text (SDL2_ttf), SVG
# pictures (SDL2_image) and the Dear ImGui debug overlay. Only this target and
# the app include SDL or GL; its public headers name neither.
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WL_EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(WL_IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(WL_STB REQUIRED IMPORTED_TARGET stb)
wl_glob(WL_SDL_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/sdl/*.cpp)
list(REMOVE_ITEM WL_SDL_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/sdl/SdlSoundDevice.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/sdl/SdlLibrary.cpp)
add_library(wl_sdl STATIC ${WL_SDL_SOURCES})
# SDL2_image (SVG pictures only) is opened at the first SVG picture, as the mixer is; SDL2_ttf when the first
# text renderer is made, once the window has loaded the GL driver.
target_link_libraries(wl_sdl PUBLIC wl_engine wl_headless wl_sdl_audio
  PRIVATE SDL2::SDL2 PkgConfig::WL_EPOXY PkgConfig::WL_IMGUI PkgConfig::WL_STB)
wl_open_at_run_time(wl_sdl SDL2_image::SDL2_image WL_SDL2_IMAGE)
wl_open_at_run_time(wl_sdl SDL2_ttf::SDL2_ttf WL_SDL2_TTF)

# --- the game's sounds ---------------------------------------------------------------
# make_music synthesises the music loop and the button click. Their outputs are
# committed in content/sounds/; `cmake --build build --target sounds` writes
# them again (it needs sox with Ogg Vorbis for the music).
add_executable(make_music ${PROJECT_SOURCE_DIR}/tools/make-music/MakeMusic.cpp)
find_program(WL_SOX sox)
if(WL_SOX)
  add_custom_target(sounds
    COMMAND make_music --out ${PROJECT_BINARY_DIR}/sounds
    COMMAND ${WL_SOX} ${PROJECT_BINARY_DIR}/sounds/music.wav -C 3 ${PROJECT_SOURCE_DIR}/content/sounds/music.ogg
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/sounds/click.wav ${PROJECT_SOURCE_DIR}/content/sounds/click.wav
    DEPENDS make_music COMMENT "Synthesising content/sounds/music.ogg and click.wav" VERBATIM)
endif()

# --- the level characters ---------------------------------------------------------
# make_level_art builds the level characters' skinned meshes, their state
# machines and clips, and the prop meshes. Its output is committed under
# content/; `cmake --build build --target level_art` writes it again, and the
# test level_art_up_to_date fails when the committed files differ from it.
add_executable(make_level_art ${PROJECT_SOURCE_DIR}/tools/make-level-art/MakeLevelArt.cpp)
target_link_libraries(make_level_art PRIVATE glm::glm nlohmann_json::nlohmann_json)
target_compile_definitions(make_level_art PRIVATE GLM_FORCE_XYZW_ONLY)
add_custom_target(level_art COMMAND make_level_art --out ${PROJECT_SOURCE_DIR}/content
  DEPENDS make_level_art COMMENT "Writing the level characters and prop meshes under content/" VERBATIM)

# --- the splat atlas ---------------------------------------------------------------
# make_splats draws the paint demo's splat shapes; `cmake --build build --target
# splats` writes content/textures/splats.png again, and the test
# splats_up_to_date fails when the committed file differs.
add_executable(make_splats ${PROJECT_SOURCE_DIR}/tools/make-splats/MakeSplats.cpp
  ${PROJECT_SOURCE_DIR}/src/paint/SplatAtlas.cpp)
target_link_libraries(make_splats PRIVATE wl_engine PkgConfig::WL_STB)
add_custom_target(splats COMMAND make_splats --out ${PROJECT_SOURCE_DIR}/content/textures/splats.png
  DEPENDS make_splats COMMENT "Writing content/textures/splats.png" VERBATIM)

# --- baked content ---------------------------------------------------------------
# bake_meshes writes the baked form of every mesh file (engine/content/MeshBinary.h)
# under baked/ in the build tree; a content library of the repository's
# content folder reads a mesh from there while it was made from the JSON as it
# is now, and from the JSON otherwise (an edited mesh needs no rebuild).
wl_glob(WL_MESH_FILES ${PROJECT_SOURCE_DIR}/content/*.mesh.json)
set(WL_BAKED_DIR ${PROJECT_BINARY_DIR}/baked)
set(WL_MESH_PATHS)
set(WL_BAKED_MESHES)
foreach(_file IN LISTS WL_MESH_FILES)
  file(RELATIVE_PATH _path ${PROJECT_SOURCE_DIR}/content ${_file})
  list(APPEND WL_MESH_PATHS ${_path})
  list(APPEND WL_BAKED_MESHES ${WL_BAKED_DIR}/${_path}.bin)
endforeach()
add_executable(bake_meshes ${PROJECT_SOURCE_DIR}/tools/bake-meshes/BakeMeshes.cpp)
target_link_libraries(bake_meshes PRIVATE wl_engine)
add_custom_command(OUTPUT ${WL_BAKED_DIR}/meshes.stamp
  COMMAND bake_meshes ${PROJECT_SOURCE_DIR}/content ${WL_BAKED_DIR} ${WL_BAKED_DIR}/meshes.stamp ${WL_MESH_PATHS}
  BYPRODUCTS ${WL_BAKED_MESHES}
  DEPENDS bake_meshes ${WL_MESH_FILES} COMMENT "Baking the mesh files" VERBATIM)
add_custom_target(baked_content ALL DEPENDS ${WL_BAKED_DIR}/meshes.stamp)
target_compile_definitions(wl_engine_content PRIVATE WL_BAKED_DIR="${WL_BAKED_DIR}")

# --- game subsystems --------------------------------------------------------
# The game's folders, each a target using only the engine and the targets
# named after it, which must come earlier in this list; tools/check-layering
# checks their includes by these lines as it does the engine's rooms.
# shared/ holds what the game controller and the board both use (tile kinds,
# the level records, the HUD); the board reaches the controller only through
# the BoardHost interface it declares, which level implements, so board never
# uses level.
function(wl_game_target name)
  wl_glob(_sources ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(wl_${name} STATIC ${_sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(wl_${name} PUBLIC wl_engine)
  foreach(_below IN LISTS ARGN)
    if(NOT TARGET wl_${_below})
      message(FATAL_ERROR "game target ${name} uses ${_below}, which is not a game target listed before it")
    endif()
    target_link_libraries(wl_${name} PUBLIC wl_${_below})
  endforeach()
  add_dependencies(wl_${name} layering_rule)
  set_property(GLOBAL APPEND PROPERTY WL_GAME_TARGETS wl_${name})
  set_property(GLOBAL PROPERTY WL_GAME_USES_${name} ${ARGN})
endfunction()

wl_game_target(audio)
wl_game_target(guide)
wl_game_target(paint)
wl_game_target(shared)
wl_game_target(board shared audio guide)
wl_game_target(level board shared audio guide)

# The whole game (the level controller and all it stands on), for the app and the tests.
add_library(wl_game INTERFACE)
target_link_libraries(wl_game INTERFACE wl_level)

# --- app ----------------------------------------------------------------------
wl_glob(WL_APP_SOURCES ${PROJECT_SOURCE_DIR}/src/app/*.cpp)
add_executable(wishlink ${WL_APP_SOURCES})
target_link_libraries(wishlink PRIVATE wl_game wl_paint wl_headless wl_sdl wl_sdl_audio CLI11::CLI11)
set_target_properties(wishlink PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_dependencies(wishlink baked_content)

# --- tests --------------------------------------------------------------------
if(WL_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  wl_glob(WL_ENGINE_TESTS ${PROJECT_SOURCE_DIR}/tests/engine/*/*.cpp ${PROJECT_SOURCE_DIR}/tests/platform/headless/*.cpp)
  add_executable(engine_tests ${WL_ENGINE_TESTS})
  target_link_libraries(engine_tests PRIVATE wl_headless GTest::gtest GTest::gtest_main)
  add_dependencies(engine_tests baked_content)
  target_include_directories(engine_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(engine_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "WL_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")

  wl_glob(WL_GAME_TESTS ${PROJECT_SOURCE_DIR}/tests/level/*.cpp ${PROJECT_SOURCE_DIR}/tests/board/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/shared/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/guide/*.cpp ${PROJECT_SOURCE_DIR}/tests/audio/*.cpp ${PROJECT_SOURCE_DIR}/tests/paint/*.cpp)
  if(WL_GAME_TESTS)
    add_executable(game_tests ${WL_GAME_TESTS} ${PROJECT_SOURCE_DIR}/src/app/Registration.cpp)
    target_link_libraries(game_tests PRIVATE wl_game wl_paint wl_headless GTest::gtest GTest::gtest_main)
    target_include_directories(game_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(game_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "WL_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")
  endif()

  # The Android bridge against a real JVM: stand-in Android classes compiled
  # for the test, passed to the JVM as its class path.
  find_program(WL_JAVAC javac HINTS ${WL_JAVA_HOME}/bin NO_DEFAULT_PATH)
  if(TARGET wl_android_bridge AND WL_JAVAC)
    # The stand-ins and the game's real activity class (android/), as the APK has it.
    file(GLOB_RECURSE WL_TEST_JAVA CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/platform/android/java/*.java
      ${PROJECT_SOURCE_DIR}/android/app/src/main/java/*.java)
    set(WL_TEST_CLASSES ${PROJECT_BINARY_DIR}/android_test_classes)
    add_custom_command(OUTPUT ${WL_TEST_CLASSES}/compiled.stamp
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${WL_TEST_CLASSES}
      COMMAND ${WL_JAVAC} --release 11 -Xlint:all -Werror -d ${WL_TEST_CLASSES} ${WL_TEST_JAVA}
      COMMAND ${CMAKE_COMMAND} -E touch ${WL_TEST_CLASSES}/compiled.stamp
      DEPENDS ${WL_TEST_JAVA} COMMENT "Compiling the stand-in Android classes" VERBATIM)
    add_custom_target(android_test_classes DEPENDS ${WL_TEST_CLASSES}/compiled.stamp)
    wl_glob(WL_ANDROID_TESTS ${PROJECT_SOURCE_DIR}/tests/platform/android/*.cpp)
    add_executable(android_bridge_tests ${WL_ANDROID_TESTS})
    add_dependencies(android_bridge_tests android_test_classes)
    target_link_libraries(android_bridge_tests PRIVATE wl_android_bridge wl_game wl_paint wl_headless ${JAVA_JVM_LIBRARY}
      GTest::gtest GTest::gtest_main)
    target_include_directories(android_bridge_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(android_bridge_tests PRIVATE WL_TEST_CLASS_PATH="${WL_TEST_CLASSES}")
    gtest_discover_tests(android_bridge_tests DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS jvm ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()

  # The designer tools: the balance bots and report in the test binary, and the
  # program itself, run as a designer runs it.
  wl_glob(WL_TOOLS_TESTS ${PROJECT_SOURCE_DIR}/tests/app/*.cpp)
  if(WL_TOOLS_TESTS)
    file(GLOB WL_BALANCE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/BalanceBots.cpp
      ${PROJECT_SOURCE_DIR}/src/app/BalanceRun.cpp ${PROJECT_SOURCE_DIR}/src/app/BalanceReport.cpp
      ${PROJECT_SOURCE_DIR}/src/app/LevelJump.cpp ${PROJECT_SOURCE_DIR}/src/app/LiveReload.cpp)
    add_executable(tools_tests ${WL_TOOLS_TESTS} ${WL_BALANCE_SOURCES} ${PROJECT_SOURCE_DIR}/src/app/Registration.cpp)
    target_link_libraries(tools_tests PRIVATE wl_game wl_paint wl_headless GTest::gtest GTest::gtest_main)
    target_include_directories(tools_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(tools_tests PRIVATE WL_APP_PROGRAM="$<TARGET_FILE:wishlink>")
    add_dependencies(tools_tests wishlink)
    gtest_discover_tests(tools_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "WL_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")
  endif()

  # The sound backend against SDL's disk audio driver.
  wl_glob(WL_SDL_AUDIO_TESTS ${PROJECT_SOURCE_DIR}/tests/platform/sdl/audio/*.cpp)
  if(WL_SDL_AUDIO_TESTS)
    add_executable(sdl_audio_tests ${WL_SDL_AUDIO_TESTS})
    target_link_libraries(sdl_audio_tests PRIVATE wl_sdl_audio wl_game wl_paint wl_headless SDL2::SDL2 SDL2_mixer::SDL2_mixer
      GTest::gtest GTest::gtest_main)
    target_include_directories(sdl_audio_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(sdl_audio_tests DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS audio ENVIRONMENT "WL_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")
  endif()

  # The window backend, drawn through Mesa's software renderer with SDL's
  # offscreen driver (no display needed): labelled "window".
  file(GLOB WL_SDL_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/platform/sdl/*.cpp)
  if(WL_SDL_TESTS)
    add_executable(sdl_tests ${WL_SDL_TESTS} ${PROJECT_SOURCE_DIR}/src/app/Registration.cpp)
    target_link_libraries(sdl_tests PRIVATE wl_sdl wl_game wl_paint wl_headless SDL2::SDL2 PkgConfig::WL_EPOXY PkgConfig::WL_STB
      GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS})
    target_include_directories(sdl_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    wl_open_at_run_time(sdl_tests SDL2_mixer::SDL2_mixer WL_SDL2_MIXER)
    wl_open_at_run_time(sdl_tests SDL2_image::SDL2_image WL_SDL2_IMAGE)
    wl_open_at_run_time(sdl_tests SDL2_ttf::SDL2_ttf WL_SDL2_TTF)
    # One variable only: the discovered tests take a list given here as its
    # first item, the rest read as other properties. The fixtures pick SDL's
    # offscreen driver themselves; LeakCheckOptions.cpp sets the leak check.
    gtest_discover_tests(sdl_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS window
      ENVIRONMENT "WL_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")
  endif()

  # Real windows under Xvfb, driven by the real X pointer through xdotool:
  # the app from outside (its state dump on quitting), and the game from a
  # test binary that reads the state as it goes. Skipped, not failed, only
  # when xvfb-run, xauth or xdotool is missing. The app's run checks no leaks
  # (the X client libraries keep blocks to exit); the test binary does.
  set(WL_XVFB ${PROJECT_SOURCE_DIR}/tests/platform/sdl/run-under-xvfb.sh)
  add_test(NAME window_pointer_drives_the_app
    COMMAND ${WL_XVFB} bash ${PROJECT_SOURCE_DIR}/tests/platform/sdl/window-pointer-test.sh $<TARGET_FILE:wishlink>
      ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(window_pointer_drives_the_app PROPERTIES LABELS window SKIP_RETURN_CODE 77 TIMEOUT 180
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1")
  file(GLOB WL_X11_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/platform/sdl/x11/*.cpp)
  if(WL_X11_TESTS)
    add_executable(sdl_x11_tests ${WL_X11_TESTS} ${PROJECT_SOURCE_DIR}/tests/platform/sdl/GlTestSupport.cpp
      ${PROJECT_SOURCE_DIR}/tests/platform/sdl/KeepGlDriverLoaded.cpp ${PROJECT_SOURCE_DIR}/src/app/Registration.cpp)
    target_link_libraries(sdl_x11_tests PRIVATE wl_sdl wl_game wl_paint wl_headless SDL2::SDL2 PkgConfig::WL_EPOXY
      PkgConfig::WL_STB GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS})
    target_include_directories(sdl_x11_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME window_real_pointer_plays_the_game COMMAND ${WL_XVFB} $<TARGET_FILE:sdl_x11_tests>)
    set_tests_properties(window_real_pointer_plays_the_game PROPERTIES LABELS window SKIP_RETURN_CODE 77
      TIMEOUT 240 ENVIRONMENT
      "WL_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content;SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/platform/sdl/lsan.supp")
  endif()

  add_test(NAME content_check COMMAND wishlink --check-content --content ${PROJECT_SOURCE_DIR}/content)
  add_test(NAME content_check_lists_every_error COMMAND ${CMAKE_COMMAND} -DWISHLINK=$<TARGET_FILE:wishlink>
    -DCONTENT=${PROJECT_SOURCE_DIR}/tests/fixtures/content-broken
    -DEXPECTED=${PROJECT_SOURCE_DIR}/tests/fixtures/content-broken-errors.txt
    -P ${PROJECT_SOURCE_DIR}/tests/fixtures/CheckBrokenContent.cmake)
  # Start pressed, then a quit while the board still slides in: the run ends at
  # rest (not "still busy"), its dump of frame 19, the last before the quit.
  add_test(NAME headless_quit_under_until_idle_ends_at_rest COMMAND wishlink --headless --seed 1 --until-idle
    --script ${PROJECT_SOURCE_DIR}/tests/fixtures/quit-mid-start.json --dump-state -
    --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(headless_quit_under_until_idle_ends_at_rest PROPERTIES
    PASS_REGULAR_EXPRESSION "\"frame\": 19," FAIL_REGULAR_EXPRESSION "still busy")
  add_test(NAME headless_run_dumps_state COMMAND wishlink --headless --seed 3 --frames 4 --dump-state -
    --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(headless_run_dumps_state PROPERTIES PASS_REGULAR_EXPRESSION "\"frame\": 4,")
  # Without --script, --until-idle still runs one frame before it judges the world at rest.
  add_test(NAME headless_until_idle_runs_at_least_one_frame COMMAND wishlink --headless --seed 3 --until-idle
    --dump-state - --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(headless_until_idle_runs_at_least_one_frame PROPERTIES PASS_REGULAR_EXPRESSION "\"frame\": 1,")
  add_test(NAME missing_content_folder_is_named COMMAND wishlink --headless --content ${PROJECT_BINARY_DIR}/no-such-folder)
  set_tests_properties(missing_content_folder_is_named PROPERTIES
    PASS_REGULAR_EXPRESSION "^wishlink: --content [^\n]*/no-such-folder: there is no such folder\n$")
  # Without any display the program's own message is the first and only thing it prints.
  add_test(NAME window_without_a_display_says_so_first COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY
    --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER --unset=XDG_RUNTIME_DIR $<TARGET_FILE:wishlink> --frames 1
    --audio off --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(window_without_a_display_says_so_first PROPERTIES
    PASS_REGULAR_EXPRESSION "^wishlink: cannot open a window: there is no display")
  add_test(NAME level_art_up_to_date COMMAND make_level_art --check ${PROJECT_SOURCE_DIR}/content)
  add_test(NAME splats_up_to_date COMMAND make_splats --check ${PROJECT_SOURCE_DIR}/content/textures/splats.png)
  # The app's sound path: --audio on opens the SDL sound device (SDL's dummy
  # driver here); without a usable device it says so and runs on silently.
  add_test(NAME headless_run_plays_through_the_sound_device COMMAND wishlink --headless --audio on --frames 30
    --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(headless_run_plays_through_the_sound_device PROPERTIES LABELS audio
    ENVIRONMENT "SDL_AUDIODRIVER=dummy" FAIL_REGULAR_EXPRESSION "no sound device|error")
  add_test(NAME headless_run_without_a_sound_device_goes_silent COMMAND wishlink --headless --audio on --frames 30
    --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(headless_run_without_a_sound_device_goes_silent PROPERTIES LABELS audio
    ENVIRONMENT "SDL_AUDIODRIVER=no-such-driver" PASS_REGULAR_EXPRESSION "no sound device.*sound is silent")
  add_test(NAME headless_run_opens_no_sound_device_by_default COMMAND wishlink --headless --frames 30
    --content ${PROJECT_SOURCE_DIR}/content)
  set_tests_properties(headless_run_opens_no_sound_device_by_default PROPERTIES LABELS audio
    ENVIRONMENT "SDL_AUDIODRIVER=no-such-driver" FAIL_REGULAR_EXPRESSION "sound device")
  # The Android build's files, as far as this machine can check them: the
  # manifest and resources packaged by aapt against the framework resources,
  # and the Java sources compiled against the stand-in Android classes.
  add_test(NAME android_package_check COMMAND ${PROJECT_SOURCE_DIR}/tools/check-android ${PROJECT_SOURCE_DIR})
  set_tests_properties(android_package_check PROPERTIES SKIP_RETURN_CODE 77)
  # The fuzz targets, replayed by their own driver from the committed corpus
  # and a fixed number of seeded mutations, in this build and its sanitizers
  # (the coverage-guided search is the fuzz preset's, run by tools/fuzz).
  if(NOT WL_FUZZ)
    foreach(_target content settings script)
      string(SUBSTRING ${_target} 0 1 _first)
      string(TOUPPER ${_first} _first)
      string(SUBSTRING ${_target} 1 -1 _rest)
      add_executable(fuzz_replay_${_target} ${PROJECT_SOURCE_DIR}/tests/fuzz/Fuzz${_first}${_rest}.cpp
        ${PROJECT_SOURCE_DIR}/tests/fuzz/ReplayMain.cpp)
      target_include_directories(fuzz_replay_${_target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
      add_test(NAME fuzz_replay_${_target} COMMAND fuzz_replay_${_target} --runs 3000 --seed 1
        --dict ${PROJECT_SOURCE_DIR}/tests/fuzz/${_target}.dict ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${_target})
      set_tests_properties(fuzz_replay_${_target} PROPERTIES LABELS fuzz)
    endforeach()
    target_sources(fuzz_replay_content PRIVATE ${PROJECT_SOURCE_DIR}/src/app/Registration.cpp)
    target_link_libraries(fuzz_replay_content PRIVATE wl_game wl_paint wl_headless)
    target_link_libraries(fuzz_replay_settings PRIVATE wl_engine)
    target_link_libraries(fuzz_replay_script PRIVATE wl_headless)
  endif()
  add_test(NAME layering_check COMMAND ${PROJECT_SOURCE_DIR}/tools/check-layering ${PROJECT_SOURCE_DIR})
  add_test(NAME architecture_picture_current COMMAND ${PROJECT_SOURCE_DIR}/tools/draw-architecture
    --check ${PROJECT_SOURCE_DIR}/docs/architecture.svg)
endif()

# --- benchmarks ---------------------------------------------------------------
if(WL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  file(GLOB WL_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  if(WL_BENCH_SOURCES)
    add_executable(wl_bench ${WL_BENCH_SOURCES})
    target_link_libraries(wl_bench PRIVATE wl_game wl_paint wl_headless benchmark::benchmark)
  endif()
  # The window benchmarks and their floor, a bare SDL2 + OpenGL program (bench/window/).
  add_executable(window_floor ${PROJECT_SOURCE_DIR}/bench/window/FloorMain.cpp)
  target_link_libraries(window_floor PRIVATE SDL2::SDL2 PkgConfig::WL_EPOXY)
  add_executable(wl_window_bench ${PROJECT_SOURCE_DIR}/bench/window/WindowBench.cpp
    ${PROJECT_SOURCE_DIR}/src/app/Registration.cpp)
  target_link_libraries(wl_window_bench PRIVATE wl_sdl wl_game wl_paint wl_headless SDL2::SDL2 PkgConfig::WL_EPOXY
    benchmark::benchmark)
  target_compile_definitions(wl_window_bench PRIVATE WL_FLOOR_PROGRAM="$<TARGET_FILE:window_floor>")
  add_dependencies(wl_window_bench window_floor baked_content)
  # Splat painting on the GL device (bench/paint/).
  add_executable(wl_paint_bench ${PROJECT_SOURCE_DIR}/bench/paint/PaintBench.cpp ${PROJECT_SOURCE_DIR}/src/app/Registration.cpp)
  target_link_libraries(wl_paint_bench PRIVATE wl_sdl wl_game wl_paint wl_headless SDL2::SDL2 PkgConfig::WL_EPOXY benchmark::benchmark)
endif()

# --- the dependency rule --------------------------------------------------------
# No engine room and no game target may link a window, GL or audio library, a
# backend or the JNI bridge: those belong to src/platform/. A game target links
# only the engine and the game targets its wl_game_target() line names, so the
# links stay one-way (board never links level) whatever is added elsewhere.
get_property(_game_targets GLOBAL PROPERTY WL_GAME_TARGETS)
set(_checked wl_engine wl_game ${_game_targets})
foreach(_room IN LISTS _rooms)
  list(APPEND _checked wl_engine_${_room})
endforeach()
foreach(_t IN LISTS _checked)
  get_target_property(_libs ${_t} LINK_LIBRARIES)
  if(NOT _libs)
    get_target_property(_libs ${_t} INTERFACE_LINK_LIBRARIES)
  endif()
  foreach(_l IN LISTS _libs)
    if(_l MATCHES "SDL|[Ee]poxy|OpenGL|GL$|imgui|mixer|openal|JNI|jvm|wl_android_bridge|wl_sdl|wl_headless")
      message(FATAL_ERROR "${_t} may not link ${_l}: window, GL and audio libraries belong to src/platform/")
    endif()
  endforeach()
endforeach()
foreach(_t IN LISTS _game_targets)
  string(REGEX REPLACE "^wl_" "" _name ${_t})
  get_property(_uses GLOBAL PROPERTY WL_GAME_USES_${_name})
  get_target_property(_libs ${_t} LINK_LIBRARIES)
  foreach(_l IN LISTS _libs)
    string(REGEX REPLACE "^wl_" "" _used "${_l}")
    if(_l MATCHES "^wl_" AND NOT _l STREQUAL "wl_engine" AND NOT _used IN_LIST _uses)
      message(FATAL_ERROR "${_t} may not link ${_l}: its wl_game_target() line names only: ${_uses}")
    endif()
  endforeach()
endforeach()
