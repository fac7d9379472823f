# vireth_test_folder(LIBS libs... [TIMEOUT s] [LABELS l...] [POSIX_ONLY NAME_test...])
# Every NAME_test.cpp in the calling folder becomes its own GoogleTest program FOLDER_NAME_test, linked
# with LIBS; files named NAME_fixture.cpp / support*.cpp in the folder are linked into each of them.
# POSIX_ONLY names the tests that need pseudo-terminals, signals or other POSIX things: they carry the
# label posix and are not built for Windows. A NAME_windows_test.cpp checks what only Windows has (the
# registry, version resources): it is built for Windows only and carries the label windows.
function(vireth_test_folder)
    cmake_parse_arguments(F "" "TIMEOUT" "LIBS;LABELS;POSIX_ONLY" ${ARGN})
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
    file(GLOB support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/support*.cpp")
    if(WIN32)
        # Pseudo-terminals are POSIX: their support serves the POSIX_ONLY tests alone.
        list(FILTER support EXCLUDE REGEX "/support_pty[^/]*$")
    endif()
    foreach(t ${tests})
        get_filename_component(name "${t}" NAME_WE)
        set(labels ${folder} ${F_LABELS})
        if(name MATCHES "_windows_test$")
            if(NOT WIN32)
                continue()
            endif()
            list(APPEND labels windows)
        endif()
        if(name IN_LIST F_POSIX_ONLY)
            if(WIN32)
                continue()
            endif()
            list(APPEND labels posix)
        endif()
        vireth_add_test(NAME ${folder}_${name} SOURCES ${t} ${support} LIBS ${F_LIBS}
            TIMEOUT ${F_TIMEOUT} LABELS ${labels})
    endforeach()
endfunction()
