#pragma once
// The stored layout of a grid view: columns (order, widths, visibility, band), bands
// (order, visibility), grouping and sorting, and optionally the filter and the
// summaries, as one JSON document. In the settings store it is the string value
// "Layout" of a key.
//
// Loading applies what the document names and leaves everything else as it is:
// a column the document does not know keeps its place and state, a name the view
// does not have is skipped.

#include <QByteArray>
#include <QString>

namespace hv {

class GridViewData;

enum GridLayoutOption { gloFilter = 0x1, gloSummaries = 0x2 };

QByteArray SaveGridLayout(const GridViewData &view, int options);
// False when the text is not a layout document (the view is unchanged then).
bool LoadGridLayout(GridViewData &view, const QByteArray &json, int options);

// The key is re-created (what was stored under it before, subkeys too, is removed).
// False when the store cannot be written.
bool SaveGridLayoutToRegistry(const GridViewData &view, const QString &key, int options);
// False when the key or its value is missing or unreadable.
bool LoadGridLayoutFromRegistry(GridViewData &view, const QString &key, int options);

extern const QString GridLayoutValueName; // "Layout"

} // namespace hv
