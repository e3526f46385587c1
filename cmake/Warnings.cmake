# One warning set for every target of ours (g++ and clang).
add_library(zorva_warnings INTERFACE)
target_compile_options(zorva_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align
  -Wunused -Woverloaded-virtual -Wnull-dereference -Wformat=2
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  $<$<CXX_COMPILER_ID:Clang>:-Wshadow-uncaptured-local>
  # The lock annotations of common/ThreadSafety.h, checked where clang builds.
  $<$<CXX_COMPILER_ID:Clang>:-Wthread-safety -Wthread-safety-beta>
  $<$<BOOL:${ZORVA_WERROR}>:-Werror>)
target_compile_definitions(zorva_warnings INTERFACE
  ZORVA_VERSION="${PROJECT_VERSION}")
