# kv_unity_build(TARGET...), kv_fast_qt_build(TARGET...)
#
# Most of the time a source takes to compile goes to parsing the headers and
# to compiling, with debug information, the same inline code (Qt's above
# all) that every other source of its library compiles too.  So the larger
# libraries and programs are unity builds (their sources compiled eight at a
# time, as one), and the UI's libraries also precompile Qt's common headers.
# A source compiled on its own is marked SKIP_UNITY_BUILD_INCLUSION where it
# is listed: two sources of one batch may not define the same name in their
# unnamed namespaces.  Off with -DKV_FAST_BUILD=OFF (worth a build now and
# then: with it on, a source that forgets an include of its own still builds).
include_guard(GLOBAL)

option(KV_FAST_BUILD "Unity builds of the larger targets, precompiled Qt headers for the UI's" ON)

function(kv_unity_build)
  if(KV_FAST_BUILD)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# Qt's common headers, precompiled once for all the UI's libraries (with g++,
# whose precompiled header ignores the macros that only name each library;
# clang rejects a header made with other macros, so each library makes its own).
set(KV_QT_PCH_HEADERS
  <functional> <memory> <string> <vector>
  <QApplication> <QDate> <QDialog> <QDir> <QHash> <QLabel> <QLineEdit> <QList> <QObject> <QPointer>
  <QPushButton> <QString> <QStringList> <QVariant> <QWidget>)

function(kv_fast_qt_build)
  if(NOT KV_FAST_BUILD)
    return()
  endif()
  kv_unity_build(${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    if(NOT TARGET kv_qt_pch)
      add_library(kv_qt_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/qt_pch.cpp)
      target_link_libraries(kv_qt_pch PRIVATE Qt6::Widgets)
      target_precompile_headers(kv_qt_pch PRIVATE ${KV_QT_PCH_HEADERS})
    endif()
    foreach(target IN LISTS ARGN)
      target_precompile_headers(${target} REUSE_FROM kv_qt_pch)
    endforeach()
  else()
    foreach(target IN LISTS ARGN)
      target_precompile_headers(${target} PRIVATE ${KV_QT_PCH_HEADERS})
    endforeach()
  endif()
endfunction()
