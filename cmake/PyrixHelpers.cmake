# pyrix_add_library(<name> [DEPS <targets...>])
# A static library of every .cpp file in the calling folder (subfolders
# included), with the project root on the include path so headers are named
# by folder: #include "core/String.h".
function(pyrix_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
    list(FILTER headers EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE ${headers})
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pyrix_add_tests(<prefix> LIBS <targets...> [AREAS <subfolders...>])
# One test executable per *Test.cpp / *Tests.cpp file of the calling folder
# and of its area subfolders (which mirror the library's), so a test file that
# does not build stops only its own executable. Each is registered with CTest
# through gtest_discover_tests; all share the folder's support/ sources.
function(pyrix_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;AREAS" ${ARGN})
  pyrix_test_sources(sources AREAS ${ARG_AREAS})
  file(GLOB support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp")
  foreach(src ${sources})
    get_filename_component(stem "${src}" NAME_WE)
    set(target "${prefix}_${stem}")
    add_executable(${target} "${src}" ${support})
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} pyrix_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${prefix}."
      PROPERTIES ENVIRONMENT "PYRIX_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
  endforeach()
endfunction()

# pyrix_test_sources(<variable> [AREAS <subfolders...>])
# The *Test.cpp / *Tests.cpp files of the calling folder and of its area
# subfolders.
function(pyrix_test_sources variable)
  cmake_parse_arguments(ARG "" "" "AREAS" ${ARGN})
  set(patterns "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*Tests.cpp")
  foreach(area ${ARG_AREAS})
    list(APPEND patterns "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*Test.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*Tests.cpp")
  endforeach()
  file(GLOB found CONFIGURE_DEPENDS ${patterns})
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

# pyrix_add_benchmarks(<prefix> LIBS <targets...>)
# One Google Benchmark executable per *Bench.cpp file of the calling folder.
function(pyrix_add_benchmarks prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Bench.cpp")
  foreach(src ${sources})
    get_filename_component(stem "${src}" NAME_WE)
    set(target "bench_${prefix}_${stem}")
    add_executable(${target} "${src}")
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()
