#pragma once

#include "ui/home/recording_bar_state.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVariantAnimation;

namespace tuvo {

class VoiceRecorder;

// The pulsing dot: 8 px, growing by up to 3 px with the level while live.
class RecordingDot final : public QWidget {
  Q_OBJECT
public:
  explicit RecordingDot(QWidget *parent = nullptr);
  void setLevel(double level, bool live);
  [[nodiscard]] double targetDiameter() const { return m_target; }
  [[nodiscard]] QSize sizeHint() const override { return {14, 14}; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QVariantAnimation *m_grow;
  double m_diameter = 8;
  double m_target = 8;
  bool m_live = false;
};

// The level meter: the 40 levels in a tinted box, with the status over it when it matters.
class RecordingWaveform final : public QWidget {
  Q_OBJECT
public:
  explicit RecordingWaveform(QWidget *parent = nullptr);
  void setInputs(const QList<double> &levels, bool live, bool saving, bool silent, const QString &status, bool compact);
  [[nodiscard]] const QList<double> &levels() const { return m_levels; }
  // The status is drawn over the levels (a compact bar that is not plainly live, or saving).
  [[nodiscard]] bool showsOverlay() const { return m_overlay; }
  [[nodiscard]] bool showsOverlayStatus() const { return m_overlay && m_compact; }
  [[nodiscard]] QSize sizeHint() const override { return {120, 24}; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QList<double> m_levels;
  bool m_live = false;
  bool m_saving = false;
  bool m_compact = false;
  bool m_overlay = false;
  QString m_status;
  double m_tint = 0;  // 0 neutral .. 1 accent
  QVariantAnimation *m_tintAnimation;
};

// The filled stop button: keeps the recording.
class StopRecordingButton final : public QAbstractButton {
  Q_OBJECT
public:
  explicit StopRecordingButton(std::function<void()> onStop, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {32, 32}; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  bool m_hovered = false;
};

struct RecordingActions {
  std::function<void()> pause;
  std::function<void()> resume;
  std::function<void()> discard;
  std::function<void()> stopAndKeep;
};

// Pause or resume, discard, and stop-and-keep.
class RecordingControls final : public QWidget {
  Q_OBJECT
public:
  RecordingControls(RecordingActions actions, QWidget *parent = nullptr);
  void setHeld(bool pausedOrInterrupted);
  [[nodiscard]] QString firstTooltip() const;

private:
  RecordingActions m_actions;
  QHBoxLayout *m_row;
  QWidget *m_toggle = nullptr;
  std::optional<bool> m_held;
};

// The bar along the foot of the workspace while a voice note records into a note.
class RecordingBar final : public QWidget {
  Q_OBJECT
public:
  RecordingBar(VoiceRecorder &recorder, RecordingActions actions, std::function<double()> textScale,
               QWidget *parent = nullptr);
  // The recorder's state: shown while there is one.
  void refresh();
  void setState(const std::optional<RecorderState> &state);
  [[nodiscard]] bool compact() const { return recordingBarCompact(width()); }
  [[nodiscard]] const RecordingLevels &levels() const { return m_levels; }
  [[nodiscard]] RecordingWaveform *waveform() const { return m_waveform; }
  [[nodiscard]] RecordingControls *controls() const { return m_controls; }
  [[nodiscard]] QLabel *statusLabel() const { return m_status; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void layoutRow();

  QPointer<VoiceRecorder> m_recorder;
  std::function<double()> m_textScale;
  std::optional<RecorderState> m_state;
  RecordingLevels m_levels;
  RecordingDot *m_dot;
  QLabel *m_status;
  RecordingWaveform *m_waveform;
  QLabel *m_elapsed;
  RecordingControls *m_controls;
};

}  // namespace tuvo
