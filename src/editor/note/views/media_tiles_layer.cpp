/*
 * Shows a note's attachments as widgets laid over the field's viewport, each at the one character
 * that stands for it in the text. build() turns the core's text and attachments into plans, keeps,
 * moves or makes a tile for them, and hands their sizes to the text controller so that the lines
 * leave room. place() comes after it, since it reads the laid-out lines to set the tiles over
 * their characters. A tile's actions go back to the core by the offset the tile has at that
 * moment. One drag at a time can lift a media line and ends as a move, a tap or nothing.
 */
#include "editor/note/views/media_tiles_layer.h"

#include "attachments/views/attachment_chrome.h"
#include "attachments/views/images/image_viewer.h"
#include "core/text/attachment_char.h"
#include "core/time/scheduler.h"
#include "editor/field/line_index.h"
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/markdown_spans.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/media_drag.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/file_block.h"
#include "editor/note/views/image_block.h"
#include "editor/note/views/video_block.h"
#include "editor/note/views/image_viewer_page.h"
#include "editor/note/views/newer_version_block.h"
#include "editor/note/views/note_editor.h"
#include "kit/theme/views/toolkit_style.h"
#include "voice/views/voice_note_tile.h"
#include "voice/voice_player.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFileDialog>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace tuvo {

namespace {

// "Add a title" above media that opens the note.
class TitleAboveCard final : public QAbstractButton {
public:
  explicit TitleAboveCard(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("title-above-card"));
    setAccessibleName(QStringLiteral("Add a title"));
    setCursor(Qt::IBeamCursor);
  }

protected:
  // The button is only a click area with a text cursor and an accessible name. QAbstractButton
  // leaves paintEvent abstract, so an empty one has to be given.
  void paintEvent(QPaintEvent *) override {}
};

// build() compares this beside the attachments themselves, so a picture's tile is built again when
// its pending bytes come or go.
bool hasPendingBytes(const Attachment &a) {
  const ImageAttachment *img = a.image();
  return img && img->pendingBytes.has_value();
}

}  // namespace

// The view of one tile: the title room, then the content at the tile's place. A press on it
// may become a drag of its line; a release within the slop is a tap.
class MediaTileFrame final : public QWidget {
public:
  MediaTileFrame(MediaTilesLayer &layer, QWidget *parent) : QWidget(parent), m_layer(layer) {}

  // The layer fills the fields below directly. The frame belongs to the field's viewport, and the
  // content and the title are children of the frame.
  MediaTilesLayer &m_layer;
  MediaTilePlan plan;
  QWidget *content = nullptr;
  QAbstractButton *title = nullptr;
  // What a click on the tile does; empty for kinds whose content handles its own clicks or has
  // nothing to open.
  std::function<void()> tap;
  std::optional<QPointF> pressAt;
  bool dragStarted = false;

  // Stacks the title room and the content. Images and videos take their planned size below half a
  // margin; other kinds take the whole width and what is left of the height, so a plan 100 high
  // with a title room of 30 gives content at 30 that is 70 high.
  void layoutContent() {
    if (title) title->setGeometry(0, 0, width(), int(std::round(plan.titleRoom)));
    if (!content) return;
    const bool sized = plan.kind == MediaTileKind::image || plan.kind == MediaTileKind::video ||
                       plan.kind == MediaTileKind::shrinkingVideo;
    const double top = plan.titleRoom + (sized ? kMediaTileMargin * plan.scale / 2 : 0);
    const double w = sized ? plan.size.width : plan.width;
    const double h = sized ? plan.size.height : plan.height - plan.titleRoom;
    if (auto *newer = qobject_cast<NewerVersionBlock *>(content)) {
      // Lower than its place: in the middle of it.
      const double own = newer->height();
      // With a place 70 high and a block 40 high the block goes (70 - 40) / 2 = 15 lower. A block
      // taller than its place stays at the top, so it does not climb into the title room.
      content->setGeometry(QRectF(0, top + std::max(0.0, (h - own) / 2), w, own).toAlignedRect());
      return;
    }
    content->setGeometry(QRectF(0, top, w, h).toAlignedRect());
  }

protected:
  void resizeEvent(QResizeEvent *) override { layoutContent(); }

  void mousePressEvent(QMouseEvent *event) override {
    // Ignoring the event passes it on to the parent widget, so other buttons still reach the
    // field.
    if (event->button() != Qt::LeftButton) {
      event->ignore();
      return;
    }
    event->accept();
    // Global, because the frame may move under the pointer while the button is down.
    pressAt = event->globalPosition();
    dragStarted = false;
    // Without a drag the press is still remembered, and the release below decides whether it was a
    // tap.
    if (!plan.moves || m_layer.dragging()) return;
    MediaDragStart start;
    start.pressGlobal = event->globalPosition();
    const QWidget *card = content ? content : this;
    start.cardGlobal = QRectF(card->mapToGlobal(QPoint(0, 0)), QSizeF(card->size()));
    start.snapshot = content ? content->grab().toImage() : QImage();
    // A rebuild can delete the frame while the drag still holds this callback.
    QPointer<MediaTileFrame> self(this);
    start.tap = [self] {
      if (MediaTileFrame *frame = self.data(); frame && frame->tap) {
        // The copy keeps the function alive while it runs: a tap may lead to a rebuild that
        // assigns a new one to the frame.
        const auto run = frame->tap;
        run();
      }
    };
    // False when the layer refuses the drag; the release then handles the tap itself.
    dragStarted = m_layer.startMediaDrag(plan.offset, std::move(start));
  }

  void mouseMoveEvent(QMouseEvent *event) override {
    if (dragStarted && m_layer.dragging()) m_layer.dragMoved(event->globalPosition());
  }

  void mouseReleaseEvent(QMouseEvent *event) override {
    if (event->button() != Qt::LeftButton) return;
    // Taking the value out means one press can give one tap at most.
    const std::optional<QPointF> from = std::exchange(pressAt, std::nullopt);
    // The layer decides between a move and a tap. If the drag was ended meanwhile, as by a change
    // of the text, the release does nothing: it must not turn into a tap.
    if (dragStarted) {
      dragStarted = false;
      if (m_layer.dragging()) m_layer.endMediaDrag(true);
      return;
    }
    if (!from || QLineF(*from, event->globalPosition()).length() > kMediaDragSlop) return;
    if (tap) {
      const auto run = tap;
      run();
    }
  }
};

namespace {

// What a tile shows, whatever its place: its kind and its media.
QString movedTileIdentity(const MediaTilePlan &plan, const Attachment &attachment) {
  // Two equal files have the same identity, so build() keeps a list of tiles under it, not a
  // single one.
  return QString::number(int(plan.kind)) + u'/' + attachment.hash();
}

// The plans agree but for where the tile is: its offset, its key and its line.
bool onlyPlaceDiffers(MediaTilePlan a, const MediaTilePlan &b) {
  // Works on its own copy of the plan, made equal to `b` in the fields that name a place. The line
  // is evened out only when both plans can move; gaining or losing a move up or down still counts
  // as a difference, because the menu depends on it.
  a.offset = b.offset;
  a.key = b.key;
  if (a.moves && b.moves) a.moves->line = b.moves->line;
  return a == b;
}

}  // namespace

// One attachment's view and the inputs it was built from, which build() compares with the new
// ones. The pointers are weak, since Qt's parents own the widgets. `image` and `voice` are set
// only for those kinds; other views are found through the frame's content.
struct MediaTilesLayer::Tile {
  QPointer<MediaTileFrame> frame;
  QPointer<ImageBlock> image;
  QPointer<VoiceNoteTile> voice;
  Attachment attachment;
  MediaTilePlan plan;
  quint64 services = 0;  // the services generation it was built with
  // Starts at -1, which no real column width equals, so a new tile never passes as settled.
  double availableWidth = -1;
};

// The lifted card and the drop line over the editor while a media line is dragged.
class MediaTilesLayer::Ghost final : public QWidget {
public:
  // The two children carry only geometry and visibility; the ghost paints for both. It lets the
  // mouse through, so the moves and the release still go to the frame that was pressed.
  explicit Ghost(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("media-drag-ghost"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    card = new QWidget(this);
    card->setObjectName(QStringLiteral("card-lifted"));
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->hide();
    line = new QWidget(this);
    line->setObjectName(QStringLiteral("card-drop-line"));
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->hide();
  }
  QWidget *card;
  QWidget *line;
  QImage snapshot;
  QImage shadow;
  QColor lineColour;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (line->isVisible()) {
      p.setPen(Qt::NoPen);
      p.setBrush(lineColour);
      p.drawRoundedRect(QRectF(line->geometry()), 1, 1);
    }
    if (card->isVisible() && !snapshot.isNull()) {
      const QRectF r(card->geometry());
      const QPointF c = r.center();
      p.save();
      // Scales about the card's centre: a card 200 wide is drawn 204 wide, 2 more on either side.
      // Without the two translations it would grow away from the ghost's corner.
      p.translate(c);
      p.scale(1.02, 1.02);
      p.translate(-c);
      p.setOpacity(0.35);
      // Drawn first so that it lies under the card, 6 lower. With no shadow picture the snapshot
      // serves, faint at 0.35.
      p.drawImage(r.translated(0, 6), shadow.isNull() ? snapshot : shadow);
      p.setOpacity(1);
      p.drawImage(r, snapshot);
      p.restore();
    }
  }
};

struct MediaTilesLayer::Drag {
  // The line's index at the press. It stays right for the whole drag because a change of the text
  // ends the drag.
  qsizetype line = 0;
  MediaDragStart start;
  QPointF pointer;
  QPointF grab;  // the press inside the card
  bool moved = false;
  // The line above which the dragged one would land; empty where a drop changes nothing.
  std::optional<qsizetype> target;
  QPointer<Ghost> ghost;
  TimerHandle scrollTimer;
};

MediaTilesLayer::MediaTilesLayer(NoteEditor &editor, EditorTextField &field, Scheduler &scheduler,
                                 NoteMediaServices services)
    : QObject(&editor), m_editor(editor), m_field(field), m_scheduler(scheduler), m_services(std::move(services)) {
  // Any change of the text while a line is dragged ends the drag without a move.
  connect(&field, &EditorTextField::textChanged, this, [this] {
    // The comparison lets a signal pass that leaves the text as it was.
    if (m_drag && m_field.text() != m_lastText) endMediaDrag(false);
  });
}

MediaTilesLayer::~MediaTilesLayer() {
  // Stops the timer and removes the ghost. The drag's callbacks are not called here, and no line
  // is moved.
  if (m_drag) dropVisuals();
}

void MediaTilesLayer::setServices(NoteMediaServices services) {
  m_services = std::move(services);
  // Tiles take the new services at the next build(), which sees that their generation is behind.
  ++m_servicesGeneration;
}

QWidget *MediaTilesLayer::tile(const QString &key) const {
  const auto it = m_tiles.constFind(key);
  return it == m_tiles.cend() ? nullptr : (*it)->frame.data();
}

// In the order of the plans; a plan without a living frame is left out.
QList<QWidget *> MediaTilesLayer::tiles() const {
  QList<QWidget *> out;
  for (const MediaTilePlan &p : m_plans)
    if (QWidget *w = tile(p.key)) out.append(w);
  return out;
}

std::optional<Attachment> MediaTilesLayer::attachmentAt(qsizetype offset) const {
  for (const Attachment &a : m_editor.core().attachments())
    if (a.offset() == offset) return a;
  return std::nullopt;
}

// Returns true when the lines have to be styled again. Each plan gets its tile by one of four
// ways: left as it is, told a new place, filled again, or made new. Tiles that no plan claimed are
// deleted at the end.
bool MediaTilesLayer::build(double columnWidth, double availableHeight, double scale, double titleRoom) {
  NoteEditorCore &core = m_editor.core();
  MediaTileInputs in;
  in.text = core.value().text;
  in.attachments = core.attachments();
  in.selection = core.value().selection;
  in.editable = core.isEditable();
  in.columnWidth = columnWidth;
  in.availableHeight = availableHeight;
  in.scale = scale;
  in.titleRoom = titleRoom;
  {
    // Counts the attachments on the first line, but only if it holds nothing else: a first line of
    // two attachments gives 2, an attachment followed by a letter gives 0, and an empty first line
    // gives 0.
    const QStringView text(in.text);
    const qsizetype end = text.indexOf(u'\n') < 0 ? text.size() : text.indexOf(u'\n');
    qsizetype run = end;
    for (qsizetype i = 0; i < end; ++i)
      if (text[i] != kAttachmentChar) run = 0;
    in.leadingMedia = run;
  }
  m_plans = planMediaTiles(in);
  m_lastText = in.text;
  m_columnWidth = std::max(0.0, columnWidth);

  QHash<QString, std::shared_ptr<Tile>> kept;
  markdown::EmbedMap embeds;
  // Tiles whose key no plan has any more, by what they show, in the order of their places:
  // an edit before some media moves them, and each takes the next plan of its media.
  QHash<QString, QList<std::shared_ptr<Tile>>> moved;
  bool movedMade = false;
  // Called when a plan finds no tile under its key. A letter typed before a recording at offset 6
  // moves it to 7 and so changes its key, yet its kind and hash still lead to the old tile.
  const auto movedTile = [&](const MediaTilePlan &plan, const Attachment &attachment) -> std::shared_ptr<Tile> {
    if (!movedMade) {
      movedMade = true;
      // Worked out at most once in a build, and only if needed. Tiles whose key is still planned
      // are left out, as their own plan will take them.
      QSet<QString> keys;
      for (const MediaTilePlan &p : std::as_const(m_plans)) keys.insert(p.key);
      QList<std::shared_ptr<Tile>> left;
      for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        if (!keys.contains(it.key())) left.append(*it);
      // Equal media are told apart by order alone, so the earliest old tile goes to the first plan
      // that asks.
      std::sort(left.begin(), left.end(), [](const auto &a, const auto &b) { return a->plan.offset < b->plan.offset; });
      for (const std::shared_ptr<Tile> &t : std::as_const(left)) moved[movedTileIdentity(t->plan, t->attachment)].append(t);
    }
    // A video's view names its place when made: it is made again, as before.
    if (plan.kind == MediaTileKind::video || plan.kind == MediaTileKind::shrinkingVideo) return nullptr;
    const auto it = moved.find(movedTileIdentity(plan, attachment));
    if (it == moved.end() || it->isEmpty()) return nullptr;
    std::shared_ptr<Tile> tile = it->takeFirst();
    // The tile still has its old plan, so this is the key it is stored under. Left in the map, it
    // would be deleted below with the unclaimed tiles.
    m_tiles.remove(tile->plan.key);
    return tile;
  };
  for (const MediaTilePlan &plan : std::as_const(m_plans)) {
    if (kept.contains(plan.key)) continue;  // two attachments claiming one place
    const auto at = std::find_if(in.attachments.cbegin(), in.attachments.cend(),
                                 [&](const Attachment &a) { return a.offset() == plan.offset; });
    if (at == in.attachments.cend()) continue;
    // Taken out of the map, so that what remains after the loop is what no plan wanted.
    std::shared_ptr<Tile> tile = m_tiles.take(plan.key);
    const bool fromElsewhere = !tile;
    if (!tile) tile = movedTile(plan, *at);
    // A record whose frame is gone is replaced whole, not filled again.
    if (!tile || !tile->frame) tile = std::make_shared<Tile>(Tile{{}, {}, {}, *at, plan});
    // A tile whose inputs are the same keeps its view as it is; one only moved is told its place.
    const bool same = tile->image || tile->voice || (tile->frame && tile->frame->content);
    // Settled means that nothing outside the plan and the attachment has changed: the services,
    // the column width and whether bytes are pending.
    const bool settled = same && tile->services == m_servicesGeneration && tile->availableWidth == columnWidth &&
                         hasPendingBytes(tile->attachment) == hasPendingBytes(*at);
    if (settled && tile->plan == plan && tile->attachment == *at) {
    } else if (settled && onlyPlaceDiffers(tile->plan, plan) && tile->attachment.withOffset(at->offset()) == *at) {
      moveTile(*tile, plan, *at);
    } else {
      buildTile(*tile, plan, *at);
      // A reused voice or other view keeps the names of its old place through buildTile, so it is
      // named again here.
      if (fromElsewhere) nameTile(*tile, plan);
    }
    tile->availableWidth = columnWidth;
    tile->services = m_servicesGeneration;
    // The text controller knows a tile by its offset; the frame's address serves as the handle of
    // the view.
    embeds.insert(plan.offset, {quintptr(tile->frame.data()), plan.height, plan.width});
    kept.insert(plan.key, std::move(tile));
  }
  // Deleted later, not at once, because the rebuild may come from a click inside this very tile.
  for (const std::shared_ptr<Tile> &gone : std::as_const(m_tiles))
    if (gone->frame) gone->frame->deleteLater();
  m_tiles = std::move(kept);

  markdown::NoteTextController &controller = m_editor.controller();
  // Lines are styled again only when some tile's room changed, not for a new view handle.
  QList<std::tuple<qsizetype, double, double>> sizes;
  // The offset is part of the entry, so a tile that only moved also counts as a change, even at
  // the same size.
  for (auto it = embeds.cbegin(); it != embeds.cend(); ++it) sizes.append({it.key(), it->height, it->width});
  const bool changed = m_appliedSizes != sizes;
  m_appliedSizes = std::move(sizes);
  // Set even when the sizes are the same, since the handles may belong to new frames.
  controller.setEmbeds(std::move(embeds));
  return changed;
}

// For a tile that shows the same thing at another offset. The frame needs the new plan too: the
// tile's actions read their offset from it when they run.
void MediaTilesLayer::moveTile(Tile &tile, const MediaTilePlan &plan, const Attachment &attachment) {
  MediaTileFrame *frame = tile.frame.data();
  if (!frame) return;
  tile.attachment = attachment;
  tile.plan = plan;
  frame->plan = plan;
  nameTile(tile, plan);
}

void MediaTilesLayer::nameTile(Tile &tile, const MediaTilePlan &plan) {
  MediaTileFrame *frame = tile.frame.data();
  if (!frame) return;
  // A voice tile takes the plain key for itself and its frame gets "-frame", so a search by name
  // tells the two apart.
  frame->setObjectName(tile.voice ? plan.key + QStringLiteral("-frame") : plan.key);
  if (VoiceNoteTile *voice = tile.voice.data()) voice->setObjectName(plan.key);
  if (ImageBlock *image = tile.image.data()) image->moveTo(plan.offset);
  if (QWidget *card = frame->content; card && plan.kind == MediaTileKind::other)
    card->setObjectName(plan.key + QStringLiteral("-card"));
}

// Fills a new frame or refreshes an old one. Widgets already there are given a new config or new
// data, not replaced, so what they are doing goes on. The frame takes the plan before the
// callbacks are made, because they read their offset from it.
void MediaTilesLayer::buildTile(Tile &tile, const MediaTilePlan &plan, const Attachment &attachment) {
  const bool fresh = !tile.frame;
  if (fresh) {
    tile.frame = new MediaTileFrame(*this, m_field.viewport());
    tile.frame->setObjectName(plan.key);
  }
  MediaTileFrame &frame = *tile.frame;
  tile.attachment = attachment;
  tile.plan = plan;
  frame.plan = plan;
  const bool editable = m_editor.core().isEditable();
  // The actions ask the frame where its attachment is now: typing above moves the tile
  // without building it again.
  QPointer<MediaTileFrame> place(&frame);
  // Gives nothing once the frame is gone, and the actions below then do nothing.
  const auto offsetNow = [place]() -> std::optional<qsizetype> {
    const MediaTileFrame *now = place.data();
    if (!now) return std::nullopt;
    return now->plan.offset;
  };
  QPointer<NoteEditor> editor(&m_editor);

  // The button follows the plan both ways: it is added when the plan asks for it and removed when
  // it no longer does.
  if (plan.titleTap && !frame.title) {
    frame.title = new TitleAboveCard(&frame);
    connect(frame.title, &QAbstractButton::clicked, this, [this] { addTitleAboveMedia(); });
    frame.title->show();
  } else if (!plan.titleTap && frame.title) {
    delete frame.title;
    frame.title = nullptr;
  }

  std::function<void()> moveUp;
  std::function<void()> moveDown;
  if (plan.moves) {
    const auto moveBy = [editor, place](qsizetype delta) {
      NoteEditor *owner = editor.data();
      const MediaTileFrame *now = place.data();
      if (!owner || !now) return;
      if (const std::optional<MediaLineMoves> &moves = now->plan.moves)
        owner->core().moveAttachmentLine(moves->line, moves->line + delta);
    };
    if (plan.moves->up) moveUp = [moveBy] { moveBy(-1); };
    if (plan.moves->down) moveDown = [moveBy] { moveBy(2); };
  }
  std::function<void()> remove;
  // Stays empty in a note that cannot be edited, and the tiles then offer no removal.
  if (editable)
    remove = [editor, offsetNow] {
      if (const std::optional<qsizetype> at = offsetNow(); editor && at) editor->core().removeAttachmentAt(*at);
    };

  switch (plan.kind) {
    case MediaTileKind::image: {
      ImageBlockConfig c;
      c.attachment = attachment;
      c.size = plan.size;
      c.scale = plan.scale;
      c.store = m_services.attachmentStore;
      c.transfer = m_services.fetchAttachment;
      c.availableWidth = m_columnWidth;
      c.resizable = plan.resizable;
      c.selected = plan.selected;
      if (plan.uploadState && m_services.uploadProgress) c.uploadProgress = m_services.uploadProgress(attachment.hash());
      c.select = [this, offsetNow] {
        if (const std::optional<qsizetype> at = offsetNow()) selectImage(*at);
      };
      // The attachment is looked up at the click, so the viewer gets its present state and not the
      // one from the last build.
      c.open = [this, offsetNow](const QImage &shown) {
        const std::optional<qsizetype> at = offsetNow();
        if (const std::optional<Attachment> a = at ? attachmentAt(*at) : std::nullopt) openImage(*a, shown);
      };
      c.copy = [this, offsetNow] {
        const std::optional<qsizetype> at = offsetNow();
        if (!at) return;
        selectImage(*at);
        // Goes through the field's own copy shortcut, so the picture is copied just as a selection
        // in the text is. It has to be selected first.
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(&m_field, &copy);
      };
      if (editable) {
        c.setWidthFactor = [this, offsetNow](double factor) {
          if (const std::optional<qsizetype> at = offsetNow()) resizeImage(*at, factor);
        };
        // setWidthFactor has already put the width in the core at each step of the drag, so no
        // width is passed here.
        c.commitWidth = [editor] {
          if (editor) editor->core().refreshFormats();
        };
        c.remove = remove;
        const ImageAttachment *details = attachment.image();
        if (details && details->src && m_services.importLinkedImage)
          c.retryFetch = [this, offsetNow] {
            const std::optional<qsizetype> offset = offsetNow();
            const std::optional<Attachment> a = offset ? attachmentAt(*offset) : std::nullopt;
            if (!a) return;
            // The picture is marked as preparing before the import begins. The import gets `a`,
            // the copy taken before the mark was set.
            m_editor.core().applyAttachments([&] {
              QList<Attachment> list = m_editor.core().attachments();
              for (Attachment &x : list)
                if (x.offset() == *offset) x = x.withPreparing(true, std::nullopt);
              return list;
            }());
            m_services.importLinkedImage(*a);
          };
      }
      c.moveUp = moveUp;
      c.moveDown = moveDown;
      if (!tile.image) {
        tile.image = new ImageBlock(std::move(c), &frame);
        frame.content = tile.image;
        tile.image->show();
      } else {
        tile.image->setConfig(std::move(c));
      }
      QPointer<ImageBlock> block = tile.image;
      frame.tap = [block] {
        if (block) block->tap();
      };
      break;
    }
    case MediaTileKind::voice: {
      VoiceNoteTileConfig c;
      c.data = voiceData(attachment);
      // Without this service the callback stays empty, so the tile can tell that there is nothing
      // to open.
      if (m_services.openVoiceNote)
        c.onOpen = [this, offsetNow] {
          const std::optional<qsizetype> at = offsetNow();
          if (const std::optional<Attachment> a = at ? attachmentAt(*at) : std::nullopt) m_services.openVoiceNote(*a);
        };
      c.onRemove = remove;
      if (editable) {
        MediaMenuActions actions;
        actions.moveUp = moveUp;
        actions.moveDown = moveDown;
        QPointer<MediaTileFrame> owner(&frame);
        actions.open = [owner](const MediaMenuRequest &request) {
          if (!owner) return;
          if (auto *voice = owner->findChild<VoiceNoteTile *>()) showVoiceNoteMenu(*voice, voice, request.position);
        };
        c.actions = std::move(actions);
      }
      const QString key = attachment.hash();
      const qint64 durationMs = attachment.voice()->durationMs;
      c.onPlayPause = [this, key] {
        VoicePlayer *player = m_services.voicePlayer;
        if (!player) return;
        // One button does three things: it pauses this recording when it plays, gives up its
        // loading when it is still opening, and in any other case plays it, even while another one
        // is playing.
        if ((player->playing() && player->loadedKey() == key) || player->openingKey() == key) {
          player->pause();
          return;
        }
        (void)player->play(key);
      };
      c.onSeek = [this, key, durationMs](double x) {
        VoicePlayer *player = m_services.voicePlayer;
        if (!player) return;
        // std::clamp passes a NaN through, so a value that is not finite becomes 0 first.
        x = std::clamp(std::isfinite(x) ? x : 0.0, 0.0, 1.0);
        if (player->loadedKey() == key) {
          // The loaded recording is measured by the player's own duration, with the stored one as
          // a stand-by: 0.5 of 8000 ms seeks to 4000. One that is not loaded starts playing from
          // that point instead.
          player->seek(qint64(x * double(player->duration().value_or(durationMs))));
          return;
        }
        (void)player->play(key, qint64(x * double(durationMs)));
      };
      if (!tile.voice) {
        tile.voice = new VoiceNoteTile(std::move(c), &frame);
        tile.voice->setObjectName(plan.key);
        frame.setObjectName(plan.key + QStringLiteral("-frame"));
        frame.content = tile.voice;
        tile.voice->show();
        // Connected only when the tile is made, so later builds do not add a second listener. The
        // tile is the context object of both, which ties them to its life.
        if (VoicePlayer *player = m_services.voicePlayer) {
          QPointer<VoiceNoteTile> voice = tile.voice;
          const auto refresh = [this, voice, offsetNow] {
            const std::optional<qsizetype> at = offsetNow();
            if (!voice || !at) return;
            if (const std::optional<Attachment> a = attachmentAt(*at)) voice->setData(voiceData(*a));
          };
          connect(player, &VoicePlayer::changed, tile.voice, refresh);
          // The position moves without a change of the player's state.
          player->progressOf(key).listen(tile.voice, [refresh](const std::optional<double> &) { refresh(); });
        }
      } else {
        // Only the data is new; the callbacks are those of the first build. They still act on the
        // right place and player because they look both up when called.
        tile.voice->setData(c.data);
      }
      tile.voice->setScale(plan.scale);
      frame.tap = {};
      break;
    }
    case MediaTileKind::file:
      buildFileTile(tile, plan, attachment, remove, moveUp, moveDown);
      break;
    case MediaTileKind::video:
    case MediaTileKind::shrinkingVideo:
      buildVideoTile(tile, plan, attachment, remove);
      break;
    case MediaTileKind::other: {
      // An attachment kind without a view of its own gets a plain block, with no tap and no
      // callbacks.
      if (!frame.content) {
        frame.content = new NewerVersionBlock(&frame);
        frame.content->setObjectName(plan.key + QStringLiteral("-card"));
        frame.content->show();
      }
      if (auto *newer = qobject_cast<NewerVersionBlock *>(frame.content)) newer->setScale(plan.scale);
      frame.tap = {};
      break;
    }
  }
  // A new plan can change the title room or the content's size while the frame keeps its own, and
  // then no resize event would come.
  frame.layoutContent();
  if (fresh) frame.hide();  // shown by place() once laid out
}

// Asks again only for pictures whose blob was not found; those loading or shown are left alone.
void MediaTilesLayer::reloadMissing() {
  for (const std::shared_ptr<Tile> &tile : std::as_const(m_tiles)) {
    if (ImageBlock *image = tile->image.data(); image && image->loadState() == ImageBlock::Load::missing)
      image->reload();
  }
}

// Joins what the attachment stores with the present state of the player and the services. An
// attachment that is no recording gives the empty data.
VoiceNoteTileData MediaTilesLayer::voiceData(const Attachment &attachment) const {
  VoiceNoteTileData d;
  const VoiceAttachment *v = attachment.voice();
  if (!v) return d;
  d.durationMs = v->durationMs;
  if (v->summary) d.summaryTitle = v->summary->title;
  d.hasTranscript = v->transcript.has_value();
  // char may be signed, so each byte is read as quint8 before the division: byte 0xFF gives 1.0
  // and not a negative height.
  if (v->peaks)
    for (const char b : *v->peaks) d.peaks.append(double(quint8(b)) / 255.0);
  d.chipState = m_services.voiceNoteStatus ? m_services.voiceNoteStatus(attachment) : VoiceChipState::idle;
  if (m_services.voiceNoise) d.noise = m_services.voiceNoise(attachment);
  if (const VoicePlayer *player = m_services.voicePlayer) {
    const QString key = attachment.hash();
    // One player serves all the tiles, so its state counts only where the hash matches. Two tiles
    // of the same recording show the same state.
    const bool loaded = player->loadedKey() == key;
    d.playing = loaded && player->playing();
    d.opening = player->openingKey() == key;
    if (loaded) {
      const double duration = double(player->duration().value_or(v->durationMs));
      // 2000 of 8000 ms gives 0.25. A duration of 0 gives 0 instead of a division by it, and a
      // position past the end stays at 1.
      d.position = duration > 0 ? std::clamp(double(player->position()) / duration, 0.0, 1.0) : 0.0;
    }
    if (player->failedKey() == key && player->failure())
      d.failure = *player->failure() == VoicePlaybackFailure::notDownloaded ? VoiceTilePlaybackFailure::notDownloaded
                                                                             : VoiceTilePlaybackFailure::unreadable;
  }
  return d;
}

// Runs after build() and again when the view scrolls or is laid out anew, as the frames do not
// follow the text by themselves.
void MediaTilesLayer::place() {
  if (m_plans.isEmpty()) return;
  // The rectangles asked for below have to come from lines that already have the sizes build()
  // set.
  m_field.layoutViewport();
  const double scroll = m_field.scrollOffset();
  for (const MediaTilePlan &plan : std::as_const(m_plans)) {
    const auto it = m_tiles.constFind(plan.key);
    if (it == m_tiles.cend() || !(*it)->frame) continue;
    MediaTileFrame *frame = (*it)->frame.data();
    const std::optional<QRectF> caret = m_field.caretRectFor({plan.offset, TextAffinity::Downstream});
    const std::optional<QRectF> row = m_field.rowRectAt({plan.offset, TextAffinity::Downstream});
    if (!caret || !row) {
      frame->hide();
      continue;
    }
    // The caret gives the left edge, so pictures in one row stand side by side, and the row gives
    // the top. The row is measured in the whole text, so the scroll offset is taken off.
    const QRectF box(caret->left(), row->top() - scroll, plan.width, plan.height);
    // Tiles more than 200 outside the viewport are hidden. In one 600 high, a tile with its top at
    // 750 is still placed and one at 801 is not.
    if (box.bottom() < -200 || box.top() > m_field.viewport()->height() + 200) {
      frame->hide();
      continue;
    }
    frame->setGeometry(box.toAlignedRect());
    frame->show();
  }
}

void MediaTilesLayer::selectImage(qsizetype offset) {
  const markdown::EditorSelection s = m_editor.core().value().selection;
  // A selection that already holds the picture is kept, so an action on it covers the whole
  // selection: 4 to 10 stays for a picture at 6. If not, just its own character is selected, 6 to
  // 7.
  if (!(s.isValid() && !s.isCollapsed() && s.start() <= offset && offset < s.end()))
    m_field.setSelection({offset, offset + 1}, SelectionCause::tap);
  m_field.setFocus(Qt::MouseFocusReason);
}

void MediaTilesLayer::openImage(const Attachment &image, const QImage &shown) {
  AttachmentStore *store = m_services.attachmentStore;
  // With a store the viewer loads the picture itself; without one only the image already on screen
  // can be shown larger. The values are captured by copy, as the page makes the viewer from this
  // function.
  if (store) {
    const CachedBytesSource transfer = m_services.fetchAttachment;
    ImageViewerPage *page = ImageViewerPage::open(&m_editor, [image, store, transfer](QWidget *host) -> QWidget * {
      return new ImageViewer(image, *store, transfer, host);
    });
    // The viewer dismisses itself (a tap beside the picture, Escape): the page goes with it.
    if (auto *viewer = page ? qobject_cast<ImageViewer *>(page->viewer()) : nullptr)
      connect(viewer, &ImageViewer::closed, page, &ImageViewerPage::close);
    return;
  }
  m_editor.openImageViewer(shown);
}

void MediaTilesLayer::resizeImage(qsizetype offset, double factor) {
  NoteEditorCore &core = m_editor.core();
  QList<Attachment> list = core.attachments();
  for (Attachment &a : list) {
    if (a.offset() != offset || !a.image()) continue;
    // The stored width is compared with what the rule makes of the new one, so pointer moves that
    // give the same width change nothing in the core.
    if (a.image()->widthFactor == widthFactorRule(factor)) return;
    a = a.withWidthFactor(factor);
    core.applyAttachments(list);
    return;
  }
}

void MediaTilesLayer::addTitleAboveMedia() {
  NoteEditorCore &core = m_editor.core();
  if (!core.isEditable()) return;
  // The new break leaves an empty first line above the media, with the caret in it at offset 0.
  // The range says that nothing was replaced at 0 and one character was added.
  const QString text = QStringLiteral("\n") + core.value().text;
  core.applyEdit(EditorTextValue::withCaret(text, 0), ChangedRange{0, 0, 1});
  m_editor.activate();
}

// --- dragging ---

bool MediaTilesLayer::startMediaDrag(qsizetype offset, MediaDragStart start) {
  const std::optional<qsizetype> line = attachmentLineIndex(m_editor.core().value().text, offset);
  // Refused while another drag runs, when the offset is not on a media line, or when the note
  // cannot be edited. `ended` is called even so, so the caller can let go of its side.
  if (m_drag || !line || !m_editor.core().isEditable()) {
    start.snapshot = {};
    if (start.ended) start.ended();
    return false;
  }
  m_drag = std::make_unique<Drag>();
  m_drag->line = *line;
  m_drag->pointer = start.pressGlobal;
  // A press at (130, 90) on a card at (100, 60) gives (30, 30), which keeps the card under the
  // same point of the pointer.
  m_drag->grab = start.pressGlobal - start.cardGlobal.topLeft();
  m_drag->start = std::move(start);
  // The text the drag's line index belongs to; a different one ends the drag.
  m_lastText = m_field.text();
  // A child of the editor and not of the viewport, so the lifted card can pass beyond the field's
  // edges.
  auto *ghost = new Ghost(&m_editor);
  ghost->setGeometry(m_editor.rect());
  ghost->snapshot = m_drag->start.snapshot;
  ghost->lineColour = currentUiTheme(&m_editor).accent.toQColor();
  ghost->show();
  ghost->raise();
  m_drag->ghost = ghost;
  updateDropTarget();
  return true;
}

void MediaTilesLayer::dragMoved(QPointF global) {
  if (!m_drag) return;
  m_drag->pointer = global;
  // Never set back during the drag: a card brought back to where it started is dropped, not
  // tapped.
  if (QLineF(global, m_drag->start.pressGlobal).length() > kMediaDragSlop) m_drag->moved = true;
  updateDropTarget();
}

bool MediaTilesLayer::dragMoved() const { return m_drag && m_drag->moved; }

std::optional<qsizetype> MediaTilesLayer::dropTarget() const {
  return m_drag ? m_drag->target : std::nullopt;
}

QWidget *MediaTilesLayer::liftedCard() const { return m_drag && m_drag->ghost ? m_drag->ghost.data() : nullptr; }

// Called after a pointer move and after an automatic scroll. Until the pointer has left the slop
// there is no target and no scrolling, and the card stays hidden.
void MediaTilesLayer::updateDropTarget() {
  if (!m_drag) return;
  Drag &drag = *m_drag;
  if (drag.moved) {
    const QPointF local = m_field.viewport()->mapFromGlobal(drag.pointer);
    const double scroll = m_field.scrollOffset();
    const QString text = m_field.text();
    // The pointer is in viewport coordinates and the lines are in those of the whole text, so the
    // scroll offset is added.
    const TextPosition at = m_field.positionAt(QPointF(local.x(), local.y() + scroll));
    MediaDropQuery q;
    q.sourceLine = drag.line;
    q.pointerLine = m_field.lineIndex().lineOf(at.offset);
    q.lineTop = m_field.lineTop(q.pointerLine);
    q.nextLineTop = m_field.lineTop(q.pointerLine + 1);
    q.y = local.y() + scroll;
    const markdown::ParsedNotePtr parsed = m_editor.controller().parsedNote(text);
    // A span that ends with its line break does not hold the line after it.
    const auto holds = [&text](qsizetype start, qsizetype end, qsizetype o) {
      // For a block from 10 to 20, offset 10 is still before it and 11 is inside. 20 is inside
      // only if no break stands at 19; after a break it is the start of the next line.
      return start < o && o <= end && !(o == end && text.at(o - 1) == u'\n');
    };
    // Tables and code blocks must not be split by a dropped line; other kinds of block do not
    // count here.
    q.insideBlock = [&parsed, &holds](qsizetype o) {
      for (const markdown::TableSpan &t : parsed->spans().tables)
        if (holds(t.start, t.end, o)) return true;
      for (const markdown::BlockDecorationSpan &b : parsed->spans().blocks)
        if (b.kind == markdown::MarkdownBlockKind::Code && holds(b.start, b.end, o)) return true;
      return false;
    };
    drag.target = mediaDropTarget(text, q);
    m_scrollStep = mediaAutoScrollStep(local.y(), m_field.viewport()->height());
    // Started once and left running while the step is not 0, so the text goes on scrolling when
    // the pointer rests near an edge.
    if (m_scrollStep != 0 && !drag.scrollTimer.isActive()) {
      drag.scrollTimer = m_scheduler.scheduleRepeating(std::chrono::milliseconds(kMediaScrollTickMs), this,
                                                       [this] { autoScrollTick(); });
    } else if (m_scrollStep == 0) {
      drag.scrollTimer.cancel();
    }
  }
  Ghost *ghost = drag.ghost.data();
  if (!ghost) return;
  const QPointF pointer = ghost->mapFromGlobal(drag.pointer);
  QRectF card(pointer - drag.grab, drag.start.cardGlobal.size());
  const QPointF fieldOrigin = ghost->mapFromGlobal(m_field.viewport()->mapToGlobal(QPoint(0, 0)));
  ghost->line->hide();
  if (drag.target) {
    if (const std::optional<double> top = m_field.lineTop(*drag.target)) {
      const double y = *top - m_field.scrollOffset();
      // A target scrolled out of sight stays valid, but its line is not drawn.
      if (y >= 0 && y <= m_field.height()) {
        // The line is 2 high, so 1 is taken off to centre it on the boundary.
        const double lineY = fieldOrigin.y() + y - 1;
        const double column = m_field.lineLayout().width().value_or(m_field.viewport()->width());
        ghost->line->setGeometry(QRectF(fieldOrigin.x() + m_field.fieldStyle().sidePadding, lineY, column, 2).toRect());
        ghost->line->show();
        if (lineY >= card.top() - 6 && lineY <= card.bottom() + 6) {
          // Moves the card clear of the drop line, with a gap of 6, to the side where most of it
          // is. For a card from 100 to 160, a line at 150 puts its bottom at 144, and a line at
          // 110 puts its top at 116.
          if (lineY >= card.center().y()) card.moveBottom(lineY - 6);
          else card.moveTop(lineY + 6);
        }
      }
    }
  }
  ghost->card->setGeometry(card.toAlignedRect());
  ghost->card->setVisible(drag.moved);
  ghost->update();
}

void MediaTilesLayer::autoScrollTick() {
  if (!m_drag || m_scrollStep == 0) return;
  const double before = m_field.scrollOffset();
  m_field.jumpTo(before + m_scrollStep);
  // At either end of the text the offset no longer changes and nothing needs updating. Elsewhere a
  // new line has come under a resting pointer, so the target is worked out again.
  if (m_field.scrollOffset() != before) updateDropTarget();
}

// Takes away what is seen and the timer but leaves m_drag in place, since endMediaDrag() still
// needs its line and target.
void MediaTilesLayer::dropVisuals() {
  if (!m_drag) return;
  m_drag->scrollTimer.cancel();
  if (Ghost *ghost = m_drag->ghost.data()) ghost->deleteLater();
  m_drag->ghost.clear();
  m_drag->start.snapshot = {};
  m_scrollStep = 0;
}

void MediaTilesLayer::endMediaDrag(bool commit) {
  if (!m_drag) return;
  dropVisuals();
  // m_drag is emptied before any callback or move runs. The move changes the text, and the
  // textChanged handler would otherwise end the same drag a second time.
  std::unique_ptr<Drag> drag = std::move(m_drag);
  if (drag->start.ended) drag->start.ended();
  if (!commit) return;
  // A drag that moved but has no target does nothing. One that never left the slop was a click,
  // and it runs the tap.
  if (drag->moved && drag->target) {
    m_editor.core().moveAttachmentLine(drag->line, *drag->target);
  } else if (!drag->moved && drag->start.tap) {
    drag->start.tap();
  }
}

FileHandoff MediaTilesLayer::fileHandoff() const {
  // The service's own handoff wins whole; the one below, with the system's opener and save dialog,
  // is used only when there is none.
  if (m_services.fileHandoff) return m_services.fileHandoff();
  FileHandoff handoff;
  handoff.store = m_services.attachmentStore;
  handoff.fetch = m_services.fetchAttachment;
  handoff.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
  handoff.saveFileAs = [editor = QPointer<NoteEditor>(&m_editor)](QString name) -> QCoro::Task<std::optional<QString>> {
    const QString chosen = QFileDialog::getSaveFileName(editor.data(), QStringLiteral("Save a copy"), name);
    // The dialog gives an empty name when it is cancelled, which is passed on as no choice.
    co_return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
  };
  return handoff;
}

void MediaTilesLayer::buildFileTile(Tile &tile, const MediaTilePlan &plan, const Attachment &attachment,
                                    std::function<void()> remove, std::function<void()> moveUp,
                                    std::function<void()> moveDown) {
  MediaTileFrame &frame = *tile.frame;
  FileBlockConfig c;
  c.attachment = attachment;
  // Asked for when the block needs it, so it reflects the services of that time; it is empty once
  // the layer is gone.
  c.handoff = [alive = QPointer<MediaTilesLayer>(this)] {
    return alive ? alive->fileHandoff() : FileHandoff{};
  };
  if (plan.uploadState && m_services.uploadProgress) c.uploadProgress = m_services.uploadProgress(attachment.hash());
  c.remove = std::move(remove);
  c.moveUp = std::move(moveUp);
  c.moveDown = std::move(moveDown);
  c.framed = true;
  c.scale = plan.scale;
  // The cast gives null for a new frame and for content of another type. Such content is deleted
  // and replaced, and deleting null does nothing.
  auto *block = qobject_cast<FileBlock *>(frame.content);
  if (!block) {
    delete frame.content;
    block = new FileBlock(std::move(c), &frame);
    frame.content = block;
    block->show();
  } else {
    block->setConfig(std::move(c));
  }
  QPointer<FileBlock> shown(block);
  frame.tap = [shown] {
    if (FileBlock *b = shown.data()) (void)b->primaryAction();
  };
}

void MediaTilesLayer::buildVideoTile(Tile &tile, const MediaTilePlan &plan, const Attachment &attachment,
                                     std::function<void()> remove) {
  MediaTileFrame &frame = *tile.frame;
  // While the video's copy is being made smaller a waiting tile stands in its place. When the plan
  // turns into a video on the same frame, the cast further down fails and the waiting tile is
  // replaced.
  if (plan.kind == MediaTileKind::shrinkingVideo) {
    auto *waiting = qobject_cast<VideoCopyWaitingTile *>(frame.content);
    if (!waiting) {
      delete frame.content;
      waiting = new VideoCopyWaitingTile(plan.size, std::move(remove), &frame);
      waiting->setObjectName(QStringLiteral("note-video-shrink-") + attachment.hash());
      frame.content = waiting;
      waiting->show();
    } else {
      // Only the remove callback is refreshed; the size is the one the waiting tile was made with.
      waiting->setRemove(std::move(remove));
    }
    frame.tap = {};
    return;
  }
  VideoBlockConfig c;
  c.attachment = attachment;
  c.size = plan.size;
  c.store = m_services.attachmentStore;
  c.fetch = m_services.fetchAttachment;
  if (plan.uploadState && m_services.uploadProgress) c.uploadProgress = m_services.uploadProgress(attachment.hash());
  c.remove = std::move(remove);
  c.framed = true;
  c.scale = plan.scale;
  auto *block = qobject_cast<VideoBlock *>(frame.content);
  if (!block) {
    delete frame.content;
    block = new VideoBlock(std::move(c), &frame);
    frame.content = block;
    block->show();
  } else {
    block->setConfig(std::move(c));
  }
  // The tap is kept by the frame and could outlast this block, so it holds a weak pointer.
  QPointer<VideoBlock> shown(block);
  frame.tap = [shown] {
    if (VideoBlock *b = shown.data()) (void)b->open();
  };
}

}  // namespace tuvo
