#pragma once

#include "voice/voice_note_texts.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace tuvo {

class GlyphIcon;
class VoiceNoteTile;
struct VoiceNoteTileStyle;

// The round play button; its glyph and label follow the player.
class VoicePlayButton final : public QAbstractButton {
  Q_OBJECT

public:
  VoicePlayButton(const VoiceNoteTileStyle &style, QWidget *parent = nullptr);
  void setData(const VoiceNoteTileData &data);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  const VoiceNoteTileStyle &m_style;
  VoiceNoteTileData m_data;
};

// The recording's peaks as bars; the part already played in the accent colour. A tap seeks.
class VoiceWaveform final : public QWidget {
  Q_OBJECT

public:
  VoiceWaveform(const VoiceNoteTileStyle &style, std::function<void(double)> onSeek, QWidget *parent = nullptr);
  void setData(const VoiceNoteTileData &data);
  // The peaks folded into `bars` bars, each the loudest peak of its stretch.
  [[nodiscard]] static QList<double> bars(const QList<double> &peaks, int bars);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  const VoiceNoteTileStyle &m_style;
  std::function<void(double)> m_onSeek;
  QList<double> m_bars;
  std::optional<double> m_position;
};

// The tile's content, keyed "voice-chip-card": player part, title, meta line and the remove
// button. Its fill and outline follow the tile's hover and press state.
class VoiceNoteCard final : public QWidget {
  Q_OBJECT

public:
  explicit VoiceNoteCard(const VoiceNoteTile &tile, QWidget *parent = nullptr);
  void setData(const VoiceNoteTileData &data);
  // The tile's style changed scale: its controls take their new sizes.
  void restyle();

  [[nodiscard]] VoicePlayButton *playButton() const { return m_play; }
  [[nodiscard]] VoiceWaveform *waveform() const { return m_waveform; }
  [[nodiscard]] QAbstractButton *removeButton() const { return m_remove; }
  [[nodiscard]] GlyphIcon *noiseSign() const { return m_noise; }
  [[nodiscard]] QString metaLine() const;
  [[nodiscard]] QColor fillColour() const;
  [[nodiscard]] QColor outlineColour() const;
  // The waveform gives way first when the line is narrow.
  [[nodiscard]] int waveformWidth(int lineWidth) const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool event(QEvent *event) override;

private:
  [[nodiscard]] QRect columnRect() const;
  [[nodiscard]] bool noiseOn() const;
  void layoutChildren();

  const VoiceNoteTile &m_tile;
  VoiceNoteTileData m_data;
  VoicePlayButton *m_play;
  VoiceWaveform *m_waveform;
  GlyphIcon *m_noise;
  QAbstractButton *m_remove = nullptr;
};

}  // namespace tuvo
