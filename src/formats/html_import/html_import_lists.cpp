// Tables and lists of the HTML import, with the pre-passes that rewrite word-processor
// list paragraphs and items holding several checkboxes.
#include "core/regex/regex.h"
#include "core/text/text.h"
#include "formats/html_dom.h"
#include "formats/html_import/html_walk.h"

#include <limits>
#include <vector>

namespace tuvo {
namespace {

// Header and data cells are treated alike, so a row's columns are counted over both kinds in
// source order.
bool isCell(const HtmlNode *n) { return n->isElement() && (n->tagName() == u"td" || n->tagName() == u"th"); }

// Collects the rows in source order with an explicit stack. Only thead, tbody and tfoot are opened
// on the way down, so rows of a table nested in a cell are not mixed with this table's own.
QList<HtmlNode *> tableRows(HtmlNode *table) {
  QList<HtmlNode *> rows;
  std::vector<HtmlNode *> stack;
  const auto pushChildren = [&](HtmlNode *n) {
    const auto &kids = n->children();
    // Pushed back to front, because the stack pops the last one first and the rows must come out
    // in document order.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      if ((*it)->isElement()) stack.push_back(*it);
    }
  };
  pushChildren(table);
  while (!stack.empty()) {
    HtmlNode *n = stack.back();
    stack.pop_back();
    const QString &tag = n->tagName();
    if (tag == u"tr") rows.append(n);
    else if (tag == u"thead" || tag == u"tbody" || tag == u"tfoot") pushChildren(n);
  }
  return rows;
}

QList<HtmlNode *> cellsOf(const HtmlNode *row) {
  QList<HtmlNode *> cells;
  for (HtmlNode *c : row->children()) {
    if (isCell(c)) cells.append(c);
  }
  return cells;
}

// Tells tables used for page layout from tables of data; the former are unwrapped by convertTable
// into their cells' content. A table where no row has two cells counts as layout, and so does one
// whose data cells hold headings, quotes or pre blocks. Cells are counted as elements, so a lone
// cell with colspan 3 is still one.
bool isLayoutTable(HtmlNode *table, const QList<HtmlNode *> &rows) {
  const QString role = table->attribute(u"role");
  if (role == u"presentation" || role == u"none") return true;
  if (rows.isEmpty()) return true;
  // This also means that a table which reaches the grid code of convertTable has no other table
  // inside it.
  if (table->querySelector(u"table")) return true;
  if (std::none_of(rows.begin(), rows.end(), [](const HtmlNode *r) { return cellsOf(r).size() > 1; })) return true;
  for (HtmlNode *td : table->querySelectorAll(u"td")) {
    if (td->querySelector(u"h1, h2, h3, h4, blockquote, pre")) return true;
  }
  return false;
}

// Reads a colspan or rowspan as a number from 1 to `max`. A missing or unreadable value gives 1,
// and so do 0 and negative numbers; with a `max` of 64, "100" gives 64. Callers rely on the result
// being at least 1 to move forward.
qsizetype spanValue(const HtmlNode *cell, QStringView name, qsizetype max) {
  bool ok = false;
  const qint64 v = cell->attribute(name).trimmed().toLongLong(&ok);
  if (!ok) return 1;
  return std::clamp<qint64>(v, 1, max);
}

// The elements below `li` matching `selector` whose nearest list item is `li`, in
// document order, at most `limit`: nested items are not searched at all, so that a
// long nested list is not searched again for each of its items.
QList<HtmlNode *> ownMatches(HtmlNode *li, QStringView selector, qsizetype limit) {
  QList<HtmlNode *> found;
  // Children go on the stack in reverse, here and in the loop, so that popping yields document
  // order and `limit` keeps the first matches.
  std::vector<HtmlNode *> stack(li->children().rbegin(), li->children().rend());
  while (!stack.empty() && found.size() < limit) {
    HtmlNode *n = stack.back();
    stack.pop_back();
    if (!n->isElement() || n->tagName() == u"li") continue;
    if (n->matches(selector)) found.append(n);
    stack.insert(stack.end(), n->children().rbegin(), n->children().rend());
  }
  return found;
}

QList<HtmlNode *> ownCheckboxes(HtmlNode *li) {
  return ownMatches(li, u"input[type=checkbox]", std::numeric_limits<qsizetype>::max());
}

// Reads the level from a style such as "mso-list: l0 level2 lfo1", which gives 2. Without that
// declaration, or with a number too big for int, there is no level and convertOfficeLists passes
// the element by.
std::optional<int> officeListLevel(const HtmlNode *e) {
  static const Regex kLevel(uR"(mso-list:\s*l\d+\s+level(\d+))");
  const RegexMatch m = kLevel.match(e->attribute(u"style"));
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const int level = m.captured(1).toInt(&ok);
  return ok ? std::optional<int>(level) : std::nullopt;
}

// The list's name from the same declaration, "l0" in "mso-list: l0 level2 lfo1". An element
// without one gives an empty string.
QString officeListId(const HtmlNode *e) {
  static const Regex kId(uR"(mso-list:\s*(l\d+)\s+level)");
  return kId.match(e->attribute(u"style")).captured(1);
}

// Word-processor markers are padded with no-break spaces; these become plain spaces first, so that
// the trimmed text can be compared and matched.
QString spaced(const QString &s) {
  QString out = s;
  out.replace(QChar(0xA0), u' ');
  return text::trim(out);
}

// Removes the bullet or number that is written out as text in the paragraph and returns it
// trimmed. It changes the tree, so a second call on the same paragraph does not find that marker
// again.
std::optional<QString> takeOfficeListMarker(HtmlNode *paragraph) {
  HtmlNode *span = nullptr;
  for (HtmlNode *s : paragraph->querySelectorAll(u"span")) {
    const QString style = s->attribute(u"style");
    if (style.contains(u"mso-list:Ignore") || style.contains(u"mso-list: Ignore")) {
      span = s;
      break;
    }
  }
  if (!span) return std::nullopt;
  const QString marker = spaced(span->textContent());
  // Climbs through wrappers that hold nothing but the marker, so that no empty spans are left
  // behind. It stops below the paragraph itself, which must survive even when the marker is its
  // only text.
  HtmlNode *reached = span;
  while (reached->parent() && reached->parent()->isElement() && reached->parent() != paragraph &&
         spaced(reached->parent()->textContent()) == marker)
    reached = reached->parent();
  reached->remove();
  return marker;
}

// Builds nested lists from consecutive paragraphs, with a stack of open lists and their levels.
// For levels 1, 2, 2, 1 the first paragraph opens a list, the second opens a sublist inside the
// first item, the third joins that sublist, and the fourth closes it and joins the outer list.
void buildOfficeList(formats::HtmlDocument &doc, const QList<HtmlNode *> &run) {
  HtmlNode *parent = run.front()->parent();
  if (!parent || !parent->isElement()) return;
  // One to four letters or digits and then a dot or bracket make a list ordered: "3.", "iv)" and
  // "a." match, a bullet sign does not. Only the paragraph that opens a list decides its kind.
  static const Regex kOrdered(uR"(^[0-9A-Za-z]{1,4}[.)]$)");
  QList<std::pair<HtmlNode *, int>> stack;
  HtmlNode *root = nullptr;
  for (HtmlNode *e : run) {
    const int level = officeListLevel(e).value_or(1);
    const QString marker = takeOfficeListMarker(e).value_or(QString());
    const bool ordered = kOrdered.test(marker);
    while (!stack.isEmpty() && stack.back().second > level) stack.removeLast();
    if (stack.isEmpty() || stack.back().second < level) {
      HtmlNode *list = doc.createElement(ordered ? QStringLiteral("ol") : QStringLiteral("ul"));
      if (ordered) {
        bool ok = false;
        // The marker without its last character: "3." gives start 3. "a." is not a number, so such
        // a list gets no start attribute and counts from 1.
        const qint64 start = QStringView(marker).chopped(1).toLongLong(&ok);
        if (ok && start != 1) list->setAttribute(QStringLiteral("start"), QString::number(start));
      }
      if (stack.isEmpty()) {
        root = list;
      } else {
        // A deeper list belongs inside the last item of the list above it; it goes straight into
        // that list only if there is no item yet.
        HtmlNode *top = stack.back().first;
        const QList<HtmlNode *> kids = top->childElements();
        (kids.isEmpty() ? top : kids.back())->appendChild(list);
      }
      stack.append({list, level});
    }
    HtmlNode *li = doc.createElement(QStringLiteral("li"));
    // A copy, since moving a child into the new item changes the paragraph's own list of children
    // during the loop.
    const std::vector<HtmlNode *> kids = e->children();
    for (HtmlNode *k : kids) li->appendChild(k);
    stack.back().first->appendChild(li);
  }
  if (!root) return;
  // The first paragraph marks the place, so the list must be inserted before the emptied
  // paragraphs are removed.
  parent->insertBefore(root, run.front());
  for (HtmlNode *e : run) e->remove();
}

}  // namespace

void HtmlWalk::convertTable(HtmlNode *table, const InlineContext &ctx, HtmlBlockSink &sink, int depth) {
  const QList<HtmlNode *> rows = tableRows(table);
  // Writes the cells out one after another as ordinary content. The flushes on both sides keep the
  // text of neighbouring cells from running together into one paragraph.
  const auto asLayout = [&] {
    for (HtmlNode *row : rows) {
      for (HtmlNode *cell : cellsOf(row)) {
        sink.flush();
        convertChildren(cell, ctx, sink, depth);
        sink.flush();
      }
    }
  };
  if (isLayoutTable(table, rows)) {
    asLayout();
    return;
  }
  QList<TableRow> grid;
  QList<PasteAlign> aligns;
  // A cell with rowspan 3 in column 0 stores 2 here. The next row puts an empty cell there and
  // lowers it to 1, the row after that does the same and removes the entry.
  QHash<qsizetype, qsizetype> pending;  // column → rows still covered
  qsizetype cells = 0;
  bool tooLarge = false;
  for (qsizetype j = 0; j < rows.size() && !tooLarge; ++j) {
    TableRow cellsOfRow;
    qsizetype col = 0;
    const auto fillPending = [&] {
      while (pending.contains(col)) {
        cellsOfRow.append(InlineRuns());
        if (--pending[col] <= 0) pending.remove(col);
        ++col;
      }
    };
    for (HtmlNode *cell : cellsOf(rows[j])) {
      const formats::CssDeclarations style = styleOf(cell);
      // A hidden cell is skipped before any column is taken, so the cells after it move left.
      if (hasHiddenMarkers(cell, style)) continue;
      // Columns covered from above come first; otherwise this cell would land one column too far
      // left under a rowspan.
      fillPending();
      const InlineContext cellCtx = inlineContext(cell, style, ctx);
      InlineRuns runs = inlineRunsOfBlocks(convertChildBlocks(cell, cellCtx, depth));
      if (j == 0) runs = withoutBold(runs);
      const qsizetype colspan = spanValue(cell, u"colspan", 64);
      const qsizetype rowspan = spanValue(cell, u"rowspan", 512);
      if (col + colspan > HtmlImporter::kMaxTableColumns) {
        tooLarge = true;
        break;
      }
      while (aligns.size() < col + colspan) aligns.append(PasteAlign::none);
      // The first row's alignment wins. A later row only fills a column that still has none, and a
      // cell spanning several columns sets just its first.
      if (j == 0 || aligns[col] == PasteAlign::none) {
        const PasteAlign a = cellAlign(*cell, formats::declarationValue(style, u"text-align"));
        if (a != PasteAlign::none) aligns[col] = a;
      }
      cellsOfRow.append(std::move(runs));
      // The grid has no spans, so the content sits in the first column and empty cells stand for
      // the rest: colspan 3 gives one filled and two empty cells.
      for (qsizetype k = 1; k < colspan; ++k) cellsOfRow.append(InlineRuns());
      if (rowspan > 1) {
        for (qsizetype k = 0; k < colspan; ++k) pending[col + k] = rowspan - 1;
      }
      col += colspan;
    }
    // Covered columns to the right of the last cell are not reached by the loop above, so they are
    // filled here.
    fillPending();
    cells += cellsOfRow.size();
    if (cellsOfRow.size() > HtmlImporter::kMaxTableColumns || cells > HtmlImporter::kMaxTableCells) tooLarge = true;
    grid.append(std::move(cellsOfRow));
  }
  // Short rows are padded later, so the padded size is tested as well: one row of 40 cells and 99
  // rows of one hold 139 cells, but become 4,000.
  qsizetype longest = 0;
  for (const TableRow &r : grid) longest = std::max(longest, r.size());
  if (tooLarge || longest * grid.size() > HtmlImporter::kMaxTableCells) {
    // Too large to show as a table: the content stays, as paragraphs.
    asLayout();
    return;
  }
  // Only empty rows at the end are dropped; an empty row in the middle stays, as it may separate
  // groups of rows.
  while (!grid.isEmpty() &&
         std::none_of(grid.back().begin(), grid.back().end(), [](const InlineRuns &c) { return hasVisibleRuns(c); }))
    grid.removeLast();
  if (grid.isEmpty() || longest == 0) return;
  for (TableRow &r : grid) {
    while (r.size() < longest) r.append(InlineRuns());
  }
  while (aligns.size() < longest) aligns.append(PasteAlign::none);
  aligns.resize(longest);
  // The caption becomes a bold paragraph ahead of the table.
  if (HtmlNode *caption = table->querySelector(u"caption")) {
    InlineContext bold = ctx;
    bold.styles = bold.styles.with(PasteStyle::bold);
    const InlineRuns runs = collectRuns(caption, bold, depth);
    if (hasVisibleRuns(runs)) sink.blocks.append(Block::paragraph(runs));
  }
  sink.blocks.append(Block::table(std::move(grid), std::move(aligns)));
}

// Converts the list's children to items, then nests them by aria-level if there is reason to. A
// sublist placed directly in the list, not in an item, joins the item before it. Loose text and
// elements other than li become items too, so their content is kept.
Block HtmlWalk::convertList(HtmlNode *list, const InlineContext &ctx, int depth) {
  const bool ordered = list->tagName() == u"ol";
  qint64 start = 1;
  if (ordered) {
    bool ok = false;
    const qint64 v = list->attribute(u"start").trimmed().toLongLong(&ok);
    if (ok) start = v;
  }
  QList<ListItem> items;
  // Runs parallel to `items`: whatever appends an item must append a level, since the nesting
  // below pairs them by index.
  QList<std::optional<qint64>> levels;
  const std::vector<HtmlNode *> children = list->children();
  for (HtmlNode *child : children) {
    if (child->type() == formats::HtmlNodeType::Text) {
      const QString t = text::trim(child->data());
      if (!t.isEmpty()) {
        items.append({{Block::paragraph({InlineRun::textRun(t)})}, std::nullopt});
        levels.append(std::nullopt);
      }
      continue;
    }
    if (!child->isElement()) continue;
    const formats::CssDeclarations style = styleOf(child);
    if (hasHiddenMarkers(child, style)) continue;
    if (isDroppedTag(child->tagName()) || isPageChrome(child)) continue;
    if (child->tagName() == u"ul" || child->tagName() == u"ol") {
      if (depth + 1 > HtmlImporter::kMaxWalkDepth) continue;
      Block nested = convertList(child, inlineContext(child, style, ctx), depth + 1);
      if (nested.items.isEmpty()) continue;
      if (!items.isEmpty()) {
        items.back().blocks.append(std::move(nested));
      } else {
        items.append({{std::move(nested)}, std::nullopt});
        levels.append(std::nullopt);
      }
      continue;
    }
    items.append(listItemFromElement(child, inlineContext(child, style, ctx), depth + 1));
    bool ok = false;
    const qint64 level = child->attribute(u"aria-level").trimmed().toLongLong(&ok);
    levels.append(ok ? std::optional<qint64>(level) : std::nullopt);
  }

  // Flat lists whose items carry aria levels are nested by them.
  const bool allLevels = !levels.isEmpty() && std::all_of(levels.begin(), levels.end(), [](const auto &l) { return l.has_value(); });
  bool twoLevels = false;
  for (const auto &l : levels) {
    if (l && *l != *levels.front()) twoLevels = true;
  }
  // Nesting needs a level on each item and at least two different levels; otherwise the items stay
  // flat.
  if (allLevels && twoLevels) {
    // Explicit stack of open sublists instead of recursion.
    struct Open {
      qint64 level;
      QList<ListItem> items;
    };
    const qint64 minLevel = **std::min_element(levels.begin(), levels.end());
    QList<Open> stack{{minLevel, {}}};
    // Moves the finished top list into the last item of the list below. That item exists, because
    // a new list is opened only when the current one has items.
    const auto closeTop = [&] {
      Open top = stack.takeLast();
      stack.back().items.back().blocks.append(Block::list(ordered, 1, std::move(top.items)));
    };
    // Levels 1, 2, 2, 1 give two outer items, the first holding a sublist of two. For 1, 3, 2 the
    // last item joins the sublist opened at 3, since 2 is still deeper than 1.
    for (qsizetype i = 0; i < items.size(); ++i) {
      const qint64 level = *levels[i];
      while (stack.size() > 1 && level <= stack[stack.size() - 2].level) closeTop();
      if (level > stack.back().level && !stack.back().items.isEmpty()) stack.append(Open{level, {}});
      stack.back().items.append(items[i]);
    }
    while (stack.size() > 1) closeTop();
    items = stack.front().items;
  }
  return Block::list(ordered, start, std::move(items));
}

// Looks for the checked state in order: the item's own checkbox role, a real input, an element
// with a checkbox class, and last a box written at the start of the text. A real input overrules
// the role; the later two are tried only when nothing was found.
ListItem HtmlWalk::listItemFromElement(HtmlNode *li, const InlineContext &ctx, int depth) {
  std::optional<bool> checked;
  if (li->attribute(u"role") == u"checkbox") checked = li->attribute(u"aria-checked") == u"true";
  for (HtmlNode *input : anyCheckboxInput ? ownMatches(li, uR"(input[type=checkbox], input[type="checkbox"])", 1) : QList<HtmlNode *>()) {
    checked = input->hasAttribute(u"checked");
    // Must go before the content is converted, or `convert` would write the box a second time as a
    // character in the text.
    input->remove();
    break;
  }
  if (!checked) {
    if (HtmlNode *box = (anyCheckboxClass ? findDescendant(*li, [](const HtmlNode &n) { return hasClassName(n, u"checkbox"); }) : nullptr)) {
      checked = hasClassName(*box, u"checkbox-on");
      box->remove();
    }
  }
  Blocks blocks = convertChildBlocks(li, ctx, depth);
  if (!checked && !blocks.isEmpty()) {
    LeadingCheckbox lead = leadingCheckbox(blocks.front());
    if (lead.checked) {
      checked = lead.checked;
      // A first block that held nothing but the box would be left as an empty paragraph, so it is
      // dropped.
      if (lead.block.runs.isEmpty()) blocks.removeFirst();
      else blocks.front() = std::move(lead.block);
    }
  }
  return {std::move(blocks), checked};
}

// Turns an item with several boxes into one item per box, since a list item can carry only one
// checked state. An item holding box, "a", box, "b" becomes two items, "a" and "b". It has to run
// before the walk, which reads just the first box of an item.
void HtmlWalk::splitCheckboxItems(HtmlNode *root) {
  for (HtmlNode *li : root->querySelectorAll(u"li")) {
    if (!li->parent() || !li->parent()->isElement()) continue;
    const QList<HtmlNode *> boxes = ownCheckboxes(li);
    if (boxes.size() < 2) continue;
    QList<HtmlNode *> lines;
    for (HtmlNode *box : boxes) {
      HtmlNode *line = box;
      while (line->parent() && line->parent() != li) {
        HtmlNode *up = line->parent();
        // Climbs while the ancestor holds this box alone, so a box in its own div takes the whole
        // div along. An ancestor shared by two boxes ends the climb.
        const auto inside = std::count_if(boxes.begin(), boxes.end(), [&](HtmlNode *b) { return b->isDescendantOf(up); });
        if (inside != 1) break;
        line = up;
      }
      lines.append(line);
    }
    // Fixed before anything moves: each new item goes in front of this same node, which keeps the
    // items in the order of their boxes.
    HtmlNode *next = htmlNextElement(li);
    HtmlNode *parent = li->parent();
    for (HtmlNode *line : lines) {
      HtmlNode *item = doc.createElement(QStringLiteral("li"));
      // Text after a bare box up to the next box belongs to its line.
      if (line->parent() == li) {
        // Gathered first and moved afterwards, because `kids` refers to the live children and
        // would change during the search.
        std::vector<HtmlNode *> trailing;
        const auto &kids = li->children();
        auto it = std::find(kids.begin(), kids.end(), line);
        for (++it; it != kids.end(); ++it) {
          if (std::find(lines.begin(), lines.end(), *it) != lines.end()) break;
          if ((*it)->isElement() && (*it)->querySelector(u"input[type=checkbox]")) break;
          trailing.push_back(*it);
        }
        item->appendChild(line);
        for (HtmlNode *t : trailing) item->appendChild(t);
      } else {
        item->appendChild(line);
      }
      parent->insertBefore(item, next);
    }
    // Text ahead of the first box stays in the old item, so that is removed only when neither text
    // nor an image is left.
    if (text::isBlank(li->textContent()) && !li->querySelector(u"img")) li->remove();
  }
}

// Groups list paragraphs into runs and hands each to buildOfficeList. A run goes on while the next
// element is the next candidate, so an ordinary paragraph in between ends it. A level 1 paragraph
// with another list id starts a new run; deeper levels may change the id and stay.
void HtmlWalk::convertOfficeLists(HtmlNode *root) {
  QList<HtmlNode *> candidates;
  for (HtmlNode *e : root->querySelectorAll(u"p, h1, h2, h3, h4, h5, h6, div")) {
    if (officeListLevel(e)) candidates.append(e);
  }
  qsizetype i = 0;
  while (i < candidates.size()) {
    QList<HtmlNode *> run{candidates[i]};
    const QString id = officeListId(candidates[i]);
    qsizetype k = i + 1;
    while (k < candidates.size() && htmlNextElement(run.back()) == candidates[k] &&
           (officeListLevel(candidates[k]).value_or(1) != 1 || officeListId(candidates[k]) == id)) {
      run.append(candidates[k]);
      ++k;
    }
    buildOfficeList(doc, run);
    i = k;
  }
}

}  // namespace tuvo
