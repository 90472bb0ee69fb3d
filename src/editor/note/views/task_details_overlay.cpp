/*
 * Lays small widgets over a text field for tasks with details: fold chevrons, previews, a guide
 * bar and a hint. set only stores the inputs, and place does the work: it reads line positions
 * from the field, reuses widgets from two pools, creates those that are short and hides the rest.
 * A click on a chevron calls the toggle callback and changes nothing here, so the new fold state
 * shows after the next place. The widgets are children of the host, held in QPointers because the
 * host may destroy them first.
 */
#include "editor/note/views/task_details_overlay.h"

#include "editor/field/line_index.h"
#include "editor/note/checklist_taps.h"
#include "editor/field/views/editor_text_field.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tuvo {
namespace {

constexpr double kPreviewLead = 8;
constexpr double kPreviewTrail = 12;
constexpr double kGuideLead = 4;
constexpr double kGuideWidth = 2;
constexpr double kGuideMaxHeight = 4000;
constexpr double kHintGap = 12;
constexpr int kMarkGap = 8;
constexpr int kMarkSize = 14;

// The details' lengths and type follow the window's zoom, as the margin they sit beside does.
double detailLength(double px) { return interfaceScale().length(px); }

// Shared by the painting and by DetailsHint::fit, so that the measured width matches the drawn
// text; at least 1 because Qt rejects a pixel size of 0.
QFont detailsFont() {
  QFont font;
  font.setPixelSize(std::max(1, interfaceScale().lengthPx(13)));
  font.setWeight(QFont::Normal);
  return font;
}

// The one-time hint, in the muted detail type.
class DetailsHint final : public QWidget {
public:
  DetailsHint(QColor colour, QWidget *parent) : QWidget(parent), m_colour(std::move(colour)) {
    setObjectName(QStringLiteral("task-details-hint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(TaskDetailsOverlay::kHint);
    fit();
  }
  void fit() { resize(QFontMetrics(detailsFont()).horizontalAdvance(TaskDetailsOverlay::kHint) + 2, int(detailLength(20))); }
  void setColour(QColor colour) {
    m_colour = std::move(colour);
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setFont(detailsFont());
    painter.setPen(m_colour);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, TaskDetailsOverlay::kHint);
  }

private:
  QColor m_colour;
};

// Top and bottom of a line, the bottom being the next line's top; nothing when the field can't
// give either one.
std::optional<std::pair<double, double>> lineBand(const EditorTextField &field, qsizetype line) {
  const std::optional<double> top = field.lineTop(line), next = field.lineTop(line + 1);
  if (!top || !next) return std::nullopt;
  return std::pair{*top, *next};
}

}  // namespace

TaskFoldChevron::TaskFoldChevron(bool folded, QColor colour, QWidget *parent)
    : QAbstractButton(parent), m_folded(folded), m_colour(std::move(colour)) {
  setObjectName(QStringLiteral("task-fold-chevron"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(interfaceScale().lengthPx(kSize), interfaceScale().lengthPx(kSize));
  setAccessibleName(folded ? QStringLiteral("Show details") : QStringLiteral("Hide details"));
}

void TaskFoldChevron::setFolded(bool folded) {
  if (folded == m_folded) return;
  m_folded = folded;
  setAccessibleName(folded ? QStringLiteral("Show details") : QStringLiteral("Hide details"));
  update();
}

void TaskFoldChevron::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The glyph keeps its 18 to 22 share of whatever size the zoom gave: a width of 44 gives a glyph
  // of 36 and an inset of 4.
  const double glyph = width() * double(kGlyphSize) / kSize;
  const double inset = (width() - glyph) / 2.0;
  paintGlyph(painter, m_folded ? iconChevronRight() : iconChevronDown(), QRectF(inset, inset, glyph, glyph), m_colour);
}

TaskDetailsPreview::TaskDetailsPreview(QString text, bool image, bool video, QColor colour, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_image(image), m_video(video), m_colour(std::move(colour)) {
  setObjectName(QStringLiteral("task-details-preview"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(m_text);
}

void TaskDetailsPreview::setContent(QString text, bool image, bool video) {
  m_text = std::move(text);
  m_image = image;
  m_video = video;
  setAccessibleName(m_text);
  update();
}

void TaskDetailsPreview::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(detailsFont());
  painter.setPen(m_colour);
  const bool mark = m_image || m_video;
  const QFontMetrics metrics(painter.font());
  const double markSize = detailLength(kMarkSize);
  const double markGap = detailLength(kMarkGap);
  // Room for the mark is taken off before the text is elided, so a long text can't push it out.
  // With unzoomed lengths and a width of 200 the text gets 200 - 22 = 178, and a text 100 wide
  // puts the mark at 108.
  const int room = std::max(0, width() - (mark ? int(std::ceil(markGap + markSize)) : 0));
  const QString shown = metrics.elidedText(m_text, Qt::ElideRight, room);
  const int textWidth = std::min(room, metrics.horizontalAdvance(shown));
  painter.drawText(QRectF(0, detailLength(1), room, detailLength(20)), Qt::AlignLeft | Qt::AlignVCenter, shown);
  if (mark) {
    const QRectF box(textWidth + markGap, (height() - markSize) / 2.0, markSize, markSize);
    paintGlyph(painter, m_video ? iconVideo() : iconImage(), box, m_colour);
  }
}

TaskDetailsOverlay::TaskDetailsOverlay(QWidget &host) : m_host(host) {}

TaskDetailsOverlay::~TaskDetailsOverlay() {
  // The overlay is no QObject, so it deletes the widgets itself; a pointer the host has already
  // cleared is null, and deleting null does nothing.
  for (const QPointer<TaskFoldChevron> &c : m_chevrons) delete c.data();
  for (const QPointer<TaskDetailsPreview> &p : m_previews) delete p.data();
  delete m_guide.data();
  delete m_hint.data();
}

void TaskDetailsOverlay::setTheme(const UiTheme &theme) {
  m_muted = theme.textMuted.toQColor();
  m_guideColour = theme.decorationLine.toQColor();
  // Chevrons, previews and the hint take their colour when they are built, so they are dropped
  // here and built again in the new colours by the next place; until then nothing is shown.
  for (const QPointer<TaskFoldChevron> &c : m_chevrons) delete c.data();
  for (const QPointer<TaskDetailsPreview> &p : m_previews) delete p.data();
  m_chevrons.clear();
  m_previews.clear();
  delete m_guide.data();
  delete m_hint.data();
}

void TaskDetailsOverlay::set(Inputs inputs) { m_inputs = std::move(inputs); }

QList<TaskFoldChevron *> TaskDetailsOverlay::chevrons() const {
  QList<TaskFoldChevron *> out;
  for (const QPointer<TaskFoldChevron> &c : m_chevrons)
    if (TaskFoldChevron *chevron = c.data(); chevron && chevron->isVisible()) out.append(chevron);
  return out;
}

QList<TaskDetailsPreview *> TaskDetailsOverlay::previews() const {
  QList<TaskDetailsPreview *> out;
  for (const QPointer<TaskDetailsPreview> &p : m_previews)
    if (TaskDetailsPreview *preview = p.data(); preview && preview->isVisible()) out.append(preview);
  return out;
}

void TaskDetailsOverlay::place(EditorTextField *field, QPointF origin, double right, const QRectF &clip) {
  qsizetype chevronCount = 0, previewCount = 0;
  bool guideShown = false, hintShown = false;
  const QRect clipRect = clip.toAlignedRect();
  // Hides a widget wholly outside the clip, else moves it, shows it and puts it above its
  // siblings. The rectangle is rounded outwards to whole pixels.
  const auto show = [&](QWidget *widget, const QRectF &rect) {
    const QRect r = rect.toAlignedRect();
    if (!clipRect.intersects(r)) {
      widget->hide();
      return;
    }
    widget->setGeometry(r);
    widget->show();
    widget->raise();
  };
  if (field) {
    field->layoutViewport();
    const LineIndex &lines = field->lineIndex();
    const auto [first, last] = field->visibleLines();
    for (const TaskLine &task : m_inputs.tasks) {
      if (!task.details) continue;
      const qsizetype taskLine = lines.lineOf(task.line.lineStart);
      const qsizetype detailsLine = lines.lineOf(task.details->start);
      // end is exclusive, so end - 1 is the last offset inside; max covers empty details: 10 to 25
      // looks up 24, 10 to 10 looks up 10.
      const qsizetype lastDetailsLine = lines.lineOf(std::max(task.details->start, task.details->end - 1));
      // Only tasks whose lines are laid out: the rest of a long note costs nothing.
      if (lastDetailsLine < first || taskLine > last) continue;
      const bool folded = m_inputs.isFolded && m_inputs.isFolded(task);
      // Centred on the task's words: a title line's band also holds the gap under it.
      std::optional<std::pair<double, double>> band = lineBand(*field, taskLine);
      if (const std::optional<QRectF> row = field->caretRectFor({task.line.textStart}); band && row && row->height() > 0)
        band = std::pair{row->top(), row->bottom()};
      if (band) {
        // The pool grows by one when a pass needs more widgets than any before it; slot n goes to
        // the nth task shown, not to a fixed task.
        if (chevronCount == m_chevrons.size()) {
          auto *chevron = new TaskFoldChevron(folded, m_muted, &m_host);
          m_chevrons.append(chevron);
        }
        TaskFoldChevron *chevron = m_chevrons[chevronCount++].data();
        if (!chevron) continue;
        chevron->setFolded(folded);
        // A reused chevron may have served another task, so its old handler goes first; otherwise
        // one click would toggle both. The new one copies the task, since set may replace the list
        // before the click.
        chevron->disconnect(chevron, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(chevron, &QAbstractButton::clicked, chevron, [this, task] {
          if (m_inputs.toggle) m_inputs.toggle(task);
        });
        const double h = band->second - band->first;
        const int size = interfaceScale().lengthPx(TaskFoldChevron::kSize);
        chevron->setFixedSize(size, size);
        show(chevron, QRectF(origin.x() - size, origin.y() + band->first + (h - detailLength(TaskFoldChevron::kGlyphSize)) / 2,
                             size, size));
      }
      const std::optional<std::pair<double, double>> detailsBand = lineBand(*field, detailsLine);
      if (!detailsBand) continue;
      if (folded) {
        if (previewCount == m_previews.size()) m_previews.append(new TaskDetailsPreview({}, false, false, m_muted, &m_host));
        TaskDetailsPreview *preview = m_previews[previewCount++].data();
        if (!preview) continue;
        preview->setContent(detailsPreviewText(task.details->previewText), task.details->hasPictures,
                            task.details->hasVideo);
        const double left = origin.x() + detailLength(kPreviewLead);
        // From 8 right of the text's edge to 12 short of the column's, never below zero: unzoomed,
        // with origin x 40 and right 640, it starts at 48 and is 580 wide.
        show(preview, QRectF(left, origin.y() + detailsBand->first, std::max(0.0, right - detailLength(kPreviewTrail) - left),
                             detailLength(TaskDetailsPreview::kHeight)));
        continue;
      }
      const qsizetype caret = m_inputs.caret;
      // caretInTaskDetails answers for any task in the list, so the line test below ties the caret
      // to this one; on the task line itself no guide is drawn.
      if (guideShown || caret < 0 || !caretInTaskDetails(m_inputs.tasks, m_inputs.text, caret)) continue;
      const qsizetype caretLine = lines.lineOf(caret);
      if (caretLine <= taskLine || caretLine > lastDetailsLine) continue;
      const std::optional<double> bottom = field->lineTop(lastDetailsLine + 1);
      if (!bottom) continue;
      const double firstHeight = detailsBand->second - detailsBand->first;
      // Runs from the first details line to the bottom of the last, at least one line high and cut
      // at 4000: details 5000 high get a bar of 4000.
      const double height = std::clamp(*bottom - detailsBand->first, firstHeight, kGuideMaxHeight);
      QWidget *guide = m_guide.data();
      if (!guide) {
        guide = new QWidget(&m_host);
        guide->setObjectName(QStringLiteral("task-details-guide"));
        guide->setAttribute(Qt::WA_TransparentForMouseEvents);
        guide->setAutoFillBackground(true);
        m_guide = guide;
      }
      QPalette palette = guide->palette();
      palette.setColor(QPalette::Window, m_guideColour);
      guide->setPalette(palette);
      show(guide, QRectF(origin.x() + detailLength(kGuideLead), origin.y() + detailsBand->first, detailLength(kGuideWidth), height));
      guideShown = true;
    }
    // The hint sits on an empty task line holding the caret.
    if (m_inputs.showHint && m_inputs.caret >= 0) {
      const qsizetype textStart = emptyTaskTextStart(m_inputs.text, m_inputs.caret);
      if (textStart >= 0) {
        if (const std::optional<QRectF> caretRect = field->caretRectFor({textStart})) {
          auto *hint = static_cast<DetailsHint *>(m_hint.data());
          if (!hint) {
            hint = new DetailsHint(m_muted, &m_host);
            m_hint = hint;
          }
          hint->fit();
          const QPointF at(field->x() + caretRect->left() + detailLength(kHintGap),
                           origin.y() + caretRect->center().y() - hint->height() / 2.0);
          show(hint, QRectF(at, QSizeF(hint->size())));
          hintShown = true;
        }
      }
    }
  }
  // Pool widgets this pass did not use still sit at their old places, so they are hidden; with no
  // field that is all of them.
  for (qsizetype i = chevronCount; i < m_chevrons.size(); ++i)
    if (TaskFoldChevron *chevron = m_chevrons[i].data()) chevron->hide();
  for (qsizetype i = previewCount; i < m_previews.size(); ++i)
    if (TaskDetailsPreview *preview = m_previews[i].data()) preview->hide();
  if (QWidget *guide = m_guide.data(); guide && !guideShown) guide->hide();
  if (QWidget *hint = m_hint.data(); hint && !hintShown) hint->hide();
}

// Finds the start of the offset's line and compares it with the tasks. With "ab", a line break and
// "cd", offset 4 searches back from 3, finds the break at 2 and gives 3; offset 2, on the break
// itself, gives 0. Offset 0 is handled apart because a search from -1 would start at the end of
// the text.
bool caretInTaskDetails(const QList<TaskLine> &tasks, QStringView text, qsizetype offset) {
  const qsizetype at = std::clamp<qsizetype>(offset, 0, text.size());
  const qsizetype lineStart = at == 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1;
  for (const TaskLine &task : tasks) {
    if (task.line.lineStart == lineStart) return true;
    // The end counts too, so a line that starts right at end still belongs to the details.
    if (task.details && lineStart >= task.details->start && lineStart <= task.details->end) return true;
  }
  return false;
}

}  // namespace tuvo
