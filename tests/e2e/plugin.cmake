# gen_Zorva inside the real player host, talked to over loopback.
zorva_add_test(NAME e2e_plugin_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PluginEndToEndTest.cpp
  LIBS zorva_test_support zorva_common_pc zorva_protocol ${CMAKE_DL_LIBS})
foreach(program zorva-player gen_Zorva)
  if(TARGET ${program})
    add_dependencies(e2e_plugin_tests ${program})
  endif()
endforeach()
