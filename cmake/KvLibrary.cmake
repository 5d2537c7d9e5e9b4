# kv_library(<target> LABEL <label> DEPS <libs...>)
#
# Builds the folder's library from every *.cpp beside this CMakeLists.txt except
# tests (*_test.cpp) and main.cpp. When the folder holds tests, they become one test
# program <target>_tests, registered with CTest under the folder's label.
function(kv_library target)
  cmake_parse_arguments(KV "" "LABEL" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${KV_DEPS})
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  else()
    # A folder whose code has not been written yet still gives its library name.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${KV_DEPS})
  endif()

  if(KV_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(tests)
      add_executable(${target}_tests ${tests})
      target_link_libraries(${target}_tests PRIVATE ${target} kv_test_main ${KV_TEST_DEPS})
      target_compile_definitions(${target}_tests PRIVATE
        KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QT_NO_KEYWORDS)
      gtest_discover_tests(${target}_tests
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${KV_LABEL} TIMEOUT 900)
    endif()
  endif()
endfunction()

# kv_program(<executable> DEPS <libs...>): a thin program from main.cpp.
function(kv_program exe)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  add_executable(${exe} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${exe} PRIVATE ${KV_DEPS})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()
