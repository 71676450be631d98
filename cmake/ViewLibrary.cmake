# kv_view_library(TARGET VIEWID LIBNAME SOURCES...)
#
# A view library: the view's own sources (its definition tables and hooks)
# with the view template, built as LIBNAME.so into the build's bin folder,
# exporting exactly rotoEntry and identifyEntry (a version script hides the
# rest), and listed under VIEWID in the view catalog.
include_guard(GLOBAL)
include(${CMAKE_SOURCE_DIR}/cmake/Views.cmake)

function(kv_view_library target view_id libname)
  add_library(${target} SHARED ${ARGN} $<TARGET_OBJECTS:view_template>)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/view_template ${CMAKE_SOURCE_DIR}/platform/include)
  target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  target_link_libraries(${target} PRIVATE bvxapi bvxrv bvxmtr)
  target_link_options(${target} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/view_template/exports.map)
  if(NOT KV_FUZZ)  # there the sanitizers' runtime comes with the fuzz program
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${libname}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/view_template/exports.map)
  kv_register_view(${view_id} ${target})
endfunction()
