# Builds the localized resource libraries of the UI: every
# resources/ui/<LANG>/<Library>.qrc becomes ${KV_OUT}/<Library>.rcc, a Qt
# binary resource file loaded at run time.  Data blocks (*.dat) are text
# lines that the readers split at CRLF, so they are staged with CRLF line
# ends whatever the checkout uses.  Included from ui/CMakeLists.txt.
file(GLOB kv_ui_res_qrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/ui/*/*.qrc)
set(kv_ui_res_outputs)
foreach(qrc ${kv_ui_res_qrcs})
  get_filename_component(lib ${qrc} NAME_WE)
  get_filename_component(langdir ${qrc} DIRECTORY)
  get_filename_component(lang ${langdir} NAME)
  set(stage ${CMAKE_BINARY_DIR}/resources-ui/${lang})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${langdir}/${lib}/*)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${langdir} ${f})
    if(f MATCHES "\\.dat$")
      configure_file(${f} ${stage}/${rel} @ONLY NEWLINE_STYLE CRLF)
    else()
      configure_file(${f} ${stage}/${rel} COPYONLY)
    endif()
  endforeach()
  configure_file(${qrc} ${stage}/${lib}.qrc COPYONLY)
  qt6_add_binary_resources(kv_uires_${lib} ${stage}/${lib}.qrc DESTINATION ${KV_OUT}/${lib}.rcc)
  list(APPEND kv_ui_res_outputs kv_uires_${lib})
endforeach()
add_custom_target(kv_ui_resources ALL DEPENDS ${kv_ui_res_outputs})
