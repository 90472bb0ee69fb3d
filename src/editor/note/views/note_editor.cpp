#include "editor/note/views/note_editor.h"

#include "core/time/scheduler.h"
#include "editor/field/views/controller_line_source.h"
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/highlight/grammar_code_highlighter.h"
#include "editor/markdown/input_rules/markdown_input_rules.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/views/decoration_layer.h"
#include "editor/markdown/views/qt_text_measurer.h"
#include "editor/markdown/views/run_format.h"
#include "editor/note/editor_tasks.h"
#include "editor/note/find_in_note_state.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/calculation_intro_card.h"
#include "editor/note/views/code_block_headers.h"
#include "editor/note/views/editor_info_row.h"
#include "editor/note/views/editor_paper_layer.h"
#include "editor/note/views/editor_scroll_controller.h"
#include "editor/note/views/field_placement.h"
#include "editor/note/views/find_in_note_bar.h"
#include "editor/note/views/note_body_style.h"
#include "editor/note/views/note_editor_wiring.h"
#include "editor/note/views/title_measure.h"
#include "model/records/folder_tree.h"
#include "ui/kit/views/toast_view.h"
#include "ui/palette/views/note_location_strip.h"
#include "ui/theme/theme_palettes.h"
#include "ui/theme/toolkit_theme.h"
#include "ui/theme/ui_theme.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace tuvo {
namespace {

// Room between the location strip and the title under it.
constexpr double kLocationGap = 12;

// Caret height as a factor of the scaled body font size.
constexpr double kCaretHeightFactor = 1.28;

// Positions, not affinity: the styling's value carries none.
bool samePositions(const EditorTextValue &a, const EditorTextValue &b) {
  return a.text == b.text && a.selection.base == b.selection.base && a.selection.extent == b.selection.extent &&
         a.composing == b.composing;
}

// "New Note" in the title style over an editable note that starts with media.
class PlaceholderTitle final : public QWidget {
public:
  explicit PlaceholderTitle(QWidget *parent) : QWidget(parent) {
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
    RunsLayout(m_runs, std::max(1, width()), m_scale).draw(painter, QPointF(0, 0));
  }

private:
  QList<TitleRun> m_runs;
  double m_scale = 1;
};

}  // namespace

struct NoteEditor::Private final : NoteEditorView {
  NoteEditor &q;
  Scheduler &scheduler;
  std::shared_ptr<const UiTheme> theme;
  std::shared_ptr<highlight::GrammarCodeHighlighter> highlighter;
  std::shared_ptr<markdown::MarkdownInputRules> rules = std::make_shared<markdown::MarkdownInputRules>();
  std::unique_ptr<EditorTasks> tasks;
  std::unique_ptr<markdown::NoteTextController> controller;
  std::unique_ptr<NoteEditorCore> core;

  // The layers of the body sit in one container under the find bar.
  QWidget *bodyHost = nullptr;
  EditorPaperLayer *paper = nullptr;
  markdown::DecorationLayer *decorations = nullptr;
  EditorScrollController scroll;
  std::unique_ptr<CodeBlockHeaders> headers;
  Colour checkMark;  // the toolkit's colour on the accent
  CalculationIntroCard *intro = nullptr;
  FindInNoteState *find = nullptr;
  FindInNoteBar *findBar = nullptr;
  EditorTextField *field = nullptr;
  EditorInfoRow *infoRow = nullptr;
  NoteLocationStrip *location = nullptr;
  PlaceholderTitle *placeholder = nullptr;

  TitleMeasurer titles;
  NoteEditorBodyState state;
  std::optional<double> appliedGap;
  const EditorLineLayout *appliedLayout = nullptr;
  bool pushScheduled = false;
  Qt::KeyboardModifiers keyModifiers;
  bool syncing = false;
  bool buildScheduled = false;
  bool frameScheduled = false;
  bool fieldFocused = false;

  Private(NoteEditor &owner, const NoteEditorContext &context)
      : q(owner), scheduler(context.scheduler ? *context.scheduler : QtScheduler::instance()),
        theme(context.theme ? context.theme : ThemePalettes::riverbankLight()), highlighter(context.highlighter) {
    if (!highlighter) highlighter = std::make_shared<highlight::GrammarCodeHighlighter>();
  }

  // --- what the core asks of its view ---
  [[nodiscard]] bool hasFocus() const override { return field && fieldFocused; }
  void requestFocus() override {
    if (field) field->setFocus(Qt::OtherFocusReason);
  }
  void releaseFocus() override {
    if (field) field->clearFocus();
  }
  [[nodiscard]] HeldKeys heldKeys() const override {
    const Qt::KeyboardModifiers m = keyModifiers | QGuiApplication::keyboardModifiers();
    HeldKeys keys;
    keys.shift = m.testFlag(Qt::ShiftModifier);
    keys.control = m.testFlag(Qt::ControlModifier);
    keys.alt = m.testFlag(Qt::AltModifier);
    keys.meta = m.testFlag(Qt::MetaModifier);
    return keys;
  }
  void rebuild() override {
    pushCoreValue();
    scheduleBuild();
  }
  void scrollToEnd() override {
    if (field) field->jumpTo(field->maxScrollOffset());
  }
  void revealMatch(TextRange match) override {
    if (field) field->revealPosition({match.start});
  }

  [[nodiscard]] double zoom() const { return core->pane().textScale > 0 ? core->pane().textScale : 1; }
  [[nodiscard]] markdown::RunStyle bodyStyle() const {
    return {noteBodyTextStyle(theme->text, core->pane().writingFont, zoom()), std::nullopt, std::nullopt, std::nullopt};
  }

  // The core holds the value; the controller shows it.
  void pushCoreValue() {
    if (syncing || !core || !controller) return;
    syncing = true;
    controller->setFormatSpans(core->formatSpans());
    const markdown::NoteTextValue want = toStylingValue(core->value());
    if (controller->value() != want) controller->setValue(want);
    syncing = false;
  }

  // The field changed the controller's value (typing, a click): the core's pipeline runs.
  void controllerChanged() {
    if (syncing || !core) return;
    EditorTextValue next = toEditingValue(controller->value());
    if (!samePositions(next, core->value())) {
      if (next.selection.base == core->value().selection.base && next.selection.extent == core->value().selection.extent)
        next.selection = core->value().selection;
      syncing = true;
      core->setValue(next);
      syncing = false;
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
    const bool compositionEnded = old.hasComposing() && !next.hasComposing();
    if (next.text == old.text && !compositionEnded) return next;
    return core->runFormatters(old, next);
  }

  void scheduleBuild() {
    if (buildScheduled) return;
    buildScheduled = true;
    QTimer::singleShot(0, &q, [this] {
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
      if (tasks->hasFrameTasks()) scheduleFrame();
    });
  }

  void applyTheme() {
    paper->setTheme(*theme);
    controller->setTheme(theme);
    EditorTextFieldColours colours;
    colours.text = theme->text.toQColor();
    colours.background = Qt::transparent;
    colours.caret = theme->accent.toQColor();
    colours.selection = theme->selection.toQColor();
    field->setColours(colours);
    infoRow->setColour(theme->textMuted.toQColor());
    checkMark = toToolkitTheme(theme).scheme.onPrimary;
    // The bars take their colours when made: the next build makes them again.
    if (headers) headers->setBlocks({}, *theme);
    delete intro;
    intro = nullptr;
  }

  void buildBody();
  [[nodiscard]] double placeFindBar(double width);
  void buildDecorations(const markdown::RunStyle &body);
  void openFind();
  void findNext(bool backwards);
  void closeFind();
  void findQueryChanged();
  void mirrorFind();
  void scrollToCurrentMatch(int attempts);
  void placeScrolled();
  void copyCodeBlock(const CodeBlockRecord &block);
};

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
  const bool shown = pane.markdownInNotes || !parsed->spans().tables.isEmpty() || !config.checkboxes.isEmpty() ||
                     !config.linkRanges.isEmpty();
  config.parsed = parsed;
  config.mask = mask;
  config.colours = markdown::decorationColours(*theme, checkMark);
  config.listIndent = controller->listIndentWidth(body, 1);
  QPointer<EditorTextField> live(field);
  config.fieldLayout = [live]() -> std::optional<markdown::FieldPlacement> {
    if (!live) return std::nullopt;
    return fieldPlacementOf(*live, live->viewport()->y());
  };
  decorations->setGeometry(field->geometry());
  decorations->setConfig(std::move(config));
  decorations->setVisible(shown);
  headers->setBlocks(pane.markdownInNotes ? headedCodeBlocks(*parsed, mask.hidden) : QList<CodeBlockRecord>{}, *theme);
}

// The body column: the find bar over the body while it is open. Returns the body's height.
double NoteEditor::Private::placeFindBar(double width) {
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
  bodyHost->setGeometry(0, barHeight, int(width), std::max(0, q.height() - barHeight));
  if (find) {
    if (shown) find->refresh(*controller);
    applyFindHighlights(*field, *find, *theme);
  }
  return bodyHost->height();
}

void NoteEditor::Private::openFind() {
  if (!find) {
    find = new FindInNoteState(&q);
    QObject::connect(find, &FindInNoteState::queryChanged, &q, [this] { findQueryChanged(); });
    QObject::connect(find, &FindInNoteState::changed, &q, [this] { mirrorFind(); });
    findBar = new FindInNoteBar(*find, &q);
    findBar->setObjectName(QStringLiteral("find-in-note-bar"));
    findBar->setTheme(theme);
    findBar->hide();
    findBar->field().installEventFilter(&q);
    QObject::connect(findBar, &FindInNoteBar::nextRequested, &q, [this] { findNext(false); });
    QObject::connect(findBar, &FindInNoteBar::previousRequested, &q, [this] { findNext(true); });
    QObject::connect(findBar, &FindInNoteBar::closeRequested, &q, [this] { closeFind(); });
  }
  const markdown::TextSelection selection = controller->selection();
  const QString selected = selection.isValid() && !selection.isCollapsed()
                               ? controller->text().mid(selection.start(), selection.end() - selection.start())
                               : QString();
  const bool opened = find->open(selected);
  buildBody();
  findBar->focusQuery();
  if (opened || !find->matches().isEmpty()) scrollToCurrentMatch(3);
}

// The core keeps the open flag and the matches for its own find commands.
void NoteEditor::Private::mirrorFind() {
  if (!find || !find->isOpen() || !core) return;
  core->openFind(FindState{find->matches(), find->current()});
}

void NoteEditor::Private::findQueryChanged() {
  if (!find || !find->isOpen()) return;
  const std::optional<TextRange> before = find->currentMatch();
  if (!find->refresh(*controller)) return;
  scheduleBuild();
  if (find->currentMatch() != before) scrollToCurrentMatch(3);
}

void NoteEditor::Private::findNext(bool backwards) {
  if (!find || !find->step(backwards)) return;
  scheduleBuild();
  scrollToCurrentMatch(3);
}

void NoteEditor::Private::closeFind() {
  if (!find || !find->isOpen()) return;
  const std::optional<TextRange> match = find->close(controller->text());
  // The core selects its current match and gives the text the focus.
  core->openFind(match ? FindState{{*match}, 0} : FindState{});
  core->closeFind();
  field->setFindHighlights(std::nullopt);
  pushCoreValue();
  scheduleBuild();
}

// Layout below the fold may move the match once more: a few attempts, one frame apart.
void NoteEditor::Private::scrollToCurrentMatch(int attempts) {
  if (!find || attempts <= 0) return;
  const std::optional<TextRange> match = find->currentMatch();
  if (!match) return;
  QTimer::singleShot(0, &q, [this, match, attempts] {
    if (!find || !find->isOpen() || find->currentMatch() != match) return;
    const std::optional<QRectF> rect = field->caretRectFor({match->start});
    if (!rect) return;
    const double offset = field->scrollOffset();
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

void NoteEditor::Private::buildBody() {
  if (!core || !core->isAlive()) return;
  const NoteEditorPane &pane = core->pane();
  const double w = q.width();
  const bool editable = core->isEditable();
  state.padding = basePadding(pane.edgeToEdge, false);
  state.geometry = bodyGeometry(w, state.padding, zoom());
  const double h = placeFindBar(w);
  const BodyGeometry &g = state.geometry;
  const markdown::RunStyle body = bodyStyle();

  controller->setLayoutWidth(g.columnWidth);
  const bool revealAllowed = hasFocus() && editable;
  controller->setRevealFlags({revealAllowed, revealAllowed && !core->typedSinceCaretMove()});

  EditorTextFieldStyle style = field->fieldStyle();
  style.font = markdown::runFormat(body, 1).font();
  style.sidePadding = g.sidePadding;
  style.caretHeight = kCaretHeightFactor * noteFontSize(pane.writingFont) * zoom();
  if (style.font != field->fieldStyle().font || style.sidePadding != field->fieldStyle().sidePadding ||
      style.caretHeight != field->fieldStyle().caretHeight) {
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
  in.markerState = controller->concealMask().signature;
  in.titleGapUnit = g.titleGapUnit;
  // Every attachment is laid out as a tile at its mark.
  for (const Attachment &a : core->attachments()) in.mediaOffsets.append(a.offset());
  state.title = titles.measure(in, *controller);
  state.titleGap = titleGapFor(in.text, state.title, g.lineHeight);
  if (state.titleGap != appliedGap || &field->lineLayout() != appliedLayout) {
    appliedGap = state.titleGap;
    appliedLayout = &field->lineLayout();
    if (const std::optional<double> gap = state.titleGap) {
      field->lineLayout().setDecorationSource([gap](qsizetype line) -> std::optional<LineDecoration> {
        if (line != 0) return std::nullopt;
        return LineDecoration{*gap, 0, 0};
      });
    } else {
      field->lineLayout().setDecorationSource(nullptr);
    }
    field->lineLayout().invalidateLines();
    field->viewport()->update();
  }

  state.introShown = core->textEmpty();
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

  state.firstRuledLine = firstRuledLine(state.padding.top, state.title, g.titleGapUnit);
  paper->setGeometry(0, 0, int(w), int(h));
  paper->setPaper(pane.paperStyle, g.lineHeight, state.firstRuledLine, g.sidePadding);
  if (state.title) {
    infoRow->setContent(pane.inTimeZone ? pane.inTimeZone(pane.lastEditedAt) : pane.lastEditedAt.toDateTime(),
                        pane.now ? (pane.inTimeZone ? pane.inTimeZone(pane.now()) : pane.now().toDateTime())
                                 : QDateTime::currentDateTime(),
                        editable ? std::nullopt : pane.readOnlyReason);
  }
  infoRow->setVisible(state.title.has_value());
  buildDecorations(body);
  placeScrolled();
}

void NoteEditor::Private::placeScrolled() {
  const double scroll = field->scrollOffset();
  const BodyGeometry &g = state.geometry;
  if (location && location->hasPath()) {
    location->setGeometry(QRectF(g.sidePadding, state.padding.top - NoteLocationStrip::kHeight - kLocationGap - scroll,
                                 std::max(0.0, g.columnWidth), NoteLocationStrip::kHeight)
                              .toAlignedRect());
    location->raise();
  }
  if (location) location->setVisible(location->hasPath());
  headers->place(field, field->y() + field->viewport()->y(), g.sidePadding, g.columnWidth, field->geometry());
  paper->setScrollOffset(scroll);
  if (state.title) {
    const QRectF row(g.sidePadding, infoRowTop(state.padding.top, scroll, *state.title), std::max(0.0, g.columnWidth),
                     EditorInfoRow::kHeight);
    state.infoRow = row;
    infoRow->setGeometry(row.toAlignedRect());
    infoRow->raise();
  } else {
    state.infoRow.reset();
  }
  if (state.placeholderTitleShown) {
    const double height = state.title ? state.title->titleHeight : g.lineHeight;
    placeholder->setGeometry(QRectF(g.sidePadding, state.padding.top - scroll, std::max(1.0, g.columnWidth), height)
                                 .toAlignedRect());
    placeholder->raise();
  }
}

NoteEditor::NoteEditor(NoteEditorPane pane, NoteEditorContext context, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>(*this, context)) {
  setAcceptDrops(true);
  setObjectName(QStringLiteral("note-editor"));
  d->tasks = std::make_unique<EditorTasks>(d->scheduler, this);

  markdown::StylingServices styling;
  styling.highlighter = d->highlighter;
  styling.measurer = std::make_shared<markdown::QtTextMeasurer>();
  d->controller = std::make_unique<markdown::NoteTextController>(pane.text, pane.formatSpans, context.calcScanner,
                                                                 pane.markdownInNotes, d->theme, pane.writingFont,
                                                                 std::move(styling));
  d->core = std::make_unique<NoteEditorCore>(std::move(pane), *d, *d->tasks,
                                             noteEditorServices(d->rules, d->controller.get()));

  d->bodyHost = new QWidget(this);
  d->bodyHost->setObjectName(QStringLiteral("note-body"));
  d->paper = new EditorPaperLayer(d->bodyHost);
  d->decorations = new markdown::DecorationLayer(d->bodyHost);
  d->decorations->setObjectName(QStringLiteral("note-decorations"));
  d->decorations->setScrollController(&d->scroll);
  d->field = new EditorTextField(d->bodyHost);
  d->field->setObjectName(QStringLiteral("note-editor-field"));
  d->field->setFrameShape(QFrame::NoFrame);
  d->field->viewport()->setAutoFillBackground(false);
  d->field->setAutoFillBackground(false);
  d->infoRow = new EditorInfoRow(d->bodyHost);
  d->infoRow->hide();
  d->placeholder = new PlaceholderTitle(d->bodyHost);
  d->placeholder->hide();
  d->headers =
      std::make_unique<CodeBlockHeaders>(*d->bodyHost, [this](const CodeBlockRecord &b) { d->copyCodeBlock(b); });
  d->applyTheme();

  d->core->start();
  d->controller->setFormatSpans(d->core->formatSpans());
  d->controller->setValue(toStylingValue(d->core->value()));
  d->field->setInputFormatters(
      {[this](const EditorTextValue &old, const EditorTextValue &next) { return d->format(old, next); }});
  d->field->setLineInfoSource(controllerLineSource(*d->controller, d->bodyStyle()));
  d->field->setController(d->controller.get());
  d->field->installEventFilter(this);

  connect(d->controller.get(), &markdown::NoteTextController::changed, this, [this] { d->controllerChanged(); });
  connect(d->field, &EditorTextField::focusChanged, this, [this](bool focused) {
    d->fieldFocused = focused;
    d->core->focusChanged(focused);
    d->pushCoreValue();
    d->scheduleBuild();
  });
  connect(d->field, &EditorTextField::scrolled, this, [this](double offset) { d->scroll.setOffset(offset); });
  connect(&d->scroll, &Observable::changed, this, [this] { d->placeScrolled(); });
  connect(d->highlighter.get(), &highlight::GrammarCodeHighlighter::coloured, this, [this] {
    d->controller->refreshCodeColours();
    // The line source keeps its styling while the value stays: a fresh one styles again.
    d->field->setLineInfoSource(controllerLineSource(*d->controller, d->bodyStyle()));
  });
  d->scheduleBuild();
  d->scheduleFrame();
}

NoteEditor::~NoteEditor() {
  d->core->dispose();
  // The field and the layers read the controller: they go first.
  d->headers.reset();
  delete d->decorations;
  d->decorations = nullptr;
  delete d->field;
  d->field = nullptr;
  d->controller->dispose();
}

void NoteEditor::setPane(NoteEditorPane pane) {
  const NoteEditorPane &old = d->core->pane();
  if (pane.writingFont != old.writingFont) d->controller->setWritingFont(pane.writingFont);
  if (pane.markdownInNotes != old.markdownInNotes) d->controller->setMarkdownDisplay(pane.markdownInNotes);
  const bool restyle = pane.writingFont != old.writingFont || pane.textScale != old.textScale;
  d->core->configure(std::move(pane));
  if (restyle) {
    delete d->intro;
    d->intro = nullptr;
    d->field->setLineInfoSource(controllerLineSource(*d->controller, d->bodyStyle()));
  }
  d->pushCoreValue();
  d->scheduleBuild();
}

const NoteEditorPane &NoteEditor::pane() const { return d->core->pane(); }

void NoteEditor::setTheme(std::shared_ptr<const UiTheme> theme) {
  if (!theme || theme == d->theme) return;
  d->theme = std::move(theme);
  d->applyTheme();
  if (d->findBar) d->findBar->setTheme(d->theme);
  d->field->setLineInfoSource(controllerLineSource(*d->controller, d->bodyStyle()));
  d->scheduleBuild();
}

void NoteEditor::activate() {
  if (!d->core->isAlive() || !d->core->isEditable()) return;
  d->requestFocus();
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
  d->location->setFolderPath(path);
  d->location->setOnTap(std::move(onTap));
  d->placeScrolled();
}

void NoteEditor::openFind() { d->openFind(); }
void NoteEditor::findNext(bool backwards) { d->findNext(backwards); }
void NoteEditor::closeFind() { d->closeFind(); }
FindInNoteState *NoteEditor::findState() const { return d->find; }
FindInNoteBar *NoteEditor::findBar() const { return d->findBar; }

NoteEditorCore &NoteEditor::core() { return *d->core; }
markdown::NoteTextController &NoteEditor::controller() { return *d->controller; }
EditorTextField &NoteEditor::textField() { return *d->field; }
const NoteEditorBodyState &NoteEditor::bodyState() const { return d->state; }

void NoteEditor::rebuildNow() { d->buildBody(); }

void NoteEditor::resizeEvent(QResizeEvent *) { d->buildBody(); }

void NoteEditor::dragEnterEvent(QDragEnterEvent *event) {
  if (d->core->isEditable() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void NoteEditor::dropEvent(QDropEvent *event) {
  if (!d->core->isEditable() || !event->mimeData()->hasUrls()) return;
  event->acceptProposedAction();
  emit filesDropped(event->mimeData()->urls());
}

bool NoteEditor::eventFilter(QObject *watched, QEvent *event) {
  const bool inBar = d->findBar && watched == &d->findBar->field();
  if (watched != d->field && !inBar) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyRelease) {
    d->keyModifiers = static_cast<QKeyEvent *>(event)->modifiers();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto *key = static_cast<QKeyEvent *>(event);
  d->keyModifiers = key->modifiers();
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  const bool shift = mods.testFlag(Qt::ShiftModifier);
  const bool plain = (mods & ~Qt::ShiftModifier) == Qt::NoModifier;
  bool handled = false;
  if (key->key() == Qt::Key_F3 && plain) {
    // The find bar's keys, whatever has focus inside; with the bar closed F3 goes on.
    if (d->find && d->find->isOpen()) {
      d->findNext(shift);
      handled = true;
    } else if (d->core->findOpen()) {
      if (d->core->find() && !d->core->find()->matches.isEmpty()) d->core->findNext(shift);
      handled = true;
    }
  } else if (inBar) {
    return false;
  } else if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && plain) {
    handled = d->core->handleTab(shift || key->key() == Qt::Key_Backtab);
  } else if (key->matches(QKeySequence::Undo)) {
    handled = d->core->undo();
  } else if (key->matches(QKeySequence::Redo) ||
             (key->key() == Qt::Key_Y && mods == Qt::ControlModifier)) {
    handled = d->core->redo();
  }
  if (handled) {
    d->pushCoreValue();
    d->scheduleBuild();
    event->accept();
  }
  return handled;
}

}  // namespace tuvo
