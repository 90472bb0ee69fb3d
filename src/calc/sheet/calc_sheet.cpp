/*
 * Keeps one evaluation's variables, labels and amounts, and sums the amounts that count. addLine
 * applies a line's analysis: it may take earlier entries out of the total, appends the line's own
 * amount and points the line's name at the entries behind it. A new amount goes straight into
 * m_fold, while a change to an older entry marks the sums dirty, and the next reader of the total
 * rebuilds them from a saved mark. Clones share entries, so an existing entry is changed through
 * own(). While a recorder is set, the non-peek readers and the setters report to it.
 */
#include "calc/sheet/calc_sheet.h"

#include "calc/eval/result_format.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace tuvo {

// The tokens reached from this one by adding a name. Held weakly: a token lives as long as a
// sheet or a recorder holds it, and no chain of them grows with the note.
struct NamesNode {
  mutable QHash<TextKey, std::weak_ptr<const NamesNode>> added;
  mutable qsizetype live = 0;
};

namespace {

const QString kLeftOut = u"Not in the total: "_qs;

quint64 nextSheetId() {
  static std::atomic<quint64> next{1};
  return next++;
}

NamesToken freshNames() { return std::make_shared<const NamesNode>(); }

// Every fresh sheet has no names: they share one token.
const NamesToken &noNames() {
  static const NamesToken token = freshNames();
  return token;
}

// Sheets on other threads add names to the same tokens (the empty one first of all).
std::mutex &namesLock() {
  static std::mutex lock;
  return lock;
}

// Gives the same token for the same name while someone still holds it, so two sheets that add the
// same names in the same order meet on one token.
NamesToken withName(const NamesToken &from, const QString &name) {
  const std::lock_guard hold(namesLock());
  std::weak_ptr<const NamesNode> &slot = from->added[name];
  if (NamesToken known = slot.lock()) return known;
  NamesToken made = freshNames();
  slot = made;
  // live is the number of slots left by the last sweep. Expired slots are cleared once the map has
  // doubled since then, and not below 16, which keeps the cost per added name small. made is still
  // held here, so its own slot survives.
  if (from->added.size() >= 2 * std::max<qsizetype>(from->live, 8)) {
    from->added.removeIf([](const auto &it) { return it.value().expired(); });
    from->live = from->added.size();
  }
  return made;
}

template <typename V>
QList<std::pair<QString, V>> listed(const QHash<TextKey, V> &map) {
  QList<std::pair<QString, V>> out;
  out.reserve(map.size());
  for (auto it = map.cbegin(); it != map.cend(); ++it) out.append({it.key().text, it.value()});
  return out;
}

}  // namespace

void LineRecorder::flatten() {
  // The order must follow the fields of Flat: three of the lists have the same type, so a swap
  // would still compile.
  flat = Flat{listed(existence), listed(values), listed(labelChecks), listed(writes), listed(labelWrites)};
}

bool CalcSheet::hasVariable(const QString &name) {
  const bool present = m_variables.contains(name);
  // A name the line wrote itself tells nothing about the sheet before the line, and a recorded
  // value already proves that the name was there.
  if (m_recorder && !m_recorder->writes.contains(name) && !m_recorder->values.contains(name))
    m_recorder->existence.insert(name, present);
  return present;
}

std::optional<CalcValue> CalcSheet::variable(const QString &name) {
  auto it = m_variables.constFind(name);
  if (it == m_variables.cend()) {
    if (m_recorder && !m_recorder->writes.contains(name) && !m_recorder->values.contains(name))
      m_recorder->existence.insert(name, false);
    return std::nullopt;
  }
  if (m_recorder && !m_recorder->writes.contains(name)) {
    // A value is a stricter condition than mere presence, so it replaces an earlier existence
    // record.
    m_recorder->existence.remove(name);
    m_recorder->values.insert(name, *it);
  }
  return *it;
}

void CalcSheet::setVariable(const QString &name, const CalcValue &value) {
  // A new value for a known name leaves the set of names as it was, so token and signature stay.
  if (!m_variables.contains(name)) {
    m_namesSignature.reset();
    m_namesToken = withName(m_namesToken, name);
  }
  m_variables.insert(name, value);
  if (m_recorder) m_recorder->writes.insert(name, value);
  setLabel(name, false);
}

void CalcSheet::removeVariable(const QString &name) {
  if (m_variables.remove(name) > 0) {
    m_namesSignature.reset();
    // Tokens lead from a set to a larger one, not back, so a removal takes a new token that equals
    // none recorded before.
    m_namesToken = freshNames();
  }
  if (m_recorder) m_recorder->writes.insert(name, std::nullopt);
  setLabel(name, false);
}

void CalcSheet::setLabel(const QString &name, bool on) {
  if (on) {
    m_labels.insert(name);
  } else {
    m_labels.remove(name);
  }
  if (m_recorder) m_recorder->labelWrites.insert(name, on);
}

bool CalcSheet::isLabel(const QString &name) {
  const bool label = m_labels.contains(name);
  if (m_recorder && !m_recorder->labelWrites.contains(name) && !m_recorder->labelChecks.contains(name))
    m_recorder->labelChecks.insert(name, label);
  return label;
}

QString CalcSheet::namesSignature() {
  if (!m_namesSignature) {
    QStringList names;
    names.reserve(m_variables.size());
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it) names.append(it.key().text);
    std::sort(names.begin(), names.end());  // by UTF-16 code units
    m_namesSignature = names.join(u'\n');
  }
  return *m_namesSignature;
}

CalcSheet::CalcSheet() : m_id(nextSheetId()), m_namesToken(noNames()) {}

std::unique_ptr<CalcSheet> CalcSheet::clone() {
  auto copy = std::make_unique<CalcSheet>(*this);
  copy->m_recorder = nullptr;
  // Neither owns the entries made so far any more.
  m_id = nextSheetId();
  copy->m_id = nextSheetId();
  return copy;
}

// Returns an entry this sheet may change: the given one if the sheet owns it, otherwise a copy put
// in its place in m_entries. Callers must write to the result, not to the argument. The lists in
// m_byName keep the old entry, and m_owned leads from it to the copy.
SheetEntryPtr CalcSheet::own(SheetEntryPtr entry) {
  if (entry->owner == m_id) return entry;
  auto copy = std::make_shared<SheetEntry>(*entry);
  copy->owner = m_id;
  m_entries[copy->index] = copy;
  m_owned.insert(entry.get(), {entry, copy});
  return copy;
}

SheetEntryPtr CalcSheet::current(SheetEntryPtr entry) const {
  // An entry can be copied more than once, as when a clone changes one its source had already
  // copied, so the links are followed to the end.
  for (auto it = m_owned.constFind(entry.get()); it != m_owned.cend(); it = m_owned.constFind(entry.get()))
    entry = it->second;
  return entry;
}

QList<SheetEntryPtr> CalcSheet::entriesFor(const QString &name) const {
  QList<SheetEntryPtr> out;
  for (const SheetEntryPtr &listed : m_byName.value(name)) {
    SheetEntryPtr e = m_owned.isEmpty() ? listed : current(listed);
    // Entries taken out of the total drop out here: a name whose amounts were all used or replaced
    // has no entries.
    if (e->counted) out.append(std::move(e));
  }
  return out;
}

void CalcSheet::addLine(int line, const CalcValue &value, const LineAnalysis &analysis, bool salvaged) {
  m_previous = value;
  if (analysis.note) m_notes.insert(line, CalcNote{*analysis.note, false});
  // Two restated names can lead to the same entry, which must be listed once.
  QList<SheetEntryPtr> restated;
  for (const QString &n : analysis.restates)
    for (const SheetEntryPtr &e : entriesFor(n))
      if (!restated.contains(e)) restated.append(e);
  for (const auto &[name, role] : analysis.roles) {
    const QList<SheetEntryPtr> entries = entriesFor(name);
    // A role describes a name with a single amount. When the name stands for several entries, each
    // is called a base.
    const QString word = entries.size() < 2 ? role : u"base"_qs;
    const QString who = analysis.name ? *analysis.name : u"line "_qs + QString::number(line + 1);
    for (const SheetEntryPtr &listed : entries) {
      const SheetEntryPtr e = own(listed);
      e->counted = false;
      e->note = CalcNote{kLeftOut + u"used as a "_qs + word + u" by "_qs + who, false};
      markDirty(*e);
    }
  }
  // After x = 5, the line x = 7 leaves a total of 7, not 12.
  if (analysis.name && analysis.replaces) {
    for (const SheetEntryPtr &listed : entriesFor(*analysis.name)) {
      const SheetEntryPtr e = own(listed);
      e->counted = false;
      e->note = CalcNote{kLeftOut + u"replaced by a later "_qs + *analysis.name, false};
      markDirty(*e);
    }
  }
  // A bare number used as a factor becomes loose: it still counts in a total without units but no
  // longer joins a currency total. Entries given a role above have lost counted, so entriesFor
  // passes over them.
  for (const QString &n : analysis.factors) {
    for (const SheetEntryPtr &listed : entriesFor(n)) {
      if (!listed->loose && !listed->value.is<Quantity>()) {
        const SheetEntryPtr e = own(listed);
        e->loose = true;
        markDirty(*e);
      }
    }
  }
  SheetEntryPtr added;
  if (analysis.amount) {
    added = std::make_shared<SheetEntry>();
    added->line = line;
    added->value = *analysis.amount;
    added->name = analysis.name;
    added->loose = salvaged;
    added->index = m_entries.size();
    added->owner = m_id;
    if (const Quantity *q = added->value.get<Quantity>()) added->dimension = q->unit.dimension();
    m_entries.append(added);
    // While the sums are dirty, the new entry waits for the rebuild, which walks to the end of
    // m_entries. Otherwise the mark comes first, because it must hold the sums without this entry.
    if (!m_dirty) {
      keepFoldMark(added->index);
      addToTotals(added);
    }
  }
  if (analysis.name) {
    // The name now stands for the restated entries plus the remainder. After x = 5 and x = x + 1
    // it leads to the amounts 5 and 1, so a later x = 7 takes both out.
    QList<SheetEntryPtr> list;
    // The roles above may have marked a restated entry on a copy of its own.
    for (const SheetEntryPtr &restatedEntry : restated)
      if (SheetEntryPtr e = current(restatedEntry); e->counted) list.append(std::move(e));
    if (added) list.append(added);
    if (list.isEmpty()) {
      m_byName.remove(*analysis.name);
    } else {
      m_byName.insert(*analysis.name, list);
    }
  }
}

// The first quantity sets the dimension and later ones join if theirs is equal. One that can't
// join gets added = false, except a currency meeting another kind of total, which forces a
// rebuild: 10 kg and then 5 EUR ends as 5 EUR.
void CalcSheet::addToTotals(const SheetEntryPtr &added) {
  const SheetEntry &entry = *added;
  if (auto q = entry.value.get<Quantity>()) {
    if (!m_fold.quantityTotal) {
      m_fold.quantityTotal = *q;
      m_fold.quantityDimension = entry.dimension;
      m_fold.quantityCount = 1;
    } else if (m_fold.quantityDimension == entry.dimension) {
      m_fold.quantityTotal = addValues(*m_fold.quantityTotal, *q, 1).as<Quantity>();
      ++m_fold.quantityCount;
    } else if (q->unit.isCurrency() && !m_fold.quantityTotal->unit.isCurrency()) {
      // A currency becomes the base: every entry is weighed again.
      m_dirty = true;
      m_dirtyFrom = 0;
    } else if (entry.added) {
      own(added)->added = false;
    }
    return;
  }
  // Plain numbers go into two sums, because a currency may still come. plainTotal serves a sheet
  // without quantities; joiningTotal, without the loose ones, is what a currency total takes in.
  m_fold.plainTotal = m_fold.plainTotal ? addValues(*m_fold.plainTotal, entry.value, 1) : entry.value;
  ++m_fold.plainCount;
  if (!entry.loose) {
    m_fold.joiningTotal = m_fold.joiningTotal ? addValues(*m_fold.joiningTotal, entry.value, 1) : entry.value;
    ++m_fold.joiningCount;
  }
}

void CalcSheet::markDirty(const SheetEntry &from) {
  m_dirtyFrom = m_dirty ? std::min(m_dirtyFrom, from.index) : from.index;
  m_dirty = true;
}

void CalcSheet::keepFoldMark(qsizetype index) {
  if (index % kFoldStride != 0) return;
  const qsizetype mark = index / kFoldStride;
  m_foldMarks.resize(mark);
  m_foldMarks.append(m_fold);
}

// The base is the first counted currency amount or, without one, the first counted quantity. Its
// dimension decides which quantities add.
void CalcSheet::rebuildTotals() {
  m_dirty = false;
  SheetEntryPtr base;  // held: a copy of its own may replace it below
  for (const SheetEntryPtr &e : m_entries) {
    auto q = e->value.get<Quantity>();
    if (e->counted && q && q->unit.isCurrency()) {
      base = e;
      break;
    }
  }
  if (!base) {
    for (const SheetEntryPtr &e : m_entries) {
      if (e->counted && e->value.is<Quantity>()) {
        base = e;
        break;
      }
    }
  }
  // The sums before the first changed entry stand when the base is the same one.
  qsizetype from = 0;
  Fold start;
  // Under another base other quantities add, so the marks are useless and the walk starts at entry
  // 0. With the same base and a first change at entry 70, mark 70 / 32 = 2 is taken and entries
  // from 64 on are summed again. The min covers entries appended while dirty, which have no marks
  // yet.
  if ((base ? base->index : -1) == m_foldBase && !m_foldMarks.isEmpty()) {
    const qsizetype mark = std::min(m_dirtyFrom / kFoldStride, m_foldMarks.size() - 1);
    from = mark * kFoldStride;
    start = m_foldMarks[mark];
  }
  m_fold = std::move(start);
  // This drops the mark at from as well; keepFoldMark puts it back on the first pass of the loop.
  m_foldMarks.resize(from / kFoldStride);
  m_foldBase = base ? base->index : -1;
  m_dirtyFrom = 0;
  for (qsizetype i = from; i < m_entries.size(); ++i) {
    const SheetEntryPtr e = m_entries[i];
    keepFoldMark(i);
    // The added flag of an entry that doesn't count may be stale, so readers must test counted
    // first.
    if (!e->counted) continue;
    auto q = e->value.get<Quantity>();
    const bool adds = !(q && base && !(e->dimension == base->dimension));
    // A shared entry is copied just when its flag changes.
    const SheetEntryPtr kept = e->added == adds ? e : own(e);
    kept->added = adds;
    if (adds) addToTotals(kept);
  }
}

void CalcSheet::rebuildIfDirty() {
  if (m_dirty) rebuildTotals();
}

std::optional<CalcValue> CalcSheet::peekTotal() {
  rebuildIfDirty();
  if (!m_fold.quantityTotal) return m_fold.plainTotal;
  // A currency total takes in plain numbers, so 5 EUR and 3 give 8 EUR. Another unit leaves them
  // out: 5 kg and 3 give 5 kg.
  if (m_fold.quantityTotal->unit.isCurrency() && m_fold.joiningTotal) return addValues(*m_fold.quantityTotal, *m_fold.joiningTotal, 1);
  return CalcValue(*m_fold.quantityTotal);
}

// Must choose its sums as peekTotal does, or average() would divide by a count of other entries.
int CalcSheet::peekCount() {
  rebuildIfDirty();
  if (!m_fold.quantityTotal) return m_fold.plainCount;
  if (m_fold.quantityTotal->unit.isCurrency()) return m_fold.quantityCount + m_fold.joiningCount;
  return m_fold.quantityCount;
}

std::optional<CalcValue> CalcSheet::total() {
  auto t = peekTotal();
  if (m_recorder) {
    m_recorder->readsTotal = true;
    m_recorder->total = t;
  }
  return t;
}

std::optional<CalcValue> CalcSheet::previous() {
  if (m_recorder) {
    m_recorder->readsPrevious = true;
    m_recorder->previous = m_previous;
  }
  return m_previous;
}

int CalcSheet::count() {
  const int c = peekCount();
  if (m_recorder) {
    m_recorder->readsCount = true;
    m_recorder->count = c;
  }
  return c;
}

std::optional<CalcValue> CalcSheet::average() {
  // total() and count() are used instead of the peeks so that a recorder learns of both reads.
  auto t = total();
  const int c = count();
  if (!t || c == 0) return std::nullopt;
  return scaleValue(*t, 1.0 / c);
}

// True when a quantity's dimension kept it out. A bare number beside 5 kg keeps added = true and
// is not reported here, though notes() explains it.
bool CalcSheet::hasExcluded() {
  rebuildIfDirty();
  return std::any_of(m_entries.cbegin(), m_entries.cend(),
                     [](const SheetEntryPtr &e) { return e->counted && !e->added; });
}

QList<SheetEntryPtr> CalcSheet::totalEntries() {
  // Must come before the loop: it brings the added flags up to date. q points into t, so t has to
  // stay alive as long as q is used.
  auto t = peekTotal();
  auto q = t ? t->get<Quantity>() : nullptr;
  QList<SheetEntryPtr> out;
  for (const SheetEntryPtr &e : m_entries) {
    if (!e->counted || !e->added) continue;
    const bool isQuantity = e->value.is<Quantity>();
    if (!q) {
      if (!isQuantity) out.append(e);
    } else if (isQuantity || (q->unit.isCurrency() && !e->loose)) {
      out.append(e);
    }
  }
  return out;
}

QMap<int, CalcNote> CalcSheet::notes() {
  auto t = peekTotal();
  auto q = t ? t->get<Quantity>() : nullptr;
  // Starts from the lines' own notes; a note made for an entry below replaces the one on the same
  // line.
  QMap<int, CalcNote> out = m_notes;
  // A long note's left-out lines come in a few units: each note text is made once.
  const QString target = q ? unitText(q->unit) : QString();
  std::optional<CalcNote> noUnit;
  // The kept notes are searched one by one, so their number is limited. Units beyond the first 16
  // get their text built anew for each line.
  constexpr qsizetype kUnitNotesKept = 16;
  QList<std::pair<CompoundUnit, CalcNote>> apart;
  for (const SheetEntryPtr &e : m_entries) {
    auto eq = e->value.get<Quantity>();
    if (!e->counted) {
      if (e->note) out.insert(e->line, *e->note);
    } else if (!e->added) {
      const CompoundUnit unit = eq ? eq->unit : CompoundUnit();
      const auto made = std::find_if(apart.cbegin(), apart.cend(), [&unit](const auto &a) { return a.first == unit; });
      if (made != apart.cend()) {
        out.insert(e->line, made->second);
        continue;
      }
      const CalcNote note{kLeftOut + unitText(unit) + u" doesn't add to "_qs + target, true};
      if (apart.size() < kUnitNotesKept) apart.append({unit, note});
      out.insert(e->line, note);
    } else if (q && !eq && (!q->unit.isCurrency() || e->loose)) {
      if (!noUnit) noUnit = CalcNote{kLeftOut + u"it has no unit, so it doesn't add to "_qs + target, true};
      out.insert(e->line, *noUnit);
    }
  }
  return out;
}

}  // namespace tuvo
