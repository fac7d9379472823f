# vireth_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib... [LABELS label...])
# One GoogleTest program; every test in it becomes a ctest test. Widget tests run offscreen, every test
# finds the shared fixtures through VIRETH_SHARED_DIR and the project through VIRETH_SOURCE_DIR. No test
# sees the machine's own serial ports: only the COM links a test puts into its port map folder exist.
include(GoogleTest)

function(vireth_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${T_NAME} PRIVATE
        VIRETH_SHARED_DIR="${VIRETH_SHARED_DIR}"
        VIRETH_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VIRETH_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # A list inside PROPERTIES must keep its separators escaped, or its second item becomes a
    # property name of its own.
    string(REPLACE ";" "\\;" labels "${T_LABELS}")
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen\\;VIRETH_PORTS_MAPPED_ONLY=1"
            TIMEOUT ${T_TIMEOUT}
            LABELS "${labels}")
endfunction()
