# The tool tests run the built programs: build them first.
if(TARGET test_tools AND TARGET 3ds-inspect)
  add_dependencies(test_tools 3ds-inspect)
endif()
