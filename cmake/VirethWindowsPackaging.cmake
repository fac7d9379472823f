# The Windows installation: one folder, C:\Program Files\Torvalo Vireth, with the program, the language
# files it looks for beside itself, the DLLs it imports, Qt's plugins and Qt's own translations. The target
# windows-installer stages that folder and writes from it the NSIS installer and a portable .zip:
#   build/windows/TorvaloVireth-<version>-setup.exe
#   build/windows/TorvaloVireth-<version>-portable.zip

install(TARGETS torvalo-vireth RUNTIME DESTINATION .)
file(GLOB vireth_language_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/lang/*.lng")
install(FILES ${vireth_language_files} DESTINATION .)
# Qt finds its plugins and translations through it, relative to the program's folder.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf" DESTINATION .)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION .)

# Loaded on first use, not imported (platform/library_on_use.h): named here so they are shipped too.
set(VIRETH_WINDOWS_LOADED_ON_USE libzip.dll)

# Qt's own translations are the same files on every system: Debian's package qt6-translations-l10n.
set(VIRETH_QT_TRANSLATIONS_DIR "/usr/share/qt6/translations" CACHE PATH "Folder of Qt's qtbase_*.qm files")

if(TARGET torvalo-vireth)
    add_custom_target(windows-installer
        COMMAND "${CMAKE_COMMAND}"
            -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DVERSION=${PROJECT_VERSION}
            -DQT_PLUGINS_DIR=${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}
            -DQT_TRANSLATIONS_DIR=${VIRETH_QT_TRANSLATIONS_DIR}
            "-DDLL_DIRS=${VIRETH_WINDOWS_DLL_DIRS}"
            -DLOADED_ON_USE=${VIRETH_WINDOWS_LOADED_ON_USE}
            -P "${PROJECT_SOURCE_DIR}/cmake/windows_installer.cmake"
        DEPENDS torvalo-vireth
        USES_TERMINAL
        VERBATIM)
endif()
