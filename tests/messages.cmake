# The message layer's handlers with hand-made messages; no widgets.
zvo_add_qtest(tst_messagehandlers zvotestmain.h)
target_link_libraries(tst_messagehandlers PRIVATE zvo_messages zvo_resources)

# The main window against the module emulator over a pseudo-terminal.
zvo_add_qtest(tst_connection boxcatcher.h simprocess.h tst_mainwindow_fixture.h)
target_link_libraries(tst_connection PRIVATE zvo_app zvo_resources Qt5::Widgets)
set_target_properties(tst_connection PROPERTIES AUTOUIC OFF)
target_compile_definitions(tst_connection PRIVATE ZVO_MODULE_SIM="$<TARGET_FILE:zvo-module-sim>")
add_dependencies(tst_connection zvo-module-sim)

# The link session over an in-memory line.
zvo_add_qtest(tst_linksession zvotestmain.h)
target_link_libraries(tst_linksession PRIVATE zvo_messages zvo_platform)
