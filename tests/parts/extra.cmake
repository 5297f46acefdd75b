# Show part test programs with their own link setup.

# Counts the heap allocations of every show part's frames: its allocator replacement must not
# reach the other test programs.
add_executable(test_parts_alloc
  ${CMAKE_CURRENT_LIST_DIR}/alloc/part_allocations_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/alloc/allocation_counter.cpp)
target_link_libraries(test_parts_alloc PRIVATE player_testsupport GTest::gtest_main)
player_test_program(test_parts_alloc)
gtest_discover_tests(test_parts_alloc DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
