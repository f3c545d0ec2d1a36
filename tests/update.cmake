# Update layer: settings store, car-list dataset, module brands.
zvo_add_qtest(tst_settings)
target_link_libraries(tst_settings PRIVATE zvo_update)
zvo_add_qtest(tst_brands)
target_link_libraries(tst_brands PRIVATE zvo_update)
zvo_add_qtest(tst_dataset)
target_link_libraries(tst_dataset PRIVATE zvo_dataset)
zvo_add_qtest(tst_onlineupdate)
target_link_libraries(tst_onlineupdate PRIVATE zvo_update zvo_platform)
