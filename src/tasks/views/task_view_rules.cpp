/*
 * Decides what task rows, menus, tag squares and thumbnails show, as plain functions over their
 * inputs that draw nothing. A row's plan starts with whether the task is due for review, since
 * that sets the space kept for the prompt, and the remaining parts follow from that space and from
 * hover. Menu building and menu choice share one convention, the position in the entry list, so
 * both must get the same list.
 */
#include "tasks/views/task_view_rules.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

namespace tuvo {

bool taskNeedsReview(const TaskItem &item, Instant now) {
  if (item.isDoNow()) return false;
  const TaskEntry &e = item.entry;
  // The latest stamp counts, so one left at 0 has no effect beside a real one.
  const qint64 last = std::max({e.addedAt, e.enteredAt, e.touchedAt});
  const qint64 nowMs = now.toMillis();
  return nowMs - last >= kTaskReviewAfterMs;
}

QString taskRowText(const TaskItem &item) {
  if (item.steps < 2) return item.text;
  return item.text + QStringLiteral("  ") + QString::number(item.doneSteps) + QStringLiteral(" of ") +
         QString::number(item.steps);
}

TaskRowPlan planTaskRow(const TaskItem &item, Instant now, const TaskRowInput &in) {
  TaskRowPlan p;
  p.underReview = !in.done && taskNeedsReview(item, now);
  p.hoverActive = in.hovered && !in.done;
  p.wide = in.width >= 520 * in.s;
  // Space for the review prompt: at scale 1 a wide row keeps 163 + 50 = 213 and a narrow one 73 +
  // 50 = 123.
  p.reserve = p.underReview ? in.s * (p.wide ? 163 : 73) + 50 : 0;
  p.promptBelow = in.width < 2 * p.reserve;
  // A prompt below frees the whole row: at width 245 a reserve of 123 needs 246, so the prompt
  // drops and rest stays 245.
  p.rest = p.promptBelow ? in.width : in.width - p.reserve;
  p.linkBelow = in.hasNoteLabel && p.rest < 200 * in.s16;
  // Four tenths of the rest, capped at 150 times the zoom: 307 gives 122.8, and 396 gives 150
  // instead of 158.4.
  p.noteColumnWidth = p.linkBelow ? 0 : std::min(0.4 * p.rest, 150.0 * in.zoom);
  p.promptInline = p.underReview && !p.promptBelow;
  p.promptBelow = p.promptBelow && p.underReview;
  p.stillWant = p.underReview && p.wide;
  // A row under review can still show this on hover, provided its prompt sits below.
  p.addedLabel = !p.promptInline && p.hoverActive;
  p.moreButton = p.hoverActive && !p.underReview;
  p.requeueGlyph = item.entry.enteredAt != 0 && !p.underReview && !p.hoverActive && !in.done;
  p.detailsBadge = !p.hoverActive && !p.underReview && item.details.has_value();
  p.mutedText = in.done || p.underReview;
  return p;
}

double taskFlashValue(qint64 elapsedMs) {
  if (elapsedMs <= 0) return 1;
  if (elapsedMs >= kTaskFlashMs) return 0;
  // The curve is built once and reused, since this runs again for each step of the flash.
  static const QEasingCurve curve = [] {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    return c;
  }();
  return 1 - curve.valueForProgress(double(elapsedMs) / kTaskFlashMs);
}

std::optional<Colour> taskRowBackground(double flashValue, bool hoverActive, const Colour &highlight,
                                        const Colour &softFill) {
  const double value = std::isnan(flashValue) ? 0.0 : flashValue;
  // The flash outranks hover and fades towards softFill: 0.25 lies three quarters of the way
  // there. Values above 1 count as 1.
  if (value > 0) return lerpColour(highlight, softFill, 1 - std::min(value, 1.0));
  if (hoverActive) return softFill;
  return std::nullopt;
}

QString taskMenuKey(const QString &label) { return QStringLiteral("task-menu-") + label; }

QList<MenuEntry> taskMenuItems(const TaskMenuEntries &entries) {
  QList<MenuEntry> out;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    MenuEntry item;
    if (!entries[i]) {
      item.kind = MenuEntry::Kind::separator;
    } else {
      // Separators use up a position too, so an entry after one separator at position 1 has id 2.
      item.action.id = QString::number(i);
      item.action.label = entries[i]->label;
      item.key = taskMenuKey(entries[i]->label);
    }
    out.append(item);
  }
  return out;
}

void runTaskMenuChoice(const TaskMenuEntries &entries, const std::optional<QString> &chosenId) {
  if (!chosenId) return;
  bool ok = false;
  const int position = chosenId->toInt(&ok);
  // Rejects ids that are not numbers or lie outside the list; the last test skips separators and
  // entries without an action.
  if (!ok || position < 0 || position >= entries.size()) return;
  const std::optional<TaskMenuEntry> &entry = entries[position];
  if (entry && entry->action) entry->action();
}

double noteTagSquareRadius(double size) {
  if (size >= 14) return 4;
  if (size > 8) return 3;
  return 2;
}

bool noteTagSquareHasBorder(double size) { return size > 8; }

Colour noteTagFill(const QList<TaskNoteTag> &tags, const TaskThemeRoles &theme) {
  if (tags.isEmpty() || !tags.first().colour) return theme.defaultSwatch;
  const int index = static_cast<int>(*tags.first().colour);
  // A colour beyond the theme's list falls back to the default swatch instead of reading past its
  // end.
  if (index < 0 || index >= theme.tagColours.size()) return theme.defaultSwatch;
  return theme.tagColours[index];
}

TaskThumbnailPlan planTaskThumbnail(const Note &note, const TaskLineDetails &details) {
  TaskThumbnailPlan plan;
  if (!details.hasPictures) return plan;
  plan.shown = true;
  for (const Attachment &a : note->attachments) {
    // Both ends of the line range count as inside.
    if (a.offset() < details.start || a.offset() > details.end) continue;
    if (a.kind() == AttachmentKind::video) plan.videoFound = true;
    // Keeps the first image with a hash in list order. The loop goes on because a video may still
    // follow.
    if (a.kind() == AttachmentKind::image && !plan.pictureHash && !a.hash().isEmpty()) plan.pictureHash = a.hash();
  }
  return plan;
}

std::optional<TaskDetailsBadgeInfo> taskDetailsBadge(const TaskItem &item) {
  if (!item.details) return std::nullopt;
  if (item.details->hasPictures) return TaskDetailsBadgeInfo{true, QStringLiteral("Has a picture")};
  return TaskDetailsBadgeInfo{false, QStringLiteral("Has details")};
}

}  // namespace tuvo
