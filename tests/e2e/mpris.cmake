# zorva-player on a private session bus, driven by playerctl, watched by the
# plug-in's status records.
zorva_add_test(NAME e2e_mpris_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MprisEndToEndTest.cpp
          ${PROJECT_SOURCE_DIR}/tests/plugin/LoopbackClient.cpp
  LIBS zorva_test_support zorva_common_pc zorva_protocol)
foreach(program zorva-player gen_Zorva)
  if(TARGET ${program})
    add_dependencies(e2e_mpris_tests ${program})
  endif()
endforeach()
