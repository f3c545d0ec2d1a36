# The built-in car list ":/myBin/dataset/tonwerklistofcars_174.zvo".
#
# The readable source tonwerklistofcars_174.json is scrambled at build time
# with the dataset key of this build (ZVO_DATASET_KEY, update/CMakeLists.txt),
# so the embedded container always matches both.
#
# Link zvo_dataset to use it. Its resource object file goes straight onto the
# link line of every executable that links zvo_dataset, directly or through
# another library, so the resource registers itself without Q_INIT_RESOURCE.

add_subdirectory(${PROJECT_SOURCE_DIR}/tools/dataset ${CMAKE_BINARY_DIR}/tools/dataset)

set(_zvo_dataset_src ${CMAKE_CURRENT_SOURCE_DIR}/dataset)
set(_zvo_dataset_out ${CMAKE_CURRENT_BINARY_DIR}/dataset)
file(MAKE_DIRECTORY ${_zvo_dataset_out})

add_custom_command(
  OUTPUT ${_zvo_dataset_out}/tonwerklistofcars_174.zvo
  COMMAND zvo_datasettool encode
          ${_zvo_dataset_src}/tonwerklistofcars_174.json
          ${_zvo_dataset_out}/tonwerklistofcars_174.zvo
          --expect-version 174
  DEPENDS zvo_datasettool ${_zvo_dataset_src}/tonwerklistofcars_174.json
  COMMENT "Scrambling the built-in car list"
  VERBATIM)

configure_file(${_zvo_dataset_src}/dataset.qrc ${_zvo_dataset_out}/dataset.qrc COPYONLY)
qt5_add_resources(_zvo_dataset_rcc_sources ${_zvo_dataset_out}/dataset.qrc)

add_library(zvo_dataset_rcc OBJECT ${_zvo_dataset_rcc_sources})
set_target_properties(zvo_dataset_rcc PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(zvo_dataset_rcc PRIVATE Qt5::Core)

add_library(zvo_dataset INTERFACE)
target_link_libraries(zvo_dataset INTERFACE zvo_update $<TARGET_OBJECTS:zvo_dataset_rcc>)
add_dependencies(zvo_dataset zvo_dataset_rcc)
