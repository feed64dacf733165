# The race simulator test runs the real executable: build it before the race tests.
if(TARGET test_race AND TARGET rooftop)
  add_dependencies(test_race rooftop)
endif()
