# zorvactl against the real player host with the gen_Zorva plug-in.
zorva_add_test(NAME e2e_zorvactl_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ZorvactlEndToEndTest.cpp
  LIBS zorva_test_support zorva_common_pc)
foreach(program zorvactl zorva-player gen_Zorva)
  if(TARGET ${program})
    add_dependencies(e2e_zorvactl_tests ${program})
  endif()
endforeach()
