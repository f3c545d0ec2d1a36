# Update layer: settings store, car-list dataset, module brands.
zvo_add_qtest(tst_settings)
target_link_libraries(tst_settings PRIVATE zvo_update)
