#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;

namespace tuvo {

class AppIconButton;
class EditorTextField;
class FindInNoteState;
class UiTheme;

struct FindInNoteBarStyle {
  int height = 40;
  int fieldTextSize = 14;
  int countTextSize = 12;
  int countGap = 8;
  int buttonGap = 2;
  int dividerWidth = 1;
};

// The strip over a note while the person searches in it: the query field, the counter and
// the previous, next and close buttons, lined up with the note's text by `inset`. It edits
// the state's query and follows its changes; moving and closing are the editor's, asked
// for through the signals. Enter asks for the next match, Shift+Enter for the previous one,
// Escape closes.
class FindInNoteBar final : public QWidget {
  Q_OBJECT

public:
  explicit FindInNoteBar(FindInNoteState &state, QWidget *parent = nullptr, FindInNoteBarStyle style = {});
  ~FindInNoteBar() override;

  // The left padding of the note's text; the right indent is 5 less, never negative.
  void setInset(double inset);
  [[nodiscard]] double inset() const { return m_inset; }
  void setTheme(std::shared_ptr<const UiTheme> theme);

  // Selects the whole query, so typing replaces it, and focuses the field.
  void focusQuery();

  [[nodiscard]] QLineEdit &field() const { return *m_field; }
  [[nodiscard]] QLabel &counter() const { return *m_count; }
  [[nodiscard]] AppIconButton &previousButton() const { return *m_previous; }
  [[nodiscard]] AppIconButton &nextButton() const { return *m_next; }
  [[nodiscard]] AppIconButton &closeButton() const { return *m_close; }
  [[nodiscard]] QSize sizeHint() const override;

signals:
  void nextRequested();
  void previousRequested();
  void closeRequested();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void syncFromState();
  void applyTheme();
  [[nodiscard]] bool handleFieldKey(QEvent *event);

  QPointer<FindInNoteState> m_state;
  FindInNoteBarStyle m_baseStyle;
  FindInNoteBarStyle m_style;
  std::shared_ptr<const UiTheme> m_theme;
  double m_inset = 0;
  bool m_composing = false;
  QLineEdit *m_field = nullptr;
  QLabel *m_count = nullptr;
  AppIconButton *m_previous = nullptr;
  AppIconButton *m_next = nullptr;
  AppIconButton *m_close = nullptr;
};

// The right indent of the bar for a text inset.
[[nodiscard]] double findBarRightInset(double inset);

// Paints the state's matches in the field while the bar is open and has matches; clears
// them otherwise. Call on every configuration of the field.
void applyFindHighlights(EditorTextField &field, const FindInNoteState &state, const UiTheme &theme);

}  // namespace tuvo
