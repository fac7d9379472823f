# Installation and the Debian package.
#
# The program lives in its own folder, lib/torvalo-vireth/, with its language files beside it: the default
# language file is "english.lng" in the program's folder, so the first start finds it there. A link in bin/
# puts the program on the PATH; the program finds its folder through the resolved link.
#   cmake --install <build> --prefix <dir>
#   cpack --config <build>/CPackConfig.cmake      (a .deb in the current folder)

set(VIRETH_APP_DIR "lib/torvalo-vireth" CACHE STRING "Folder of the program and its language files, below the prefix")

if(TARGET torvalo-vireth)
    install(TARGETS torvalo-vireth RUNTIME DESTINATION "${VIRETH_APP_DIR}")
    # Replaces whatever an earlier rule put at bin/torvalo-vireth with a relative link, so that the
    # installed tree can be moved (the package is unpacked into a temporary folder by the tests).
    install(CODE "
        set(bin_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
        file(MAKE_DIRECTORY \"\${bin_dir}\")
        file(REMOVE \"\${bin_dir}/torvalo-vireth\")
        file(CREATE_LINK \"../${VIRETH_APP_DIR}/torvalo-vireth\" \"\${bin_dir}/torvalo-vireth\" SYMBOLIC)
        message(STATUS \"Link: \${bin_dir}/torvalo-vireth -> ../${VIRETH_APP_DIR}/torvalo-vireth\")")
endif()

file(GLOB vireth_language_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/lang/*.lng")
install(FILES ${vireth_language_files} ${VIRETH_QT_TRANSLATIONS} DESTINATION "${VIRETH_APP_DIR}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/torvalo-vireth.desktop" DESTINATION share/applications)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/torvalo-vireth.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION share/doc/torvalo-vireth)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "torvalo-vireth")
set(CPACK_PACKAGE_VENDOR "TORVALO")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Listens to the timing device of a show-jumping competition on a serial line, shows the competitor on "
    "course and keeps the class's start list (an Excel .xls workbook) up to date: finish times and faults, "
    "competitor states, sorting and ranks, automatic saving, logs and language files.")
set(CPACK_PACKAGE_CONTACT "Torvalo Vireth maintainers <vireth@torvalo.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library the program loads the first time a list needs it (libzip) is not among those it links,
# which are all the dependencies found from the program show: it is named here, by the Debian package
# that holds it.
set(vireth_loaded_on_use)
vireth_runtime_library_package(LIBZIP package)
if(package)
    list(APPEND vireth_loaded_on_use "${package}")
endif()
list(JOIN vireth_loaded_on_use ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://torvalo.invalid/vireth")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package test packs what the install rules name: build all of it before the test.
if(TARGET app_shell_language_package_test)
    foreach(installed torvalo-vireth ziv-monitor ziv-sim)
        if(TARGET ${installed})
            add_dependencies(app_shell_language_package_test ${installed})
        endif()
    endforeach()
endif()
