# The interactive map plot, driven with mouse and wheel events under the
# offscreen platform.
zvo_add_qtest(tst_interactiveplot zvotestmain.h)
target_link_libraries(tst_interactiveplot PRIVATE zvo_editor Qt5::Widgets Qt5::Charts)
