// A page layout as text, so that a user's page setup can be kept as a
// per-user setting (KestavSession::SetUserProperty) and read by every program
// that prints for that user.  The text is a key-value list (kv_list.h):
//
//   PAGESIZE=A4            a standard size by its name (QPageSize::key), or
//   WIDTH=210  HEIGHT=297  a custom size, in millimetres
//   ORIENTATION=Portrait   or Landscape
//   MARGINS=20,20,20,20    left, top, right, bottom, in millimetres
#pragma once

#include <QPageLayout>
#include <QString>
#include <optional>

namespace kv::ui {

// The per-user setting that holds the page layout of a UI program's printing.
inline constexpr const char* kPageLayoutSetting = "PAGE_LAYOUT";

QString pageLayoutToText(const QPageLayout& layout);
// Empty when the text names no valid page size.
std::optional<QPageLayout> pageLayoutFromText(const QString& text);

}  // namespace kv::ui
