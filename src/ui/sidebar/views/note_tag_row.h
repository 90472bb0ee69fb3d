#pragma once

#include "ui/sidebar/tag_picker_controller.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tuvo {

class NoteTagChips;
class PopoverRoute;
class TagPickerList;

// The "Tag" button after a note's chips: opens the tag picker for its note just below itself,
// and closes it when pressed again.
class AddTagButton final : public QAbstractButton {
  Q_OBJECT

public:
  static constexpr int kHeight = 22;

  AddTagButton(TagPickerScope scope, QString noteId, QWidget *parent = nullptr);
  ~AddTagButton() override;

  [[nodiscard]] bool isOpen() const { return !m_route.isNull(); }
  // The open picker; none while closed.
  [[nodiscard]] TagPickerList *picker() const;
  [[nodiscard]] QWidget *overlayPanel() const;
  [[nodiscard]] bool hovered() const { return m_hovered; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  void toggleOverlay();

  TagPickerScope m_scope;
  QString m_noteId;
  QPointer<PopoverRoute> m_route;
  bool m_hovered = false;
};

// A note's tag row in the editor: its chips, then the "Tag" button.
class NoteTagRow final : public QWidget {
  Q_OBJECT

public:
  NoteTagRow(TagPickerScope scope, const QString &noteId, std::function<void(const QString &tagId)> showNotesWithTag,
             QWidget *parent = nullptr);

  [[nodiscard]] NoteTagChips *chips() const { return m_chips; }
  [[nodiscard]] AddTagButton *addButton() const { return m_add; }

private:
  NoteTagChips *m_chips;
  AddTagButton *m_add;
};

}  // namespace tuvo
