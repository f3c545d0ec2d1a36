# Main window: widget tree, style, resources, about box and settings at exit.
# "ui_mainwindow.h" comes from zvo_ui, not from this target's own uic.
zvo_add_qtest(tst_mainwindow tst_mainwindow_fixture.h)
target_link_libraries(tst_mainwindow PRIVATE zvo_app zvo_resources Qt5::Widgets)
set_target_properties(tst_mainwindow PROPERTIES AUTOUIC OFF)
# Language menu, catalogues and the switch between them.
zvo_add_qtest(tst_language soakround.h boxcatcher.h tst_mainwindow_fixture.h)
target_link_libraries(tst_language PRIVATE zvo_app zvo_editor zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_language PROPERTIES AUTOUIC OFF)

# Many rounds of everyday use against the emulated module on a noisy line.
zvo_add_qtest(tst_soak soakround.h boxcatcher.h tst_mainwindow_fixture.h)
target_link_libraries(tst_soak PRIVATE zvo_app zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_soak PROPERTIES AUTOUIC OFF)
# A module that acknowledges late or is busy after a store.
zvo_add_qtest(tst_slowmodule soakround.h boxcatcher.h tst_mainwindow_fixture.h)
target_link_libraries(tst_slowmodule PRIVATE zvo_app zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_slowmodule PROPERTIES AUTOUIC OFF)

# The shared test main: unannounced warnings fail a test.
zvo_add_qtest(tst_testmain zvotestmain.h)
# The diagnostics page and the stream log against the emulated module on an
# in-memory line.
zvo_add_qtest(tst_diagnosticsflow soakround.h boxcatcher.h tst_mainwindow_fixture.h)
target_link_libraries(tst_diagnosticsflow PRIVATE zvo_app zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_diagnosticsflow PROPERTIES AUTOUIC OFF)
# Profile backups through the window against the emulated module, and the Backups dialog.
zvo_add_qtest(tst_backupsdialog soakround.h boxcatcher.h tst_mainwindow_fixture.h)
target_link_libraries(tst_backupsdialog PRIVATE zvo_app zvo_editor zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_backupsdialog PROPERTIES AUTOUIC OFF)
# Editing across the profile pages against the emulated module: markers,
# questions before edits are lost, undo through the window, comparison.
zvo_add_qtest(tst_editsession connectedwindow.h soakround.h boxcatcher.h tst_mainwindow_fixture.h)
target_link_libraries(tst_editsession PRIVATE zvo_app zvo_editor zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_editsession PROPERTIES AUTOUIC OFF)
# Two modules of one article: an update stays with the module it started on.
zvo_add_qtest(tst_twomodules connectedwindow.h soakround.h boxcatcher.h tst_mainwindow_fixture.h)
target_link_libraries(tst_twomodules PRIVATE zvo_app zvo_editor zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_twomodules PROPERTIES AUTOUIC OFF)
# Profile files on pages of their own: round trips, sending to a module,
# closing over unsaved files.
zvo_add_qtest(tst_profilefiles connectedwindow.h soakround.h boxcatcher.h tst_mainwindow_fixture.h maprulerows.h)
target_link_libraries(tst_profilefiles PRIVATE zvo_app zvo_editor zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_profilefiles PROPERTIES AUTOUIC OFF)
# The set-up sheet as a PDF, of the module and of a file page.
zvo_add_qtest(tst_setupsheet soakround.h boxcatcher.h tst_mainwindow_fixture.h)
target_link_libraries(tst_setupsheet PRIVATE zvo_app zvo_editor zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_setupsheet PROPERTIES AUTOUIC OFF)
# The program's command line.
zvo_add_qtest(tst_commandline)
target_link_libraries(tst_commandline PRIVATE zvo_app)
# Mnemonics distinct and texts whole at the minimum size, in both languages,
# against the emulated module on an in-memory line.
zvo_add_qtest(tst_controls soakround.h boxcatcher.h tst_mainwindow_fixture.h)
target_link_libraries(tst_controls PRIVATE zvo_app zvo_editor zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_controls PROPERTIES AUTOUIC OFF)
# The mouse wheel and controls without focus: a plain scroll area, the
# control panel and a profile page against the emulated module.
zvo_add_qtest(tst_wheelguard connectedwindow.h soakround.h boxcatcher.h tst_mainwindow_fixture.h)
target_link_libraries(tst_wheelguard PRIVATE zvo_app zvo_editor zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_wheelguard PROPERTIES AUTOUIC OFF)
