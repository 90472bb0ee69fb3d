#pragma once

// A finished answer or translation in the voice AI panel's drawer, and the moment chips that
// play the recording from a time.
#include "ai/chats/chat.h"
#include "voice/view/voice_ai_panel_model.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;

namespace tuvo {

// A tinted tap target with a play icon and the time: plays the recording from there.
class MomentChip final : public QAbstractButton {
  Q_OBJECT
public:
  MomentChip(qint64 momentMs, std::function<void(qint64)> playFrom, QWidget *parent = nullptr);
  [[nodiscard]] qint64 moment() const { return m_moment; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  qint64 m_moment;
};

// A translated transcript: each line that begins with a time stamp gets a moment chip.
class TimestampedLinesView final : public QWidget {
  Q_OBJECT
public:
  TimestampedLinesView(const QString &text, std::function<void(qint64)> playFrom, QWidget *parent = nullptr);
  [[nodiscard]] QList<MomentChip *> chips() const;
};

// One finished answer of a recording's chat, or the whole translation: the body, "Insert
// into note", copy, and the meta line with the model chip and the reading note.
class VoiceAnswerBlock final : public QWidget {
  Q_OBJECT
public:
  VoiceAnswerBlock(VoiceAiPanelModel &model, const Chat &chat, const ChatMessage &answer, QWidget *parent = nullptr);
  [[nodiscard]] const QString &text() const { return m_text; }

private:
  QString m_text;
};

// The progress of a running translation: what came back so far above "Translating…".
[[nodiscard]] QWidget *translationProgressView(VoiceAiPanelModel &model, const Chat &chat, QWidget *parent);

}  // namespace tuvo
