# Update layer: settings store, car-list dataset, module brands.
zvo_add_qtest(tst_settings)
target_link_libraries(tst_settings PRIVATE zvo_update)
zvo_add_qtest(tst_brands)
target_link_libraries(tst_brands PRIVATE zvo_update)
zvo_add_qtest(tst_dataset)
target_link_libraries(tst_dataset PRIVATE zvo_dataset ZLIB::ZLIB)
zvo_add_qtest(tst_onlineupdate)
target_link_libraries(tst_onlineupdate PRIVATE zvo_update zvo_platform zvo_updateservice_fixture Qt5::Network)
add_dependencies(tst_onlineupdate zvo-module-sim zvo_datasettool zvo_dataset_rcc)

# The update-service stand-in (scripts/update-service.sh) for tests that talk
# to the service: zvo_updateservice_fixture, tests/updateservice.h.
add_library(zvo_updateservice_fixture STATIC updateservice.cpp updateservice.h)
target_link_libraries(zvo_updateservice_fixture PUBLIC Qt5::Core)
target_include_directories(zvo_updateservice_fixture PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(zvo_updateservice_fixture PRIVATE
  ZVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZVO_BUILD_DIR="${CMAKE_BINARY_DIR}")
zvo_add_qtest(tst_updateservice)
target_link_libraries(tst_updateservice PRIVATE zvo_updateservice_fixture zvo_update Qt5::Network)
# The script's content comes from the emulator and the dataset tool.
add_dependencies(tst_updateservice zvo-module-sim zvo_datasettool zvo_dataset_rcc)
# The firmware file's header: what the tool makes of a file, the layout the
# builder writes, files that cannot be read (a FIFO is never waited on).
zvo_add_qtest(tst_firmwarefile)
target_link_libraries(tst_firmwarefile PRIVATE zvo_firmwarefile ZLIB::ZLIB)
