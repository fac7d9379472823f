# vireth_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib... [LABELS label...])
# One GoogleTest program; every test in it becomes a ctest test. Widget tests run offscreen, every test
# finds the shared fixtures through VIRETH_SHARED_DIR and the project through VIRETH_SOURCE_DIR. The
# offscreen screen is a 1920 x 1080 desktop, so windows of the design size fit on it. No test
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
    # Every property value given to gtest_discover_tests must be a single item: CMake 3.25 flattens a list
    # value into the property list (the second variable of an ENVIRONMENT list became a property name of
    # its own, and everything after it was lost). So each variable has a property of its own.
    set(properties
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/offscreen_screen.json"
        ENVIRONMENT_MODIFICATION "VIRETH_PORTS_MAPPED_ONLY=set:1"
        TIMEOUT ${T_TIMEOUT})
    set(labels ${T_LABELS})
    list(REMOVE_DUPLICATES labels)
    list(LENGTH labels label_count)
    if(label_count EQUAL 1)
        list(APPEND properties LABELS ${labels})
    endif()
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${T_NAME}_TESTS
        PROPERTIES ${properties})
    # The whole environment, and several labels, are set once more by a file of our own that ctest reads
    # after the discovered tests, for every test in the program's test list: there a list value keeps its
    # items, so ENVIRONMENT names both variables as one list (and the modification above still covers a
    # test the list might miss).
    set(environment "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/offscreen_screen.json"
        "VIRETH_PORTS_MAPPED_ONLY=1")
    set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
    set(file_properties "ENVIRONMENT \"${environment}\"")
    if(label_count GREATER 1)
        string(APPEND file_properties " LABELS \"${labels}\"")
    endif()
    file(WRITE "${properties_file}"
        "foreach(test IN LISTS ${T_NAME}_TESTS)\n"
        "    set_tests_properties(\"\${test}\" PROPERTIES ${file_properties})\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
