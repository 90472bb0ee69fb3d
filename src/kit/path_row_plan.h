#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace tuvo {

// One level of a path: a folder (with its id) or plain text (empty id).
struct PathPart {
  QString placeId;
  QString name;
  // The note this part names (a drawing's own title); empty for folders and plain text.
  QString noteId = {};

  friend bool operator==(const PathPart &, const PathPart &) = default;
};

// How much of a path a row shows. The header picks full, short or last by its width; the
// folder line above a note uses line.
enum class PathForm { full, short_, last, line };

// One item of a breadcrumb row, left to right.
struct PathItem {
  enum class Kind { icon, level, separator, fold };
  Kind kind = Kind::level;
  // level: the name, the folder it opens (empty: plain text) and whether it takes the
  // title style (the current place) rather than the part style.
  QString name;
  QString placeId;
  QString noteId;
  bool titleStyle = false;
  // icon: the folder glyph instead of the page's own icon.
  bool folderIcon = false;
  // fold: the parts behind the "…" button.
  QList<PathPart> folded;

  friend bool operator==(const PathItem &, const PathItem &) = default;
};

// The items of a row and the sums that decide whether it fits.
struct PathRowPlan {
  QList<PathItem> items;
  double fixedWidth = 0;  // icon, gap and separators
  double textWidth = 0;   // levels, each counted up to the form's limit
  bool cut = false;       // some level is wider than the limit
  bool folded = false;    // some part is hidden in the fold or the form leaves parts out
  QString tooltip;        // the whole path joined with " › "

  enum class Show { nothing, row, rowWithTooltip };
  // What the row shows in `width` logical pixels.
  [[nodiscard]] Show showAt(double width) const;
};

// A fold menu entry: a folded folder, indented by its position among the folded parts.
struct PathFoldItem {
  QString placeId;
  QString name;
  int depth = 0;

  friend bool operator==(const PathFoldItem &, const PathFoldItem &) = default;
};

inline constexpr double kPathIconWidth = 20;       // the icon and its gap
inline constexpr double kPathSeparatorWidth = 24;  // the chevron and its spaces

// "page-path" or "note-path".
[[nodiscard]] QString pathKey(PathForm form);
// The widest a level may be before it is cut with an ellipsis.
[[nodiscard]] double pathPartLimit(PathForm form);
// The form of the notes page header for the width it has left.
[[nodiscard]] PathForm headerPathForm(double width, int partCount);

// Measures one level as one line: in the title style or the part style.
using PathMeasure = std::function<double(const QString &text, bool titleStyle)>;

[[nodiscard]] PathRowPlan planPathRow(const QString &title, const QList<PathPart> &parts, PathForm form,
                                      const PathMeasure &measure);
// Folded parts without a folder id have nowhere to go, so they are left out.
[[nodiscard]] QList<PathFoldItem> pathFoldItems(const QList<PathPart> &folded);

}  // namespace tuvo
