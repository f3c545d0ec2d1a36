# Device enumeration (real and simulated) and the module emulator.
zvo_add_qtest(tst_devices)
target_link_libraries(tst_devices PRIVATE zvo_platform)
# The clocks: the stepped clock's order of timers, the wall clock's timers.
zvo_add_qtest(tst_clock)
target_link_libraries(tst_clock PRIVATE zvo_platform)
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
# Module identity: when two identities name the same module, and when a drive
# is a module's.
zvo_add_qtest(tst_deviceidentity)
target_link_libraries(tst_deviceidentity PRIVATE zvo_platform)
# The physical place of ports and drives, looked up in sysfs trees made by
# the test (symbolic links: Unix).
if(UNIX)
  zvo_add_qtest(tst_deviceplace)
  target_link_libraries(tst_deviceplace PRIVATE zvo_platform)
endif()
