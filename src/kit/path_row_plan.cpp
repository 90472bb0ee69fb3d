/*
 * Plans a breadcrumb row before anything is drawn. planPathRow chooses which parts of the path to
 * show for a form and feeds them in order to a Builder, which appends the items and adds up their
 * widths. showAt later compares those sums with the real width, and pathFoldItems turns the hidden
 * parts into menu entries.
 */
#include "kit/path_row_plan.h"

#include <QStringList>

#include <algorithm>

namespace tuvo {

namespace {

// Collects the items and width sums of one plan. It keeps the measure by reference, so it must not
// outlive the function passed in.
class Builder {
public:
  Builder(PathForm form, const PathMeasure &measure) : m_limit(pathPartLimit(form)), m_measure(measure) {
    m_plan.fixedWidth = kPathIconWidth;
  }

  void icon(bool folder = false) {
    PathItem item;
    item.kind = PathItem::Kind::icon;
    item.folderIcon = folder;
    m_plan.items.append(item);
  }
  void separator() {
    PathItem item;
    item.kind = PathItem::Kind::separator;
    m_plan.items.append(item);
    m_plan.fixedWidth += kPathSeparatorWidth;
  }
  // Adds no width: a plan with a fold also has folded set, and showAt then never compares
  // textWidth.
  void fold(QList<PathPart> parts) {
    PathItem item;
    item.kind = PathItem::Kind::fold;
    item.folded = std::move(parts);
    m_plan.items.append(item);
  }
  void level(const QString &name, const QString &placeId, bool titleStyle, const QString &noteId = {}) {
    // Without a measure function, levels count as zero wide; negative results are raised to zero.
    double width = m_measure ? std::max(0.0, m_measure(name, titleStyle)) : 0.0;
    // An overlong level counts only up to the limit: 260 px in the full form adds 200 and sets
    // cut.
    if (width > m_limit) {
      m_plan.cut = true;
      width = m_limit;
    }
    m_plan.textWidth += width;
    PathItem item;
    item.name = name;
    item.placeId = placeId;
    item.noteId = noteId;
    item.titleStyle = titleStyle;
    m_plan.items.append(item);
  }
  PathRowPlan &plan() { return m_plan; }

private:
  double m_limit;
  const PathMeasure &m_measure;
  PathRowPlan m_plan;
};

}  // namespace

PathRowPlan::Show PathRowPlan::showAt(double width) const {
  // Beyond the fixed parts, at least 24 px must remain: with the icon and one separator, 44 px, a
  // width under 68 shows nothing.
  if (width < fixedWidth + kPathSeparatorWidth) return Show::nothing;
  if (!folded && !cut && fixedWidth + textWidth <= width) return Show::row;
  return Show::rowWithTooltip;
}

QString pathKey(PathForm form) {
  return form == PathForm::line ? QStringLiteral("note-path") : QStringLiteral("page-path");
}

double pathPartLimit(PathForm form) {
  return form == PathForm::full || form == PathForm::line ? 200 : 160;
}

PathForm headerPathForm(double width, int partCount) {
  // With fewer than two parts the full form is used at any width.
  if (width >= 720 || partCount < 2) return PathForm::full;
  if (width >= 560) return PathForm::short_;
  return PathForm::last;
}

PathRowPlan planPathRow(const QString &title, const QList<PathPart> &parts, PathForm form,
                        const PathMeasure &measure) {
  Builder b(form, measure);
  const qsizetype n = parts.size();
  switch (form) {
    case PathForm::full: {
      b.icon();
      b.level(title, {}, n == 0);
      qsizetype first = 0;
      // The last two parts stay visible: of four, parts 0 and 1 go into the fold.
      if (n >= 3) {
        b.separator();
        b.fold(parts.mid(0, n - 2));
        first = n - 2;
      }
      for (qsizetype i = first; i < n; ++i) {
        b.separator();
        b.level(parts[i].name, parts[i].placeId, i == n - 1, parts[i].noteId);
      }
      b.plan().folded = n > 2;
      break;
    }
    case PathForm::short_:
      b.icon();
      if (n >= 2) {
        b.fold(parts.mid(0, n - 1));
        b.separator();
      }
      if (n > 0) b.level(parts.last().name, parts.last().placeId, true, parts.last().noteId);
      else b.level(title, {}, true);
      b.plan().folded = n > 0;
      break;
    case PathForm::last:
      // The folder glyph appears only when the last part has a folder id.
      b.icon(n > 0 && !parts.last().placeId.isEmpty());
      if (n > 0) b.level(parts.last().name, parts.last().placeId, true, parts.last().noteId);
      else b.level(title, {}, true);
      b.plan().folded = n > 0;
      break;
    case PathForm::line:
      for (qsizetype i = 0; i < n; ++i) {
        // The first and last two parts stay. With n = 5, parts 1 and 2 are folded and i becomes 2,
        // so the loop's increment resumes at part 3.
        if (n >= 4 && i == 1) {
          b.separator();
          b.fold(parts.mid(1, n - 3));
          i = n - 3;
          continue;
        }
        if (i > 0) b.separator();
        b.level(parts[i].name, parts[i].placeId, false, parts[i].noteId);
      }
      b.plan().folded = n > 3;
      break;
  }
  QStringList names;
  if (form != PathForm::line) names.append(title);
  for (const PathPart &part : parts) names.append(part.name);
  b.plan().tooltip = names.join(QStringLiteral(" › "));
  // plan() returns a reference, so without the move the whole plan would be copied.
  return std::move(b.plan());
}

QList<PathFoldItem> pathFoldItems(const QList<PathPart> &folded) {
  QList<PathFoldItem> out;
  for (qsizetype i = 0; i < folded.size(); ++i) {
    if (folded[i].placeId.isEmpty()) continue;
    // The depth is the index in the full list, so skipped parts still count: if the middle one of
    // three has no id, the others get 0 and 2.
    out.append({folded[i].placeId, folded[i].name, int(i)});
  }
  return out;
}

}  // namespace tuvo
