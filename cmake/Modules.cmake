# Helpers that keep every subsystem's CMakeLists short.
#
# Sources are globbed per folder; a model library takes every .cpp below its folder except
# those under ui/ and app/, a ui library takes the .cpp files of its ui/ folder (or folders).
#
# With SHARED_SUBSYSTEMS the subsystem libraries are shared objects: the test build's two
# hundred programs then hold only their own code, not each a copy of every library they use
# (with the sanitizers that copy made a test build over 10 GB). No export macro is defined, so
# the objects are the same as in a static build and the compiler cache serves both.

# PIC: ON for a model library; OFF for a window library, whose objects take -fPIC from Qt.
function(subsystem_library name pic)
    if(SHARED_SUBSYSTEMS)
        add_library(${name} SHARED ${ARGN})
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ${pic} DEFINE_SYMBOL "")
    else()
        add_library(${name} STATIC ${ARGN})
    endif()
endfunction()

function(add_model_library name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
    if(NOT ARG_DIR)
        set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/(ui|app|qt)/")
    if(NOT sources)
        set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    subsystem_library(${name} ON ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# DIRS names several ui/ folders (a subsystem split into parts, each with its windows).
function(add_ui_library name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS;DIRS" ${ARGN})
    if(NOT ARG_DIR AND NOT ARG_DIRS)
        set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/ui)
    endif()
    set(sources "")
    foreach(d ${ARG_DIR} ${ARG_DIRS})
        file(GLOB found CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
        list(APPEND sources ${found})
    endforeach()
    if(sources)
        set(automoc ON)
    else()
        # No window code yet: leave the code generator off, so that it starts fresh (and
        # not from a stale state) once the first window arrives.
        set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
        set(automoc OFF)
    endif()
    subsystem_library(${name} OFF ${sources})
    set_target_properties(${name} PROPERTIES AUTOMOC ${automoc})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Widgets)
endfunction()

# A test binary from the .cpp files of one folder under tests/.
function(add_test_folder name)
    cmake_parse_arguments(ARG "QT" "DIR" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gmock)
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        target_link_libraries(${name} PRIVATE test_support_qt)
    else()
        target_link_libraries(${name} PRIVATE test_support_main)
    endif()
    target_compile_definitions(${name} PRIVATE
        TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
        TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ASAN_OPTIONS=detect_stack_use_after_return=0"
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
