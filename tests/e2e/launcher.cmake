# ZorvaLauncher as a program: signals, options, and the port hand-over with
# the real player host and plug-in.
zorva_add_test(NAME e2e_launcher_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LauncherEndToEndTest.cpp
  LIBS zorva_test_support zorva_common_pc zorva_protocol)
foreach(program ZorvaLauncher zorva-player gen_Zorva)
  if(TARGET ${program})
    add_dependencies(e2e_launcher_tests ${program})
  endif()
endforeach()
