#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace tuvo {

class CompactIconButton;

// Find in the transcript: the field, the match counter, previous, next and close.
class TranscriptSearchBar final : public QWidget {
  Q_OBJECT
public:
  struct Actions {
    std::function<void(const QString &)> queryChanged;
    std::function<void(int)> step;
    std::function<void()> close;
  };
  TranscriptSearchBar(Actions actions, QWidget *parent = nullptr);
  // The page's search state; the field keeps its text unless it differs.
  void setState(const QString &text, int matches, int current, bool hasQuery);

  [[nodiscard]] QLineEdit *field() const { return m_field; }
  [[nodiscard]] QLabel *counter() const { return m_counter; }
  [[nodiscard]] CompactIconButton *previousButton() const { return m_previous; }
  [[nodiscard]] CompactIconButton *nextButton() const { return m_next; }

protected:
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  Actions m_actions;
  QLineEdit *m_field;
  QLabel *m_counter;
  CompactIconButton *m_previous;
  CompactIconButton *m_next;
  CompactIconButton *m_close;
};

}  // namespace tuvo
