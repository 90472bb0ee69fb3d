#pragma once

#include "voice/noise/noise_types.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;

namespace tuvo {

class CompactIconButton;
class NoiseRemovalService;

// The row's toggle part: the noise icon or a progress ring, then its label.
class NoiseToggle final : public QAbstractButton {
  Q_OBJECT
public:
  explicit NoiseToggle(QWidget *parent = nullptr);
  void setStatus(NoiseStatus status, bool hasStop);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] double ringValue() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  NoiseStatus m_status;
  bool m_hasStop = false;
};

// Turns noise removal on and off for one recording and shows the removal's progress; the
// service does the work and holds the state.
class NoiseRemovalRow final : public QWidget {
  Q_OBJECT
public:
  NoiseRemovalRow(QString hash, NoiseRemovalService &service, QWidget *parent = nullptr);

  [[nodiscard]] NoiseToggle *toggle() const { return m_toggle; }
  [[nodiscard]] CompactIconButton *stopButton() const { return m_stop; }
  void refresh();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_hash;
  QPointer<NoiseRemovalService> m_service;
  NoiseToggle *m_toggle;
  QWidget *m_divider;
  CompactIconButton *m_stop;
};

// Makes the clean copy and reports the outcome on the window's toasts (the run outlives the row).
QCoro::Task<void> removeNoiseFor(QPointer<NoiseRemovalService> service, QString hash, QPointer<QWidget> window);

}  // namespace tuvo
