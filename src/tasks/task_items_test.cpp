#include "tasks/task_items.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TaskItem itemNamed(const QString &text) {
  NoteData data;
  data.id = u"n"_s;
  TaskItem item{TaskEntry{}, Note(std::move(data)), text, {}, std::nullopt};
  item.entry.id = text;
  return item;
}

QStringList textsOf(const TaskItems &items) {
  QStringList out;
  for (const TaskItem &item : items) out << item.text;
  return out;
}

// Seeded random edits at block sizes from one item up, against a plain list of the same
// edits; a copy taken before each edit keeps its items.
TEST(TaskItemsTest, EditsMatchAPlainListAtEveryBlockSize) {
  for (const qsizetype blockSize : {1, 2, 3, 4, 128}) {
    QRandomGenerator random(7);
    TaskItems items(blockSize);
    QStringList model;
    for (int step = 0; step < 400; ++step) {
      const TaskItems before = items;
      const QStringList beforeModel = model;
      const QString text = QString::number(step);
      const quint32 kind = random.bounded(10);
      if (kind < 4 || model.isEmpty()) {
        const qsizetype at = random.bounded(int(model.size()) + 1);
        items.insert(at, itemNamed(text));
        model.insert(at, text);
      } else if (kind < 6) {
        items.append(itemNamed(text));
        model.append(text);
      } else if (kind < 8) {
        const qsizetype at = random.bounded(int(model.size()));
        items.removeAt(at);
        model.removeAt(at);
      } else if (kind < 9) {
        const qsizetype at = random.bounded(int(model.size()));
        items.changeAt(at).text = text;
        model[at] = text;
      } else {
        const QChar digit = QChar(u'0' + random.bounded(10));
        const auto test = [&](const QString &t) { return t.endsWith(digit); };
        EXPECT_EQ(items.removeIf([&](const TaskItem &item) { return test(item.text); }), model.removeIf(test));
      }
      ASSERT_TRUE(items.checkInvariants()) << blockSize << " step " << step;
      ASSERT_EQ(textsOf(items), model) << blockSize << " step " << step;
      ASSERT_EQ(textsOf(before), beforeModel) << blockSize << " step " << step;
    }
    // Random access agrees with the walk, also backwards and for a search.
    for (qsizetype i = 0; i < model.size(); ++i) EXPECT_EQ(items[i].text, model[i]);
    if (!model.isEmpty()) {
      EXPECT_EQ((items.end() - 1)->text, model.last());
    }
    EXPECT_EQ(QList<TaskItem>(items).size(), model.size());
  }
}

// Changing one item copies only its block; a copy of the list shares every other block.
TEST(TaskItemsTest, OneChangeCopiesOneBlock) {
  TaskItems items(4);
  for (int i = 0; i < 12; ++i) items.append(itemNamed(QString::number(i)));
  const TaskItems shown = items;
  items.changeAt(5).doNowOverruled = true;
  EXPECT_FALSE(shown[5].doNowOverruled);
  EXPECT_TRUE(items[5].doNowOverruled);
  EXPECT_FALSE(items.sharesBlockAt(5, shown));
  EXPECT_TRUE(items.sharesBlockAt(0, shown));
  EXPECT_TRUE(items.sharesBlockAt(11, shown));
}

}  // namespace
}  // namespace tuvo
