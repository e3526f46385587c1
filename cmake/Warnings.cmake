# One warning set for every target of ours.
add_library(zorva_warnings INTERFACE)
target_compile_options(zorva_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align
  -Wunused -Woverloaded-virtual -Wnull-dereference -Wformat=2
  $<$<BOOL:${ZORVA_WERROR}>:-Werror>)
target_compile_definitions(zorva_warnings INTERFACE
  ZORVA_VERSION="${PROJECT_VERSION}")
