# The interactive map plot, driven with mouse and wheel events under the
# offscreen platform.
zvo_add_qtest(tst_interactiveplot zvotestmain.h tooltipwarnings.h)
target_link_libraries(tst_interactiveplot PRIVATE zvo_editor Qt5::Widgets Qt5::Charts)
# The profile pages: widgets per capabilities, maps through a page and back,
# refresh, button mapping and the test slider through the message layer.
zvo_add_qtest(tst_profilepage zvotestmain.h)
target_link_libraries(tst_profilepage PRIVATE zvo_editor zvo_messages zvo_resources Qt5::Widgets Qt5::Charts)
# The profile pages against the emulated module on an in-memory line.
zvo_add_qtest(tst_profilepageflow soakround.h boxcatcher.h tst_mainwindow_fixture.h)
target_link_libraries(tst_profilepageflow PRIVATE zvo_app zvo_editor zvo_simcore zvo_resources Qt5::Widgets)
set_target_properties(tst_profilepageflow PROPERTIES AUTOUIC OFF)
# The editing state of a profile page: history, point tables, modified
# state and comparison.
zvo_add_qtest(tst_pageeditor zvotestmain.h tooltipwarnings.h)
target_link_libraries(tst_pageeditor PRIVATE zvo_editor zvo_messages zvo_resources Qt5::Widgets Qt5::Charts)
# Operations on many points of a map, the clipboard text and pasting, as
# pure functions.
zvo_add_qtest(tst_pointoperations zvotestmain.h)
target_link_libraries(tst_pointoperations PRIVATE zvo_editor zvo_resources)
