# Frame step test programs with their own link setup.

# Counts every heap allocation of the frame loop: its allocator replacement must not reach the
# other test programs.
add_executable(test_alloc
  ${CMAKE_CURRENT_LIST_DIR}/../support/alloc/allocation_counter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alloc/frame_allocations_test.cpp)
target_link_libraries(test_alloc PRIVATE player_testsupport GTest::gtest_main)
player_test_program(test_alloc)
target_compile_definitions(test_alloc PRIVATE PLAYER_BINARY_DIR="${CMAKE_BINARY_DIR}")
gtest_discover_tests(test_alloc DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
