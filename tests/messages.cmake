# The message layer's handlers with hand-made messages.
zvo_add_qtest(tst_messagehandlers boxcatcher.h)
target_link_libraries(tst_messagehandlers PRIVATE zvo_messages zvo_resources Qt5::Widgets)
set_target_properties(tst_messagehandlers PROPERTIES AUTOUIC OFF)
