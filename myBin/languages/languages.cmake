# The two language catalogues, compiled with lrelease at build time and
# embedded as ":/myBin/languages/zvoTonwerk_de.qm" and "..._en.qm".
set(ZVO_TS_FILES
  ${CMAKE_CURRENT_LIST_DIR}/zvoTonwerk_de.ts
  ${CMAKE_CURRENT_LIST_DIR}/zvoTonwerk_en.ts)
set_source_files_properties(${ZVO_TS_FILES} PROPERTIES
  OUTPUT_LOCATION ${CMAKE_CURRENT_BINARY_DIR}/languages)
qt5_add_translation(ZVO_QM_FILES ${ZVO_TS_FILES})

set(_zvo_lang_qrc ${CMAKE_CURRENT_BINARY_DIR}/languages/languages.qrc)
set(_zvo_lang_entries "")
foreach(qm IN LISTS ZVO_QM_FILES)
  get_filename_component(_qm_name ${qm} NAME)
  string(APPEND _zvo_lang_entries "    <file>${_qm_name}</file>\n")
endforeach()
file(CONFIGURE OUTPUT ${_zvo_lang_qrc} CONTENT
  "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/myBin/languages\">\n${_zvo_lang_entries}</qresource>\n</RCC>\n")

# rcc runs after lrelease: the .qm files are dependencies of the generated source.
qt5_add_resources(_zvo_lang_sources ${_zvo_lang_qrc} OPTIONS -name zvo_languages)
set_source_files_properties(${_zvo_lang_qrc} ${_zvo_lang_sources} PROPERTIES SKIP_AUTORCC ON SKIP_AUTOMOC ON)
target_sources(zvo_resources_rcc PRIVATE ${_zvo_lang_sources} ${ZVO_QM_FILES})
