# Every program's command line by the same rules, in German.
zorva_add_test(NAME e2e_programs_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineEndToEndTest.cpp
  LIBS zorva_test_support)
foreach(program Zorva ZorvaLauncher zorva-player zorvactl zorva-reg zorva-make-demo)
  if(TARGET ${program})
    add_dependencies(e2e_programs_tests ${program})
  endif()
endforeach()
