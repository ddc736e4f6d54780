# Build helpers shared by every folder.
include(GoogleTest)

# Warnings on our own code; Qt and the other libraries come in as system headers.
function(quorbel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Sources of a folder: every .cpp and .h below it, so that adding a file needs no
# edit of a CMakeLists.txt.
function(quorbel_glob_sources out_var)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             "${dir}/*.cpp" "${dir}/*.c" "${dir}/*.h")
        list(APPEND files ${found})
    endforeach()
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

set(QUORBEL_QT_PCH <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray>
    <QtCore/QVariant> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile>
    <vector> <string> <memory> <functional>)
set(QUORBEL_WIDGETS_PCH ${QUORBEL_QT_PCH} <QtWidgets/QWidget> <QtWidgets/QDialog>
    <QtGui/QPainter> <QtGui/QImage>)

# A library whose folder holds no source yet still has to link.
function(quorbel_ensure_source var name)
    if(NOT ${var})
        set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
        if(NOT EXISTS "${stub}")
            file(WRITE "${stub}" "// ${name} has no sources yet\n")
        endif()
        set(${var} "${stub}" PARENT_SCOPE)
    endif()
endfunction()

# One static library of the program (core, plan, costing, ...): every source
# below the folder.
function(quorbel_program_library name)
    quorbel_glob_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
    quorbel_ensure_source(srcs ${name})
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC kalvorutil jximports kplatform
        Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network)
    target_precompile_headers(${name} PRIVATE ${QUORBEL_WIDGETS_PCH})
    quorbel_warnings(${name})
    set_property(GLOBAL APPEND PROPERTY QUORBEL_PROGRAM_LIBRARIES ${name})
endfunction()

# One test executable per library or subsystem: every *_test.cpp below the
# folders given, plus the shared test support.
# LONG_TESTS names gtest patterns (":"-separated, "Suite.*") that run far
# longer than a single case may: each runs as one test entry of its own with
# a time limit to match, and is left out of the discovered cases.
function(quorbel_add_test_executable name)
    cmake_parse_arguments(T "" "LONG_TESTS" "DIRS;LIBS" ${ARGN})
    set(srcs)
    foreach(dir IN LISTS T_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
        list(APPEND srcs ${found})
    endforeach()
    list(FILTER srcs INCLUDE REGEX ".*")
    set(has_test FALSE)
    foreach(f IN LISTS srcs)
        if(f MATCHES "_test\\.cpp$")
            set(has_test TRUE)
        endif()
    endforeach()
    if(NOT has_test)
        return()
    endif()
    add_executable(${name} ${srcs})
    # Exported names let a refused row write name the function that wrote.
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    target_link_libraries(${name} PRIVATE testsupport ${T_LIBS})
    target_precompile_headers(${name} PRIVATE ${QUORBEL_WIDGETS_PCH} <gtest/gtest.h>)
    target_compile_definitions(${name} PRIVATE
        QUORBEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        QUORBEL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        QUORBEL_FACTORY_DATA="${CMAKE_BINARY_DIR}/bin/data")
    quorbel_warnings(${name})
    quorbel_version_record(${name} application)
    set(discover_filter)
    if(T_LONG_TESTS)
        set(discover_filter TEST_FILTER "-${T_LONG_TESTS}")
        string(REPLACE ":" ";" long_patterns "${T_LONG_TESTS}")
        foreach(pattern IN LISTS long_patterns)
            string(REGEX REPLACE "\\.\\*$" "" suite "${pattern}")
            add_test(NAME ${suite}.Ganz COMMAND ${name} --gtest_filter=${pattern})
            set_tests_properties(${suite}.Ganz PROPERTIES TIMEOUT 900
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
        endforeach()
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        ${discover_filter}
        PROPERTIES TIMEOUT 120)
endfunction()

# A Google Benchmark executable with a CTest entry that runs it in its short mode.
function(quorbel_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
    quorbel_warnings(${name})
    add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.01 --benchmark_color=false)
    # Ratios need a quiet machine: benchmarks never run beside other tests.
    set_tests_properties(${name} PROPERTIES LABELS bench TIMEOUT 300 RUN_SERIAL TRUE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/VersionRecord.cmake)
