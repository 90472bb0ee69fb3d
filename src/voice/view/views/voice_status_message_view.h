#pragma once

#include "voice/view/voice_page_model.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tuvo {

class SpinnerClock;

// A ring that keeps filling while work goes on; a still quarter ring when motion is reduced.
class SpinnerRing final : public QWidget {
  Q_OBJECT
public:
  explicit SpinnerRing(QWidget *parent = nullptr);
  [[nodiscard]] double value() const;
  [[nodiscard]] bool running() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  SpinnerClock *m_clock;
};

// Stands in for the summary or transcript while there is nothing to show.
class VoiceStatusMessageView final : public QWidget {
  Q_OBJECT
public:
  VoiceStatusMessageView(const VoiceStatusMessage &message, QWidget *parent = nullptr);
  [[nodiscard]] QLabel *textLabel() const { return m_text; }
  [[nodiscard]] QPushButton *actionButton() const { return m_button; }
  [[nodiscard]] SpinnerRing *spinner() const { return m_spinner; }

private:
  QLabel *m_text;
  QPushButton *m_button = nullptr;
  SpinnerRing *m_spinner = nullptr;
};

}  // namespace tuvo
