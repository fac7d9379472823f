# The folders the imported DLLs come from: Qt's, the libraries built for Windows, the MinGW runtime.
set(VIRETH_WINDOWS_DLL_DIRS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
foreach(prefix ${VIRETH_WINDOWS_PREFIXES})
    list(APPEND VIRETH_WINDOWS_DLL_DIRS "${prefix}/bin")
endforeach()
# GCC's runtime (libstdc++, libgcc) and the MinGW one (winpthread, and zlib beside it), where the compiler
# finds them.
foreach(runtime libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${runtime}
        OUTPUT_VARIABLE runtime_file OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(runtime_dir "${runtime_file}" DIRECTORY)
    list(APPEND VIRETH_WINDOWS_DLL_DIRS "${runtime_dir}")
endforeach()
set(VIRETH_WINDOWS_DLL_DIRS "${VIRETH_WINDOWS_DLL_DIRS}" CACHE INTERNAL "")

# ctest runs every test program through this wrapper; it starts the built programs by hand too.
set(VIRETH_WINEPREFIX "${PROJECT_BINARY_DIR}/wineprefix")
set(VIRETH_WINEPATH "")
foreach(dir ${VIRETH_WINDOWS_DLL_DIRS})
    string(REPLACE "/" "\\" windows_dir "Z:${dir}")
    string(APPEND VIRETH_WINEPATH "${windows_dir};")
endforeach()
configure_file("${PROJECT_SOURCE_DIR}/cmake/wine_run.sh.in" "${PROJECT_BINARY_DIR}/wine-run" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_BINARY_DIR}/wine-run")
