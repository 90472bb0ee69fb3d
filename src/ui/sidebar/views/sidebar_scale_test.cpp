// The notes list kept across seeded runs of changes (edits, new and deleted notes, moves,
// pins, the active note, the text scale) against a list built fresh from the same config.
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar.h"

#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr qint64 kNow = 1'800'000'000'000;

Note makeNote(int id, int version, qint64 minutesAgo) {
  NoteData d;
  d.id = u"n"_s + QString::number(id);
  d.body = u"Note "_s + QString::number(id) + u"\nversion "_s + QString::number(version);
  d.updatedAt = Instant::fromMillis(kNow - minutesAgo * 60'000);
  d.createdAt = d.updatedAt;
  return Note(std::move(d));
}

// What the list holds and how it is laid out, row by row.
QStringList describedRows(Sidebar &sidebar) {
  QCoreApplication::processEvents();  // the delayed layout, as a frame would run it
  const SidebarNoteRowModel &rows = *sidebar.rows();
  QStringList out;
  for (int row = 0; row < rows.rowCount(); ++row) {
    const SidebarItem &item = rows.items()[row];
    QString line = QString::number(int(item.kind)) + u'|' + item.viewKey() + u'|' + item.label + u'|' +
                   QString::number(sidebar.list()->visualRect(rows.index(row)).height());
    for (const QString &id : item.noteIds) {
      const std::optional<Note> note = rows.noteById(id);
      line += u'|' + id + u':' + (note ? (*note)->body : u"missing"_s) + u'@' + QString::number(rows.rowOf(id));
    }
    out << line;
  }
  return out;
}

class SidebarScaleTest : public ::testing::Test {
protected:
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }

  std::unique_ptr<Sidebar> shown(const SidebarConfig &config) {
    auto sidebar = std::make_unique<Sidebar>(config);
    sidebar->resize(344, 700);
    sidebar->show();
    QCoreApplication::processEvents();
    return sidebar;
  }
};

TEST_F(SidebarScaleTest, KeptListEqualsAFreshBuildAfterRandomChanges) {
  std::mt19937 random(20261228);
  const auto pick = [&](int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
  SidebarConfig config;
  int next = 0;
  for (; next < 300; ++next) config.notes.append(makeNote(next, 0, next * 37));
  config.rows.now = Instant::fromMillis(kNow);
  config.rows.activeNoteId = u"n0"_s;
  config.openNote = [](const QString &) {};
  std::unique_ptr<Sidebar> kept = shown(config);

  for (int step = 0; step < 150; ++step) {
    const int what = pick(8);
    QList<Note> &notes = config.notes;
    const int at = pick(int(notes.size()));
    switch (what) {
      case 0: case 1: case 2: {  // typing in a note: the same place, a new record
        const Note old = notes[at];
        NoteData d = *old.operator->();
        d.body += u"x"_s;
        notes[at] = Note(std::move(d));
        break;
      }
      case 3: {  // the edited note goes to the top, as the workspace orders by updates
        const Note old = notes.takeAt(at);
        NoteData d = *old.operator->();
        d.body += u"y"_s;
        d.updatedAt = Instant::fromMillis(kNow + step * 1000);
        notes.prepend(Note(std::move(d)));
        break;
      }
      case 4: notes.insert(at, makeNote(next++, 0, pick(90'000))); break;
      case 5: if (notes.size() > 2) notes.removeAt(at); break;
      case 6: {
        const QString id = notes[at]->id;
        if (!config.rows.pinnedIds.remove(id)) config.rows.pinnedIds.insert(id);
        break;
      }
      default:
        if (pick(2)) config.rows.activeNoteId = notes[at]->id;
        else config.textScale = pick(2) ? 1.0 : 1.25;
        break;
    }
    kept->setConfig(config);
    QCoreApplication::processEvents();
    std::unique_ptr<Sidebar> fresh = shown(config);
    ASSERT_EQ(describedRows(*kept), describedRows(*fresh)) << "step " << step << " change " << what;
  }
}

// Typing in a note repaints the rows in view; it does not lay out every row of the list again.
TEST_F(SidebarScaleTest, AnEditedNoteRepaintsWithoutALayoutOfEveryRow) {
  SidebarConfig config;
  for (int i = 0; i < 2000; ++i) config.notes.append(makeNote(i, 0, i * 5));
  config.rows.now = Instant::fromMillis(kNow);
  config.openNote = [](const QString &) {};
  std::unique_ptr<Sidebar> sidebar = shown(config);
  QSignalSpy changed(sidebar->rows(), &QAbstractItemModel::dataChanged);
  QSignalSpy reset(sidebar->rows(), &QAbstractItemModel::modelReset);
  QSignalSpy repainted(sidebar->rows(), &SidebarNoteRowModel::repaintRows);
  config.notes[1] = makeNote(1, 1, 5);
  sidebar->setConfig(config);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(repainted.count(), 1);
  EXPECT_TRUE(sidebar->rows()->noteById(u"n1"_s).has_value());
  EXPECT_EQ((*sidebar->rows()->noteById(u"n1"_s))->body, u"Note 1\nversion 1"_s);
}

}  // namespace
}  // namespace tuvo
