#pragma once

// The attachments of a note as tiles in its text: the layer keeps one view per tile key over
// the text field's viewport, tells the text controller how much room each needs at its
// character, places the views where the field laid that room out, and runs a media line's
// drag to another line.

#include "attachments/attachment_store.h"
#include "attachments/file_handoff.h"
#include "editor/note/media_tiles.h"
#include "voice/voice_note_texts.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <tuple>
#include <memory>
#include <optional>

class QWidget;

namespace tuvo {

class EditorTextField;
class NoteEditor;
class Scheduler;
class VoicePlayer;
template <typename T>
class ObservableValue;

// What the tiles use of the rest of the application; every member may be empty.
struct NoteMediaServices {
  AttachmentStore *attachmentStore = nullptr;
  CachedBytesSource fetchAttachment;  // empty while nobody is signed in
  VoicePlayer *voicePlayer = nullptr;
  // The transcription state and the noise remover's state of a recording.
  std::function<VoiceChipState(const Attachment &)> voiceNoteStatus;
  std::function<std::optional<VoiceTileNoise>(const Attachment &)> voiceNoise;
  std::function<void(const Attachment &)> openVoiceNote;
  std::function<void(const Attachment &)> summariseVoiceNote;
  // The upload progress of a blob still to be sent, by hash; null without an uploader.
  std::function<ObservableValue<std::optional<double>> *(const QString &hash)> uploadProgress;
  // A linked image's source imported into the note.
  std::function<void(const Attachment &)> importLinkedImage;
  // Opening and saving files: the store and fetch above, the system's opener and save dialog.
  std::function<FileHandoff()> fileHandoff;
};

// What a tile hands the layer when a press on it may become a drag.
struct MediaDragStart {
  QPointF pressGlobal;
  QRectF cardGlobal;  // the tile's rectangle on screen
  QImage snapshot;
  std::function<void()> tap;    // a release within the slop
  std::function<void()> ended;  // the drag is over, whatever happened
};

class MediaTilesLayer final : public QObject {
  Q_OBJECT

public:
  MediaTilesLayer(NoteEditor &editor, EditorTextField &field, Scheduler &scheduler, NoteMediaServices services);
  ~MediaTilesLayer() override;

  void setServices(NoteMediaServices services);
  // The services answer differently now: every tile is built again at the next build.
  void servicesChanged() { ++m_servicesGeneration; }
  [[nodiscard]] const NoteMediaServices &services() const { return m_services; }

  // Plans the tiles for the editor's current note and hands their room to the text
  // controller; true when that room changed (the field's lines must be styled again).
  bool build(double columnWidth, double availableHeight, double scale, double titleRoom);
  // Follows the field's layout and scroll.
  void place();

  [[nodiscard]] const QList<MediaTilePlan> &plans() const { return m_plans; }
  // The view of a tile by its key; null when there is none.
  [[nodiscard]] QWidget *tile(const QString &key) const;
  [[nodiscard]] QList<QWidget *> tiles() const;

  // Pictures showing that they are not on this device try to load again.
  void reloadMissing();

  // "Add a title": an empty first line above the media, the caret on it.
  void addTitleAboveMedia();

  // --- moving a media line by dragging ---
  // False (and `ended` runs) when a drag runs, the attachment is not alone on its line, or
  // there is nowhere to draw.
  bool startMediaDrag(qsizetype offset, MediaDragStart start);
  void dragMoved(QPointF global);
  void endMediaDrag(bool commit);
  [[nodiscard]] bool dragging() const { return bool(m_drag); }
  [[nodiscard]] std::optional<qsizetype> dropTarget() const;
  [[nodiscard]] bool dragMoved() const;
  [[nodiscard]] double autoScrollStep() const { return m_scrollStep; }
  // The lifted card's overlay; null without a drag.
  [[nodiscard]] QWidget *liftedCard() const;

private:
  struct Tile;
  struct Drag;
  class Ghost;
  void buildTile(Tile &tile, const MediaTilePlan &plan, const Attachment &attachment);
  void moveTile(Tile &tile, const MediaTilePlan &plan, const Attachment &attachment);
  // The views' names carry the tile's place.
  void nameTile(Tile &tile, const MediaTilePlan &plan);
  void buildFileTile(Tile &tile, const MediaTilePlan &plan, const Attachment &attachment, std::function<void()> remove,
                     std::function<void()> moveUp, std::function<void()> moveDown);
  void buildVideoTile(Tile &tile, const MediaTilePlan &plan, const Attachment &attachment,
                      std::function<void()> remove);
  [[nodiscard]] FileHandoff fileHandoff() const;
  [[nodiscard]] VoiceNoteTileData voiceData(const Attachment &attachment) const;
  void updateDropTarget();
  void autoScrollTick();
  void dropVisuals();
  [[nodiscard]] std::optional<Attachment> attachmentAt(qsizetype offset) const;
  void selectImage(qsizetype offset);
  void openImage(const Attachment &image, const QImage &shown);
  void resizeImage(qsizetype offset, double factor);

  NoteEditor &m_editor;
  EditorTextField &m_field;
  Scheduler &m_scheduler;
  NoteMediaServices m_services;
  QList<MediaTilePlan> m_plans;
  QHash<QString, std::shared_ptr<Tile>> m_tiles;
  std::unique_ptr<Drag> m_drag;
  double m_scrollStep = 0;
  QString m_lastText;
  QList<std::tuple<qsizetype, double, double>> m_appliedSizes;
  quint64 m_servicesGeneration = 0;
  double m_columnWidth = 0;
};

}  // namespace tuvo
