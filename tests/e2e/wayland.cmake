# The client, the player and the launcher as native Wayland clients of a
# real compositor without a screen: weston headless, and weston nested in an
# Xvfb of the test's own when keys must reach the windows.
zorva_add_test(NAME e2e_wayland_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaylandEndToEndTest.cpp
  LIBS zorva_scripted_player_server zorva_test_support zorva_common_pc zorva_common_handheld
       zorva_protocol)
foreach(program Zorva ZorvaLauncher zorva-player gen_Zorva zorva-make-demo)
  if(TARGET ${program})
    add_dependencies(e2e_wayland_tests ${program})
  endif()
endforeach()
