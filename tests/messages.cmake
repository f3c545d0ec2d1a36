# The message layer's handlers with hand-made messages; no widgets.
zvo_add_qtest(tst_messagehandlers zvotestmain.h)
target_link_libraries(tst_messagehandlers PRIVATE zvo_messages zvo_resources)
# The write-result collector: one box per click.
zvo_add_qtest(tst_writeresults zvotestmain.h)
target_link_libraries(tst_writeresults PRIVATE zvo_messages)
# The console's terminal line and stream switch; the update coordinator.
zvo_add_qtest(tst_diagnostics zvotestmain.h)
target_link_libraries(tst_diagnostics PRIVATE zvo_messages)
zvo_add_qtest(tst_updatecoordinator zvotestmain.h)
target_link_libraries(tst_updatecoordinator PRIVATE zvo_messages zvo_dataset zvo_resources)

# The main window against the module emulator over a pseudo-terminal.
zvo_add_qtest(tst_connection boxcatcher.h simprocess.h tst_mainwindow_fixture.h)
target_link_libraries(tst_connection PRIVATE zvo_app zvo_resources Qt5::Widgets)
set_target_properties(tst_connection PROPERTIES AUTOUIC OFF)
target_compile_definitions(tst_connection PRIVATE ZVO_MODULE_SIM="$<TARGET_FILE:zvo-module-sim>")
add_dependencies(tst_connection zvo-module-sim)

# The link session over an in-memory line.
zvo_add_qtest(tst_linksession zvotestmain.h)
target_link_libraries(tst_linksession PRIVATE zvo_messages zvo_platform)

# The message layer stays below the views: it links no widget library and
# includes no widget header.
get_target_property(_zvo_messages_libs zvo_messages LINK_LIBRARIES)
string(REPLACE ";" "," _zvo_messages_libs "${_zvo_messages_libs}")
add_test(NAME messages_has_no_widgets
         COMMAND ${CMAKE_COMMAND} -DLIB=zvo_messages "-DLIBS=${_zvo_messages_libs}" -DDIR=${PROJECT_SOURCE_DIR}/messages
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/check_no_widgets.cmake)

# The profile record chain codec alone.
zvo_add_qtest(tst_profilecodec zvotestmain.h)
target_link_libraries(tst_profilecodec PRIVATE zvo_profilecodec)

# The object codec alone: every object's data both ways.
zvo_add_qtest(tst_objectcodec zvotestmain.h)
target_link_libraries(tst_objectcodec PRIVATE zvo_profilecodec)

# Profile files: exact bytes, checksum, size limits, failed writes.
zvo_add_qtest(tst_profilefile zvotestmain.h)
target_link_libraries(tst_profilefile PRIVATE zvo_profilecodec)

# The stream log file, and the layer's terminal and stream-log entries
# without a window (an in-memory line stands for the port).
zvo_add_qtest(tst_streamlog zvotestmain.h)
target_link_libraries(tst_streamlog PRIVATE zvo_messages zvo_platform zvo_resources)

# The online update end to end: the window, the emulator in its own process
# and the update service stand-in.
zvo_add_qtest(tst_onlineupdateflow boxcatcher.h simprocess.h tst_mainwindow_fixture.h)
target_link_libraries(tst_onlineupdateflow PRIVATE zvo_app zvo_resources zvo_updateservice_fixture Qt5::Widgets)
set_target_properties(tst_onlineupdateflow PROPERTIES AUTOUIC OFF)
target_compile_definitions(tst_onlineupdateflow PRIVATE ZVO_MODULE_SIM="$<TARGET_FILE:zvo-module-sim>")
add_dependencies(tst_onlineupdateflow zvo-module-sim zvo_datasettool zvo_dataset_rcc)

# Every reader of a file a user can name, against FIFOs and devices.
zvo_add_qtest(tst_specialfiles zvotestmain.h fifo.h)
target_link_libraries(tst_specialfiles PRIVATE zvo_cli zvo_simcore)

# Profile backups on disk: content, listing, how many are kept, damaged folders.
zvo_add_qtest(tst_profilebackups zvotestmain.h)
target_link_libraries(tst_profilebackups PRIVATE zvo_messages)

# Profile documents and the ledger of writes in flight: sequences of events
# against what the module holds, the modified flag and the next backup.
zvo_add_qtest(tst_profiledocument zvotestmain.h)
target_link_libraries(tst_profiledocument PRIVATE zvo_messages)

# The connection controller's state machine on a stepped clock, over
# in-memory lines.
zvo_add_qtest(tst_connectioncontroller zvotestmain.h)
target_link_libraries(tst_connectioncontroller PRIVATE zvo_messages zvo_platform)

# The documents and the controller with a link session against the emulated
# module in-process: stores in flight together, refused, cut off.
zvo_add_qtest(tst_profiledocumentflow zvotestmain.h)
target_link_libraries(tst_profiledocumentflow PRIVATE zvo_messages zvo_simcore zvo_platform)

# The module session on its own, against the emulated module on an
# in-memory line, with time stepped.
zvo_add_qtest(tst_modulesession zvotestmain.h)
target_link_libraries(tst_modulesession PRIVATE zvo_messages zvo_simcore)
# zvotonwerk-cli's commands in the test's process, against emulated modules
# on in-memory lines.
zvo_add_qtest(tst_cli zvotestmain.h maprulerows.h jsonschema.h)
target_link_libraries(tst_cli PRIVATE zvo_cli zvo_simcore zvo_updateservice_fixture)
target_compile_definitions(tst_cli PRIVATE ZVO_CLI_SCHEMA="${PROJECT_SOURCE_DIR}/cli/zvotonwerk-cli.schema.json")
# zvotonwerk-cli as a program: without a display, on a pseudo-terminal with
# the emulator, and the online update against the update service stand-in.
zvo_add_qtest(tst_cli_process zvotestmain.h simprocess.h)
target_link_libraries(tst_cli_process PRIVATE zvo_messages zvo_simcore zvo_profilecodec zvo_updateservice_fixture)
target_compile_definitions(tst_cli_process PRIVATE
  ZVO_MODULE_SIM="$<TARGET_FILE:zvo-module-sim>"
  ZVO_CLI="$<TARGET_FILE:zvotonwerk-cli>")
add_dependencies(tst_cli_process zvo-module-sim zvotonwerk-cli)
# The command line program stays without widgets.
get_target_property(_zvo_cli_libs zvo_cli LINK_LIBRARIES)
string(REPLACE ";" "," _zvo_cli_libs "${_zvo_cli_libs}")
add_test(NAME cli_has_no_widgets
         COMMAND ${CMAKE_COMMAND} -DLIB=zvo_cli "-DLIBS=${_zvo_cli_libs}" -DDIR=${PROJECT_SOURCE_DIR}/cli
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/check_no_widgets.cmake)
