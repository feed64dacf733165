# (Lives here because tests/CMakeLists.txt picks up tests/<folder>/tests.cmake one level deep.)
# Java classes of the desktop host used by the JNI tests (and the host benchmark), compiled with
# the build's JDK.
set(RT_HOST_JAVA_SRC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/host/java/Activity.java
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/host/java/GamePlayer.java
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/host/java/HostActivity.java
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/host/java/Probe.java)
set(RT_HOST_JAVA_OUT ${CMAKE_BINARY_DIR}/java/host-classes)
add_custom_command(
  OUTPUT ${RT_HOST_JAVA_OUT}/GamePlayer.class ${RT_HOST_JAVA_OUT}/HostActivity.class ${RT_HOST_JAVA_OUT}/Activity.class
         ${RT_HOST_JAVA_OUT}/Probe.class
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RT_HOST_JAVA_OUT}
  COMMAND ${ROOFTOP_JDK}/bin/javac -Xlint:all -Werror -d ${RT_HOST_JAVA_OUT} ${RT_HOST_JAVA_SRC}
  DEPENDS ${RT_HOST_JAVA_SRC}
  COMMENT "Compiling the Java test host"
  VERBATIM)
add_custom_target(rt_host_java DEPENDS ${RT_HOST_JAVA_OUT}/GamePlayer.class)

if(TARGET test_platform_host)
  add_dependencies(test_platform_host rt_host_java)
  target_include_directories(test_platform_host PRIVATE ${ROOFTOP_JDK}/include ${ROOFTOP_JDK}/include/linux)
  target_compile_definitions(test_platform_host PRIVATE ROOFTOP_JAVA_CLASSES="${RT_HOST_JAVA_OUT}")
endif()

# The benchmark target is made later (bench/ comes after tests/): wire it up at the end of the
# top-level directory.
function(rt_host_bench_java)
  if(TARGET bench_host_bench)
    add_dependencies(bench_host_bench rt_host_java)
    target_compile_definitions(bench_host_bench PRIVATE ROOFTOP_JAVA_CLASSES="${CMAKE_BINARY_DIR}/java/host-classes")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL rt_host_bench_java)

# GG's test over the real bridge uses the same Java host.
if(TARGET test_host)
  add_dependencies(test_host rt_host_java)
  target_include_directories(test_host PRIVATE ${ROOFTOP_JDK}/include ${ROOFTOP_JDK}/include/linux)
  target_compile_definitions(test_host PRIVATE ROOFTOP_JAVA_CLASSES="${RT_HOST_JAVA_OUT}")
endif()
