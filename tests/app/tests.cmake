# The simulator tests run the real executable.
if(TARGET test_app AND TARGET rooftop)
  add_dependencies(test_app rooftop)
endif()
