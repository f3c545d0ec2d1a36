# Device enumeration (real and simulated) and the module emulator.
zvo_add_qtest(tst_devices)
target_link_libraries(tst_devices PRIVATE zvo_platform)
# The device watch: notifications, bursts, the fallback look.
zvo_add_qtest(tst_devicewatch)
target_link_libraries(tst_devicewatch PRIVATE zvo_platform)

# The emulator as a program (over a pseudo-terminal) and in the test's process
# (on an in-memory line); its README's option table is checked against --help.
zvo_add_qtest(tst_modulesim)
target_link_libraries(tst_modulesim PRIVATE zvo_simcore Qt5::SerialPort)
target_compile_definitions(tst_modulesim PRIVATE
  ZVO_MODULE_SIM="$<TARGET_FILE:zvo-module-sim>"
  ZVO_SIM_README="${PROJECT_SOURCE_DIR}/sim/README.md")
add_dependencies(tst_modulesim zvo-module-sim)
