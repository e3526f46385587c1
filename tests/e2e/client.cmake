# The Zorva client as a program: single running copy, auto-connect against a
# scripted player and against the real player host with its plug-in.
zorva_add_test(NAME e2e_client_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClientEndToEndTest.cpp
  LIBS zorva_scripted_player_server zorva_test_support zorva_common_handheld zorva_protocol)
foreach(program Zorva zorva-player gen_Zorva)
  if(TARGET ${program})
    add_dependencies(e2e_client_tests ${program})
  endif()
endforeach()
