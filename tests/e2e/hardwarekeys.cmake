# The real Zorva on an X server of its own (Xvfb), driven by xdotool: a bound
# key reaches the player as its command.
zorva_add_test(NAME e2e_hardware_keys_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HardwareKeysEndToEndTest.cpp
  LIBS zorva_scripted_player_server zorva_test_support zorva_common_handheld zorva_protocol)
if(TARGET Zorva)
  add_dependencies(e2e_hardware_keys_tests Zorva)
endif()
