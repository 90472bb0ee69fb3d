/*
 * Builds the note editing widget: layers stacked around one text field, wired to a core that holds
 * the note's value and a controller that styles and shows it. A change in the field reaches the
 * controller, whose changed signal runs controllerChanged(), which hands the value to the core;
 * pushCoreValue() carries the core's value back, and the syncing flag keeps the two directions
 * from feeding each other. Layout requests are gathered by scheduleBuild() into one buildBody() on
 * the next event loop turn, ending in placeScrolled(), which scrolling repeats alone. Code that
 * edits outside the field changes the core first, then pushes, then schedules a build. The
 * destructor takes the parts down in a set order, since layers, field and callbacks read one
 * another.
 */
#include "editor/note/views/note_editor.h"
#include "editor/note/views/note_day_scope.h"
#include "editor/note/views/note_presence.h"
#include "editor/note/views/presence_line.h"
#include "editor/note/caret_marker.h"
#include "editor/note/keyboard_inset.h"
#include "editor/note/spell_refresh.h"
#include "platform/desktop/desktop_services.h"
#include "editor/note/views/caret_marker_view.h"

#include "calc/notes/calc_line_outcome.h"
#include "calc/notes/calc_line_scanner.h"
#include "core/text/link_detection.h"
#include "core/time/scheduler.h"
#include "editor/note/views/editor_mascot_peeks.h"
#include "editor/field/line_index.h"
#include "editor/field/slash_command_menu.h"
#include "editor/field/views/controller_line_source.h"
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/highlight/grammar_code_highlighter.h"
#include "editor/markdown/input_rules/markdown_input_rules.h"
#include "editor/markdown/styling/line_gaps.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/views/decoration_layer.h"
#include "editor/markdown/views/qt_text_measurer.h"
#include "editor/markdown/views/run_format.h"
#include "editor/note/calculation_help.h"
#include "editor/note/checklist_taps.h"
#include "editor/note/task_folds.h"
#include "editor/markdown/editing/glyph_lists.h"
#include "editor/markdown/editing/line_prefix_ops.h"
#include "editor/note/views/image_viewer_page.h"
#include "editor/note/views/layer_stacking.h"
#include "editor/note/views/media_adding_view.h"
#include "editor/note/views/media_tiles_layer.h"
#include "editor/note/views/note_clipboard_view.h"
#include "editor/note/views/task_details_overlay.h"
#include "platform/desktop/shortcut_settings.h"
#include "tasks/task_hints.h"
#include "kit/views/celebration_burst.h"
#include "kit/views/popover_card.h"
#include "editor/note/editor_tasks.h"
#include "attachments/views/attachment_chrome.h"
#include "core/text/attachment_char.h"
#include "editor/field/field_clipboard.h"
#include "editor/note/note_rich_clipboard.h"
#include "formats/clipboard/clipboard_payload.h"
#include "kit/icon_set.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"
#include "editor/note/find_in_note_state.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/calc_result_chip.h"
#include "editor/note/views/calc_results_layer.h"
#include "editor/note/formula_render_cache.h"
#include "editor/note/tex/tex_typesetter.h"
#include "editor/note/views/formula_layer.h"
#include "editor/note/views/calculation_intro_card.h"
#include "editor/note/views/code_block_headers.h"
#include "editor/note/views/editor_info_row.h"
#include "editor/note/views/editor_paper_layer.h"
#include "editor/note/views/editor_scroll_controller.h"
#include "editor/note/views/field_placement.h"
#include "editor/note/views/find_in_note_bar.h"
#include "editor/note/views/note_body_style.h"
#include "editor/note/views/note_formatting_bridge.h"
#include "editor/note/note_editor_wiring.h"
#include "editor/note/views/note_location_strip.h"
#include "editor/note/views/note_cell_editor.h"
#include "editor/note/views/table_grips.h"
#include "editor/note/views/note_table_layouts.h"
#include "editor/note/views/table_menu.h"
#include "editor/note/note_table_editor.h"
#include "editor/note/views/note_overlays.h"
#include "editor/note/views/title_measure.h"
#include "model/records/folder_tree.h"
#include "kit/views/calc_keyword_tooltip.h"
#include "kit/views/toast_view.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPointingDevice>
#include <QVariantAnimation>

#include <qcoro/qcorofuture.h>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tuvo {
namespace {

// Room between the location strip and the title under it.
constexpr double kLocationGap = 12;

// Caret height as a factor of the scaled body font size.
constexpr double kCaretHeightFactor = 1.28;
// Handed to the field style as it is, without the zoom that the caret height is multiplied by.
constexpr double kCaretRevealMargin = 12;

// How long the pointer has to rest on a keyword before its help card opens; a tap shows the card
// without this wait.
constexpr std::chrono::milliseconds kHelpHoverDelay{500};

// A box is ticked by a click up to this far outside it.
constexpr double kBoxSlack = 6;

// A missing device counts as a mouse, and a device that is neither mouse, touch pad nor touch
// screen, such as a stylus, counts as a pen. The release hook uses the kind to offer paste after
// touch and pen taps.
PointerKind pointerKindOf(const QMouseEvent &event) {
  const QPointingDevice *device = event.pointingDevice();
  if (!device) return PointerKind::mouse;
  switch (device->type()) {
    case QInputDevice::DeviceType::Mouse:
    case QInputDevice::DeviceType::TouchPad:
      return PointerKind::mouse;
    case QInputDevice::DeviceType::TouchScreen:
      return PointerKind::touch;
    default:
      return PointerKind::pen;
  }
}

// Events without points share the id 0, so a press and its release still meet under the same key
// in the pointer tracker.
int pointerIdOf(const QMouseEvent &event) {
  return event.points().isEmpty() ? 0 : event.points().first().id();
}

// A box is hit within `slack` pixels of its edges.
bool hitWithin(const QRectF &box, QPointF p, double slack) {
  // Left and top edges count as inside, right and bottom edges do not, so with no slack two
  // adjoining boxes cannot both claim a point. A box from 10 to 20 with a slack of 6 takes x from
  // 4 up to, but not including, 26.
  return p.x() >= box.left() - slack && p.x() < box.right() + slack && p.y() >= box.top() - slack &&
         p.y() < box.bottom() + slack;
}

// Takes p in content coordinates and returns the first box of the range near it, without the slack
// added. A range that wraps is tested box by box, not by its united rectangle, so the empty room
// beside a wrapped link is no hit.
std::optional<QRectF> hitBox(const EditorTextField &field, qsizetype start, qsizetype end, QPointF p, double slack) {
  for (const QRectF &box : field.textBoxesFor({start, end}))
    if (hitWithin(box, p, slack)) return box;
  return std::nullopt;
}

// Results drawn beside the same lines with the same texts need no new line layout.
bool sameDisplays(const CalcDocumentResult *a, const CalcDocumentResult *b) {
  // The same object, or none on both sides, needs no walk over the lines.
  if (a == b) return true;
  // With equal sizes the loop below can watch the end of the first list alone.
  if (!a || !b || a->lines.size() != b->lines.size()) return false;
  for (auto i = a->lines.cbegin(), j = b->lines.cbegin(); i != a->lines.cend(); ++i, ++j)
    if (i.key() != j.key() || i->display != j->display) return false;
  return true;
}

// Positions, not affinity: the styling's value carries none.
bool samePositions(const EditorTextValue &a, const EditorTextValue &b) {
  // The composing range counts too, so a step that only starts or ends a composition still reaches
  // the core through controllerChanged().
  return a.text == b.text && a.selection.base == b.selection.base && a.selection.extent == b.selection.extent &&
         a.composing == b.composing;
}

TableKey tableKeyOf(const QKeyEvent &key) {
  const Qt::KeyboardModifiers m = key.modifiers();
  // The values are matched to the struct's fields by position: key, control, alt, shift, meta,
  // then auto-repeat and release. Four of them are neighbouring flags of one type, so a swap would
  // compile without a word.
  return {key.key(),        m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier), m.testFlag(Qt::ShiftModifier),
          m.testFlag(Qt::MetaModifier), key.isAutoRepeat(), key.type() == QEvent::KeyRelease};
}

// "New Note" in the title style over an editable note that starts with media.
class PlaceholderTitle final : public QWidget {
public:
  explicit PlaceholderTitle(QWidget *parent) : QWidget(parent) {
    // Clicks on the words fall through to the widgets under them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("title-over-card"));
  }
  void setRuns(QList<TitleRun> runs, double textScale) {
    m_runs = std::move(runs);
    m_scale = textScale;
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    // The layout is made anew at each paint from the current width, so a resize needs no step of
    // its own; the floor of 1 keeps a collapsed widget from asking for a layout without width.
    RunsLayout(m_runs, std::max(1, width()), m_scale).draw(painter, QPointF(0, 0));
  }

private:
  QList<TitleRun> m_runs;
  double m_scale = 1;
};

}  // namespace

namespace {

// How soon the checklist count looks again while a long note's whole-text work runs.
constexpr std::chrono::milliseconds kChecklistCountPause{300};

// The desktop's spell checker behind the refresh's seam.
class DesktopSpellLookup final : public SpellCheckLookup {
public:
  // The continuation of each request is tied to this object; the editor passes itself.
  explicit DesktopSpellLookup(QObject *context) : m_context(context) {}
  void fetch(const QString &locale, const QString &text, std::function<void(Answer)> done) override {
    m_service.fetchSuggestions(locale, text)
        .then(m_context, [text, done = std::move(done)](const DesktopSpellCheckService::Answer &answer) {
          // No answer is passed on as an empty optional, which differs from an empty list: the
          // list says that nothing was found misspelled.
          if (!answer) return done(std::nullopt);
          QList<SpellMark> marks;
          for (const SpellSuggestion &s : *answer) {
            // Drops a suggestion that reaches outside the text that was sent. In a text of 10
            // characters a start of 8 with a length of 2 is kept, a length of 3 gives 11 and is
            // skipped. The start is widened before the sum, so two large ints do not overflow on a
            // 64-bit build.
            if (s.start < 0 || s.length < 0 || qsizetype(s.start) + s.length > text.size()) continue;
            marks.append({{s.start, s.start + s.length}, s.suggestions});
          }
          done(std::move(marks));
        });
  }

private:
  QObject *m_context;
  DesktopSpellCheckService m_service;
};

// The window's bottom inset as the input method's keyboard rectangle tells it; always 0 on
// a desktop without an on-screen keyboard.
class InputMethodMetrics final : public WindowMetricsSource {
public:
  [[nodiscard]] double bottomInset() const override {
    const QInputMethod *method = QGuiApplication::inputMethod();
    // Read afresh at each call. The constructor connects the input method's rectangle signal to
    // metricsChanged(), which is how the keyboard helper learns that it should look again.
    return method && method->isVisible() ? std::max(0.0, method->keyboardRectangle().height()) : 0;
  }
};

}  // namespace

// Holds the editor's state and is the view that the core calls back into. The core is given this
// object before the field, the overlays and the media picker exist, so the overrides that use
// those test them for null first.
struct NoteEditor::Private final : NoteEditorView {
  NoteEditor &q;
  Scheduler &scheduler;
  std::shared_ptr<const UiTheme> theme;
  std::shared_ptr<highlight::GrammarCodeHighlighter> highlighter;
  std::shared_ptr<markdown::MarkdownInputRules> rules = std::make_shared<markdown::MarkdownInputRules>();
  // Runs tasks that wait for a frame. Queuing one is not enough: scheduleFrame() is what gets
  // frameDone() called.
  std::unique_ptr<EditorTasks> tasks;
  std::unique_ptr<NoteFormattingBridge> bridge;
  NoteEditorContext context;
  // The link under the last primary press. The release counts as a click on it only if the same
  // link lies under the pointer then.
  std::optional<LinkMatch> pressedLink;
  std::unique_ptr<markdown::NoteTextController> controller;
  std::unique_ptr<EditorMascotPeeks> peeks;
  std::unique_ptr<NoteEditorCore> core;
  std::unique_ptr<NoteTableLayouts> tableLayouts;
  std::unique_ptr<NoteTableEditor> tableEditor;
  QPointer<NoteCellEditor> cellEditor;
  QPointer<TableGrips> grips;  // over the field's viewport, made with it

  // The layers of the body sit in one container under the find bar.
  QWidget *bodyHost = nullptr;
  FileDropTarget *dropTarget = nullptr;  // around the body: files dropped on the note
  EditorPaperLayer *paper = nullptr;
  markdown::DecorationLayer *decorations = nullptr;
  EditorScrollController scroll;
  std::unique_ptr<CodeBlockHeaders> headers;
  Colour checkMark;  // the toolkit's colour on the accent
  CalculationIntroCard *intro = nullptr;
  FindInNoteBar *findBar = nullptr;
  EditorTextField *field = nullptr;
  EditorInfoRow *infoRow = nullptr;
  QPointer<const NoteDayStore> dayStore;
  QMetaObject::Connection dayConnection;
  std::unique_ptr<NotePresence> presence;
  // The checklist count, kept by the edits once a long note's whole-text work is done: until
  // then asking for its parse would wait for that work, so the count looks again later.
  ChecklistTally tally;
  std::optional<quint64> tallyRevision;  // the document's, when the tally's text was its text
  TimerHandle progressTimer;
  PresenceLine *presenceLine = nullptr;
  std::unique_ptr<CaretIdleMarker> caretMarker;
  std::unique_ptr<DesktopSpellLookup> spellLookup;
  std::optional<QString> spellLocale;  // the surroundings' locale, once the editor has been built
  std::unique_ptr<SpellRefresh> spell;
  InputMethodMetrics windowMetrics;
  std::unique_ptr<OnScreenKeyboard> keyboard;
  NoteLocationStrip *location = nullptr;
  PlaceholderTitle *placeholder = nullptr;

  TitleMeasurer titles;
  NoteEditorBodyState state;
  // This and the next field remember what applyLineDecorations() last laid the lines out with. The
  // layout pointer is only compared, to notice that the field has another layout object, and is
  // not read through.
  std::optional<double> appliedGap;
  const EditorLineLayout *appliedLayout = nullptr;
  // True while a deferred pushCoreValue() is queued, so a burst of changes queues one and not
  // many.
  bool pushScheduled = false;
  Qt::KeyboardModifiers keyModifiers;
  // Set while the core and the controller are brought in line, in either direction. Both
  // pushCoreValue() and controllerChanged() return at once while it is set; without it the two
  // would call each other in a circle.
  bool syncing = false;
  bool buildScheduled = false;
  bool frameScheduled = false;
  // Follows the field's focusChanged signal instead of asking the widget, so the answer of
  // hasFocus() turns exactly when that signal is handled.
  bool fieldFocused = false;

  std::unique_ptr<CalcResultsLayer> results;
  std::shared_ptr<FormulaRenderCache> formulas;
  FormulaLayer *formulaLayer = nullptr;
  MediaTilesLayer *media = nullptr;
  MediaAddingView *adding = nullptr;
  // Paste, copy and the context menu; goes before the field and the core.
  std::unique_ptr<NoteClipboardView> clipboard;
  std::unique_ptr<NoteOverlays> overlays;
  // Kept alive on purpose: sameDisplays() compares the texts of these lines with the next results,
  // after the core has moved on to new ones.
  std::shared_ptr<const CalcDocumentResult> laidOutResults;
  // The results whose lines the controller was last given.
  std::weak_ptr<const CalcDocumentResult> pushedResults;
  bool laidOutShown = false;
  double laidOutColumn = -1;
  // The id of the keyword under the pointer or last tapped, made of the token's start and end,
  // such as "12:15". The delayed card compares it to see whether it is still wanted.
  std::optional<QString> hoveredHelp;
  TimerHandle helpHoverTimer;
  QPointer<CalcKeywordTooltip> helpCard;
  EditorMouseCursor mouseCursor = EditorMouseCursor::text;

  PointerTracker pointers;
  NoteTapHooks tapHooks;
  TaskFolds folds;
  QPointer<TaskHints> hints;
  std::unique_ptr<TaskDetailsOverlay> taskOverlay;
  // The folded blocks (first and last line) the field's lines were laid out with.
  QList<std::pair<qsizetype, qsizetype>> appliedFolds;

  // Parts missing from the context fall back to Qt's own scheduler, a light palette and a new
  // highlighter. The scheduler is held as a reference, so one passed in has to outlive the editor.
  Private(NoteEditor &owner, const NoteEditorContext &context)
      : q(owner), scheduler(context.scheduler ? *context.scheduler : QtScheduler::instance()),
        theme(context.theme ? context.theme : ThemePalettes::riverbankLight()), highlighter(context.highlighter),
        context(context) {
    if (!highlighter) highlighter = std::make_shared<highlight::GrammarCodeHighlighter>();
  }

  void countChecklist() {
    if (!controller->settled()) {
      // Each build with a measured title comes through here. An already running timer is left
      // alone, or steady typing would keep pushing the count further away.
      if (!progressTimer.isActive())
        progressTimer = scheduler.schedule(kChecklistCountPause, &q, [this] { countChecklist(); });
      return;
    }
    const ChecklistProgress progress = tallied();
    infoRow->setProgress(progress.done, progress.total);
  }
  // Brings the tally up to date from what changed: the document's text change since the last
  // revision seen, and the stretch in which the new parse differs from the tally's last one.
  // Unlike countChecklist() it does not look at settled(), so on a long note the caller may wait
  // for the whole parse.
  ChecklistProgress tallied() {
    const QString &text = controller->text();
    const markdown::ParsedNotePtr parsed = controller->wholeParse(text);
    const markdown::NoteText &document = core->document();
    // This compares the strings' storage, not their characters, so it costs the same for any
    // length. Only when the controller shows the document's own string do the document's revisions
    // describe it. Otherwise the revision is dropped below, and the next call goes without a text
    // change to start from.
    const bool isDocument = text.isSharedWith(document.text());
    ChecklistTally::Changes changes;
    if (isDocument && tallyRevision) changes.text = document.changeSince(*tallyRevision);
    changes.parse = controller->parseStretch(tally.parsed(), parsed);
    tallyRevision = isDocument ? std::optional<quint64>(document.revision()) : std::nullopt;
    return tally.update(text, parsed, changes);
  }

  // The day the note is placed on, when a day scope lies around the editor; its changes
  // rebuild the row.
  std::optional<QDate> placedDay() {
    const NoteDayStore *store = NoteDayScope::storeOf(&q);
    // The store is looked up at each call. When another one is found, the old connection goes
    // first, so a store that no longer lies around the editor cannot schedule builds.
    if (store != dayStore.data()) {
      QObject::disconnect(dayConnection);
      dayStore = store;
      if (store) dayConnection = QObject::connect(store, &Observable::changed, &q, [this] { scheduleBuild(); });
    }
    return store ? store->dayFor(core->pane().noteId) : std::nullopt;
  }

  // The ports read the core and the controller whenever the refresh asks; the destructor resets
  // the refresh before it disposes of the core.
  SpellRefresh::Ports spellPorts() {
    SpellRefresh::Ports ports;
    ports.currentText = [this] { return controller->text(); };
    ports.shown = [this] { return q.isVisible(); };
    ports.editable = [this] { return core && core->isEditable(); };
    ports.spellCheckOn = [this] { return core && core->pane().spellCheck; };
    ports.locale = [this] { return spellLocale; };
    ports.rebuild = [this] { scheduleBuild(); };
    return ports;
  }

  OnScreenKeyboard::Ports keyboardPorts() {
    OnScreenKeyboard::Ports ports;
    ports.editable = [this] { return core && core->isEditable(); };
    ports.hasFocus = [this] { return hasFocus(); };
    ports.showKeyboard = [this] { return core && core->pane().showKeyboard; };
    ports.editingCell = [this] { return bool(cellEditor); };
    ports.resumed = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    ports.askForKeyboard = [] {
      if (QInputMethod *method = QGuiApplication::inputMethod()) method->show();
    };
    ports.dropFocus = [] {
      if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
    };
    ports.scrollEditedCellIntoView = [this] {
      // Waits for the frame, so the cell is measured where the last build has put it.
      tasks->afterFrame([this] {
        NoteCellEditor *cells = cellEditor.data();
        EditorTextField *cellField = cells && cells->isOpen() ? cells->field() : nullptr;
        if (!field || !cellField) return;
        // Everything is compared in global coordinates, because the keyboard covers the bottom of
        // the window, which need not be the bottom of the field.
        const QRectF cell(cellField->mapToGlobal(QPoint(0, 0)), QSizeF(cellField->size()));
        const QRectF shown(field->mapToGlobal(QPoint(0, 0)), QSizeF(field->size()));
        const QWidget *window = q.window();
        const std::optional<double> offset =
            cellClearOffset(cell, shown, window ? window->mapToGlobal(QPoint(0, window->height())).y() : shown.bottom(),
                            windowMetrics.bottomInset(), field->scrollOffset(), field->maxScrollOffset());
        if (!offset) return;
        field->jumpTo(*offset);
        // The open cell's field is a widget of its own: it is put over its cell again as soon as
        // the text under it has moved.
        cells->place();
      });
      // The task above is only queued; this makes it run even if nothing else asks for a frame.
      scheduleFrame();
    };
    return ports;
  }

  CaretIdleMarker::Ports caretMarkerPorts() {
    CaretIdleMarker::Ports ports;
    ports.editable = [this] { return core && core->isEditable(); };
    ports.hasFocus = [this] { return hasFocus(); };
    // Gives the top centre of the caret in global coordinates, or nothing when the selection is
    // missing or spans text, as the marker points at a single caret.
    ports.caretTop = [this]() -> std::optional<QPointF> {
      const markdown::EditorSelection s = core->value().selection;
      if (!field || !s.isValid() || !s.isCollapsed()) return std::nullopt;
      const qsizetype at = std::clamp<qsizetype>(s.extent, 0, core->value().text.size());
      const std::optional<QRectF> r = field->caretRectFor({at, TextAffinity::Downstream});
      if (!r) return std::nullopt;
      const QPointF top = field->toViewport(QPointF(r->center().x(), r->top()));
      return QPointF(field->viewport()->mapToGlobal(top.toPoint()));
    };
    ports.animationsDisabled = [this] { return tuvo::animationsDisabled(&q); };
    // Returns the function that takes the marker away. It holds a guarded pointer, so calling it
    // after the view has gone elsewhere deletes null, which does nothing.
    ports.show = [this](QPointF globalTop) -> CaretIdleMarker::Remover {
      QWidget *window = q.window();
      if (!window) return {};
      QPointer<CaretMarkerView> view = new CaretMarkerView(*window, globalTop, theme->accent.toQColor());
      return [view] { delete view.data(); };
    };
    return ports;
  }

  // --- what the core asks of its view ---
  [[nodiscard]] bool hasFocus() const override { return field && fieldFocused; }
  void restartCaretIdle() override {
    if (caretMarker) caretMarker->restartCaretIdle();
  }
  void requestFocus() override {
    // While a cell is open the note's keys belong to it: an edit written back from the cell
    // must not take them away to the note's own text.
    if (NoteCellEditor *cells = cellEditor.data(); cells && cells->isOpen()) {
      cells->field()->setFocus(Qt::OtherFocusReason);
      return;
    }
    if (field) field->setFocus(Qt::OtherFocusReason);
  }
  void releaseFocus() override {
    if (field) field->clearFocus();
  }
  [[nodiscard]] HeldKeys heldKeys() const override {
    // A modifier counts as held if either the last key event seen by the event filter or Qt's
    // application-wide state reports it.
    const Qt::KeyboardModifiers m = keyModifiers | QGuiApplication::keyboardModifiers();
    HeldKeys keys;
    keys.shift = m.testFlag(Qt::ShiftModifier);
    keys.control = m.testFlag(Qt::ControlModifier);
    keys.alt = m.testFlag(Qt::AltModifier);
    keys.meta = m.testFlag(Qt::MetaModifier);
    return keys;
  }
  // The value goes to the controller now, the layout follows on the next event loop turn.
  void rebuild() override {
    pushCoreValue();
    scheduleBuild();
  }
  void scrollToEnd() override {
    if (field) field->jumpTo(field->maxScrollOffset());
  }
  // The range passed in is not used: the find state's current match is read when asked and checked
  // again at each attempt.
  void revealMatch(TextRange) override { scrollToCurrentMatch(3); }
  [[nodiscard]] QList<TextRange> findHiddenRanges(const QString &text) override {
    return controller ? controller->hiddenRanges(text).toList() : QList<TextRange>{};
  }
  [[nodiscard]] FindInNoteState *findState() const { return core ? core->findState() : nullptr; }

  // --- formatting, the slash palette and links ---
  [[nodiscard]] std::optional<QRectF> toGlobal(QRectF content) const {
    if (!field) return std::nullopt;
    // Content coordinates belong to the whole text and know no scrolling. toViewport() brings the
    // point to where it is seen, then the viewport maps it to the screen; the size is carried over
    // as it is.
    const QPointF topLeft = field->viewport()->mapToGlobal(field->toViewport(content.topLeft()));
    return QRectF(topLeft, content.size());
  }
  // An offset past the end, as one remembered from before an edit may be, is pulled back to the
  // end of the text.
  [[nodiscard]] std::optional<QRectF> caretRectAt(qsizetype offset) const override {
    if (!field || !core) return std::nullopt;
    const std::optional<QRectF> caret =
        field->caretRectFor({std::clamp<qsizetype>(offset, 0, core->value().text.size()), TextAffinity::Downstream});
    return caret ? toGlobal(*caret) : std::nullopt;
  }
  [[nodiscard]] std::optional<SelectionLineRects> selectionLineRects(EditorSelection selection) const override {
    if (!field) return std::nullopt;
    SelectionLineRects out;
    out.editor = QRectF(field->viewport()->mapToGlobal(QPointF(0, 0)), QSizeF(field->viewport()->size()));
    const QList<QRectF> boxes = field->textBoxesFor({selection.start(), selection.end()});
    // A selection without boxes still tells where the editor is, but has no first or last line.
    if (boxes.isEmpty()) return out;
    const auto lineOf = [&](double top) {
      QRectF line;
      // One row can have several boxes, which are joined here by their top edge. The 1 is added
      // because qFuzzyCompare is relative and fails next to zero: 0 and 1e-13 differ for it, 1 and
      // 1 + 1e-13 do not. The first row can well have its top at 0.
      for (const QRectF &b : boxes)
        if (qFuzzyCompare(b.top() + 1, top + 1)) line = line.isNull() ? b : line.united(b);
      return toGlobal(line);
    };
    out.firstLine = lineOf(boxes.first().top());
    out.lastLine = lineOf(boxes.last().top());
    return out;
  }
  [[nodiscard]] PopupHost *popupHost() override { return bridge.get(); }
  void closeSlashMenu() override {
    if (overlays) overlays->noteFocusLost();
  }
  [[nodiscard]] bool slashMenuOpenedByButton() const override {
    return overlays && overlays->slashMenuOpenedByButton();
  }
  void hideSelectionToolbar() override {
    if (overlays) overlays->hideToolbar();
  }
  void askToTurnOnMarkdown(const QString &feature, std::function<void(bool)> answer) override {
    bridge->askToTurnOnMarkdown(feature, std::move(answer));
  }
  // Goes through setPane() with a copy, which compares the copy with the pane in use and switches
  // the controller's display too. Changing the core alone would leave the text styled as before.
  void markdownTurnedOn() override {
    NoteEditorPane pane = core->pane();
    pane.markdownInNotes = true;
    q.setPane(std::move(pane));
  }
  [[nodiscard]] bool openExternally(const QString &address) override { return NoteFormattingBridge::openExternally(address); }
  void confirmOpenAddress(const QString &address, std::function<void(bool)> answer) override {
    bridge->confirmOpenAddress(address, std::move(answer));
  }
  void copyPlainText(const QString &text) override { NoteFormattingBridge::copyPlainText(text); }
  // The keyword help goes as well, so no card of either kind is left standing.
  void closeLinkPopup() override {
    NoteFormattingBridge::closeLinkPopup();
    cancelHelp();
  }
  void showNoteToast(const QString &text, bool error) override { bridge->showToast(text, error); }
  void pickMedia(SlashCommandType type) override {
    if (adding) adding->pick(type);
  }

  // A scale of zero or less reads as 1, so sizes multiplied by it cannot collapse.
  [[nodiscard]] double zoom() const { return core->pane().textScale > 0 ? core->pane().textScale : 1; }
  // The base from which the field's font, the title, the line source and the cells derive their
  // styles. The zoom is already in it, which is why its users pass a further scale of 1.
  [[nodiscard]] markdown::RunStyle bodyStyle() const {
    return {noteBodyTextStyle(theme->text, core->pane().writingFont, zoom()), std::nullopt, std::nullopt, std::nullopt};
  }

  void openCellEditor(qsizetype tableStart, int row, int column) override {
    if (NoteCellEditor *cells = cellEditor.data()) cells->open(tableStart, row, column);
  }
  void openFirstCell(qsizetype offset) override {
    if (NoteCellEditor *cells = cellEditor.data()) cells->openFirstCell(offset);
  }
  [[nodiscard]] CellEditorPorts cellEditorPorts();

  // The core holds the value; the controller shows it.
  void pushCoreValue() {
    if (syncing || !core || !controller) return;
    // Setting the controller can signal back into controllerChanged(), which returns at once while
    // this is set.
    syncing = true;
    // The spans go in ahead of the value, so the formatting is at hand when the new text is set.
    controller->setFormatSpans(core->formatSpans());
    // A long note has some hundred thousand results: their lines are read again only when
    // the results are new, not on every key.
    if (const std::shared_ptr<const CalcDocumentResult> &results = core->calcResultPtr();
        pushedResults.lock() != results) {
      QSet<int> resultLines;
      resultLines.reserve(results->lines.size());
      for (auto it = results->lines.keyBegin(); it != results->lines.keyEnd(); ++it) resultLines.insert(*it);
      controller->setCalculationResultLines(std::move(resultLines));
      // Held weakly, so old results are not kept alive by this. A plain address would not do: new
      // results could be made where freed ones lay and pass for the same, whereas lock() gives
      // null for freed ones.
      pushedResults = results;
    }
    const markdown::NoteTextValue want = toStylingValue(core->value());
    // An equal value is left alone, so a push with nothing new sets off no styling and no signal.
    if (controller->value() != want) controller->setValue(want);
    syncing = false;
  }

  // The field changed the controller's value (typing, a click): the core's pipeline runs.
  void controllerChanged() {
    if (syncing || !core) return;
    EditorTextValue next = toEditingValue(controller->value());
    if (!samePositions(next, core->value())) {
      // The caret stands where it stood and something else changed, such as the composing range.
      // The core's own selection is then kept, because the one from the styling has lost its
      // affinity.
      if (next.selection.base == core->value().selection.base && next.selection.extent == core->value().selection.extent)
        next.selection = core->value().selection;
      // While the core takes the value it may ask for rebuild(), whose push is skipped under this
      // flag. The deferred push further down then delivers whatever the core made of the value.
      syncing = true;
      // A key's edit comes with its range: the core takes it without comparing the texts.
      if (const std::optional<ChangedRange> within = field ? field->editRange(core->value().text, next.text) : std::nullopt)
        core->setValueWithin(next, *within);
      else
        core->setValue(next);
      syncing = false;
      // A caret that has moved into folded task details opens them, so nobody types into hidden
      // lines.
      unfoldAtCaret();
    }
    // The field may be telling its own change: it takes no other value until it returns.
    if (!pushScheduled) {
      pushScheduled = true;
      QTimer::singleShot(0, &q, [this] {
        pushScheduled = false;
        pushCoreValue();
      });
    }
    scheduleBuild();
  }

  [[nodiscard]] EditorTextValue format(const EditorTextValue &old, const EditorTextValue &next) {
    if (!core || !core->isAlive()) return next;
    // A change of the selection alone passes by the formatters, with one exception: the end of a
    // composition. The committed text can equal the composed text, so comparing texts would miss
    // the moment at which it is finished.
    const bool compositionEnded = old.hasComposing() && !next.hasComposing();
    if (next.text == old.text && !compositionEnded) return next;
    return core->runFormatters(old, next, field ? field->editRange(old.text, next.text) : std::nullopt);
  }

  void scheduleBuild() {
    if (buildScheduled) return;
    buildScheduled = true;
    QTimer::singleShot(0, &q, [this] {
      // All requests of one event loop turn share one build. The flag is cleared before the build
      // starts, so a request made during buildBody() queues another build and is not lost.
      buildScheduled = false;
      buildBody();
      scheduleFrame();
    });
  }

  void scheduleFrame() {
    if (frameScheduled) return;
    frameScheduled = true;
    QTimer::singleShot(0, &q, [this] {
      frameScheduled = false;
      tasks->frameDone();
      // A finished task may have queued another for the following frame; then one more turn is
      // scheduled, otherwise the chain ends here.
      if (tasks->hasFrameTasks()) scheduleFrame();
    });
  }

  // Needs the paper, the controller, the field and the info row to exist, so the constructor calls
  // it after they are made. The line source is not renewed here; setTheme() does that after this
  // call.
  void applyTheme() {
    paper->setTheme(*theme);
    controller->setTheme(theme);
    EditorTextFieldColours colours;
    colours.text = theme->text.toQColor();
    // The paper layer lies behind the field and has to show through it.
    colours.background = Qt::transparent;
    colours.caret = theme->accent.toQColor();
    colours.selection = theme->selection.toQColor();
    colours.misspelled = theme->dangerColour().toQColor();
    field->setColours(colours);
    infoRow->setColour(theme->textMuted.toQColor(), theme->textSecondary.toQColor());
    infoRow->setDark(theme->isDark());
    if (presence) presence->setDark(theme->isDark());
    if (presenceLine) presenceLine->setColours(theme->textMuted.toQColor(), theme->isDark());
    checkMark = toToolkitTheme(theme).scheme.onPrimary;
    // The bars take their colours when made: the next build makes them again.
    if (headers) headers->setSource(nullptr, {}, theme);
    if (taskOverlay) taskOverlay->setTheme(*theme);
    // The card was given its colours when it was made. It is dropped here, and the next build of
    // an empty note makes a new one.
    delete intro;
    intro = nullptr;
  }

  void buildBody();
  void unfoldAtCaret() {
    const EditorSelection selection = core->value().selection;
    if (selection.isValid()) unfoldTaskAt(selection.extent);
  }
  [[nodiscard]] EditorTextField::LineInfoSource lineSource();
  [[nodiscard]] EditorLineInfo lineDisplay(qsizetype start, EditorLineInfo info);
  [[nodiscard]] EditorLineInfo withRuleRoom(qsizetype start, EditorLineInfo info);
  void applyFolds();
  void setHints(TaskHints *loaded);
  void toggleTaskFold(const TaskLine &line);
  bool unfoldTaskAt(qsizetype offset);
  void placeTaskOverlay();
  void onPointerDown(EditorTextField &field, QMouseEvent *event);
  void onPointerExit();
  bool handleTapUp(EditorTextField &field, QMouseEvent *event);
  bool tapBelowText(EditorTextField &field, QPointF contentPoint);
  [[nodiscard]] qsizetype glyphBoxAt(EditorTextField &field, QPointF contentPoint, qsizetype offset);
  [[nodiscard]] std::optional<qsizetype> taskBoxAt(EditorTextField &field, QPointF contentPoint, qsizetype offset);
  bool tapAfterBoxes(QPointF contentPoint, qsizetype offset);
  // A right click on a file attachment opens its menu; false elsewhere.
  bool openFileMenu(QPoint viewportPoint, QPoint globalPoint);
  void celebrateTick(QPointF contentPoint);
  void showCelebrationBurst(QPointF contentPoint, bool large);
  [[nodiscard]] TableEditorPorts tableEditorPorts();
  bool openCellMenu(EditorTextField &field, QMouseEvent *event);
  [[nodiscard]] double placeFindBar(double width);
  void buildDecorations(const markdown::RunStyle &body);
  void openFind();
  // The person's keys for adding media and recording into an editable note.
  bool handleMediaKey(const QKeyEvent &event);
  void findNext(bool backwards);
  void closeFind();
  void findQueryChanged();
  void scrollToCurrentMatch(int attempts);
  void placeScrolled();
  void copyCodeBlock(const CodeBlockRecord &block);
  void applyLineDecorations();
  void cancelHelp();
  void hoverHelp(const std::optional<CalculationHelpTarget> &target);
  void showHelpCard(const CalculationHelpTarget &target);
  [[nodiscard]] std::optional<LinkMatch> linkAt(QPointF p, qsizetype offset);
};

// The field asks for each line's decoration when it lays the line out: the title gap under
// line 0 and the room for the line's result. The lines are laid out again only when those change.
void NoteEditor::Private::applyLineDecorations() {
  CalcResultsLayer::Config config;
  config.results = core->calcResultPtr();
  config.shown = core->showsCalcResults();
  config.titleGap = state.titleGap;
  config.sidePadding = state.geometry.sidePadding;
  config.columnWidth = state.geometry.columnWidth;
  config.theme = theme;
  // Compares with what the lines were last laid out with. While results are hidden their texts do
  // not matter. Theme and side padding are left out of the test: they reach the layer through
  // setConfig() and change no line's room.
  const bool same = state.titleGap == appliedGap && &field->lineLayout() == appliedLayout &&
                    config.shown == laidOutShown && config.columnWidth == laidOutColumn &&
                    (!config.shown || sameDisplays(laidOutResults.get(), config.results.get()));
  // Set before the early return, as the layer needs the new results and theme even when no line
  // has to be laid out again.
  results->setConfig(std::move(config));
  if (same) return;
  appliedGap = state.titleGap;
  appliedLayout = &field->lineLayout();
  laidOutShown = results->config().shown;
  laidOutColumn = results->config().columnWidth;
  laidOutResults = results->config().results;
  EditorLineLayout &layout = field->lineLayout();
  const bool decorates = results->decorates();
  // Results that moved with an Enter or changed their text touch a few lines: the others keep
  // their styling and layout.
  if (decorates && layout.hasDecorationSource()) {
    // The call tells how many lines it changed; for none there is nothing to repaint.
    if (layout.redecorateLines() > 0) field->viewport()->update();
    return;
  }
  if (decorates) {
    CalcResultsLayer *layer = results.get();
    layout.setDecorationSource([layer](qsizetype line) { return layer->decoration(line); });
  } else {
    layout.setDecorationSource(nullptr);
  }
  // Reached when a source is set for the first time or taken away: that can touch any line, so all
  // of them are laid out again.
  layout.invalidateLines();
  field->viewport()->update();
}

void NoteEditor::Private::cancelHelp() {
  helpHoverTimer.cancel();
  hoveredHelp.reset();
  // The card goes on a later event loop turn, but is forgotten at once, so a new one can take its
  // place right away.
  if (helpCard) helpCard->deleteLater();
  helpCard.clear();
}

void NoteEditor::Private::hoverHelp(const std::optional<CalculationHelpTarget> &target) {
  const std::optional<QString> id = target ? std::optional<QString>(target->id) : std::nullopt;
  // Moving about within one keyword neither restarts the delay nor closes a card that is already
  // open.
  if (id == hoveredHelp) return;
  cancelHelp();
  if (!target) return;
  hoveredHelp = target->id;
  // The target is copied with its rectangle in content coordinates; showHelpCard() maps it to the
  // screen when the delay is over. The id is tested then, so a target that is no longer the
  // hovered one shows nothing.
  helpHoverTimer = scheduler.schedule(kHelpHoverDelay, &q, [this, t = *target] {
    if (q.isVisible() && hoveredHelp == t.id) showHelpCard(t);
  });
}

void NoteEditor::Private::showHelpCard(const CalculationHelpTarget &target) {
  const QPointF topLeft = field->viewport()->mapToGlobal(field->toViewport(target.rect.topLeft()).toPoint());
  helpCard = showCalcKeywordTooltip(&q, QRectF(topLeft, target.rect.size()), target.keyword, target.helpText);
}

// The offset alone proves nothing, since a point beside a line also resolves to an offset in it.
// The box test, with 2 pixels of slack, settles whether the point is on the link.
std::optional<LinkMatch> NoteEditor::Private::linkAt(QPointF p, qsizetype offset) {
  for (const LinkMatch &link : controller->linksAt(controller->text(), offset, offset))
    if (hitBox(*field, link.start, link.end, p, 2)) return link;
  return std::nullopt;
}

// Folded task details: the preview line keeps its room but shows none of its text (the
// preview is drawn over it); hidden lines take no room.
EditorLineInfo NoteEditor::Private::lineDisplay(qsizetype start, EditorLineInfo info) {
  const QString &text = controller->text();
  // A start at the end of the text is an empty last line or an empty note, where nothing can be
  // folded.
  if (start >= text.size()) return info;
  (void)folds.taskLines(text, core->attachments());
  // The result of taskLines() is thrown away above: the call is made so that the folds know this
  // very text before they are asked about one of its lines.
  switch (folds.lineDisplay(start)) {
    case FoldedLine::keep:
      return withRuleRoom(start, std::move(info));
    case FoldedLine::hidden:
      info.hidden = true;
      return info;
    case FoldedLine::preview: {
      // The length stops before the line break, and the last line ends with the text. In "ab\ncd"
      // a start of 3 finds no break, so the length is 5 - 3 = 2.
      const qsizetype end = text.indexOf(u'\n', start);
      const int length = int((end < 0 ? text.size() : end) - start);
      // Starts from a blank line and takes over the indent alone, so no styled run of the real
      // text can add to the height. One hidden run covers the whole line; an empty line needs
      // none.
      EditorLineInfo preview;
      preview.indent = info.indent;
      preview.rowHeight = 22;
      if (length > 0) {
        LineFormatRun run;
        run.length = length;
        run.hidden = true;
        preview.runs.append(run);
      }
      return preview;
    }
  }
  return info;
}

// A rendered rule hides every character of its line, which would leave the line no height
// and the rule nowhere to be drawn: the line keeps the height of an empty one.
EditorLineInfo NoteEditor::Private::withRuleRoom(qsizetype start, EditorLineInfo info) {
  // Lines that are hidden or have a height already keep what they have, and without markdown no
  // rule is rendered.
  if (info.hidden || info.rowHeight || !core->pane().markdownInNotes) return info;
  const QString &text = controller->text();
  const markdown::ParsedNotePtr parsed = controller->parsedNote(text);
  const auto &blocks = parsed->spans().blocks;
  const qsizetype lineBreak = text.indexOf(u'\n', start);
  const qsizetype end = lineBreak < 0 ? text.size() : lineBreak;
  // The blocks are ordered by their start, so the search jumps to the first one on this line and
  // the loop stops at the first one behind it.
  auto it = std::lower_bound(blocks.cbegin(), blocks.cend(), start,
                             [](const markdown::BlockDecorationSpan &b, qsizetype at) { return b.start < at; });
  for (; it != blocks.cend() && it->start <= end; ++it) {
    if (it->kind != markdown::MarkdownBlockKind::Rule) continue;
    // Only a rule whose characters are all concealed needs the height. While any of its source
    // shows, the text gives the line its height.
    if (!markdown::rangeListCovers(controller->concealMask().hidden, it->start, it->end)) continue;
    QFont font = field->lineLayout().baseFont();
    font.setHintingPreference(QFont::PreferNoHinting);  // as the field lays its lines out
    info.rowHeight = std::ceil(QFontMetricsF(font).height());  // a laid-out row's height is whole
    return info;
  }
  return info;
}

EditorTextField::LineInfoSource NoteEditor::Private::lineSource() {
  // The body style is read once, here: a source keeps the colour, font and zoom it was made with.
  // That is why a change of any of these is followed by setting a fresh source.
  EditorTextField::LineInfoSource base = controllerLineSource(*controller, bodyStyle());
  // Folds and rules read what the styling reads; a fold that changed sets a new source.
  return {[this, info = std::move(base.info)](qsizetype start, qsizetype end) {
            return lineDisplay(start, info(start, end));
          },
          std::move(base.damage)};
}

// The field lays a line out again only when its text or styling changed: a fold that changed
// without either needs the lines asked again.
void NoteEditor::Private::applyFolds() {
  folds.setNoteId(core->pane().noteId);
  (void)folds.taskLines(controller->text(), core->attachments());
  // By lines: typing inside a line moves offsets but changes no line's display.
  QList<std::pair<qsizetype, qsizetype>> now;
  const LineIndex &lines = field->lineIndex();
  for (const TaskFoldState &fold : folds.foldedDetails())
    if (fold.folded) now.append({lines.lineOf(fold.details.start), lines.lineOf(fold.details.end)});
  if (now == appliedFolds) return;
  appliedFolds = std::move(now);
  field->setLineInfoSource(lineSource());
}

void NoteEditor::Private::setHints(TaskHints *loaded) {
  if (hints == loaded) return;
  // All connections from the former hints to this editor go at once, so its changes no longer
  // cause builds here.
  if (hints) QObject::disconnect(hints, nullptr, &q, nullptr);
  hints = loaded;
  folds.setHints(loaded);
  if (loaded) {
    // Flags written by another editor of the same note (or this one) show here too.
    QObject::connect(loaded, &TaskHints::changed, &q, [this] {
      // What the folds have cached was worked out from the old flags, so it goes before the build
      // reads it again.
      folds.clearCache();
      scheduleBuild();
    });
  }
  scheduleBuild();
}

void NoteEditor::Private::toggleTaskFold(const TaskLine &line) {
  // False means that no fold changed, so neither the lines nor the layers need work.
  if (!folds.toggleTaskFold(line)) return;
  applyFolds();
  scheduleBuild();
}

bool NoteEditor::Private::unfoldTaskAt(qsizetype offset) {
  (void)folds.taskLines(controller->text(), core->attachments());
  if (!folds.unfoldTaskAt(offset)) return false;
  // Done right away and not left to the build: scrollToCurrentMatch() unfolds a match and then
  // measures it, and needs its lines shown by then.
  applyFolds();
  scheduleBuild();
  return true;
}

void NoteEditor::Private::placeTaskOverlay() {
  if (!taskOverlay) return;
  const BodyGeometry &g = state.geometry;
  // The place of the content's top left corner in the body's coordinates. With the field at y 40,
  // its viewport at 0 and a scroll offset of 100 the origin lies at -60.
  const QPointF origin(field->x() + g.sidePadding, field->y() + field->viewport()->y() - field->scrollOffset());
  // Cuts off at the viewport's top, so what has scrolled out is not painted over the room above
  // the text.
  const QRectF clip(field->geometry().adjusted(0, field->viewport()->y(), 0, 0));
  taskOverlay->place(field, origin, field->x() + g.sidePadding + g.columnWidth, clip);
}

void NoteEditor::Private::onPointerDown(EditorTextField &field, QMouseEvent *event) {
  cancelHelp();
  core->noteScrolled();
  const bool secondary = event->buttons().testFlag(Qt::RightButton);
  core->setSecondaryPointer(secondary);
  // Comes before the early return below, so an open cell hears of secondary presses in a table as
  // well.
  if (NoteCellEditor *cells = cellEditor.data()) cells->pressOutside(event->position(), event->globalPosition());
  // A secondary press in a table belongs to the table's menu.
  if (secondary) {
    const std::optional<markdown::FieldPlacement> placement = fieldPlacementOf(field, 0);
    if (placement && placement->lines &&
        tableLayouts->cellAt(*placement->lines, placement->yOffset, placement->left, event->position()))
      return;
  }
  // Kept for handleTapUp(), which judges from place and time whether the release makes a tap. The
  // selection is stored as it was before the click moves the caret, and the text to tell later
  // whether those offsets still fit.
  PointerDownRecord record;
  record.position = event->position();
  record.timeMs = qint64(event->timestamp());
  record.primary = event->buttons().testFlag(Qt::LeftButton);
  record.selection = core->value().selection;
  record.text = core->value().text;
  pointers.down(pointerIdOf(*event), std::move(record));
}

void NoteEditor::Private::onPointerExit() {
  cancelHelp();
  if (mouseCursor == EditorMouseCursor::text) return;
  mouseCursor = EditorMouseCursor::text;
  if (field) field->viewport()->setCursor(Qt::IBeamCursor);
}

// Returns the offset of the box, or -1 when the line has none or the point is too far from it. The
// glyph is a single character, unlike the three of a markdown box.
qsizetype NoteEditor::Private::glyphBoxAt(EditorTextField &field, QPointF p, qsizetype offset) {
  const qsizetype f = glyphBoxOnLine(controller->text(), offset);
  if (f < 0) return -1;
  return hitBox(field, f, f + 1, p, kBoxSlack) ? f : -1;
}

std::optional<qsizetype> NoteEditor::Private::taskBoxAt(EditorTextField &field, QPointF p, qsizetype offset) {
  const QString &text = controller->text();
  // A box is three characters long, two brackets and the mark between them: one at offset 2 is
  // tested over the range from 2 to 5.
  for (const markdown::TaskBoxSpan &box : taskBoxesNear(*controller->parsedNote(text), offset))
    if (hitBox(field, box.offset, box.offset + 3, p, kBoxSlack)) return box.offset;
  return std::nullopt;
}

// A tap below the last line: a note ending in a block gets an empty line to type on.
bool NoteEditor::Private::tapBelowText(EditorTextField &field, QPointF p) {
  if (!core->isEditable() || !field.lineLayout().hasHeights()) return false;
  // Asking for the line after the last one gives the lower edge of the text.
  const std::optional<double> bottom = field.lineTop(field.lineIndex().lineCount());
  if (!bottom || p.y() <= *bottom) return false;
  const QString &text = core->value().text;
  if (endsInBlock(text, core->pane().markdownInNotes, controller->wholeParse(text, {text.size(), text.size()}).get())) {
    // Puts one line break at the end and the caret behind it. For a text of 10 characters the
    // range is {10, 10, 11}: an empty stretch at 10 became one character.
    core->applyEdit(EditorTextValue::withCaret(text + u'\n', text.size() + 1), ChangedRange{text.size(), text.size(), text.size() + 1});
    pushCoreValue();
    requestFocus();
    scheduleBuild();
  }
  // The tap is used up even when no line was added, so the dispatcher looks for no box, cell or
  // link below the text.
  return true;
}

// The pointer-up dispatcher: ticks a box under a short, still click; everything else goes
// on to the link and the field's own handling.
bool NoteEditor::Private::handleTapUp(EditorTextField &field, QMouseEvent *event) {
  const int id = pointerIdOf(*event);
  const std::optional<PointerDownRecord> record = pointers.take(id);
  // Every handler of this release still sees the pointer active.
  if (pointers.activePointer() == id) tasks->microtask([this, id] { pointers.forget(id); });
  if (!record || !countsAsTap(*record, qint64(event->timestamp()), event->position())) return false;
  if (!field.lineLayout().hasHeights() || field.lineIndex().lineCount() == 0) return false;
  // The grips lie over the text, so a release on one of them is not a tap on what is under it.
  if (tableEditor->hover().isOverGrips(event->globalPosition())) return false;
  const QPointF p = field.toContent(event->position());
  if (tapBelowText(field, p)) return true;
  // A read-only note ticks nothing, but cells, links and keyword help still get the tap.
  if (!core->isEditable()) return tapAfterBoxes(p, field.positionAt(p).offset);
  const qsizetype offset = field.positionAt(p).offset;
  EditorTextValue base = core->value();
  const qsizetype length = base.text.size();
  // The press may have moved the caret onto the box. Taking the selection from before it leaves
  // the caret where the person was writing.
  base.selection = record->selection;
  // The text changed between press and release, so the remembered offsets may lie past its end and
  // are pulled back into it.
  if (base.text != record->text) {
    base.selection.base = std::clamp<qsizetype>(base.selection.base, 0, length);
    base.selection.extent = std::clamp<qsizetype>(base.selection.extent, 0, length);
  }
  // The range -1, -1 stands for no composition: its offsets would belong to the text before the
  // tick.
  base.composing = markdown::TextRange{-1, -1};
  std::optional<EditorTextValue> ticked;
  bool wasOpen = false;
  if (const std::optional<qsizetype> box = taskBoxAt(field, p, offset)) {
    // Read before the toggle, from the old text: an open box has a space right after its bracket.
    // The length test guards the look at that character.
    wasOpen = *box + 1 < length && base.text[*box + 1] == u' ';
    ticked = markdown::toggleTaskBoxAt(base, *box);
  } else if (const qsizetype f = glyphBoxAt(field, p, offset); f >= 0) {
    wasOpen = base.text[f] == u'☐';
    ticked = markdown::toggleBoxGlyphAt(base, f);
  }
  // Either there was no box under the point or the toggle changed nothing; the tap then goes on to
  // cells, links and help.
  if (!ticked || ticked->text == base.text) return tapAfterBoxes(p, offset);
  ticked->composing = markdown::TextRange{-1, -1};
  core->applyEdit(*ticked);
  pushCoreValue();
  requestFocus();
  scheduleBuild();
  // Only ticking is celebrated, not clearing a box. It comes after pushCoreValue(), because the
  // count reads the controller's text and has to include this tick.
  if (wasOpen) celebrateTick(p);
  return true;
}

bool NoteEditor::Private::openFileMenu(QPoint viewportPoint, QPoint globalPoint) {
  if (!context.fileAttachmentMenu || !field) return false;
  const QPointF p = field->toContent(QPointF(viewportPoint));
  const qsizetype offset = field->positionAt(p).offset;
  // The character before the point counts too: a hit past a tile's middle lands after it.
  const QList<Attachment> &attachments = core->attachments();
  const auto at = std::find_if(attachments.cbegin(), attachments.cend(), [offset](const Attachment &a) {
    return a.file() && (a.offset() == offset || a.offset() + 1 == offset);
  });
  if (at == attachments.cend()) return false;
  // Stays empty for a read-only note, so the menu is handed no way to remove the file.
  std::function<void()> remove;
  if (core->isEditable()) {
    // The note may change while the menu is open: the file is found again by its key.
    remove = [editor = QPointer<NoteEditor>(&q), key = at->key(), hash = at->hash()] {
      // Tested when the entry is chosen, not when the menu opens: by then the editor may be gone
      // or the note read-only.
      NoteEditor *alive = editor.data();
      if (!alive || !alive->d->core->isEditable()) return;
      for (const Attachment &a : alive->d->core->attachments()) {
        // Key and hash both have to match; if no attachment does any more, the loop ends and
        // nothing is removed.
        if (a.key() != key || a.hash() != hash) continue;
        alive->d->core->removeAttachmentAt(a.offset());
        alive->d->pushCoreValue();
        alive->d->scheduleBuild();
        return;
      }
    };
  }
  context.fileAttachmentMenu(&q, *at, globalPoint, std::move(remove));
  return true;
}

// The dispatcher's steps after the boxes: a table cell, then (unless a link is under the
// point: the link click follows) a calculation keyword's help at once, then a block's own tap.
bool NoteEditor::Private::tapAfterBoxes(QPointF p, qsizetype offset) {
  // A cell hook set from outside replaces the built-in cell tap altogether: when the hook returns
  // false, the cell editor is not asked.
  if (tapHooks.tableCellTap ? tapHooks.tableCellTap(p, offset)
                            : cellEditor && cellEditor->tapTableCell(field->toViewport(p), offset))
    return true;
  // False sends the release back to the hook in the constructor, which compares the link with the
  // pressed one and opens its popup.
  if (linkAt(p, offset)) return false;
  if (const std::optional<CalculationHelpTarget> help = q.calculationHelp(p, offset)) {
    cancelHelp();
    // With the id set, hovering over the same keyword afterwards leaves this card open and starts
    // no delay.
    hoveredHelp = help->id;
    showHelpCard(*help);
    return true;
  }
  return tapHooks.blockTap && tapHooks.blockTap(p, offset);
}

void NoteEditor::Private::celebrateTick(QPointF p) {
  if (!q.isVisible()) return;
  const ChecklistProgress progress = q.checklistProgress();
  showCelebrationBurst(p, false);
  // The large burst is for a whole list finished with this tick: 3 of 3 gets it, 2 of 3 does not,
  // and neither does 1 of 1, where the small burst is enough. It stands at the caret, or at the
  // tap if the caret has no rectangle.
  if (progress.done != progress.total || progress.total <= 1) return;
  const std::optional<QRectF> caret = field->caretRectFor({core->value().selection.extent});
  showCelebrationBurst(caret ? caret->center() : p, true);
}

void NoteEditor::Private::showCelebrationBurst(QPointF contentPoint, bool large) {
  QWidget *window = q.window();
  if (!window) return;
  if (animationsDisabled(&q)) return;
  const QPointF inWindow = field->viewport()->mapTo(window, field->toViewport(contentPoint));
  // Drawn with the editor's theme; it removes itself when its animation ends.
  auto *burst = new CelebrationBurst(inWindow, *theme, theme->accent.toQColor(), large, {}, window);
  QPointer<CelebrationBurst> weak(burst);
  QObject::connect(burst->animation(), &QVariantAnimation::finished, burst, [weak] {
    if (CelebrationBurst *b = weak.data()) b->deleteLater();
  });
  burst->show();
  burst->raise();
}

// Behind the text: the shapes of the markdown blocks, drawn glyphs, plain check boxes and
// link chips; over it: the header bars of the rendered code fences.
void NoteEditor::Private::buildDecorations(const markdown::RunStyle &body) {
  const NoteEditorPane &pane = core->pane();
  const QString &text = controller->text();
  const markdown::ParsedNotePtr parsed = controller->parsedNote(text);
  const markdown::ConcealMask mask = controller->concealMask();
  markdown::DecorationLayerConfig config;
  config.checkboxes = controller->plainCheckboxes(text);
  config.linkRanges = controller->detectedLinkRanges(text);
  // Tables, plain check boxes and links are drawn with markdown turned off too, so the layer is
  // hidden only when none of them is there.
  const bool shown = pane.markdownInNotes || !parsed->spans().tables.isEmpty() || !config.checkboxes.isEmpty() ||
                     !config.linkRanges.isEmpty();
  config.parsed = parsed;
  config.mask = mask;
  config.colours = markdown::decorationColours(*theme, checkMark);
  config.listIndent = controller->listIndentWidth(body, 1);
  config.zoom = interfaceScale().zoom;
  config.tableLayout = tableLayouts->layoutSource();
  // The layer asks for the placement later, whenever it needs it, so it gets a guarded pointer and
  // an empty answer once the field is gone.
  QPointer<EditorTextField> live(field);
  config.fieldLayout = [live]() -> std::optional<markdown::FieldPlacement> {
    if (!live) return std::nullopt;
    // The layer has the field's own geometry, so positions are shifted by where the viewport
    // starts in the field. Hit tests in viewport coordinates pass 0 here instead.
    return fieldPlacementOf(*live, live->viewport()->y());
  };
  // Short of the scroll bar: nothing is drawn under it, and a layer under it would paint
  // the bar again on every keystroke.
  QRect layer = field->geometry();
  if (const QScrollBar *bar = field->verticalScrollBar(); bar && bar->isVisible())
    layer.setWidth(std::max(0, layer.width() - bar->width()));
  decorations->setGeometry(layer);
  decorations->setConfig(std::move(config));
  decorations->setVisible(shown);
  // Without markdown no code fence is rendered, and a null parse leaves no header bars.
  headers->setSource(pane.markdownInNotes ? parsed : nullptr, mask.hidden, theme);
}

// The table commands reach the clipboard, the menu and the table layouts through these.
TableEditorPorts NoteEditor::Private::tableEditorPorts() {
  TableEditorPorts ports;
  ports.writeClipboard = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
  ports.readClipboard = [](std::function<void(std::optional<QString>)> answer) {
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard text is answered as nothing at all, so the table code has one case less
    // to tell apart.
    answer(text.isEmpty() ? std::nullopt : std::optional(text));
  };
  ports.openMenu = [this](const TableMenuRequest &request, std::function<void(std::optional<TableCommand>)> chosen) {
    openTableMenu(&q, request, [this, chosen = std::move(chosen)](std::optional<TableCommand> command) {
      // The command is run first, as only then does the core hold a value worth pushing. A menu
      // closed without a choice comes this way too; the push then finds the values equal.
      chosen(command);
      pushCoreValue();
      scheduleBuild();
    });
  };
  ports.averageCharWidth = [this](qsizetype tableStart) { return tableLayouts->averageCharWidth(tableStart); };
  ports.reopenCellEditor = [this](std::optional<EditingCell> cell) {
    if (cell) openCellEditor(cell->tableStart, cell->row, cell->column);
  };
  ports.shown = [this] { return q.isVisible(); };
  return ports;
}

// Returns the first table that passes the test, as a copy: the callers hand in a parse that may be
// gone as soon as the call is over.
[[nodiscard]] static std::optional<markdown::TableSpan> noteTableWhere(const markdown::ParsedNote &parsed,
                                                                      const std::function<bool(const markdown::TableSpan &)> &test) {
  for (const markdown::TableSpan &table : parsed.spans().tables)
    if (test(table)) return table;
  return std::nullopt;
}

CellEditorPorts NoteEditor::Private::cellEditorPorts() {
  CellEditorPorts ports;
  ports.tableAt = [this](qsizetype start) {
    return noteTableWhere(*controller->wholeParse(core->value().text, {start, start}),
                          [start](const markdown::TableSpan &t) { return t.start == start; });
  };
  // Both ends count, so an offset right behind the table's last character still finds it. The port
  // above wants the exact start.
  ports.tableAround = [this](qsizetype offset) {
    return noteTableWhere(*controller->wholeParse(core->value().text, {offset, offset}),
                          [offset](const markdown::TableSpan &t) { return t.start <= offset && offset <= t.end; });
  };
  ports.cellRect = [this](const markdown::TableSpan &table, int row, int column) {
    if (std::optional<QRectF> rect = q.cellRect(table, row, column)) return rect;
    // A key typed into a cell a moment ago changed the table and its build is still to run:
    // the next key (Tab, Enter, an arrow) must find the cells where they are now.
    if (!core || !core->isAlive() || !field) return std::optional<QRectF>{};
    // Run directly, as a scheduled build would come too late for this answer. layoutViewport()
    // then lays out the lines whose positions the second look reads.
    buildBody();
    field->layoutViewport();
    return q.cellRect(table, row, column);
  };
  ports.core = [this]() -> NoteEditorCore & { return *core; };
  ports.applyTableEdit = [this](const markdown::EditResult &result) {
    // The edit goes to the core first; the push then shows the controller the new table, and the
    // build gives its rows their room.
    tableEditor->applyTableEdit(result);
    pushCoreValue();
    scheduleBuild();
  };
  ports.leaveTo = [this](qsizetype caret) {
    // A negative caret means that the cell is left without moving the note's selection. Otherwise
    // the offset is held to the text's end, as the table may have become shorter since it was
    // worked out.
    if (caret >= 0) {
      EditorTextValue value = core->value();
      value.selection = EditorSelection::caret(std::min(caret, value.text.size()));
      core->setValue(value);
      pushCoreValue();
    }
    // requestFocus() prefers a cell that is still open, so the note's own text gets the focus only
    // if the cell counts as closed by now.
    requestFocus();
  };
  ports.rebuild = [this] { scheduleBuild(); };
  // The cell opens only once the new text is laid out: the build runs first.
  ports.afterFrame = [this](std::function<void()> task) {
    QTimer::singleShot(0, &q, [this, task = std::move(task)] {
      if (!core || !core->isAlive() || !field) return;
      buildBody();
      field->layoutViewport();
      task();
    });
  };
  ports.cellMenu = [this](qsizetype tableStart, int row, int column, QPointF global) {
    // The menu call takes the column before the row, the other way round than this port's
    // arguments.
    tableEditor->showTableMenu(tableStart, global, column, row);
  };
  ports.onGrips = [this](QPointF global) { return tableEditor->hover().isOverGrips(global); };
  ports.font = [this](bool header) {
    markdown::RunStyle base = bodyStyle();
    base.text.height = 4.0 / 3;
    const QList<markdown::MarkdownStyle> styles =
        header ? QList{markdown::MarkdownStyle::TableHeader} : QList<markdown::MarkdownStyle>{};
    return markdown::runFormat(
               markdown::styleFor(base, styles, theme->accentText, {*theme, core->pane().writingFont}), 1)
        .font();
  };
  ports.reveal = [this](QRectF rect, double margin) {
    const double height = field->viewportHeight();
    // The rectangle is in viewport coordinates. In a viewport 400 high with a margin of 12, a cell
    // from 380 to 410 gives 410 + 12 - 400 = 22 down, and one with its top at 5 gives 5 - 12 = -7,
    // so up. A cell that does not fit with its margins is aligned by its top.
    double delta = 0;
    if (rect.height() + 2 * margin >= height || rect.top() - margin < 0)
      delta = rect.top() - margin;
    else if (rect.bottom() + margin > height)
      delta = rect.bottom() + margin - height;
    if (delta != 0) field->jumpTo(field->scrollOffset() + delta);
  };
  ports.background = [this](bool header) {
    return header ? markdown::decorationColours(*theme, checkMark).table.toQColor() : theme->background.toQColor();
  };
  return ports;
}

// A secondary press on a drawn cell opens that cell's table menu.
bool NoteEditor::Private::openCellMenu(EditorTextField &field, QMouseEvent *event) {
  // With a shift of 0 the placement is in viewport coordinates, as the event's position is.
  const std::optional<markdown::FieldPlacement> placement = fieldPlacementOf(field, 0);
  if (!placement || !placement->lines) return false;
  const std::optional<TableCellHit> hit =
      tableLayouts->cellAt(*placement->lines, placement->yOffset, placement->left, event->position());
  if (!hit) return false;
  tableEditor->showTableMenu(hit->tableStart, event->globalPosition(), hit->column, hit->row);
  return true;
}

// The body column: the find bar over the body while it is open. Returns the body's height.
double NoteEditor::Private::placeFindBar(double width) {
  FindInNoteState *find = findState();
  const bool shown = find && find->isOpen();
  int barHeight = 0;
  if (findBar) {
    if (shown) {
      barHeight = findBar->sizeHint().height();
      findBar->setGeometry(0, 0, int(width), barHeight);
      findBar->setInset(state.geometry.sidePadding);
    }
    findBar->setVisible(shown);
  }
  // The body lies inside the drop target, so the target is moved down by the bar and the body
  // starts at 0 in it. With an editor 600 high and a bar of 40 the target stands at 40, and both
  // are 560 high.
  dropTarget->setGeometry(0, barHeight, int(width), std::max(0, q.height() - barHeight));
  bodyHost->setGeometry(0, 0, int(width), std::max(0, q.height() - barHeight));
  if (find) {
    // The matches are brought up to date with the text before they are highlighted, or the marks
    // would sit at the old offsets after an edit.
    if (shown) core->refreshFind();
    applyFindHighlights(*field, *find, *theme);
  }
  return bodyHost->height();
}

bool NoteEditor::Private::handleMediaKey(const QKeyEvent &event) {
  if (!core->isEditable()) return false;
  const NoteEditorPane &pane = core->pane();
  const auto picker = [this](SlashCommandType type) -> std::function<void()> {
    return [this, type] {
      if (adding) adding->pick(type);
    };
  };
  const std::pair<ShortcutAction, std::function<void()>> keys[] = {
      {ShortcutAction::insertImage, picker(SlashCommandType::image)},
      {ShortcutAction::insertVideo, picker(SlashCommandType::video)},
      {ShortcutAction::insertFile, picker(SlashCommandType::file)},
      {ShortcutAction::openCamera, pane.openCamera},
      {ShortcutAction::recordVoiceNote, pane.recordVoiceNote},
  };
  for (const auto &[action, run] : keys) {
    // A binding function from the context replaces the defaults altogether: if it answers nothing,
    // the action has no key and does not fall back to the default one.
    const std::optional<KeyCombo> combo =
        context.shortcutBinding ? context.shortcutBinding(action) : ShortcutSettings::defaultFor(action);
    // The camera and the voice recorder may have no handler in the pane. Such an action is passed
    // over, and its key goes on to the other handlers.
    if (!run || !combo || !combo->matches(event)) continue;
    run();
    return true;
  }
  return false;
}

void NoteEditor::Private::openFind() {
  const markdown::TextSelection selection = controller->selection();
  const QString selected = selection.isValid() && !selection.isCollapsed()
                               ? controller->text().mid(selection.start(), selection.end() - selection.start())
                               : QString();
  // Comes before the bar is made, because the bar and the connection below are built on the core's
  // find state. Selected text is handed over as the query.
  const bool opened = core->openFind(selected);
  if (!findBar) {
    FindInNoteState *state = core->findState();
    QObject::connect(state, &FindInNoteState::queryChanged, &q, [this] { findQueryChanged(); });
    findBar = new FindInNoteBar(*state, &q);
    findBar->setObjectName(QStringLiteral("find-in-note-bar"));
    findBar->setTheme(theme);
    findBar->hide();
    // Lets eventFilter() see the keys typed in the bar, so F3 and the find shortcut work there
    // too.
    findBar->field().installEventFilter(&q);
    QObject::connect(findBar, &FindInNoteBar::nextRequested, &q, [this] { findNext(false); });
    QObject::connect(findBar, &FindInNoteBar::previousRequested, &q, [this] { findNext(true); });
    QObject::connect(findBar, &FindInNoteBar::closeRequested, &q, [this] { closeFind(); });
  }
  // Run directly, so the bar has its place and is visible before it is given the focus.
  buildBody();
  findBar->focusQuery();
  if (opened || !findState()->matches().isEmpty()) scrollToCurrentMatch(3);
}

void NoteEditor::Private::findQueryChanged() {
  FindInNoteState *find = findState();
  if (!find || !find->isOpen()) return;
  // Remembered before the refresh, so the text scrolls only if the new query moved the current
  // match.
  const std::optional<TextRange> before = find->currentMatch();
  if (!core->refreshFind()) return;
  scheduleBuild();
  if (find->currentMatch() != before) scrollToCurrentMatch(3);
}

void NoteEditor::Private::findNext(bool backwards) {
  if (!core->findOpen()) return;
  core->findNext(backwards);
  scheduleBuild();
}

void NoteEditor::Private::closeFind() {
  if (!core->findOpen()) return;
  // The core selects its current match and gives the text the focus.
  core->closeFind();
  field->setFindHighlights(std::nullopt);
  pushCoreValue();
  scheduleBuild();
}

// Layout below the fold may move the match once more: a few attempts, one frame apart.
void NoteEditor::Private::scrollToCurrentMatch(int attempts) {
  FindInNoteState *find = findState();
  if (!find || attempts <= 0) return;
  const std::optional<TextRange> match = find->currentMatch();
  if (!match) return;
  // A match inside folded details has no room on the screen until they are opened.
  unfoldTaskAt(match->start);
  QTimer::singleShot(0, &q, [this, match, attempts] {
    FindInNoteState *state = findState();
    // Between two attempts the bar may have been closed or another match made current. The chain
    // then ends here; a newer one has its own calls.
    if (!state || !state->isOpen() || state->currentMatch() != match) return;
    const std::optional<QRectF> rect = field->caretRectFor({match->start});
    if (!rect) return;
    const double offset = field->scrollOffset();
    // The caret's rectangle is in content coordinates, and the scroll offset is taken off to
    // compare it with the viewport. No target means that the match is already well placed, which
    // ends the chain early.
    const std::optional<double> target = findScrollTarget(rect->top() - offset, rect->bottom() - offset,
                                                          field->viewportHeight(), offset, field->maxScrollOffset());
    if (!target) return;
    field->jumpTo(*target);
    scrollToCurrentMatch(attempts - 1);
  });
}

void NoteEditor::Private::copyCodeBlock(const CodeBlockRecord &block) {
  QGuiApplication::clipboard()->setText(codeBlockCopyText(controller->text(), block));
  showToast(&q, {QStringLiteral("Code copied")});
}

// One complete layout pass whose order matters: geometry, then the styling's width and the table
// rows, the field, the title measured from them, the results, and the layers. Besides the
// scheduled builds it runs directly on a resize, on opening the find bar and for cell positions
// that are needed at once.
void NoteEditor::Private::buildBody() {
  if (!core || !core->isAlive()) return;
  const NoteEditorPane &pane = core->pane();
  const double w = q.width();
  const bool editable = core->isEditable();
  dropTarget->setEnabledTarget(editable);
  const QList<FooterCoEditor> present = presence ? presence->present() : QList<FooterCoEditor>{};
  const double windowZoom = interfaceScale().zoom;
  state.padding = basePadding(pane.edgeToEdge, !present.isEmpty(), windowZoom);
  if (presenceLine) presenceLine->setPeople(present);
  state.geometry = bodyGeometry(w, state.padding, zoom(), 1, windowZoom);
  const double h = placeFindBar(w);
  const BodyGeometry &g = state.geometry;
  const markdown::RunStyle body = bodyStyle();

  controller->setLayoutWidth(g.columnWidth);
  const bool revealAllowed = hasFocus() && editable;
  // Markup is revealed at the caret only in a focused, editable note. The second flag is off as
  // well while something has been typed since the caret last moved.
  controller->setRevealFlags({revealAllowed, revealAllowed && !core->typedSinceCaretMove()});
  // Tables take the room of their laid-out rows; the styling hides only the rows drawn.
  const markdown::TableRowHeights heightsWere = controller->tableRowHeights();
  // The theme goes in as an address, so another theme object counts as a changed input.
  if (tableLayouts->layOut(body, g.columnWidth, g.lineHeight, quintptr(theme.get())))
    field->setLineInfoSource(lineSource());
  else if (!(controller->tableRowHeights() == heightsWere))
    // Rows that only moved with the edit: the field may have styled the moved lines before
    // the tables were laid out again (a cell's edit reaches it before this build), so that
    // a table's rows past the edit showed as text.
    field->restyle();

  EditorTextFieldStyle style = field->fieldStyle();
  style.font = markdown::runFormat(body, 1).font();
  style.sidePadding = g.sidePadding;
  style.caretHeight = kCaretHeightFactor * noteFontSize(pane.writingFont) * zoom();
  // The line being written never sits flush against the view's edge.
  style.revealMargin = kCaretRevealMargin;
  // Builds run after every edit, so the style is set only if one of the four values above differs
  // from what the field has.
  if (style.font != field->fieldStyle().font || style.sidePadding != field->fieldStyle().sidePadding ||
      style.caretHeight != field->fieldStyle().caretHeight || style.revealMargin != field->fieldStyle().revealMargin) {
    field->setFieldStyle(style);
  }
  field->setWrapWidth(g.columnWidth);
  field->setReadOnly(!editable);
  field->setGeometry(0, int(state.padding.top), int(w), std::max(0, int(h - state.padding.top)));

  TitleMeasurer::Inputs in;
  in.text = core->value().text;
  in.editable = editable;
  in.columnWidth = g.columnWidth;
  in.bodyStyle = body;
  in.font = pane.writingFont;
  in.zoom = zoom();
  in.formatSpans = core->formatSpans();
  in.markdown = pane.markdownInNotes;
  // The signature stands for which markers are hidden, so showing or hiding markup counts as a
  // change when the title is measured.
  in.markerState = controller->concealMask().signature;
  in.titleGapUnit = g.titleGapUnit;
  // Every attachment is laid out as a tile at its mark.
  for (const Attachment &a : core->attachments()) in.mediaOffsets.append(a.offset());
  state.title = titles.measure(in, *controller);
  state.titleGap = titleGapFor(in.text, state.title, g.lineHeight);
  // The results have to be current before the lines are given room for them, and the title gap has
  // to be known by then, since both go through the same comparison.
  core->recalculate();
  applyLineDecorations();

  state.introShown = core->textEmpty();
  // The card is made when the note is first found empty; from then on it is only shown, hidden and
  // moved until a new theme or font drops it.
  if (state.introShown && !intro) {
    intro = new CalculationIntroCard(QPointF(g.sidePadding, state.padding.top), body, pane.writingFont, theme->textMuted,
                                     1, bodyHost);
    intro->stackUnder(field);
  }
  if (intro) {
    intro->setGeometry(0, 0, int(w), int(h));
    intro->setTextOrigin(QPointF(g.sidePadding, state.padding.top));
    intro->setVisible(state.introShown);
  }

  state.placeholderTitleShown = noteStartsWithMedia(in.text, editable);
  if (state.placeholderTitleShown) {
    markdown::RunStyle title = body;
    title.text = applyWritingFont(body.text, pane.writingFont);
    title.text.colour = theme->textMuted;
    placeholder->setRuns({{kPlaceholderTitle, title}}, 1);
  }
  placeholder->setVisible(state.placeholderTitleShown);
  // Media opening the note leaves the placeholder title its room above the tiles.
  const double titleRoom = !state.placeholderTitleShown ? 0
                           : state.title                ? state.title->titleHeight + state.title->extraHeight
                                                        : g.lineHeight;
  // The tiles take room in the text's lines, so a change in them calls for a fresh source, which
  // makes the field ask its lines again.
  if (media->build(g.columnWidth, h, zoom(), titleRoom)) field->setLineInfoSource(lineSource());

  // The paper's first line depends on the title's height, so the paper is set up after the title
  // has been measured.
  state.firstRuledLine = firstRuledLine(state.padding.top, state.title, g.titleGapUnit);
  paper->setGeometry(0, 0, int(w), int(h));
  paper->setPaper(pane.paperStyle, g.lineHeight, state.firstRuledLine, g.sidePadding);
  // An unset locale differs from any name, so the first build of a visible editor always asks for
  // the spelling. A hidden editor waits until it is shown.
  if (spell && q.isVisible() && q.locale().name() != spellLocale) {
    // The first build, or the surroundings speak another language now.
    spellLocale = q.locale().name();
    spell->refresh();
  }
  if (spell) {
    QList<TextRange> misspelled;
    for (const SpellMark &mark : spell->suggestions()) misspelled.append({mark.range.start, mark.range.end});
    field->setSpellMarks(std::move(misspelled));
  }
  infoRow->setNoteId(pane.noteId);
  // The row's place is derived from the title's height, so without a measured title the row is
  // neither filled nor shown.
  if (state.title) {
    const CalcDocumentResult &calc = core->calcResult();
    infoRow->setTotal(core->calcTotal(), calc.totalExplanation);
    // A total missing some of its lines (amounts in units it cannot add) is marked.
    infoRow->setTotalHighlighted(core->calcTotal() && calc.uncounted);
    infoRow->setShownDay(placedDay());
    countChecklist();
    infoRow->setContent(pane.inTimeZone ? pane.inTimeZone(pane.lastEditedAt) : pane.lastEditedAt.toDateTime(),
                        pane.now ? (pane.inTimeZone ? pane.inTimeZone(pane.now()) : pane.now().toDateTime())
                                 : QDateTime::currentDateTime(),
                        editable ? std::nullopt : pane.readOnlyReason);
  }
  infoRow->setVisible(state.title.has_value());
  // The rectangle is in the editor's coordinates and starts below the find bar: 600 high with a
  // body of 560 puts it at y 40.
  if (peeks) peeks->placePagePeek(QRectF(0, q.height() - h, w, h));
  buildDecorations(body);
  applyFolds();
  TaskDetailsOverlay::Inputs overlay;
  overlay.text = controller->text();
  const EditorSelection selection = core->value().selection;
  // The value -1 tells the overlay that there is no caret: the field has no focus, or the
  // selection spans text.
  overlay.caret = selection.isValid() && selection.isCollapsed() && fieldFocused ? selection.extent : -1;
  overlay.tasks = folds.taskLines(overlay.text, core->attachments());
  overlay.isFolded = [this](const TaskLine &line) { return folds.isTaskFolded(line); };
  overlay.toggle = [this](const TaskLine &line) { toggleTaskFold(line); };
  TaskHints *loaded = hints.data();
  overlay.showHint = editable && loaded && loaded->isLoaded() && !loaded->detailsHintSeen();
  taskOverlay->set(std::move(overlay));
  placeScrolled();
}

// Puts everything that moves with the text where the present scroll offset wants it, without
// measuring anything anew. It ends each build and runs alone on a scroll step, so it relies on the
// geometry and title in the state. Raised layers end up above those raised before them.
void NoteEditor::Private::placeScrolled() {
  const double scroll = field->scrollOffset();
  const BodyGeometry &g = state.geometry;
  if (location && location->hasPath()) {
    // The strip hangs above the title and scrolls with it: with a top padding of 80, a height of
    // 20 and a gap of 12 it stands at 48, and after scrolling by 30 at 18.
    const double stripHeight = location->height();
    location->setGeometry(QRectF(g.sidePadding, state.padding.top - stripHeight - interfaceScale().length(kLocationGap) - scroll,
                                 std::max(0.0, g.columnWidth), stripHeight)
                              .toAlignedRect());
    raiseOverSiblings(location);
  }
  if (location) location->setVisible(location->hasPath());
  headers->place(field, field->y() + field->viewport()->y(), g.sidePadding, g.columnWidth, field->geometry());
  paper->setScrollOffset(scroll);
  placeTaskOverlay();
  if (NoteCellEditor *cells = cellEditor.data()) cells->place();
  if (TableGrips *overlay = grips.data()) {
    overlay->setVisible(core->isEditable());
    overlay->setGeometry(field->viewport()->rect());
    overlay->setHighlightColour(theme->accent.toQColor());
    overlay->rebuild();
    raiseOverSiblings(overlay, formulaLayer);
    // The grips have just been raised, and an open cell must lie above them to be seen and
    // clicked.
    if (NoteCellEditor *cells = cellEditor.data(); cells && cells->isOpen()) cells->field()->raise();
  }
  if (results) results->place();
  if (formulaLayer) formulaLayer->place();
  if (media) media->place();
  if (overlays) overlays->lineCommands().refresh();
  if (clipboard) clipboard->afterBuild();
  if (presenceLine && !presenceLine->people().isEmpty()) {
    const InterfaceScale &k = interfaceScale();
    presenceLine->setGeometry(QRectF(g.sidePadding, state.padding.top - scroll - k.length(kPresenceRoom),
                                     std::max(0.0, g.columnWidth), k.length(PresenceLine::kHeight))
                                  .toAlignedRect());
    raiseOverSiblings(presenceLine);
  }
  if (state.title) {
    const QRectF row(g.sidePadding, infoRowTop(state.padding.top, scroll, *state.title), std::max(0.0, g.columnWidth),
                     EditorInfoRow::kHeight);
    state.infoRow = row;
    // A row made taller by tag chips keeps its text line where the plain row has it.
    const int height = std::max(int(std::ceil(EditorInfoRow::kHeight)), infoRow->height());
    // The extra height is shared equally above and below: a row 10 taller than the plain one
    // starts 5 higher.
    const double lift = (height - EditorInfoRow::kHeight) / 2;
    infoRow->setGeometry(QRectF(row.left(), row.top() - lift, row.width(), height).toAlignedRect());
    raiseOverSiblings(infoRow);
  } else {
    // Without a title there is no row, and bodyState() must not go on telling the place of an old
    // one.
    state.infoRow.reset();
  }
  if (state.placeholderTitleShown) {
    const double height = state.title ? state.title->titleHeight : g.lineHeight;
    placeholder->setGeometry(QRectF(g.sidePadding, state.padding.top - scroll, std::max(1.0, g.columnWidth), height)
                                 .toAlignedRect());
    raiseOverSiblings(placeholder);
  }
}

// Makes the parts in the order of their needs: the controller and the core first, then the widgets
// of the body, then the helpers that read all of these. The signals are connected after the first
// value is in place, and the first build is left to the next event loop turn.
NoteEditor::NoteEditor(NoteEditorPane pane, NoteEditorContext context, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>(*this, context)) {
  setObjectName(QStringLiteral("note-editor"));
  d->tasks = std::make_unique<EditorTasks>(d->scheduler, this);
  d->bridge = std::make_unique<NoteFormattingBridge>(*this, *d->tasks);

  markdown::StylingServices styling;
  styling.highlighter = d->highlighter;
  auto measurer = std::make_shared<markdown::QtTextMeasurer>();
  styling.measurer = measurer;
  d->formulas = std::make_shared<FormulaRenderCache>(TexTypesetter::shared(), measurer);
  styling.formulas = d->formulas;
  // Takes the text and the format spans from the pane while it is still whole; the next statement
  // moves it into the core.
  d->controller = std::make_unique<markdown::NoteTextController>(pane.text, pane.formatSpans, context.calcScanner,
                                                                 pane.markdownInNotes, d->theme, pane.writingFont,
                                                                 std::move(styling));
  d->core = std::make_unique<NoteEditorCore>(withPresence(std::move(pane)), *d, *d->tasks,
                                             noteEditorServices(d->rules, d->controller.get()));
  d->tableLayouts = std::make_unique<NoteTableLayouts>(*d->controller, measurer);
  d->tableLayouts->follow(&d->core->document());
  d->tableEditor = std::make_unique<NoteTableEditor>(
      *d->core, [this](const QString &text) { return d->controller->wholeParse(text); }, d->tableEditorPorts());
  d->core->setCalcEnvironment(context.calculator);

  d->bodyHost = new QWidget(this);
  d->bodyHost->setObjectName(QStringLiteral("note-body"));
  d->dropTarget = new FileDropTarget(
      d->bodyHost, [this](const QList<QUrl> &files) { emit filesDropped(files); }, d->core->isEditable(), this);
  // An event filter runs before the target's own handling, which is what lets eventFilter() set
  // the caret at the drop point before the files are reported.
  d->dropTarget->installEventFilter(this);
  d->scroll.setAfterFrame([this](std::function<void()> task) {
    d->tasks->afterFrame(std::move(task));
    d->scheduleFrame();
  });
  // The paper, the decorations and the field are made from back to front: among sibling widgets a
  // later one lies over an earlier one.
  d->paper = new EditorPaperLayer(d->bodyHost);
  d->decorations = new markdown::DecorationLayer(d->bodyHost);
  d->decorations->setObjectName(QStringLiteral("note-decorations"));
  d->decorations->setScrollController(&d->scroll);
  d->field = new EditorTextField(d->bodyHost);
  d->field->setObjectName(QStringLiteral("note-editor-field"));
  d->field->setFrameShape(QFrame::NoFrame);
  d->field->viewport()->setAutoFillBackground(false);
  d->field->viewport()->setMouseTracking(true);
  d->field->viewport()->installEventFilter(this);
  d->results = std::make_unique<CalcResultsLayer>(*d->field);
  NoteMediaServices media = d->context.media;
  // The context's own store only fills a gap; one that came with the media services is kept.
  if (!media.attachmentStore) media.attachmentStore = d->context.attachmentStore;
  // A pasted image whose address answered nothing is imported again by its tile.
  if (!media.importLinkedImage && d->context.attachmentStore) {
    // The clipboard view is made further down, so it is looked up at the time of the call and not
    // captured.
    media.importLinkedImage = [this](const Attachment &image) {
      if (d->clipboard) d->clipboard->notePaste().importLinkedImage(image);
    };
  }
  d->media = new MediaTilesLayer(*this, *d->field, d->scheduler, std::move(media));
  d->adding = new MediaAddingView(*this, [this] { d->rebuild(); });
  d->formulaLayer = new FormulaLayer(*d->field, d->formulas, [this](qsizetype start, qsizetype end) {
    // Styling a line costs a pass over the whole note: only lines that show a formula pay it.
    const QList<markdown::MarkdownMath> &maths = d->controller->concealMask().renderedMaths;
    if (std::none_of(maths.cbegin(), maths.cend(),
                     [&](const markdown::MarkdownMath &m) { return m.start <= end && m.end >= start; }))
      return QList<markdown::StyledPiece>{};
    return d->controller->lineLayoutFor(d->bodyStyle(), 1)(start, end).runs;
  });
  d->formulas->setOnChanged([this] {
    // Formulas that landed take their typeset size: the lines are styled again.
    d->controller->refreshCodeColours();
    d->field->setLineInfoSource(d->lineSource());
    d->scheduleFrame();
  });
  EditorTextFieldHooks hooks;
  hooks.mouseMove = [this](EditorTextField &field, QMouseEvent *event) {
    d->pointers.move(pointerIdOf(*event), event->position(), pointerKindOf(*event));
    // Hovering counts only with no button held, so the cursor and the help stay as they are while
    // text is being selected.
    if (event->buttons() == Qt::NoButton) updateHover(field.toContent(event->position()));
    if (TableGrips *grips = d->grips.data(); grips && event->buttons() == Qt::NoButton) grips->setHover(event->position());
    return false;
  };
  // A click on a link: pressed and released on the same link with the primary button.
  hooks.mousePress = [this](EditorTextField &field, QMouseEvent *event) {
    // Each press starts afresh, so a link from an earlier press cannot be taken for this one.
    d->pressedLink.reset();
    d->onPointerDown(field, event);
    // After onPointerDown(), so the help is closed and an open cell told of the press before the
    // menu shows.
    if (event->button() == Qt::RightButton && d->openCellMenu(field, event)) return true;
    if (event->button() != Qt::LeftButton) return false;
    const QPointF p = field.toContent(event->position());
    d->pressedLink = d->linkAt(p, field.positionAt(p).offset);
    return false;
  };
  hooks.mouseRelease = [this](EditorTextField &field, QMouseEvent *event) {
    if (d->handleTapUp(field, event)) {
      d->pressedLink.reset();
      return true;
    }
    // Forgotten on every release, whether or not it turns out to be a click on the link.
    const std::optional<LinkMatch> pressed = std::exchange(d->pressedLink, std::nullopt);
    const PointerKind kind = pointerKindOf(*event);
    // The offer follows a finger or a pen; a left click with the mouse does not bring it up, nor
    // does a tap that began on a link.
    if (!pressed && event->button() == Qt::LeftButton && d->clipboard &&
        (kind == PointerKind::touch || kind == PointerKind::pen)) {
      d->clipboard->offerPasteAfterTap();
    }
    if (!pressed || event->button() != Qt::LeftButton) return false;
    const QPointF p = field.toContent(event->position());
    if (d->linkAt(p, field.positionAt(p).offset) != pressed) return false;
    clickLink(*pressed, event->modifiers().testFlag(Qt::ControlModifier));
    // The popup has been asked for, yet the field still finishes its own part of the release.
    return false;
  };
  d->field->setHooks(std::move(hooks));
  NoteClipboardView::Parts clipboardParts;
  clipboardParts.editor = this;
  clipboardParts.core = d->core.get();
  clipboardParts.field = d->field;
  clipboardParts.body = d->bodyHost;
  clipboardParts.adding = &d->adding->adding();
  clipboardParts.parse = [this](const QString &text) { return d->controller->wholeParse(text); };
  clipboardParts.links = [this](qsizetype from, qsizetype to) {
    return d->controller->linksAt(d->controller->text(), from, to);
  };
  clipboardParts.refresh = [this] {
    d->pushCoreValue();
    d->scheduleBuild();
  };
  d->clipboard = std::make_unique<NoteClipboardView>(std::move(clipboardParts));
  d->field->setAutoFillBackground(false);
  d->infoRow = new EditorInfoRow(d->bodyHost);
  d->infoRow->hide();
  // Without co-editing functions in the context neither the tracker nor its line is made, which is
  // why both are tested for null wherever they are used.
  if (context.presence || context.trackPresence)
    d->presence = std::make_unique<NotePresence>(*d->field, *d->infoRow, d->scheduler, context.presence,
                                                 PresenceTracking{context.trackPresence, context.stopPresence},
                                                 d->core->pane().noteId);
  if (d->presence) {
    d->presenceLine = new PresenceLine(d->bodyHost);
    d->presence->setOnPeopleChanged([this] { d->scheduleBuild(); });
  }
  d->placeholder = new PlaceholderTitle(d->bodyHost);
  d->placeholder->hide();
  d->headers =
      std::make_unique<CodeBlockHeaders>(*d->bodyHost, [this](const CodeBlockRecord &b) { d->copyCodeBlock(b); });
  d->taskOverlay = std::make_unique<TaskDetailsOverlay>(*d->bodyHost);
  d->applyTheme();
  if (context.taskHints) {
    d->setHints(context.taskHints);
  } else {
    QPointer<NoteEditor> live(this);
    // The hints arrive later. Until then there are none, and buildBody() keeps the details hint
    // hidden.
    loadTaskHints().then(this, [live](TaskHints *loaded) {
      if (NoteEditor *editor = live.data()) editor->d->setHints(loaded);
    });
  }
  LineCommandInputs lines;
  lines.editable = [this] { return d->core->isEditable(); };
  lines.introShown = [this] { return d->state.introShown; };
  lines.slashMenuOpen = [this] { return d->core->slashMenu().isShown(); };
  lines.focused = [this] { return d->fieldFocused; };
  lines.sidePadding = [this] { return d->state.geometry.sidePadding; };
  lines.pressed = [this](qsizetype offset) {
    // The order counts: the caret moves to the line, the field is told and takes the focus, and
    // only then is the menu opened at that caret.
    d->core->setSelection(EditorSelection::caret(offset));
    d->pushCoreValue();
    d->requestFocus();
    d->core->openInsertMenuAtCaret();
    d->scheduleFrame();
  };
  d->overlays = std::make_unique<NoteOverlays>(*this, *d->core, *d->bridge, *d->field, std::move(lines),
                                               [this] { d->scheduleFrame(); });

  d->folds.setDocument(&d->core->document());
  d->core->start();
  // The first value is set by hand, spans before text, while the controller's changed signal is
  // not connected yet, so this does not count as an edit by the person.
  d->controller->setFormatSpans(d->core->formatSpans());
  d->controller->setValue(toStylingValue(d->core->value()));
  d->field->setInputFormatters(
      {[this](const EditorTextValue &old, const EditorTextValue &next) { return d->format(old, next); }});
  // Set before the controller is attached, so the field has its styling when the text arrives.
  d->field->setLineInfoSource(d->lineSource());
  d->field->setController(d->controller.get());
  // Undo and redo are the core's: the field keeps no history of its own.
  d->field->setHistoryOwner([this](bool redo) {
    // False means that there was no step left in that direction, so there is nothing to push or to
    // build.
    if (redo ? d->core->redo() : d->core->undo()) {
      d->pushCoreValue();
      d->scheduleBuild();
    }
  });
  d->field->installEventFilter(this);
  d->cellEditor = new NoteCellEditor(d->field->viewport(), *d->field, d->cellEditorPorts());
  // The drawn cells do not stand where the plain lines would have their characters, so the field
  // asks here for selection and caret rectangles in tables.
  d->field->setTableGeometry({[this](qsizetype line, qsizetype from, qsizetype to) {
                                return tableSelectionRects(line, from, to);
                              },
                              [this](qsizetype offset) { return tableCaretRect(offset); }});
  {
    TableGripPorts ports;
    ports.bounds = [this] { return tableBounds(); };
    // The grips change the table through the core, past the field; this shows the result and
    // rebuilds.
    auto after = [this] {
      d->pushCoreValue();
      d->scheduleBuild();
    };
    ports.add = [this, after](qsizetype start, TableAxis axis, int position) {
      d->tableEditor->addRowOrColumn(start, axis, position);
      after();
    };
    ports.move = [this, after](qsizetype start, TableAxis axis, int from, int to) {
      d->tableEditor->moveTableLine(start, axis, from, to);
      after();
    };
    ports.resize = [this, after](qsizetype start, int column, std::optional<double> width) {
      d->tableEditor->resizeTableColumn(start, column, width);
      after();
    };
    ports.menu = [this](qsizetype start, QPointF global, std::optional<int> row, std::optional<int> column) {
      d->tableEditor->showTableMenu(start, global, column, row);
    };
    ports.scrollBy = [this](double step) {
      if (EditorTextField *f = d->field) f->jumpTo(f->scrollOffset() + step);
    };
    d->grips = new TableGrips(d->field->viewport(), d->tableEditor->hover(), d->scheduler, std::move(ports));
  }
  // The note's frame is laid out at the window's zoom, which may change after the note's own.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] { d->scheduleBuild(); });

  {
    EditorMascotPeeks::Inputs peeks;
    peeks.editor = this;
    peeks.scheduler = &d->scheduler;
    peeks.editable = [this] { return d->core->isEditable(); };
    peeks.focused = [this] { return d->fieldFocused; };
    peeks.selectionCollapsed = [this] {
      const EditorSelection selection = d->core->value().selection;
      return selection.isValid() && selection.isCollapsed();
    };
    peeks.caretRect = [this]() -> std::optional<QRectF> {
      const std::optional<QRectF> caret = d->field->caretRectFor({d->core->value().selection.extent});
      if (!caret) return std::nullopt;
      const QPointF origin = d->field->viewport()->mapTo(this, QPoint(0, 0));
      // Moves the caret from content to editor coordinates: the shift to the viewport, then the
      // viewport's own place. A caret at y 500 that toViewport() puts at 100 is shifted by -400,
      // and a viewport starting at 40 gives 140.
      return caret->translated(d->field->toViewport(caret->topLeft()) - caret->topLeft() + origin);
    };
    peeks.assistantBusy = d->context.assistantBusy;
    peeks.activity = d->controller.get();
    d->peeks = std::make_unique<EditorMascotPeeks>(std::move(peeks));
  }
  connect(d->controller.get(), &markdown::NoteTextController::changed, this, [this] {
    d->controllerChanged();
    d->peeks->armCaretPeek();
  });
  d->caretMarker = std::make_unique<CaretIdleMarker>(d->scheduler, d->caretMarkerPorts());
  // The desktop's own checker is made only when the context brings none. Its field is declared
  // before the refresh that refers to it, so it also outlives it.
  if (!context.spellCheck) d->spellLookup = std::make_unique<DesktopSpellLookup>(this);
  d->spell = std::make_unique<SpellRefresh>(context.spellCheck ? *context.spellCheck : *d->spellLookup, d->spellPorts());
  d->keyboard = std::make_unique<OnScreenKeyboard>(d->scheduler, d->windowMetrics, d->keyboardPorts());
  if (QInputMethod *method = QGuiApplication::inputMethod())
    connect(method, &QInputMethod::keyboardRectangleChanged, this, [this] { d->keyboard->metricsChanged(); });
  connect(d->field, &EditorTextField::textChanged, this, [this] {
    // The old marks point at offsets of the old text and would underline the wrong words, so they
    // are dropped before new ones are asked for.
    d->spell->forget();
    d->spell->refresh();
  });
  connect(d->field, &EditorTextField::focusChanged, this, [this](bool focused) {
    // Set before the core hears of the change, because the core may ask hasFocus() in return and
    // has to get the new answer.
    d->fieldFocused = focused;
    d->peeks->armCaretPeek();
    if (!focused && d->caretMarker) d->caretMarker->dismissCaretMarker();
    if (!focused && d->keyboard) d->keyboard->cancelRetries();
    if (!focused) d->cancelHelp();
    d->core->focusChanged(focused);
    d->pushCoreValue();
    d->scheduleBuild();
  });
  connect(d->field, &EditorTextField::scrolled, this, [this](double offset) {
    d->cancelHelp();
    d->restartCaretIdle();
    // The caret peek stands where the caret was: it goes with the first scroll step.
    d->peeks->armCaretPeek();
    d->core->noteScrolled();
    // Last of the steps, as this signals the observers of the scroll, among them placeScrolled().
    d->scroll.setOffset(offset);
  });
  connect(d->field, &EditorTextField::textChanged, this, [this] { d->cancelHelp(); });
  connect(&d->scroll, &Observable::changed, this, [this] { d->placeScrolled(); });
  connect(d->highlighter.get(), &highlight::GrammarCodeHighlighter::coloured, this, [this] {
    d->controller->refreshCodeColours();
    // The line source keeps its styling while the value stays: a fresh one styles again.
    d->field->setLineInfoSource(d->lineSource());
  });
  d->scheduleBuild();
  d->scheduleFrame();
}

// Helpers with timers and callbacks go first, as they read the core, the controller and the field.
// The core is disposed of while the controller still exists, then the field and the layers go, and
// the table layouts and the controller come last.
NoteEditor::~NoteEditor() {
  d->keyboard.reset();
  d->spell.reset();
  d->caretMarker.reset();
  d->presence.reset();
  d->clipboard.reset();
  // The cache is shared with the styling and may outlive this object, while its callback points
  // back here.
  d->formulas->setOnChanged({});
  d->overlays.reset();
  d->scroll.dispose();
  d->core->dispose();
  d->cancelHelp();
  // The source holds a plain pointer to the results layer, so it is taken away before that layer
  // goes.
  d->field->lineLayout().setDecorationSource(nullptr);
  d->results.reset();
  // The field and the layers read the controller: they go first.
  d->headers.reset();
  d->taskOverlay.reset();
  // The bar reads the core's find state, which goes with the core.
  delete d->findBar;
  d->findBar = nullptr;
  delete d->decorations;
  d->decorations = nullptr;
  delete d->field;
  // Set to null by hand, since much of the code asks this pointer whether there is still a field.
  d->field = nullptr;
  d->tableEditor.reset();
  d->tableLayouts->dispose();
  d->controller->dispose();
}

void NoteEditor::setPane(NoteEditorPane pane) {
  // A reference into the core, not a copy: all comparisons with it have to be done before
  // configure() puts the new pane in its place.
  const NoteEditorPane &old = d->core->pane();
  if (pane.writingFont != old.writingFont) d->controller->setWritingFont(pane.writingFont);
  if (pane.markdownInNotes != old.markdownInNotes) d->controller->setMarkdownDisplay(pane.markdownInNotes);
  const bool restyle = pane.writingFont != old.writingFont || pane.textScale != old.textScale;
  if (d->presence) d->presence->setNoteId(pane.noteId);
  const bool spellChanged = pane.spellCheck != old.spellCheck || pane.readOnly != old.readOnly;
  d->core->configure(withPresence(std::move(pane)));
  if (!d->core->isEditable() && d->caretMarker) d->caretMarker->dismissCaretMarker();
  // Off or read-only clears the suggestions; on again asks anew.
  if (spellChanged && d->spell) d->spell->refresh();
  if (restyle) {
    // The card was made with the old font and size; the next build makes another if the note is
    // empty.
    delete d->intro;
    d->intro = nullptr;
    d->field->setLineInfoSource(d->lineSource());
  }
  d->pushCoreValue();
  d->scheduleBuild();
}

const NoteEditorPane &NoteEditor::pane() const { return d->core->pane(); }

NotePresence *NoteEditor::presence() const { return d->presence.get(); }

NoteEditorPane NoteEditor::withPresence(NoteEditorPane pane) {
  // The selection the workspace hears of is also what the co-editors see.
  pane.onSelectionChanged = [this, inner = std::move(pane.onSelectionChanged)](
                                markdown::EditorSelection selection, const QString &text, bool textChanged) {
    if (inner) inner(selection, text, textChanged);
    // There is no tracker without co-editing, and none yet while the constructor is still at work,
    // though the core already has this callback.
    if (d && d->presence) d->presence->tell(selection, text, textChanged);
  };
  return pane;
}

qint64 NoteEditor::attachmentLimit() const {
  const NoteEditorContext &c = context();
  return c.attachmentLimit ? c.attachmentLimit(noteId()) : c.attachmentSizeLimit;
}

void NoteEditor::setTheme(std::shared_ptr<const UiTheme> theme) {
  // Themes are compared by address. No theme at all is ignored, as the editor reads its theme
  // without testing it.
  if (!theme || theme == d->theme) return;
  d->theme = std::move(theme);
  d->applyTheme();
  if (d->findBar) d->findBar->setTheme(d->theme);
  // The present source was made with the old text colour; see lineSource().
  d->field->setLineInfoSource(d->lineSource());
  d->scheduleBuild();
}

void NoteEditor::setCalculation(std::shared_ptr<Calculator> calculator, std::shared_ptr<CalcLineScanner> scanner) {
  // The scanner decides what the controller marks in the lines and the calculator what the core
  // works out, so both are exchanged before the lines are asked again.
  d->controller->setCalculationScanner(std::move(scanner));
  d->core->setCalcEnvironment(std::move(calculator));
  d->field->setLineInfoSource(d->lineSource());
  d->scheduleBuild();
}

QList<CalcResultChip *> NoteEditor::resultChips() const { return d->results->shownChips(); }

void NoteEditor::updateHover(QPointF contentPoint) {
  EditorMouseCursor kind = EditorMouseCursor::text;
  std::optional<CalculationHelpTarget> help;
  if (d->field && d->controller) {
    const qsizetype offset = d->field->positionAt(contentPoint).offset;
    // A box comes before a link and a link before a keyword, the same order as in handleTapUp()
    // and tapAfterBoxes(), so the cursor shows what a click would do there. In a read-only note a
    // box cannot be ticked and is passed over.
    if (d->core->isEditable() &&
        (d->glyphBoxAt(*d->field, contentPoint, offset) >= 0 || d->taskBoxAt(*d->field, contentPoint, offset))) {
      kind = EditorMouseCursor::click;
    } else if (d->linkAt(contentPoint, offset)) {
      kind = EditorMouseCursor::click;
    } else if ((help = calculationHelp(contentPoint, offset))) {
      kind = EditorMouseCursor::help;
    }
  }
  d->hoverHelp(help);
  // The viewport's cursor is set only on a change, as this runs with every move of the mouse.
  if (kind == d->mouseCursor) return;
  d->mouseCursor = kind;
  d->field->viewport()->setCursor(kind == EditorMouseCursor::text    ? Qt::IBeamCursor
                                  : kind == EditorMouseCursor::click ? Qt::PointingHandCursor
                                                                     : Qt::WhatsThisCursor);
}

void NoteEditor::hoverHelp(const std::optional<CalculationHelpTarget> &target) { d->hoverHelp(target); }

std::optional<CalculationHelpTarget> NoteEditor::calculationHelp(QPointF contentPoint, qsizetype offset) {
  const QString &text = d->controller->text();
  const QList<HighlightSpan> &tokens = d->controller->calculationTokens(text);
  // Tokens come in text order and do not overlap: only the last two starting at or before
  // the offset can hold it.
  const auto after = std::upper_bound(tokens.cbegin(), tokens.cend(), offset,
                                      [](qsizetype o, const HighlightSpan &t) { return o < t.start; });
  // With tokens at 0-3, 4-7 and 7-10 and an offset of 7 the search ends behind the third. Two
  // steps back give 4-7, whose end still counts, and 7-10, and the boxes decide between them. With
  // fewer than two tokens before the offset it steps back only as far as there are any.
  const auto from = after - std::min<qsizetype>(2, after - tokens.cbegin());
  for (auto it = from; it != after; ++it) {
    const HighlightSpan &token = *it;
    if (token.kind != HighlightKind::keyword || token.start > offset || offset > token.end) continue;
    // Looked up in lower case, so the way a keyword is written in the note does not matter.
    const QString keyword = text.mid(token.start, token.end - token.start).toLower();
    const std::optional<QString> help = calculationHelpText(keyword);
    if (!help) continue;
    if (const std::optional<QRectF> box = hitBox(*d->field, token.start, token.end, contentPoint, 2))
      return CalculationHelpTarget{QString::number(token.start) + u':' + QString::number(token.end), keyword, *help,
                                   *box};
  }
  return std::nullopt;
}

const std::optional<QString> &NoteEditor::hoveredHelp() const { return d->hoveredHelp; }
EditorMouseCursor NoteEditor::mouseCursor() const { return d->mouseCursor; }
QWidget *NoteEditor::helpCard() const { return d->helpCard; }

void NoteEditor::activate() {
  if (!d->core->isAlive() || !d->core->isEditable()) return;
  // The focus comes first, since the keyboard helper asks hasFocus() through its ports.
  d->requestFocus();
  d->keyboard->requestKeyboard();
}

void NoteEditor::prepareForTyping() {
  d->core->prepareForTyping();
  d->pushCoreValue();
  d->scheduleFrame();
}

void NoteEditor::selectNewNoteTitle() {
  d->core->selectNewNoteTitle();
  d->pushCoreValue();
  d->scheduleFrame();
}

void NoteEditor::setFolderPath(const QList<FolderNode> &path, std::function<void()> onTap) {
  // Made on first use: most notes sit in no folder.
  if (!d->location) {
    if (path.isEmpty()) return;
    d->location = new NoteLocationStrip(d->bodyHost);
  }
  // An empty path is passed on once the strip exists; placeScrolled() then hides it.
  d->location->setFolderPath(path);
  d->location->setOnTap(std::move(onTap));
  d->placeScrolled();
}

void NoteEditor::openFind() { d->openFind(); }
void NoteEditor::findNext(bool backwards) { d->findNext(backwards); }
void NoteEditor::closeFind() { d->closeFind(); }
FindInNoteState *NoteEditor::findState() const { return d->findState(); }
FindInNoteBar *NoteEditor::findBar() const { return d->findBar; }

NoteEditorCore &NoteEditor::core() { return *d->core; }
markdown::NoteTextController &NoteEditor::controller() { return *d->controller; }
EditorTextField &NoteEditor::textField() { return *d->field; }
const NoteEditorBodyState &NoteEditor::bodyState() const { return d->state; }

void NoteEditor::rebuildNow() { d->buildBody(); }

EditorMascotPeeks &NoteEditor::mascotPeeks() { return *d->peeks; }

NoteFormattingBridge &NoteEditor::formattingBridge() { return *d->bridge; }
NoteOverlays &NoteEditor::overlays() { return *d->overlays; }

void NoteEditor::flashRange(TextRange range) {
  d->overlays->showFlash({range, d->core->value().text}, d->theme->selection.toQColor());
}

void NoteEditor::clickLink(const LinkMatch &link, bool control) {
  // With Control held the link opens at once, otherwise a popup offers to copy or open it.
  if (control) {
    d->core->openLink(link);
    return;
  }
  d->cancelHelp();
  const QList<QRectF> boxes = d->field->textBoxesFor({link.start, link.end});
  QRectF anchor;
  // A link that wraps has several boxes; the popup is placed by the rectangle around all of them.
  for (const QRectF &b : boxes) anchor = anchor.isNull() ? b : anchor.united(b);
  const std::optional<QRectF> global = d->toGlobal(anchor);
  // The popup may still be open when the editor goes, so its actions look for the editor first.
  // The link is copied into them, as the note may change meanwhile.
  QPointer<NoteEditor> live(this);
  d->bridge->showLinkPopup(
      global.value_or(QRectF()), link.text,
      [live, link] {
        if (NoteEditor *editor = live.data()) editor->d->core->copyLink(link);
      },
      [live, link] {
        if (NoteEditor *editor = live.data()) editor->d->core->openLink(link);
      });
}

void NoteEditor::setTapHooks(NoteTapHooks hooks) { d->tapHooks = std::move(hooks); }

std::optional<QRectF> NoteEditor::cellRect(const markdown::TableSpan &table, int row, int column) {
  if (!d->field) return std::nullopt;
  // The answer is in viewport coordinates, so it moves with each scroll step and should not be
  // kept.
  const std::optional<markdown::FieldPlacement> placement = fieldPlacementOf(*d->field, 0);
  if (!placement || !placement->lines) return std::nullopt;
  return d->tableLayouts->cellRect(*placement->lines, placement->yOffset, placement->left, table, row, column);
}

QList<TableGeometry> NoteEditor::tableBounds() {
  if (!d->field || d->field->width() <= 0) return {};
  const std::optional<markdown::FieldPlacement> placement = fieldPlacementOf(*d->field, 0);
  if (!placement || !placement->lines) return {};
  return d->tableLayouts->tableBounds(*placement->lines, placement->yOffset, placement->left, placement->firstVisible,
                                      placement->lastVisible);
}

std::optional<QList<QRectF>> NoteEditor::tableSelectionRects(qsizetype line, qsizetype from, qsizetype to) const {
  EditorTextField *field = d->field;
  // Without heights nothing has been laid out yet, and a line outside the text has no row; neither
  // has rectangles to give.
  if (!field || !field->lineLayout().hasHeights() || line < 0 || line >= field->lineIndex().lineCount())
    return std::nullopt;
  const std::shared_ptr<const markdown::FieldLineLayout> lines = fieldLinesOf(*field);
  // A shift of 0 and the plain side padding take the place of the scrolled placement used in
  // cellRect(), so these rectangles stay the same while the text scrolls.
  return d->tableLayouts->rowSelectionRects(*lines, 0, field->fieldStyle().sidePadding,
                                            field->lineIndex().lineStart(line), from, to);
}

std::optional<QRectF> NoteEditor::tableCaretRect(qsizetype offset) const {
  EditorTextField *field = d->field;
  if (!field || !field->lineLayout().hasHeights()) return std::nullopt;
  return d->tableLayouts->caretRect(*fieldLinesOf(*field), 0, field->fieldStyle().sidePadding, offset);
}

ChecklistProgress NoteEditor::checklistProgress() const {
  return d->tallied();
}

const PointerTracker &NoteEditor::pointers() const { return d->pointers; }
TaskFolds &NoteEditor::taskFolds() { return d->folds; }
TaskDetailsOverlay &NoteEditor::taskDetailsOverlay() { return *d->taskOverlay; }
TaskHints *NoteEditor::taskHints() const {
  TaskHints *hints = d->hints.data();
  // Hints that are still loading read as none, so callers do not see flags that have yet to
  // arrive.
  return hints && hints->isLoaded() ? hints : nullptr;
}

MediaTilesLayer &NoteEditor::mediaTiles() { return *d->media; }

MediaAddingView &NoteEditor::mediaAdding() { return *d->adding; }

const NoteEditorContext &NoteEditor::context() const { return d->context; }

NoteClipboardView &NoteEditor::clipboard() { return *d->clipboard; }

ImageViewerPage *NoteEditor::openImageViewer(const QImage &picture) {
  return ImageViewerPage::open(this, ImageViewerPage::pictureView(picture));
}

// Built at once and not on the next turn, so the text wraps to the new width together with the
// resize.
void NoteEditor::resizeEvent(QResizeEvent *) { d->buildBody(); }

// Watches the drop target, the field and its viewport, and the query field of the find bar. True
// ends the event here; false lets the watched widget go on with it.
bool NoteEditor::eventFilter(QObject *watched, QEvent *event) {
  if (watched == d->dropTarget && event->type() == QEvent::Drop && d->field && d->core->isEditable()) {
    // Files go where they were dropped, not where the caret happened to be.
    const QPoint at = static_cast<QDropEvent *>(event)->position().toPoint();
    const QPoint inViewport = d->field->viewport()->mapFrom(d->dropTarget, at);
    if (d->field->viewport()->rect().contains(inViewport)) {
      const TextPosition under = d->field->positionAt(d->field->toContent(QPointF(inViewport)));
      // Only the caret is moved here. The event goes on to the drop target, which reports the
      // files after this.
      d->field->setSelection(markdown::EditorSelection::caret(under.offset), SelectionCause::tap);
    }
    return false;
  }
  if (d->field && watched == d->field->viewport()) {
    if (event->type() == QEvent::Leave) d->onPointerExit();
    if (event->type() == QEvent::Resize) d->scroll.setViewportExtent(d->field->viewport()->height());
    if (event->type() == QEvent::ContextMenu) {
      auto *menu = static_cast<QContextMenuEvent *>(event);
      if (d->openFileMenu(menu->pos(), menu->globalPos())) {
        event->accept();
        return true;
      }
    }
    return QWidget::eventFilter(watched, event);
  }
  const bool inBar = d->findBar && watched == &d->findBar->field();
  if (watched != d->field && !inBar) return QWidget::eventFilter(watched, event);
  if (!inBar && event->type() == QEvent::ContextMenu) {
    auto *menu = static_cast<QContextMenuEvent *>(event);
    // An event sent to the field itself gives its position in the field, so it is mapped first;
    // one sent to the viewport, handled above, needs no mapping.
    if (d->openFileMenu(d->field->viewport()->mapFrom(d->field, menu->pos()), menu->globalPos())) {
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::KeyRelease) {
    // A release only refreshes the modifiers for heldKeys().
    d->keyModifiers = static_cast<QKeyEvent *>(event)->modifiers();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  if (!inBar) d->restartCaretIdle();
  auto *key = static_cast<QKeyEvent *>(event);
  // Paste and copy keys are tried before anything else, but not for the find bar, whose field
  // handles its own text.
  if (!inBar && d->clipboard && d->clipboard->handleKey(*key)) {
    event->accept();
    return true;
  }
  d->keyModifiers = key->modifiers();
  // The keypad flag is taken off, or Enter on the number pad would not pass as Enter in the tests
  // below.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  const bool shift = mods.testFlag(Qt::ShiftModifier);
  const bool plain = (mods & ~Qt::ShiftModifier) == Qt::NoModifier;
  bool handled = false;
  // A row or column selected by its grip takes the key before any text shortcut does.
  if (!inBar && d->tableEditor->handleGripSelectionKey(tableKeyOf(*key))) {
    handled = true;
  } else if (key->key() == Qt::Key_F3 && plain) {
    // The find bar's keys, whatever has focus inside; with the bar closed F3 goes on.
    if (d->core->findOpen()) {
      d->findNext(shift);
      handled = true;
    }
  } else if (key->matches(QKeySequence::Find) || (key->key() == Qt::Key_F && mods == Qt::ControlModifier)) {
    d->openFind();
    // openFind() has run its own build, so the common end below is skipped.
    return true;
  } else if (inBar) {
    // The find keys are dealt with by now; everything else typed in the bar belongs to its query.
    return false;
  } else if (d->handleMediaKey(*key)) {
    return true;
  } else if ((key->key() == Qt::Key_Escape && mods == Qt::NoModifier && d->overlays->escapeToolbar()) ||
             d->bridge->handleSlashKey(*d->core, *key) ||
             NoteFormattingBridge::handleFormattingKey(*d->core, *key, d->context.shortcutBinding)) {
    handled = true;
  } else if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && plain) {
    // Qt reports Shift with Tab as Backtab, so either sign asks for the backward direction. The
    // core's answer decides whether the key is used up or goes on.
    handled = d->core->handleTab(shift || key->key() == Qt::Key_Backtab);
  } else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::ShiftModifier) {
    TaskHints *loaded = d->hints.data();
    // Only notes that the person knows this key by now. The event is not marked as handled, so the
    // field still puts in the line.
    if (loaded && d->core->isEditable() && d->core->caretLineIs(true)) loaded->markDetailsHintSeen();
  }
  if (handled) {
    // The handlers above work on the core, so the controller and the layout are brought after them
    // once for all, here.
    d->pushCoreValue();
    d->scheduleBuild();
    event->accept();
  }
  return handled;
}

}  // namespace tuvo
