# Shared build settings: warning flags, sanitizers and the helpers that add
# library, test and fuzz targets the same way everywhere.

add_library(plimbo_warnings INTERFACE)
target_compile_options(plimbo_warnings INTERFACE
  -Wall -Wextra -Werror -Wnon-virtual-dtor -Wformat=2 -Wimplicit-fallthrough)
target_compile_definitions(plimbo_warnings INTERFACE $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
target_include_directories(plimbo_warnings INTERFACE ${PROJECT_SOURCE_DIR}/src)

if(PLIMBO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(PLIMBO_SANITIZED=1)
endif()
if(PLIMBO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(PLIMBO_SANITIZED=1)
endif()
if(PLIMBO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PLIMBO_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# plimbo_library(name SOURCES ... [PUBLIC libs] [PRIVATE libs])
function(plimbo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC plimbo_warnings ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Tests labelled "threads" also build with this target, so that the
# ThreadSanitizer build can make just them.
add_custom_target(plimbo_threaded_tests)

# plimbo_gtest(name SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...])
# Tests are discovered from the binary, never listed by hand.
function(plimbo_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE plimbo_warnings ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PLIMBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PLIMBO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
    if("threads" IN_LIST ARG_LABELS)
      add_dependencies(plimbo_threaded_tests ${name})
    endif()
  endif()
  if(ARG_ENVIRONMENT)
    # The discovered tests take no list-valued properties reliably, so the
    # environment is set by running the test through `cmake -E env`.
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES ${props})
endfunction()

# plimbo_fuzzer(name SOURCE file LIBS ... CORPUS dir [SECONDS n])
# Builds a libFuzzer target and registers a short run of it as a test.
function(plimbo_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS;SECONDS" "LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE plimbo_warnings ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
                   $<TARGET_FILE:${name}> -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048
                   -timeout=10 -print_final_stats=1 ${work} ${ARG_CORPUS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  file(MAKE_DIRECTORY ${work})
endfunction()
