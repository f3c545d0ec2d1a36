# Device enumeration (real and simulated) and the module emulator.
zvo_add_qtest(tst_devices)
target_link_libraries(tst_devices PRIVATE zvo_platform)

zvo_add_qtest(tst_modulesim)
target_link_libraries(tst_modulesim PRIVATE zvo_link zvo_platform Qt5::SerialPort)
target_compile_definitions(tst_modulesim PRIVATE ZVO_MODULE_SIM="$<TARGET_FILE:zvo-module-sim>")
add_dependencies(tst_modulesim zvo-module-sim)
