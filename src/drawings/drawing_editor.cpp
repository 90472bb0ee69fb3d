/*
 * Turns pointer, key and scroll input into edits of a drawing and into the pan and zoom it is
 * viewed with. A press starts a gesture for the current tool, moves update it, and the release
 * turns it into one change map, so a whole drag is a single undo step. Until then the working
 * drawing is untouched and the previews, hidden ids and frames show the progress. Edits made here
 * go through applyChanges, which updates both drawing copies, records history and tells the host.
 * Positions map as screen = world * zoom + pan.
 */
#include "drawings/drawing_editor.h"

#include "core/ids.h"
#include "drawings/drawing_hits.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

double clampedZoom(double z) {
  return std::clamp(z, DrawingEditor::kMinZoom, DrawingEditor::kMaxZoom);
}

double pointerDistance(QPointF a, QPointF b) {
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Two absent values count as the same, so deleting an id that is not in the drawing is recognised
// as no change.
bool sameChangeValue(const std::optional<DrawingElement> &a, const std::optional<DrawingElement> &b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;
}

// Right and bottom edges are outside, so a marquee without width or height contains nothing and a
// plain click on empty canvas selects nothing.
bool isRightHalfOpenInside(const QRectF &r, QPointF p) {
  return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

}  // namespace

DrawingElementRef CreateGesture::element() const {
  // The preview is built on demand and kept until updateGesture changes the points. Repeated calls
  // then return the same object, along with any bounds already measured on it.
  if (!shown) {
    DrawingElement::Changes c;
    c.points = points;
    shown = std::make_shared<const DrawingElement>(begun.copyWith(c));
  }
  return shown;
}

// The copy has to happen before the move. Members are initialised in declaration order, so
// m_working must stay declared ahead of m_committed.
DrawingEditor::DrawingEditor(Drawing drawing, bool readOnly)
    : m_working(drawing), m_committed(std::move(drawing)), m_readOnly(readOnly) {
  if (readOnly) m_tool = DrawTool::select;
}

void DrawingEditor::changed() {
  if (onStateChanged) onStateChanged();
}

void DrawingEditor::setHostDrawing(const Drawing &drawing) {
  // A host that hands back what onChanged just reported ends here. Equality compares rounded
  // values, so a copy that went through JSON matches as well.
  if (drawing == m_committed || drawing == m_working) return;
  // A change from elsewhere (sync, the connector): a running gesture keeps going.
  m_working = drawing;
  // Undo and redo history stays in place: its steps name elements by id and can be applied over
  // the new drawing.
  m_committed = drawing;
  pruneSelection();
  changed();
}

void DrawingEditor::pruneSelection() {
  QSet<QString> kept;
  for (const QString &id : std::as_const(m_selection)) {
    if (m_working.elementById(id)) kept.insert(id);
  }
  m_selection = kept;
}

void DrawingEditor::setReadOnly(bool readOnly) {
  if (readOnly == m_readOnly) return;
  m_readOnly = readOnly;
  if (readOnly) {
    m_tool = DrawTool::select;
    // The unfinished gesture is dropped rather than finished, so nothing is written after the
    // switch.
    m_gesture.reset();
  }
  changed();
}

// Each entry maps an id to its new element, or to none for removal. The values held before are
// collected under the same ids, which gives the inverse step: adding element a records a as none,
// so undoing it removes a.
void DrawingEditor::applyChanges(const DrawingChangeMap &changes, bool record) {
  if (changes.isEmpty()) return;
  DrawingChangeMap before;
  bool same = true;
  for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
    std::optional<DrawingElement> now = m_working.elementById(it.key());
    if (!sameChangeValue(now, it.value())) same = false;
    before.insert(it.key(), std::move(now));
  }
  // A change without effect leaves no undo step and does not reach the host.
  if (same) return;
  QSet<QString> removed;
  QList<DrawingElement> values;
  for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
    if (it.value())
      values.append(*it.value());
    else
      removed.insert(it.key());
  }
  Drawing next = removed.isEmpty() ? m_working : m_working.withoutIds(removed);
  if (!values.isEmpty()) next = next.withElements(values);
  m_working = next;
  // undo and redo pass false and move the step between the lists themselves; recording here would
  // wipe the redo list in the middle of an undo. A new edit does clear it, since the undone steps
  // no longer follow from the current state.
  if (record) {
    m_undo.append({changes, before});
    while (m_undo.size() > kUndoLimit) m_undo.removeFirst();
    m_redo.clear();
  }
  // Both copies are up to date before the host is called, so a setHostDrawing with the same
  // drawing from inside the callback returns at once.
  m_committed = m_working;
  if (onChanged) onChanged(m_working);
  changed();
}

void DrawingEditor::undo() {
  if (m_undo.isEmpty() || m_readOnly) return;
  const DrawingChange change = m_undo.takeLast();
  applyChanges(change.before, false);
  // The step moves across even if applyChanges found nothing to do, for instance after a host
  // update, so its place in the history is kept.
  m_redo.append(change);
  m_selection.clear();
  changed();
}

void DrawingEditor::redo() {
  if (m_redo.isEmpty() || m_readOnly) return;
  const DrawingChange change = m_redo.takeLast();
  applyChanges(change.after, false);
  // No trimming is needed: steps only pass between the two lists here, and a recorded change
  // empties redo, so together they stay within kUndoLimit.
  m_undo.append(change);
  m_selection.clear();
  changed();
}

void DrawingEditor::deleteSelection() {
  if (m_selection.isEmpty() || m_readOnly) return;
  DrawingChangeMap change;
  for (const QString &id : std::as_const(m_selection)) change.insert(id, std::nullopt);
  // Cleared first, so callbacks run by applyChanges do not see removed elements as selected.
  m_selection.clear();
  applyChanges(change);
  changed();
}

void DrawingEditor::setSelection(QSet<QString> ids) {
  m_selection = std::move(ids);
  changed();
}

void DrawingEditor::setTool(DrawTool tool) {
  if (m_readOnly && tool != DrawTool::select && tool != DrawTool::pan) return;
  // Must come before the tool is set: committing a new text switches to the select tool and would
  // override the choice made here. It also selects that text, which the check further down undoes
  // for other tools.
  commitTextEdit();
  m_tool = tool;
  m_stylePanelOpen = false;
  if (tool != DrawTool::select) m_selection.clear();
  changed();
}

void DrawingEditor::setColour(std::optional<quint32> colour) {
  if (m_readOnly) return;
  m_colour = colour;
  if (!m_selection.isEmpty() && !m_readOnly) {
    DrawingChangeMap change;
    DrawingElement::Changes c;
    // Assigning an empty colour still fills the outer optional, so copyWith clears the colour
    // instead of keeping the old one.
    c.colour = colour;
    for (const DrawingElement &e : m_working.elements()) {
      if (m_selection.contains(e.id())) change.insert(e.id(), e.copyWith(c));
    }
    applyChanges(change);
  }
  changed();
}

void DrawingEditor::setWidth(double width) {
  if (m_readOnly) return;
  m_width = width;
  if (!m_selection.isEmpty() && !m_readOnly) {
    DrawingChangeMap change;
    for (const DrawingElement &e : m_working.elements()) {
      if (!m_selection.contains(e.id())) continue;
      DrawingElement::Changes c;
      // For text the width stands for a font size: up to 2 gives 16, up to 4 gives 24, anything
      // wider 36.
      if (e.kind() == DrawKind::text)
        c.fontSize = fontSizeForWidth(width);
      else
        c.strokeWidth = width;
      change.insert(e.id(), e.copyWith(c));
    }
    applyChanges(change);
  }
  changed();
}

void DrawingEditor::toggleStylePanel() {
  m_stylePanelOpen = !m_stylePanelOpen;
  changed();
}

void DrawingEditor::closeStylePanel() {
  if (!m_stylePanelOpen) return;
  m_stylePanelOpen = false;
  changed();
}

void DrawingEditor::zoomAt(QPointF focal, double target) {
  const double z = clampedZoom(target);
  // The world point under the focal position must be read while the old zoom is still set. The new
  // pan puts it back there: with focal 100, pan 0 and zoom 1 it is 100, and at zoom 2 the pan
  // becomes -100, so 100 * 2 - 100 is 100 again.
  const QPointF w = toWorld(focal);
  m_zoom = z;
  m_pan = focal - w * z;
  changed();
}

DrawingEditor::View DrawingEditor::fittedView(QSizeF size) const {
  const std::optional<QRectF> e = drawingExtent(m_working.elements());
  const double width = size.width();
  const double height = size.height();
  if (!e || !(width > 0) || !(height > 0)) return {};
  // Leaves 48 pixels on each side and another 64 at the bottom. A canvas of 896 x 660 offers 800 x
  // 500; an extent of 1000 x 500 then gives ratios 0.8 and 1, and the smaller one makes both sides
  // fit.
  const double fx = std::max(width - 96, 1.0);
  const double fy = std::max(height - 96 - 64, 1.0);
  // A line has an extent of its stroke width at least, so neither side is 0.
  const double zx = e->width() > 0 ? fx / e->width() : 1;
  const double zy = e->height() > 0 ? fy / e->height() : 1;
  // The cap of 1 keeps small drawings from being enlarged.
  const double zoom = std::clamp(std::min(zx, zy), kMinZoom, 1.0);
  return {QPointF(width / 2, (height - 64) / 2) - e->center() * zoom, zoom};
}

void DrawingEditor::zoomToFit() {
  const View fitted = fittedView(m_canvasSize);
  m_pan = fitted.pan;
  m_zoom = fitted.zoom;
  changed();
}

void DrawingEditor::setCanvasSize(QSizeF size) {
  m_canvasSize = size;
  if (m_fittedOnce || !(size.width() > 0 && size.height() > 0)) return;
  // Set even when the drawing is empty, so elements added later never make the view jump on a
  // resize.
  m_fittedOnce = true;
  if (m_working.isEmpty()) return;
  // The deferred call may run after the editor is gone, so it touches this only if m_alive can
  // still be locked.
  std::weak_ptr<bool> alive = m_alive;
  auto fit = [this, alive] {
    if (alive.lock()) zoomToFit();
  };
  if (afterFrame)
    afterFrame(fit);
  else
    fit();
}

double DrawingEditor::fontSizeForWidth(double width) {
  if (width <= 2) return 16;
  if (width <= 4) return 24;
  return 36;
}

void DrawingEditor::beginTextEdit(const DrawingElement &text) {
  // pointAt reads two coordinates without a check, so the size test has to come first.
  if (m_readOnly || text.points().size() < 2) return;
  m_editingId = text.id();
  m_editingAt = text.pointAt(0);
  m_editingText = text.text();
  m_selection.clear();
  changed();
  if (onFocusTextField) onFocusTextField();
}

void DrawingEditor::startNewText(QPointF at) {
  if (m_readOnly) return;
  // The id is chosen now, but nothing enters the drawing until the commit, which finds no element
  // with it and creates one.
  m_editingId = newUuidV4();
  m_editingAt = at;
  m_editingText.clear();
  changed();
  if (onFocusTextField) onFocusTextField();
}

void DrawingEditor::commitTextEdit() {
  if (!m_editingId || !m_editingAt) return;
  const QString id = *m_editingId;
  const QPointF at = *m_editingAt;
  // Cleared before any change is applied, so a callback that leads back here finds no edit to
  // commit a second time.
  m_editingId.reset();
  m_editingAt.reset();
  QString t = m_editingText;
  while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
  // Looked up afresh, so a colour or position changed during the edit is kept. If nothing but
  // white space was typed, an existing text is removed and a new one is never created.
  const std::optional<DrawingElement> existing = m_working.elementById(id);
  if (!t.isEmpty()) {
    if (existing) {
      DrawingElement::Changes c;
      c.text = t;
      applyChanges({{id, existing->copyWith(c)}});
    } else {
      applyChanges({{id, DrawingElement(id, DrawKind::text, {at.x(), at.y()}, m_working.nextZ(), m_colour, 2, t,
                                        fontSizeForWidth(m_width))}});
      m_tool = DrawTool::select;
      m_selection = {id};
    }
  } else if (existing) {
    applyChanges({{id, std::nullopt}});
  }
  changed();
}

// Returns true when the key was used. Space is handled before the release check because letting it
// go must end the temporary panning.
bool DrawingEditor::onKey(const DrawKeyEvent &event) {
  if (event.key == Qt::Key_Space) {
    m_spaceHeld = event.action != DrawKeyAction::up;
    changed();
    return true;
  }
  if (event.action == DrawKeyAction::up) return false;
  const bool control = event.modifiers.testFlag(Qt::ControlModifier);
  const bool shift = event.modifiers.testFlag(Qt::ShiftModifier);
  // Each branch in here returns, so a Ctrl combination never reaches the tool letters below.
  if (control) {
    switch (event.key) {
      case Qt::Key_Z:
        shift ? redo() : undo();
        return true;
      case Qt::Key_Y:
        redo();
        return true;
      case Qt::Key_A: {
        setTool(DrawTool::select);
        QSet<QString> all;
        for (const DrawingElement &e : m_working.elements()) all.insert(e.id());
        setSelection(all);
        return true;
      }
      default:
        return false;
    }
  }
  if (event.modifiers.testFlag(Qt::AltModifier)) return false;
  if (event.key == Qt::Key_Delete || event.key == Qt::Key_Backspace) {
    if (m_selection.isEmpty()) return false;
    deleteSelection();
    return true;
  }
  if (event.key == Qt::Key_Escape) {
    // With nothing to cancel, Escape is reported as unused.
    if (m_selection.isEmpty() && m_tool == DrawTool::select) return false;
    m_selection.clear();
    setTool(DrawTool::select);
    return true;
  }
  if (event.key == Qt::Key_Return || event.key == Qt::Key_Enter) {
    if (m_selection.size() != 1 || m_readOnly) return false;
    const std::optional<DrawingElement> e = m_working.elementById(*m_selection.cbegin());
    if (!e || e->kind() != DrawKind::text) return false;
    beginTextEdit(*e);
    return true;
  }
  const QString text = event.text.toLower();
  if (text.size() == 1) {
    for (DrawTool tool : allDrawTools()) {
      // The letter was lowered above, so Shift or Caps Lock makes no difference. The key counts as
      // used even if a read-only editor declines the tool.
      if (drawToolLetter(tool) == text.front()) {
        setTool(tool);
        return true;
      }
    }
  }
  return false;
}

void DrawingEditor::onPointerDown(const DrawPointerEvent &event) {
  if (onActivate) onActivate();
  if (m_editingId) {
    commitTextEdit();
    // The press that ends a text edit does nothing else: no gesture starts until all pointers are
    // up.
    m_suppress = true;
  }
  auto found = std::find_if(m_pointers.begin(), m_pointers.end(),
                            [&](const auto &p) { return p.first == event.pointer; });
  if (found != m_pointers.end())
    found->second = event.position;
  else
    m_pointers.append({event.pointer, event.position});
  m_stylePanelOpen = false;
  if (m_pointers.size() == 2) {
    // A second pointer abandons the running gesture without applying it, so the first finger of a
    // pinch leaves no stray mark.
    m_gesture.reset();
    const QPointF a = m_pointers[0].second;
    const QPointF b = m_pointers[1].second;
    // The view at the start is kept, as later moves are computed from it rather than added up. The
    // minimum distance of 1 prevents a division by zero.
    m_pinch = DrawingPinch{std::max(pointerDistance(a, b), 1.0), (a + b) / 2, m_pan, m_zoom};
    m_suppress = true;
  } else if (m_pointers.size() == 1 && !m_suppress) {
    const bool middle = event.buttons.testFlag(Qt::MiddleButton);
    if (event.buttons.testFlag(Qt::RightButton) && !middle) {
      // The secondary button does nothing with any tool, the pan tool included.
    } else if (m_tool != DrawTool::pan && !m_spaceHeld && !middle) {
      beginGesture(toWorld(event.position), event.shift);
    } else {
      // Panning keeps screen positions, because world positions shift as the pan itself changes.
      m_gesture = PanGesture{event.position};
    }
  }
  changed();
}

void DrawingEditor::onPointerMove(const DrawPointerEvent &event) {
  auto found = std::find_if(m_pointers.begin(), m_pointers.end(),
                            [&](const auto &p) { return p.first == event.pointer; });
  // Moves of a pointer that was never pressed, such as a hovering mouse, end here.
  if (found == m_pointers.end()) return;
  found->second = event.position;
  if (!m_pinch || m_pointers.size() < 2) {
    if (!m_gesture) return;
    if (auto *pan = std::get_if<PanGesture>(&*m_gesture)) {
      m_pan += event.position - pan->last;
      pan->last = event.position;
      changed();
      return;
    }
    updateGesture(toWorld(event.position), event.shift);
    return;
  }
  const QPointF a = m_pointers[0].second;
  const QPointF b = m_pointers[1].second;
  const double d = std::max(pointerDistance(a, b), 1.0);
  const QPointF m = (a + b) / 2;
  m_zoom = clampedZoom(m_pinch->startZoom * d / m_pinch->startDistance);
  // This is the world point that lay midway between the fingers at the start; the new pan puts it
  // under their present midpoint, so two fingers zoom and drag together. If the distance grows
  // from 100 to 200 at zoom 1, pan 0 and midpoint 50, the zoom is 2 and the pan 50 - 50 * 2 = -50.
  const QPointF anchor = (m_pinch->startMidpoint - m_pinch->startPan) / m_pinch->startZoom;
  m_pan = m - anchor * m_zoom;
  changed();
}

void DrawingEditor::onPointerUp(const DrawPointerEvent &event, bool cancelled) {
  m_pointers.removeIf([&](const auto &p) { return p.first == event.pointer; });
  // After a pinch the pointer still down has no gesture, so moving it alone does nothing.
  if (m_pointers.size() <= 1) m_pinch.reset();
  if (m_pointers.isEmpty()) m_suppress = false;
  if (!m_gesture) return;
  if (cancelled) {
    m_gesture.reset();
    changed();
    return;
  }
  finishGesture(event.shift);
}

void DrawingEditor::beginGesture(QPointF q, bool shift) {
  switch (m_tool) {
    case DrawTool::select: {
      // Dividing by the zoom keeps the tolerance at 8 screen pixels: at zoom 2 it is 4 world
      // units.
      const std::optional<DrawingElement> hit = topElementAt(m_working.elements(), q, 8 / m_zoom);
      if (m_readOnly) {
        m_selection.clear();
        if (hit) m_selection.insert(hit->id());
        return;
      }
      if (!hit) {
        // Shift keeps the selection so that the marquee can add to it at the end.
        if (!shift) m_selection.clear();
        m_gesture = MarqueeGesture{q, q};
        return;
      }
      // Shift toggles the element. Without it, pressing an element that is already selected keeps
      // the whole selection, so a group can be dragged by one of its members.
      if (shift) {
        if (m_selection.contains(hit->id()))
          m_selection.remove(hit->id());
        else
          m_selection.insert(hit->id());
      } else if (!m_selection.contains(hit->id())) {
        m_selection = {hit->id()};
      }
      MoveGesture move{q, {}, {}, {}};
      for (const DrawingElement &e : m_working.elements()) {
        if (m_selection.contains(e.id())) move.original.append(e);
      }
      // Unmoved copies are needed from the start, since hiddenIds hides the originals as soon as
      // the gesture exists.
      for (const DrawingElement &e : move.original) move.moved.append(std::make_shared<const DrawingElement>(e));
      m_gesture = std::move(move);
      return;
    }
    case DrawTool::pan:
      return;
    case DrawTool::eraser: {
      if (m_readOnly) return;
      EraseGesture erase;
      // Equal end points sample a single spot, so a click without a drag erases too.
      eraseAlong(erase, q, q);
      m_gesture = std::move(erase);
      return;
    }
    case DrawTool::text: {
      if (m_readOnly) return;
      const std::optional<DrawingElement> hit = topElementAt(m_working.elements(), q, 8 / m_zoom);
      if (hit && hit->kind() == DrawKind::text)
        beginTextEdit(*hit);
      else
        startNewText(q);
      return;
    }
    case DrawTool::pen:
    case DrawTool::rect:
    case DrawTool::ellipse:
    case DrawTool::arrow:
    case DrawTool::line: {
      if (m_readOnly) return;
      // The keys must cover the case labels above, as a missing one would silently yield
      // DrawKind::pen.
      static const QMap<DrawTool, DrawKind> kKinds{{DrawTool::pen, DrawKind::pen},
                                                   {DrawTool::rect, DrawKind::rect},
                                                   {DrawTool::ellipse, DrawKind::ellipse},
                                                   {DrawTool::arrow, DrawKind::arrow},
                                                   {DrawTool::line, DrawKind::line}};
      const DrawKind kind = kKinds.value(m_tool);
      QList<double> points{q.x(), q.y()};
      // Shapes start with both points on the same spot; updateGesture then replaces the second
      // one.
      if (kind != DrawKind::pen) points << q.x() << q.y();
      m_gesture = CreateGesture{DrawingElement(newUuidV4(), kind, points, m_working.nextZ(), m_colour, m_width,
                                               QString(), 20),
                                points, {}};
      return;
    }
  }
}

void DrawingEditor::updateGesture(QPointF q, bool shift) {
  if (auto *create = std::get_if<CreateGesture>(&*m_gesture)) {
    QList<double> &points = create->points;
    if (create->begun.kind() == DrawKind::pen) {
      const QPointF last(points[points.size() - 2], points[points.size() - 1]);
      // Skips points closer than 1.5 screen pixels to the last one: at zoom 2 a step of 0.6 units
      // is 1.2 pixels and is dropped, while 0.8 units is 1.6 and stays.
      if (pointerDistance(q, last) * m_zoom < 1.5) return;
      points << q.x() << q.y();
    } else {
      const QPointF first(points[0], points[1]);
      const QPointF end = constrainEndPoint(create->begun.kind(), first, q, shift);
      points = {first.x(), first.y(), end.x(), end.y()};
    }
    // Without this, element() would go on returning the preview built from the old points.
    create->shown.reset();
  } else if (auto *move = std::get_if<MoveGesture>(&*m_gesture)) {
    const QPointF offset = q - move->start;
    if (offset == move->offset) return;
    move->offset = offset;
    move->moved.clear();
    // Moving from the originals each time, not from the last preview, keeps rounding errors from
    // adding up during a long drag.
    for (const DrawingElement &e : move->original) {
      move->moved.append(std::make_shared<const DrawingElement>(e.translate(offset.x(), offset.y())));
    }
  } else if (auto *marquee = std::get_if<MarqueeGesture>(&*m_gesture)) {
    marquee->current = q;
  } else if (auto *erase = std::get_if<EraseGesture>(&*m_gesture)) {
    eraseAlong(*erase, erase->last.value_or(q), q);
  }
  changed();
}

void DrawingEditor::eraseAlong(EraseGesture &gesture, QPointF a, QPointF b) {
  // The first call samples its one point; later calls start after the point the previous call
  // ended on, so no point is sampled twice and one spot never takes two elements at once.
  const bool first = !gesture.last;
  gesture.last = b;
  // Samples lie at most 8 screen pixels apart while each reaches 12, so a fast stroke leaves no
  // gaps. At zoom 1 a move of 20 gives n = 3, with samples about 6.7 apart.
  const double step = 8 / m_zoom;
  const int n = std::max(int(std::ceil(pointerDistance(a, b) / step)), 1);
  const QList<DrawingElement> &elements = m_working.elements();
  QSet<QString> hits;
  for (int j = first ? n : 1; j <= n; ++j) {
    const QPointF s = a + (b - a) * (double(j) / n);
    // Searching from the top and stopping at the first hit lets each sample take just the
    // uppermost element; what lies beneath needs another sample.
    for (qsizetype i = elements.size() - 1; i >= 0; --i) {
      const DrawingElement &e = elements[i];
      if (gesture.erased.contains(e.id()) || hits.contains(e.id())) continue;
      if (hitTestElement(e, s, 12 / m_zoom)) {
        hits.insert(e.id());
        break;
      }
    }
  }
  gesture.erased.unite(hits);
}

void DrawingEditor::finishGesture(bool shift) {
  const DrawingGesture gesture = std::move(*m_gesture);
  // The gesture ends before its changes are applied, so callbacks do not see the finished element
  // and its preview together.
  m_gesture.reset();
  if (const auto *create = std::get_if<CreateGesture>(&gesture)) {
    const DrawingElement &e = *create->element();
    const QRectF b = e.bounds();
    // Both sides must be under 2 screen pixels, so a long level line with height 0 is kept. Pen
    // strokes are exempt, which allows dots.
    const bool tooSmall = b.width() * m_zoom < 2 && b.height() * m_zoom < 2;
    if (e.kind() == DrawKind::pen || !tooSmall) applyChanges({{e.id(), e}});
  } else if (const auto *move = std::get_if<MoveGesture>(&gesture)) {
    if (!move->offset.isNull()) {
      DrawingChangeMap change;
      for (const DrawingElement &e : move->original) {
        change.insert(e.id(), e.translate(move->offset.x(), move->offset.y()));
      }
      applyChanges(change);
    }
  } else if (const auto *marquee = std::get_if<MarqueeGesture>(&gesture)) {
    const QRectF r = marquee->rect();
    QSet<QString> hits;
    for (const DrawingElement &e : m_working.elements()) {
      const QRectF b = paintBoundsOf(e);
      // Two opposite corners inside mean the whole box is inside; an element the marquee merely
      // touches is not selected.
      if (isRightHalfOpenInside(r, b.topLeft()) && isRightHalfOpenInside(r, b.bottomRight())) hits.insert(e.id());
    }
    if (shift)
      m_selection.unite(hits);
    else
      m_selection = hits;
  } else if (const auto *erase = std::get_if<EraseGesture>(&gesture)) {
    DrawingChangeMap change;
    // The whole stroke becomes one change, so a single undo brings back everything it erased. If
    // nothing was hit, applyChanges returns at once.
    for (const QString &id : erase->erased) change.insert(id, std::nullopt);
    applyChanges(change);
  }
  changed();
}

void DrawingEditor::onScroll(QPointF position, QPointF delta, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
    // The exponential makes equal and opposite scrolls cancel out, as long as no zoom limit is
    // reached. A delta of 300 scales by about 0.37.
    zoomAt(position, m_zoom * std::exp(-delta.y() / 300));
    return;
  }
  QPointF d = delta;
  // Shift turns vertical scrolling sideways, unless the delta already has a horizontal part.
  if (modifiers.testFlag(Qt::ShiftModifier) && d.x() == 0) d = QPointF(d.y(), 0);
  m_pan -= d;
  changed();
}

void DrawingEditor::onScale(QPointF position, double scale) {
  zoomAt(position, m_zoom * scale);
}

void DrawingEditor::onPanZoomStart() {
  // Updates give the scale since the start of the gesture. Applied to the current zoom, scales of
  // 1.5 and then 2 would compound to 3 instead of 2.
  m_panZoomStartZoom = m_zoom;
}

void DrawingEditor::onPanZoomUpdate(QPointF position, double scale, QPointF panDelta) {
  if (scale != 1) zoomAt(position, m_panZoomStartZoom * scale);
  // Unlike the scale, the pan delta counts from the previous update, so it is added up.
  m_pan += panDelta;
  changed();
}

// Names the stored elements that must not be painted as they stand: the text being edited, what
// the eraser has taken so far, and the originals of a move, which previews() replaces with shifted
// copies.
QSet<QString> DrawingEditor::hiddenIds() const {
  QSet<QString> ids;
  if (m_editingId) ids.insert(*m_editingId);
  if (!m_gesture) return ids;
  if (const auto *erase = std::get_if<EraseGesture>(&*m_gesture)) ids.unite(erase->erased);
  if (const auto *move = std::get_if<MoveGesture>(&*m_gesture)) {
    for (const DrawingElement &e : move->original) ids.insert(e.id());
  }
  return ids;
}

QList<DrawingElementRef> DrawingEditor::previews() const {
  if (!m_gesture) return {};
  if (const auto *create = std::get_if<CreateGesture>(&*m_gesture)) return {create->element()};
  if (const auto *move = std::get_if<MoveGesture>(&*m_gesture)) return move->moved;
  return {};
}

QList<QRectF> DrawingEditor::selectionFrames() const {
  QMap<QString, DrawingElementRef> moved;
  if (m_gesture) {
    if (const auto *move = std::get_if<MoveGesture>(&*m_gesture)) {
      for (const DrawingElementRef &e : move->moved) moved.insert(e->id(), e);
    }
  }
  QList<QRectF> frames;
  for (const DrawingElement &e : m_working.elements()) {
    if (!m_selection.contains(e.id())) continue;
    // Null for an element that is not being dragged; otherwise the shifted copy is measured, so
    // the frame follows the drag.
    const DrawingElementRef m = moved.value(e.id());
    frames.append(paintBoundsOf(m ? *m : e));
  }
  return frames;
}

std::optional<QRectF> DrawingEditor::marquee() const {
  if (!m_gesture) return std::nullopt;
  if (const auto *marquee = std::get_if<MarqueeGesture>(&*m_gesture)) return marquee->rect();
  return std::nullopt;
}

}  // namespace tuvo
