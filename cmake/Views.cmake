# The view catalog of the build: bin/catalog.txt, which the view manager of
# libbvxrv reads to find a view library by view ID.
#
#   kv_register_view(VIEWID TARGET)
#
# lists the shared library TARGET under VIEWID ("LX0300").  Call it once per
# view, in the folder that creates TARGET.  The library must land in the
# build's bin/ folder, beside catalog.txt, because the catalog names library
# files relative to its own folder.
#
# The catalog is written once, at the end of configuration (a deferred call
# on the top-level folder), from the registrations collected in global
# properties, through file(GENERATE) so that each line carries the library's
# real file name:
#   # View catalog written by the build: VIEWID LIBRARYFILE
#   LX0300 LXFBC.so
# It is written even when no view is registered, so that a bind in any build
# fails with "not listed" rather than "cannot read the catalog".
include_guard(GLOBAL)

function(kv_register_view view_id target)
  if(NOT view_id MATCHES "^[A-Z][A-Z][0-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR "kv_register_view: \"${view_id}\" is not a view ID (two letters and four digits, e.g. LX0300)")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "kv_register_view(${view_id} ${target}): no target ${target}; create the library first")
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(SHARED|MODULE)_LIBRARY$")
    message(FATAL_ERROR "kv_register_view(${view_id} ${target}): ${target} is not a shared library")
  endif()
  get_property(ids GLOBAL PROPERTY KV_VIEW_IDS)
  if(view_id IN_LIST ids)
    message(FATAL_ERROR "kv_register_view: view ${view_id} is registered twice")
  endif()
  set_property(GLOBAL APPEND PROPERTY KV_VIEW_IDS ${view_id})
  set_property(GLOBAL APPEND PROPERTY KV_VIEW_TARGETS ${target})
endfunction()

function(_kv_write_view_catalog)
  get_property(ids GLOBAL PROPERTY KV_VIEW_IDS)
  get_property(targets GLOBAL PROPERTY KV_VIEW_TARGETS)
  set(content "# View catalog written by the build: VIEWID LIBRARYFILE\n")
  foreach(id target IN ZIP_LISTS ids targets)
    get_target_property(dir ${target} LIBRARY_OUTPUT_DIRECTORY)
    if(NOT dir STREQUAL KV_OUT)
      message(FATAL_ERROR "kv_register_view(${id} ${target}): the library is built into ${dir}, not ${KV_OUT} beside the catalog")
    endif()
    string(APPEND content "${id} $<TARGET_FILE_NAME:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${KV_OUT}/catalog.txt CONTENT "${content}")
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _kv_write_view_catalog)
