#pragma once

#include "attachments/voice_records.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace tuvo {

// A speaker's dot and name; with a rename action it is a button.
class SpeakerChip final : public QAbstractButton {
  Q_OBJECT
public:
  SpeakerChip(const QString &name, const QColor &colour, bool boxed, std::function<void()> rename,
              QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] const QColor &colour() const { return m_colour; }
  [[nodiscard]] bool renames() const { return static_cast<bool>(m_rename); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor m_colour;
  bool m_boxed;
  std::function<void()> m_rename;
};

// The speakers of a transcript: their count, one chip each and, when names can change, a hint.
class SpeakerNamesRow final : public QWidget {
  Q_OBJECT
public:
  SpeakerNamesRow(const Transcript &transcript, std::function<void(qint64)> rename, QWidget *parent = nullptr);
  [[nodiscard]] QList<SpeakerChip *> chips() const { return m_chips; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QList<SpeakerChip *> m_chips;
};

[[nodiscard]] QColor speakerChipColour(const QWidget *context, qint64 speaker);

}  // namespace tuvo
