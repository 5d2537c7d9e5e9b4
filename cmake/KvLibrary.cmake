# kv_library(<target> LABEL <label> DEPS <libs...>)
#
# Builds the folder's library from every *.cpp beside this CMakeLists.txt except
# tests (*_test.cpp) and main.cpp. The folder's test fixtures lie in its subfolder
# testing/ and become the library <target>_testing, which only test programs link; it
# carries the fixtures of the libraries below (the property KV_TESTING_LIBS of a
# library names what its tests link). When the folder holds tests, they become one
# test program <target>_tests, registered with CTest under the folder's label test by
# test, and once more as a whole (<target>_tests_whole) so that a test that needs
# another's leftovers, or spoils a later one, shows.
# A folder of windows names its test main (TEST_MAIN kv_widget_test_main: a display of
# its own) and further labels of its tests (EXTRA_LABELS widgets).
function(kv_library target)
  cmake_parse_arguments(KV "" "LABEL;TEST_MAIN" "DEPS;TEST_DEPS;EXTRA_LABELS" ${ARGN})
  if(NOT KV_TEST_MAIN)
    set(KV_TEST_MAIN kv_test_main)
  endif()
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
    kv_testing_library(${target} "${KV_DEPS}")
    get_target_property(testing_libs ${target} KV_TESTING_LIBS)
    if(NOT testing_libs)
      set(testing_libs "")
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(tests)
      # Further labels go to every test of the folder: the discovered tests take
      # their properties through a script that flattens a list of labels.
      if(KV_EXTRA_LABELS)
        set_property(DIRECTORY APPEND PROPERTY LABELS ${KV_EXTRA_LABELS})
      endif()
      add_executable(${target}_tests ${tests})
      target_link_libraries(${target}_tests PRIVATE ${target} ${testing_libs} ${KV_TEST_MAIN}
                                                    ${KV_TEST_DEPS})
      target_compile_definitions(${target}_tests PRIVATE
        KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QT_NO_KEYWORDS)
      # Each test alone runs without the leak check: the whole run below holds every
      # test of the program in one process and checks it for leaks at its end, and the
      # check's scan of a windowed program's heap costs a second a process.
      gtest_discover_tests(${target}_tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120  # sanitized programs list slowly on a busy machine
        PROPERTIES LABELS ${KV_LABEL} TIMEOUT 900
                   ENVIRONMENT_MODIFICATION ASAN_OPTIONS=string_append::detect_leaks=0)
      kv_whole_test_program(${target}_tests ${KV_LABEL})
    endif()
  endif()
endfunction()

# kv_testing_library(<target> <deps>): the library <target>_testing of the folder's
# testing/ subfolder (static when it has .cpp files, else header-only), and the
# property KV_TESTING_LIBS of <target>: that library, or else the fixtures of the
# libraries in <deps>.
function(kv_testing_library target deps)
  set(below "")
  foreach(dep ${deps})
    if(TARGET ${dep})
      get_target_property(dep_testing ${dep} KV_TESTING_LIBS)
      if(dep_testing)
        list(APPEND below ${dep_testing})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES below)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/testing)
    set_property(TARGET ${target} PROPERTY KV_TESTING_LIBS ${below})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testing/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testing/*.h)
  if(sources)
    add_library(${target}_testing STATIC ${sources} ${headers})
    target_link_libraries(${target}_testing PUBLIC ${target} ${below} GTest::gtest GTest::gmock)
    target_compile_definitions(${target}_testing PRIVATE
      KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QT_NO_KEYWORDS)
  else()
    add_library(${target}_testing INTERFACE)
    target_link_libraries(${target}_testing INTERFACE ${target} ${below} GTest::gtest GTest::gmock)
  endif()
  set_property(TARGET ${target} PROPERTY KV_TESTING_LIBS ${target}_testing)
endfunction()

# kv_whole_test_program(<test program> <labels>): one CTest entry that runs the whole
# test program in one process, in the order its tests are defined. ctest runs each test
# alone as well (gtest_discover_tests); only a run of them all together shows a test
# that depends on what another left behind. Being long, it is started early (COST), so
# that it does not run on alone at the end of a parallel run.
function(kv_whole_test_program program labels)
  add_test(NAME ${program}_whole COMMAND ${program} --gtest_brief=1)
  set_tests_properties(${program}_whole PROPERTIES LABELS "${labels};whole" TIMEOUT 1800
                                                   COST 1000)
endfunction()

# kv_program(<executable> DEPS <libs...>): a thin program from main.cpp.
function(kv_program exe)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  add_executable(${exe} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${exe} PRIVATE ${KV_DEPS})
  # A shared library that none of the program's code calls is left out: the libraries
  # come in whole with the folders' code, and each one mapped costs every start.
  target_link_options(${exe} PRIVATE -Wl,--as-needed)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# kv_windows_module(<program> <module name> <entry source> <library>): the module
# <module name>.so beside the programs, holding the program's windowed start with
# everything <library> needs linked in, so that a start without a display maps no window
# library. The names of the linked libraries stay inside the module, so that its code
# never binds to the program's own copy of the same code; only the entry is seen from
# outside. The program is not complete without it.
function(kv_windows_module program name source library)
  string(REPLACE "-" "_" target ${name})
  add_library(${target} MODULE ${source})
  target_link_libraries(${target} PRIVATE ${library})
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined -Wl,--as-needed)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  add_dependencies(${program} ${target})
endfunction()
