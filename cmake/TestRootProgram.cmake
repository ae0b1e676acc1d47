# A test-only copy of a program for the end-to-end tests: the same main.cpp and
# library, plus tests/e2e/TestRoot/TestRootProgram.cpp, built to
# bin-testroot/<Program> so that its bundle is still share/<Program>. The copy
# reaches the fixed system paths under $PELLION_TEST_FILE_SYSTEM_ROOT and can
# report what its windows show (see that file). The programs in bin/ read no
# such variable.
function(pellion_test_root_program name source_dir core)
  add_executable(${name}-testroot ${source_dir}/main.cpp
    ${CMAKE_SOURCE_DIR}/tests/e2e/TestRoot/TestRootProgram.cpp)
  target_link_libraries(${name}-testroot PRIVATE ${core})
  set_target_properties(${name}-testroot PROPERTIES
    OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin-testroot)
  # The real program's build puts the bundle in place.
  add_dependencies(${name}-testroot ${name})
endfunction()
