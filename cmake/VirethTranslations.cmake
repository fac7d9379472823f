# The program's captions that the 163-line language files have no lines for go through Qt's translation
# system (context "Publishing"): lang/qt/vireth_<language>.ts is compiled by lrelease (Debian's
# qt6-l10n-tools) into vireth_<language>.qm in the program's build folder, where the program looks for
# it beside its language files; the install rules put it there too.
find_program(VIRETH_LRELEASE NAMES lrelease lrelease-qt6
    HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}" "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}"
          /usr/lib/qt6/libexec /usr/lib/qt6/bin
    REQUIRED)

# vireth_qt_translations(out_var): the rules that make the .qm files in the calling folder's build folder
# (a target of that folder must depend on them); out_var gets their paths.
function(vireth_qt_translations out_var)
    file(GLOB ts_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/lang/qt/*.ts")
    set(qm_files)
    foreach(ts ${ts_files})
        get_filename_component(ts_name "${ts}" NAME_WE)
        set(qm "${CMAKE_CURRENT_BINARY_DIR}/${ts_name}.qm")
        add_custom_command(OUTPUT "${qm}"
            COMMAND "${VIRETH_LRELEASE}" -silent "${ts}" -qm "${qm}"
            DEPENDS "${ts}" VERBATIM)
        list(APPEND qm_files "${qm}")
    endforeach()
    set(${out_var} ${qm_files} PARENT_SCOPE)
endfunction()
