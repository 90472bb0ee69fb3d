#pragma once

#include "core/tag_colour.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

// One row of the tag picker inside the palette: a tag, or the row that creates one.
struct TagPickerRow {
  QString tagId;  // empty for the create row
  QString label;
  std::optional<TagColour> colour;
  std::optional<QString> hint;  // the tag's note count
  bool ticked = false;          // the tag is set on the note
  [[nodiscard]] bool isCreate() const { return tagId.isEmpty(); }
  // "tag-row-" + id, or "tag-create".
  [[nodiscard]] QString key() const;
};

// The palette's look of the tag picker's rows; the picker owns rows and highlight.
class TagPickerRows final : public QWidget {
  Q_OBJECT

public:
  TagPickerRows(std::function<void(int)> onHighlight, std::function<void(int)> onActivate, QWidget *parent = nullptr);

  void setRows(const QList<TagPickerRow> &rows, int highlighted);
  [[nodiscard]] int highlighted() const { return m_highlighted; }
  [[nodiscard]] QRect rowRect(int index) const;
  [[nodiscard]] int indexOfKey(const QString &key) const;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  [[nodiscard]] int rowAt(QPoint pos) const;

  QList<TagPickerRow> m_rows;
  int m_highlighted = 0;
  std::function<void(int)> m_onHighlight;
  std::function<void(int)> m_onActivate;
};

}  // namespace tuvo
