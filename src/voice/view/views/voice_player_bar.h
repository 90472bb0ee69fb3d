#pragma once

#include "attachments/attachment.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace tuvo {

class NoiseRemovalRow;
class SpinnerClock;
class NoiseRemovalService;
class VoicePlayer;
class WaveformScrubber;

// The round play button; icon and tooltip follow the player's state for the recording.
class PlayerBarButton final : public QAbstractButton {
  Q_OBJECT
public:
  enum class Look { play, pause, opening, notDownloaded, unreadable };
  explicit PlayerBarButton(QWidget *parent = nullptr);
  void setLook(Look look);
  [[nodiscard]] Look look() const { return m_look; }
  [[nodiscard]] QSize sizeHint() const override { return {36, 36}; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  Look m_look = Look::play;
  SpinnerClock *m_spin;
};

// Shows the player's speed and cycles it: 1×, 1.5×, 2×.
class PlaybackSpeedButton final : public QAbstractButton {
  Q_OBJECT
public:
  explicit PlaybackSpeedButton(QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
};

// Plays one recording through the application's one player: play button, scrubber, position
// text, noise removal row (with the noise service) and speed button.
class VoicePlayerBar final : public QWidget {
  Q_OBJECT
public:
  VoicePlayerBar(Attachment recording, VoicePlayer &player, NoiseRemovalService *noise, QWidget *parent = nullptr);

  void togglePlay();
  void playFrom(qint64 positionMs);
  void refresh();

  [[nodiscard]] PlayerBarButton *playButton() const { return m_play; }
  [[nodiscard]] WaveformScrubber *scrubber() const { return m_scrubber; }
  [[nodiscard]] QLabel *positionLabel() const { return m_position; }
  [[nodiscard]] NoiseRemovalRow *noiseRow() const { return m_noise; }
  [[nodiscard]] PlaybackSpeedButton *speedButton() const { return m_speed; }

private:
  struct Derived {
    bool isCurrent = false;
    bool isPlaying = false;
    bool isOpening = false;
    qint64 duration = 0;
    qint64 position = 0;
  };
  [[nodiscard]] Derived derive() const;
  void onTap(double fraction);
  void onDrag(double fraction);
  void onDragEnd();

  Attachment m_recording;
  QPointer<VoicePlayer> m_player;
  std::optional<double> m_dragFraction;
  PlayerBarButton *m_play;
  WaveformScrubber *m_scrubber;
  QLabel *m_position;
  NoiseRemovalRow *m_noise = nullptr;
  PlaybackSpeedButton *m_speed;
};

}  // namespace tuvo
