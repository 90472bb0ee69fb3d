#pragma once

#include "model/records/tag.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace tuvo {

class TagStore;

// Drags between chips carry the tag id under this type.
inline constexpr const char *kTagIdMime = "application/x-tuvo-tag-id";

// One tag as a pill: colour dot and name; a remove cross while hovered. It can be dragged onto
// another chip, and takes other tags dropped on it.
class TagChip final : public QWidget {
  Q_OBJECT

public:
  struct Actions {
    std::function<void()> onTap;
    std::function<void()> onRemove;
    std::function<void(const QString &tagId)> onDropTag;
  };
  TagChip(Tag tag, Actions actions, QWidget *parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool nameCut() const { return m_nameCut; }
  [[nodiscard]] bool hovered() const { return m_hovered; }
  [[nodiscard]] QRect removeRect() const;
  [[nodiscard]] const Tag &tag() const { return m_tag; }
  // Renders the pill without the remove cross (the drag image).
  [[nodiscard]] QPixmap pillPixmap() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  void paintPill(QPainter &painter, bool withRemove) const;
  [[nodiscard]] QFont nameFont() const;

  Tag m_tag;
  Actions m_actions;
  bool m_hovered = false;
  bool m_nameCut = false;
  bool m_dragging = false;
  QPoint m_pressAt;
  bool m_pressed = false;
};

// A note's tags as chips in the note's order; nothing at all when the note has none.
class NoteTagChips final : public QWidget {
  Q_OBJECT

public:
  NoteTagChips(TagStore *store, QString noteId, std::function<void(const QString &tagId)> showNotesWithTag,
               QWidget *parent = nullptr);
  void rebuild();
  [[nodiscard]] QList<TagChip *> chips() const;

private:
  TagStore *m_store;
  QString m_noteId;
  std::function<void(const QString &)> m_showNotesWithTag;
  QHBoxLayout *m_row = nullptr;
};

}  // namespace tuvo
