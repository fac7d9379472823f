# vireth_runtime_library_name(PREFIX out_var [WINDOWS_NAME name])
# The file name the system loads a library found by pkg_check_modules(PREFIX ...) by at run time, for a
# library the program loads on first use instead of linking: the soname of the module's own library
# (its first link library) where the system has sonames, else its file name. On Windows the DLL's name
# cannot be told from the import library; WINDOWS_NAME gives it.
# The file of a module's own library (its first link library), links resolved.
function(vireth_module_library_file prefix out)
    list(GET ${prefix}_LINK_LIBRARIES 0 library)
    file(REAL_PATH "${library}" real)
    set(${out} "${real}" PARENT_SCOPE)
endfunction()

function(vireth_runtime_library_name prefix out)
    cmake_parse_arguments(R "" "WINDOWS_NAME" "" ${ARGN})
    if(WIN32)
        set(${out} "${R_WINDOWS_NAME}" PARENT_SCOPE)
        return()
    endif()
    vireth_module_library_file(${prefix} real)
    get_filename_component(name "${real}" NAME)
    if(CMAKE_OBJDUMP)
        execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${real}" OUTPUT_VARIABLE dump ERROR_QUIET)
        if(dump MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
            set(name "${CMAKE_MATCH_1}")
        endif()
    endif()
    set(${out} "${name}" PARENT_SCOPE)
endfunction()

# vireth_runtime_library_package(PREFIX out_var)
# The Debian package that holds the library vireth_runtime_library_name names; empty where dpkg does not
# know it (another system, a library built by hand).
function(vireth_runtime_library_package prefix out)
    set(${out} "" PARENT_SCOPE)
    find_program(VIRETH_DPKG_QUERY dpkg-query)
    if(WIN32 OR NOT VIRETH_DPKG_QUERY)
        return()
    endif()
    vireth_module_library_file(${prefix} real)
    execute_process(COMMAND "${VIRETH_DPKG_QUERY}" -S "${real}" OUTPUT_VARIABLE owner ERROR_QUIET
        RESULT_VARIABLE failed)
    if(NOT failed AND owner MATCHES "^([^:, ]+)")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
endfunction()
