# Renderer tests: the headless parts (layout, hits, poses, particles, scene walk) always run; the
# drawing test opens an offscreen GL window (SDL_VIDEODRIVER=offscreen, Mesa) and skips itself
# when no GL context can be made.
if(TARGET rt_render)
  file(GLOB render_test_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_executable(test_render ${render_test_src})
  target_link_libraries(test_render PRIVATE rt_game rt_render GTest::gtest GTest::gtest_main)
  target_include_directories(test_render PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. /usr/include/imgui)
  target_compile_definitions(test_render PRIVATE ROOFTOP_TEST_DIR="${CMAKE_CURRENT_LIST_DIR}"
                             ROOFTOP_CONTENT_DIR="${ROOFTOP_CONTENT_DIR}")
  gtest_discover_tests(test_render DISCOVERY_TIMEOUT 120 TEST_FILTER "-Draw.*"
                       PROPERTIES ENVIRONMENT "ROOFTOP_QUIET=1")
  # The drawing test opens a real GL context (it selects the offscreen driver itself). Under the
  # sanitizers Mesa's driver leaves exit-time leaks behind in its dlopened, by then unloaded,
  # modules, which can't be suppressed by name: that one test keeps the memory-error checks
  # without the leak check, as the window's end-to-end test does.
  gtest_discover_tests(test_render DISCOVERY_TIMEOUT 120 TEST_FILTER "Draw.*"
                       PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
endif()

# The end-to-end run of the real window under Xvfb (scripts/e2e.sh): needs Xvfb, xdotool and
# ImageMagick's import (scripts/setup.sh installs them). Screenshots land in <build>/e2e.
find_program(XVFB_EXE Xvfb)
find_program(XDOTOOL_EXE xdotool)
find_program(IMPORT_EXE import)
if(TARGET rooftop AND XVFB_EXE AND XDOTOOL_EXE AND IMPORT_EXE)
  add_test(NAME e2e_window
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/e2e.sh $<TARGET_FILE:rooftop> ${CMAKE_BINARY_DIR}/e2e)
  # Under the sanitizers the window process reports exit-time leaks inside the system's D-Bus and
  # GL driver libraries (dlopened and gone by then, so they can't be suppressed by module). Leak
  # checks of our own code run in every other test, the offscreen renderer tests included; this
  # run keeps the memory-error checks.
  set_tests_properties(e2e_window PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE LABELS window
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  # Pause and the sound toggle, with SDL's disk audio driver recording what the game plays.
  add_test(NAME e2e_pause
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/e2e_pause.sh $<TARGET_FILE:rooftop> ${CMAKE_BINARY_DIR}/e2e-pause)
  set_tests_properties(e2e_pause PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE LABELS window
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
endif()
