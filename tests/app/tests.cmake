# The simulator tests run the real executable.
if(TARGET test_app AND TARGET rooftop)
  add_dependencies(test_app rooftop)
endif()
# The course tools' rules (spawn coverage, the steering bot) run on hand-made course views.
if(TARGET test_app)
  target_sources(test_app PRIVATE ${CMAKE_SOURCE_DIR}/app/ValidateRules.cpp ${CMAKE_SOURCE_DIR}/app/BalanceCourse.cpp
    ${CMAKE_SOURCE_DIR}/app/BalanceBot.cpp)
endif()
