# kv_discover_tests(TARGET [TEST_PREFIX prefix] [ENVIRONMENT VAR=value...]
#                   [other gtest_discover_tests options...])
#
# gtest_discover_tests with an environment of several variables.  A list given
# to its PROPERTIES ENVIRONMENT passes through two scripts that split it again,
# so each test would get only the first variable (and take the second for a
# property name).  Here the tests are discovered under a list name of their
# own, and a CTest include file read after the discovered tests sets the whole
# list on each of them.
function(kv_discover_tests target)
  cmake_parse_arguments(D "" "TEST_PREFIX" "ENVIRONMENT" ${ARGN})
  string(MAKE_C_IDENTIFIER "kv_${D_TEST_PREFIX}${target}_tests" list)
  set(prefix)
  if(D_TEST_PREFIX)
    set(prefix TEST_PREFIX "${D_TEST_PREFIX}")
  endif()
  gtest_discover_tests(${target} ${prefix} TEST_LIST ${list} ${D_UNPARSED_ARGUMENTS})
  if(D_ENVIRONMENT)
    set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${list}_environment.cmake")
    file(WRITE "${env_file}"
      "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES ENVIRONMENT [==[${D_ENVIRONMENT}]==])\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
  endif()
endfunction()

# kv_component(NAME [DEPS other components...] [LIBS link libraries...])
#
# A component is one folder of a platform library: its *.cpp files (without
# the *_test.cpp ones) form a static library kv_NAME, which the platform's
# shared library takes whole; its *_test.cpp files,
# when there are any, form the test program NAME_tests, linked with the
# component and its dependencies and registered with CTest.
function(kv_component name)
  cmake_parse_arguments(C "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM srcs ${tests})
  endif()
  # The objects are compiled once: the static library serves the component's
  # tests, the object list goes whole into the platform's shared library.
  add_library(kv_${name}_obj OBJECT ${srcs})
  target_include_directories(kv_${name}_obj PUBLIC ${CMAKE_SOURCE_DIR}/platform/include ${CMAKE_SOURCE_DIR}/platform/bvxapi)
  foreach(d ${C_DEPS})
    target_include_directories(kv_${name}_obj PUBLIC $<TARGET_PROPERTY:kv_${d}_obj,INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  if(C_LIBS)
    target_link_libraries(kv_${name}_obj PUBLIC ${C_LIBS})
  endif()
  add_library(kv_${name} STATIC $<TARGET_OBJECTS:kv_${name}_obj>)
  target_include_directories(kv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/platform/include ${CMAKE_SOURCE_DIR}/platform/bvxapi)
  foreach(d ${C_DEPS})
    target_link_libraries(kv_${name} PUBLIC kv_${d})
  endforeach()
  if(C_LIBS)
    target_link_libraries(kv_${name} PUBLIC ${C_LIBS})
  endif()
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE kv_${name} GTest::gtest_main GTest::gmock)
    kv_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 ENVIRONMENT "KESTAV_RESOURCES=${CMAKE_SOURCE_DIR}/resources")
  endif()
endfunction()
