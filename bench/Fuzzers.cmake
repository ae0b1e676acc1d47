# libFuzzer targets: clang, with the sanitizers of SANITIZE (address,undefined)
# over everything they reach. tools/run-fuzzers configures and runs them.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "PELLION_BUILD_FUZZERS needs clang: configure with CC=clang CXX=clang++")
endif()
if(NOT SANITIZE MATCHES "address")
  message(FATAL_ERROR "PELLION_BUILD_FUZZERS needs -DSANITIZE=address,undefined")
endif()

# Coverage feedback from the system's own code, not only from the targets.
foreach(library Platform MacCommon CorvaneCore)
  target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
endforeach()

function(pellion_fuzzer name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE CorvaneCore MacCommon Platform)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

pellion_fuzzer(FuzzDialogRequest FuzzDialogRequest.cpp)
pellion_fuzzer(FuzzConfigAndCatalog FuzzConfigAndCatalog.cpp)

# Our property-list reader beside libplist, the reference it must agree with.
pellion_fuzzer(FuzzPropertyListReader FuzzPropertyListReader.cpp)
target_include_directories(FuzzPropertyListReader PRIVATE ${CMAKE_SOURCE_DIR}/Platform/Implementation/Source)
target_link_libraries(FuzzPropertyListReader PRIVATE PkgConfig::PLIST)
