# vireth_test_folder(LIBS libs... [TIMEOUT s] [LABELS l...])
# Every NAME_test.cpp in the calling folder becomes its own GoogleTest program FOLDER_NAME_test, linked
# with LIBS; files named NAME_fixture.cpp / support*.cpp in the folder are linked into each of them.
function(vireth_test_folder)
    cmake_parse_arguments(F "" "TIMEOUT" "LIBS;LABELS" ${ARGN})
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
    file(GLOB support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/support*.cpp")
    foreach(t ${tests})
        get_filename_component(name "${t}" NAME_WE)
        vireth_add_test(NAME ${folder}_${name} SOURCES ${t} ${support} LIBS ${F_LIBS}
            TIMEOUT ${F_TIMEOUT} LABELS ${folder} ${F_LABELS})
    endforeach()
endfunction()
