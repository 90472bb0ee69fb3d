#pragma once

#include "editor/markdown/lines/task_lines.h"
#include "model/note.h"
#include "tasks/task_entry.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace tuvo {

// One task as the screens show it: its entry, the note line that holds it and its steps.
struct TaskItem {
  TaskEntry entry;
  Note note;
  QString text;  // the line's words, trimmed
  ChecklistLine line;
  std::optional<TaskLineDetails> details;
  bool doNowOverruled = false;
  int doneSteps = 0;
  int steps = 1;

  [[nodiscard]] const QString &id() const { return entry.id; }
  [[nodiscard]] bool isDoNow() const { return entry.doNow.v && !doNowOverruled; }
  [[nodiscard]] bool isPicked() const { return entry.dot.v; }
  // The done time in local time, none while open.
  [[nodiscard]] std::optional<QDateTime> doneDay() const;
};

// The items of a task list, a value. They are kept in blocks that copies share, so a list
// built from the last one after a change copies only the blocks it touches, however many
// screens still hold the last one.
class TaskItems {
public:
  static constexpr qsizetype kBlockSize = 128;

  class const_iterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TaskItem;
    using difference_type = qsizetype;
    using pointer = const TaskItem *;
    using reference = const TaskItem &;

    const_iterator() = default;
    const_iterator(const TaskItems *items, qsizetype index) : m_items(items), m_index(index) {}

    reference operator*() const;
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }
    const_iterator &operator++() { return ++m_index, *this; }
    const_iterator operator++(int) { return {m_items, m_index++}; }
    const_iterator &operator--() { return --m_index, *this; }
    const_iterator operator--(int) { return {m_items, m_index--}; }
    const_iterator &operator+=(difference_type n) { return m_index += n, *this; }
    const_iterator &operator-=(difference_type n) { return m_index -= n, *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator &a, const const_iterator &b) { return a.m_index - b.m_index; }
    friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_index == b.m_index; }
    friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.m_index <=> b.m_index; }

  private:
    const TaskItems *m_items = nullptr;
    qsizetype m_index = 0;
    mutable qsizetype m_block = -1;  // where the last item read was, so a walk finds the next at once
  };
  using iterator = const_iterator;
  using value_type = TaskItem;
  using size_type = qsizetype;

  TaskItems() = default;
  TaskItems(std::initializer_list<TaskItem> items);
  explicit TaskItems(qsizetype blockSize) : m_blockSize(std::max<qsizetype>(1, blockSize)) {}
  // Lists of other code read the items as a plain list; that copies every item.
  operator QList<TaskItem>() const { return toList(); }  // NOLINT(google-explicit-constructor)
  [[nodiscard]] QList<TaskItem> toList() const;

  [[nodiscard]] qsizetype size() const { return m_d ? m_d->starts.back() : 0; }
  [[nodiscard]] qsizetype count() const { return size(); }
  [[nodiscard]] bool isEmpty() const { return size() == 0; }
  [[nodiscard]] bool empty() const { return isEmpty(); }
  [[nodiscard]] const TaskItem &operator[](qsizetype i) const { return at(i); }
  [[nodiscard]] const TaskItem &at(qsizetype i) const;
  [[nodiscard]] const TaskItem &first() const { return at(0); }
  [[nodiscard]] const TaskItem &last() const { return at(size() - 1); }
  [[nodiscard]] const TaskItem &constFirst() const { return first(); }
  [[nodiscard]] const TaskItem &constLast() const { return last(); }
  [[nodiscard]] const_iterator begin() const { return {this, 0}; }
  [[nodiscard]] const_iterator end() const { return {this, size()}; }
  [[nodiscard]] const_iterator cbegin() const { return begin(); }
  [[nodiscard]] const_iterator cend() const { return end(); }

  void append(TaskItem item);
  void reserve(qsizetype) {}
  void insert(qsizetype i, TaskItem item);
  void removeAt(qsizetype i);
  // The item at i, to change in place; its block is copied first when another list shares it.
  [[nodiscard]] TaskItem &changeAt(qsizetype i);
  qsizetype removeIf(const std::function<bool(const TaskItem &)> &test);

  // Whether the two share the block that holds item i of this list (for tests).
  [[nodiscard]] bool sharesBlockAt(qsizetype i, const TaskItems &other) const;
  // Every block holds between one and twice the block size of items and the block starts add
  // up; false when not.
  [[nodiscard]] bool checkInvariants() const;

private:
  using Block = std::vector<TaskItem>;
  struct Data {
    std::vector<std::shared_ptr<Block>> blocks;
    std::vector<qsizetype> starts{0};  // starts[b]: the index of block b's first item; last: the size
  };

  [[nodiscard]] qsizetype blockOf(qsizetype i, qsizetype hint) const;
  Data &own();
  Block &ownBlock(qsizetype b);
  void restartFrom(qsizetype b);

  std::shared_ptr<Data> m_d;
  qsizetype m_blockSize = kBlockSize;

  friend class const_iterator;
};

}  // namespace tuvo
