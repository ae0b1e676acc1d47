# Each subsystem folder is one library of every .cpp under its source folder, so
# adding a class means adding its files and nothing else.
function(pellion_library name source_dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
endfunction()

# A program: its main.cpp, its library, and its bundle folder at share/<Program>.
# Installed the same way, bin/<Program> and share/<Program> under the prefix:
# a program finds its bundle beside its own folder, so the two names are fixed.
# The bundle is installed as the build holds it, so string tables a translator
# tried out in the build's bundle go along.
function(pellion_program name source_dir resources_dir core)
  add_executable(${name} ${source_dir}/main.cpp)
  target_link_libraries(${name} PRIVATE ${core})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${resources_dir} ${CMAKE_BINARY_DIR}/share/${name})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/share/${name}/ DESTINATION share/${name})
endfunction()

# One test program per *Test.cpp file; its cases are listed by ctest at test time.
function(pellion_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*Test.cpp)
  foreach(test_source IN LISTS test_sources)
    get_filename_component(test_name ${test_source} NAME_WE)
    add_executable(${test_name} ${test_source})
    target_link_libraries(${test_name} PRIVATE ${ARG_LIBRARIES} TestSupport GTest::gmock GTest::gtest_main)
    set_target_properties(${test_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # Fixtures in the source tree and pictures for the build tree.
    target_compile_definitions(${test_name} PRIVATE
      PELLION_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PELLION_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${test_name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endforeach()
endfunction()
