/*
 * Draws the noise removal control of one recording and starts the removal behind it. The service
 * holds the state: its change signal leads to refresh, which reads the status and passes it on to
 * the toggle, the divider, the stop button and the tooltip. A click goes the other way, either
 * back to the original or into removeNoiseFor. That coroutine holds the service and the window but
 * not the row, so it can still report its outcome once the row is gone.
 */
#include "voice/view/views/noise_removal_row.h"

#include "kit/icon_set.h"
#include "kit/toast_center.h"
#include "kit/views/progress_ring.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/small_icon_button.h"
#include "kit/views/toast_view.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/noise/noise_removal_service.h"
#include "voice/view/voice_page_model.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tuvo {
namespace {

QString noiseRowLabel(NoiseStage stage) {
  switch (stage) {
    case NoiseStage::downloading: return QStringLiteral("Downloading");
    case NoiseStage::removing: return QStringLiteral("Removing noise");
    case NoiseStage::off:
    case NoiseStage::on: break;
  }
  return QStringLiteral("Remove noise");
}

bool noiseRunning(NoiseStage stage) { return stage == NoiseStage::downloading || stage == NoiseStage::removing; }

// Both sizeHint and paintEvent take the font from here; if they differed, the label would be
// measured at one size and drawn at another.
QFont noiseRowFont(const QWidget *w) {
  QFont f = w->font();
  f.setPixelSize(12);
  f.setWeight(QFont::Normal);
  return f;
}

}  // namespace

NoiseToggle::NoiseToggle(QWidget *parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("voice-remove-noise"));
  setCursor(Qt::PointingHandCursor);
  setScaledFixedHeight(*this, 24);
}

QSize NoiseToggle::sizeHint() const {
  // Left padding 8, icon 14, gap 6, the label, right padding 8. paintEvent uses the same numbers
  // and starts the text at 28, so change both together.
  const QFontMetrics fm(noiseRowFont(this));
  return {8 + 14 + 6 + fm.horizontalAdvance(noiseRowLabel(m_status.stage)) + 8, 24};
}

double NoiseToggle::ringValue() const { return noiseRingValue(m_status.progress); }

void NoiseToggle::setStatus(NoiseStatus status, bool hasStop) {
  m_status = status;
  m_hasStop = hasStop;
  const bool running = noiseRunning(status.stage);
  // This must come before setChecked, which has no effect on a button that isn't checkable. While
  // a run is in progress the button is neither checkable nor enabled, so only the stop button
  // takes clicks.
  setCheckable(!running);
  setChecked(status.stage == NoiseStage::on);
  setEnabled(!running);
  const QString label = noiseRowLabel(status.stage);
  setText(label);
  setAccessibleName(running ? noiseProgressAnnouncement(label, status.progress) : label);
  // The label's width changes with the stage, so the layout has to ask for the size hint again.
  updateGeometry();
  update();
}

void NoiseToggle::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = m_status.stage == NoiseStage::on;
  const QColor ink = on ? theme.accent.toQColor() : theme.textSecondary.toQColor();
  // The whole row's box when it stands alone; the row draws it around the stop button otherwise.
  if (!m_hasStop) {
    p.setBrush(on ? theme.accent.withAlpha(0.12).toQColor() : theme.subtleFill().toQColor());
    p.setPen(on ? Qt::NoPen : QPen(theme.border.toQColor(), 1));
    // The half pixel inset puts the one pixel border in the middle of the edge pixels, which keeps
    // it sharp and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
  }
  const QRectF lead(8, (height() - 14) / 2.0, 14, 14);
  if (noiseRunning(m_status.stage)) {
    ProgressRing::paint(p, lead, ringValue(), theme.border.toQColor(), theme.accent.toQColor());
  } else {
    paintGlyph(p, iconWaveform(), lead, ink);
  }
  p.setFont(noiseRowFont(this));
  p.setPen(ink);
  p.drawText(QRectF(lead.right() + 6, 0, width() - lead.right() - 6, height()), Qt::AlignVCenter | Qt::AlignLeft,
             text());
}

NoiseRemovalRow::NoiseRemovalRow(QString hash, NoiseRemovalService &service, QWidget *parent)
    : QWidget(parent), m_hash(std::move(hash)), m_service(&service) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_toggle = new NoiseToggle(this);
  m_divider = new QWidget(this);
  setScaledFixedSize(*m_divider, 1, 14);
  // A plain widget paints no background of its own; with this it fills itself with the palette's
  // Window colour, which refresh sets to the border colour.
  m_divider->setAutoFillBackground(true);
  m_stop = new CompactIconButton(iconClose(), QStringLiteral("Stop"), [this] {
    if (NoiseRemovalService *s = m_service.data()) s->stop(m_hash);
  }, 12, this);
  m_stop->setObjectName(QStringLiteral("voice-remove-noise-stop"));
  setScaledFixedSize(*m_stop, 24, 24);
  m_stop->setAccessibleName(QStringLiteral("Stop"));
  layout->addWidget(m_toggle);
  layout->addWidget(m_divider, 0, Qt::AlignVCenter);
  layout->addWidget(m_stop);
  connect(m_toggle, &QAbstractButton::clicked, this, [this] {
    NoiseRemovalService *s = m_service.data();
    if (!s) return;
    // The stage comes from the service and not from the button's checked state, which the click
    // has already flipped. During a run neither branch applies.
    const NoiseStage stage = s->status(m_hash).stage;
    if (stage == NoiseStage::on) {
      s->playOriginal(m_hash);
    } else if (stage == NoiseStage::off) {
      removeNoiseFor(m_service, m_hash, QPointer<QWidget>(window()));
    }
    // Puts the checked state back to what the service reports, for instance when the click has not
    // yet led to a clean copy being played.
    refresh();
  });
  connect(&service, &Observable::changed, this, &NoiseRemovalRow::refresh);
  refresh();
}

void NoiseRemovalRow::refresh() {
  NoiseRemovalService *s = m_service.data();
  // Once the service is gone the row keeps showing its last state.
  if (!s) return;
  const NoiseStatus status = s->status(m_hash);
  const bool running = noiseRunning(status.stage);
  m_toggle->setStatus(status, running);
  m_divider->setVisible(running);
  m_stop->setVisible(running);
  QPalette pal = m_divider->palette();
  pal.setColor(QPalette::Window, currentUiTheme(this).border.toQColor());
  m_divider->setPalette(pal);
  // The longer explanation is for a recording with no known clean copy; after that the short label
  // is enough.
  if (status.stage == NoiseStage::off) {
    m_toggle->setToolTip(s->hasNoKnownCleanCopy(m_hash) ? QStringLiteral("Clears background noise. Your original is kept.")
                                                        : QStringLiteral("Remove noise"));
  } else if (status.stage == NoiseStage::on) {
    m_toggle->setToolTip(QStringLiteral("Play the original"));
  } else {
    m_toggle->setToolTip({});
  }
  update();
}

void NoiseRemovalRow::paintEvent(QPaintEvent *) {
  // refresh derives the stop button's visibility and the toggle's hasStop from the same flag, so
  // the box is not drawn twice.
  if (!m_stop->isVisible()) return;
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(theme.subtleFill().toQColor());
  p.setPen(QPen(theme.border.toQColor(), 1));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}

// The parameters are taken by value because the coroutine's frame must own them across the wait;
// references could dangle by the time it resumes. Both pointers can turn null meanwhile, so each
// is read again afterwards.
QCoro::Task<void> removeNoiseFor(QPointer<NoiseRemovalService> service, QString hash, QPointer<QWidget> window) {
  NoiseRemovalService *s = service.data();
  if (!s) co_return;
  // Has to be read before the run, since a successful run leaves a copy behind and the first use
  // could no longer be told from later ones.
  const bool noneKnown = s->hasNoKnownCleanCopy(hash);
  auto cleaning = s->clean(hash);
  const std::optional<NoiseProblem> problem = co_await std::move(cleaning);
  QWidget *w = window.data();
  if (!w) co_return;
  ToastCenter *center = toastCenterFor(w);
  if (!center) co_return;
  if (problem) {
    const NoiseProblemToast toast = noiseProblemToast(*problem);
    ToastConfig config;
    config.message = toast.text;
    config.error = true;
    if (toast.canRetry) {
      config.actionLabel = QStringLiteral("Try again");
      // The retry is a fresh run with its own look at the known copies, and it does nothing if the
      // service has gone by then.
      config.action = [service, hash, window] { removeNoiseFor(service, hash, window); };
    }
    showToastOn(center, config);
    co_return;
  }
  s = service.data();
  // Having no problem is not enough: a stopped run is off again and stays silent. Turning on a
  // copy that was already known is silent as well.
  if (s && noneKnown && s->status(hash).stage == NoiseStage::on) {
    showToastOn(center, {.message = QStringLiteral("Noise removed. Your original is kept.")});
  }
}

}  // namespace tuvo
