# One library per subsystem folder: every .cpp of the folder, so parallel
# work on a subsystem never fights over a source list.
function(keva_library name)
  cmake_parse_arguments(K "" "" "DEPS;PACKAGES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${K_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${K_DEPS})
  endif()
endfunction()

# One test program per test folder, linked against what it tests.
function(keva_tests name)
  cmake_parse_arguments(K "" "LABELS;TIMEOUT" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/Support/LibraryLeaks/LibraryLeaks.cpp)
  target_link_libraries(${name} PRIVATE ${K_DEPS} keva_testsupport GTest::gtest GTest::gtest_main)
  # Long tests carry a label (ctest -LE slow leaves them out) and their own time limit.
  set(K_EXTRA)
  if(K_LABELS)
    list(APPEND K_EXTRA LABELS ${K_LABELS})
  endif()
  if(K_TIMEOUT)
    list(APPEND K_EXTRA TIMEOUT ${K_TIMEOUT})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    # One value per property: gtest_discover_tests splits list values apart.
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1"
               ENVIRONMENT_MODIFICATION "KEVA_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}"
               ${K_EXTRA}
    DISCOVERY_TIMEOUT 60)
endfunction()
