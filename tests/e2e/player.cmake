# zorva-player as others see it: titles in the plug-in's status records,
# MPRIS on a private session bus driven by playerctl, every change
# reaching the handheld at once, whoever made it, and the edges of its life.
zorva_add_test(NAME e2e_player_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MprisEndToEndTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TitlesEndToEndTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ChangeSourcesEndToEndTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PlayerLifeEndToEndTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PlayerWithPlugin.cpp
  LIBS zorva_test_support zorva_common_pc zorva_protocol)
foreach(program zorva-player gen_Zorva zorvactl)
  if(TARGET ${program})
    add_dependencies(e2e_player_tests ${program})
  endif()
endforeach()
