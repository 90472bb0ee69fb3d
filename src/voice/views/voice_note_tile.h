#pragma once

#include "attachments/views/attachment_chrome.h"
#include "voice/voice_note_texts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace tuvo {

class MenuView;
class VoiceNoteCard;

struct VoiceNoteTileStyle {
  int maxWidth = 460;
  int cardHeight = 60;
  int bottomGap = 8;
  int radius = 10;
  int playSize = 40;
  int playGlyph = 16;
  int paddingLeft = 10;
  int paddingRight = 14;
  int paddingRightWithRemove = 6;
  int columnGap = 12;
  int columnTop = 10;
  int titleHeight = 17;
  int titleSize = 13;
  int chevronSize = 13;
  int chevronGap = 3;
  int metaSize = 12;
  int metaLineHeight = 16;
  int waveformHeight = 31;
  int waveformTop = 5;
  int waveformBottom = 10;
  int waveformMaxWidth = 160;
  int waveformBars = 32;
  int waveformGap = 10;
  int noiseSign = 12;
  int noiseSignGap = 4;
  int removeSize = 28;
  int removeGlyph = 16;

  // Every length and text size at `scale`, rounded; the bar count stays.
  [[nodiscard]] VoiceNoteTileStyle scaledBy(double scale) const;
  friend bool operator==(const VoiceNoteTileStyle &, const VoiceNoteTileStyle &) = default;
};

// What the note editor hands a voice note's tile.
struct VoiceNoteTileConfig {
  VoiceNoteTileData data;
  std::function<void()> onOpen;
  std::function<void()> onRemove;  // none: the note cannot be changed
  std::optional<MediaMenuActions> actions;
  std::function<void()> onPlayPause;
  std::function<void(double fraction)> onSeek;
};

// The voice note block's tile: the card with its player part, status line and remove button,
// wrapped in its gestures. Its live part is the hover and press state below; a press that
// begins on the play button, the waveform or the remove button never shows the tile pressed.
class VoiceNoteTile final : public QWidget {
  Q_OBJECT

public:
  explicit VoiceNoteTile(VoiceNoteTileConfig config, QWidget *parent = nullptr,
                         VoiceNoteTileStyle style = {});
  ~VoiceNoteTile() override;

  // The recording, its chip state or the player changed.
  void setData(const VoiceNoteTileData &data);
  // The scale the note lays its tiles out at (its text's zoom); none: the window's zoom.
  void setScale(std::optional<double> scale);

  [[nodiscard]] const VoiceNoteTileConfig &config() const { return m_config; }
  // The style at the tile's current scale, and as it was given.
  [[nodiscard]] const VoiceNoteTileStyle &style() const { return m_style; }
  [[nodiscard]] const VoiceNoteTileStyle &baseStyle() const { return m_base; }
  [[nodiscard]] bool hovered() const { return m_hovered; }
  [[nodiscard]] bool pressed() const { return m_pressed; }
  [[nodiscard]] std::optional<int> controlPointer() const { return m_controlPointer; }
  [[nodiscard]] bool pressOnControl() const { return m_pressOnControl; }
  void setHovered(bool hovered);
  void setPressed(bool pressed);
  // Every pointer-down on the tile: `onControl` when it landed on an inner control.
  void notePointerDown(int pointer, bool onControl);
  [[nodiscard]] bool isControl(const QObject *object) const;

  [[nodiscard]] VoiceNoteCard *card() const { return m_card; }
  [[nodiscard]] MediaContextTarget *mediaTarget() const { return m_target; }
  [[nodiscard]] QAbstractButton *playButton() const;
  [[nodiscard]] QWidget *waveform() const;
  [[nodiscard]] QAbstractButton *removeButton() const;  // none without onRemove

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void applyScale();

  VoiceNoteTileConfig m_config;
  VoiceNoteTileStyle m_base;
  VoiceNoteTileStyle m_style;
  std::optional<double> m_scale;
  VoiceNoteCard *m_card = nullptr;
  MediaContextTarget *m_target = nullptr;
  bool m_hovered = false;
  bool m_pressed = false;
  std::optional<int> m_controlPointer;
  bool m_pressOnControl = false;
};

// The tile's gestures around its content: hover and press looks, a tap that opens the
// recording, the tile's own menu and the lifted media menu. Returns the wrapped content.
MediaContextTarget *wrapVoiceNoteTile(VoiceNoteTile &tile, QWidget *content);

// The tile's own menu: Open, Move up, Move down, Remove; a dismissed menu runs nothing.
QPointer<MenuView> showVoiceNoteMenu(const VoiceNoteTile &tile, QWidget *context, QPoint globalPosition);

}  // namespace tuvo
