// The one road for files, images and videos brought into a note: what each add inserts and
// the exact toast it ends with.
#include "editor/note/media_adding.h"

#include "attachments/attachment_store.h"
#include "core/text/attachment_char.h"
#include "testing/editor/note_editor_test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Flattens each toast call into a kind and a text, so that one list keeps the order in which
// different toasts spoke. A dismiss carries an empty text.
struct ToastEvent {
  QString kind;  // show, progress, update, fail, dismiss
  QString text;
  bool operator==(const ToastEvent &) const = default;
};

// Stands in for the window's toasts. Progress objects write into the same events list as plain
// toasts, so their relative order can be checked. Durations and icons of progress calls are
// dropped; only shown keeps a whole ToastConfig, for tests that look at the error flag or the
// duration.
class RecordedToasts final : public AddingToasts {
public:
  QList<ToastEvent> events;
  QList<ToastConfig> shown;

  class Progress final : public AddingProgress {
  public:
    explicit Progress(RecordedToasts &owner) : m_owner(owner) {}
    void update(const QString &text, std::optional<std::chrono::milliseconds>, std::optional<IconGlyph>) override {
      m_owner.events.append({u"update"_s, text});
    }
    void fail(const QString &text, std::chrono::milliseconds) override { m_owner.events.append({u"fail"_s, text}); }
    void dismiss() override { m_owner.events.append({u"dismiss"_s, {}}); }

  private:
    // A reference back to the recorder, which must therefore outlive each progress it hands out;
    // the fixture's shared_ptr sees to that.
    RecordedToasts &m_owner;
  };

  void show(const ToastConfig &toast) override {
    events.append({u"show"_s, toast.message});
    shown.append(toast);
  }
  std::unique_ptr<AddingProgress> progress(const QString &text) override {
    events.append({u"progress"_s, text});
    return std::make_unique<Progress>(*this);
  }
  // Empty when nothing was recorded and also after a dismiss. A test that must tell the two apart
  // has to look at events itself.
  [[nodiscard]] QString last() const { return events.isEmpty() ? QString() : events.last().text; }
};

// Encodes a real picture rather than arbitrary bytes under a .png name, so that an image add has
// something it can decode.
QByteArray tinyPng() {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Member order matters: adding is declared after the store, the editor fixture and the toasts it
// works with, so it is destroyed before them, and the directory goes last.
class MediaAddingTest : public ::testing::Test {
public:
  QTemporaryDir dir;
  std::unique_ptr<AttachmentStore> store;
  testing::EditorFixture f;
  std::shared_ptr<RecordedToasts> toasts = std::make_shared<RecordedToasts>();
  std::unique_ptr<MediaAdding> adding;
  int pickerCalls = 0;

  // The store and the editor are built before adding, which takes a pointer to one and a reference
  // to the other. Only the store port is set, so the size limit is the 25 MiB default and there
  // are no pickers until setPicker. Calling it again replaces all three.
  void open(const QString &text = {}, bool readOnly = false) {
    ASSERT_TRUE(dir.isValid());
    store = std::make_unique<AttachmentStore>(dir.filePath(u"support"_s));
    NoteEditorPane pane;
    pane.noteId = u"n1"_s;
    pane.text = text;
    pane.readOnly = readOnly;
    f.open(std::move(pane));
    MediaAddingPorts ports;
    ports.store = store.get();
    adding = std::make_unique<MediaAdding>(*f.editor, toasts, std::move(ports));
  }

  // Writes into the temporary directory, replacing a file of the same name. The QFile closes as
  // the function returns, so the bytes are on disk before the caller uses the path.
  QString file(const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }
  PickedFile picked(const QString &name, const QByteArray &bytes = "some bytes") {
    return PickedFile{file(name, bytes), std::nullopt, std::nullopt, std::nullopt};
  }
  PickedFile folder(const QString &name) {
    EXPECT_TRUE(QDir(dir.path()).mkpath(name));
    return PickedFile{dir.filePath(name), std::nullopt, std::nullopt, std::nullopt};
  }
  // One byte on disk with a claimed length, so that the cases over the limit need no files of 31
  // or 40 MB.
  PickedFile sized(const QString &name, qint64 length) {
    return PickedFile{file(name, "x"), std::nullopt, length, std::nullopt};
  }
  // Blocks until the task ends while the event loop keeps running, then settles the fixture so
  // that checks see the finished editor.
  void run(QCoro::Task<void> task) {
    QCoro::waitFor(task);
    f.settle();
  }
  // Counts the marks in the text itself, independent of the attachment list, so the two can be
  // checked against each other.
  [[nodiscard]] qsizetype placeholders() const { return f.editor->value().text.count(QChar(kAttachmentChar)); }
  // Copies the current ports and changes one picker, so the store and the other picker stay set.
  // The counter lets a test prove that a picker was never asked.
  void setPicker(QList<PickedFile> files, bool forFiles) {
    MediaAddingPorts ports = adding->ports();
    auto picker = [this, files]() -> QCoro::Task<QList<PickedFile>> {
      ++pickerCalls;
      co_return files;
    };
    if (forFiles) ports.pickFiles = picker;
    else ports.pickImages = picker;
    adding->setPorts(std::move(ports));
  }
};

// act returns the task instead of being one, so that the add starts only after the loop has opened
// a fresh editor for the case.
struct AddingCase {
  const char *name;
  std::function<QCoro::Task<void>(MediaAddingTest &)> act;
  QString toast;  // the last toast's text; empty: no toast at all
  qsizetype inserted;
};

TEST_F(MediaAddingTest, EachAddEndsWithItsExactToast) {
  // MB here means 1,048,576 bytes: the default limit of 26,214,400 reads as 25 MB, and 31 *
  // 1048576 reads as 31 MB.
  const QString mib31 = u"big.zip (31 MB) is too big to add. Files can be up to 25 MB. Try a smaller file."_s;
  const QList<AddingCase> cases = {
      {"twelve PDFs dropped",
       [](MediaAddingTest &t) {
         QList<PickedFile> pdfs;
         // Twelve files against a limit of ten: f01 to f10 go in, the toast names f11, and f12 is
         // the "1 more". The number in the bytes keeps the contents different.
         for (int i = 1; i <= 12; ++i) pdfs.append(t.picked(u"f%1.pdf"_s.arg(i, 2, 10, QChar(u'0')), "%PDF-" + QByteArray::number(i)));
         return t.adding->addDroppedFiles(pdfs);
       },
       u"Added 10 files. f11.pdf is beyond the 10-file selection limit. 1 more could not be added."_s, 10},
      {"one folder dropped",
       [](MediaAddingTest &t) { return t.adding->addDroppedFiles({t.folder(u"Holiday"_s)}); },
       u"Holiday is a folder. Zip it first to attach it."_s, 0},
      {"one file over the limit",
       [](MediaAddingTest &t) { return t.adding->addDroppedFiles({t.sized(u"big.zip"_s, 31 * 1048576LL)}); }, mib31,
       0},
      {"two files over the limit",
       [](MediaAddingTest &t) {
         // With one shared reason the first name stands for the group and the rest are counted in
         // the same sentence. The next case mixes reasons: there only the first is explained and
         // the other is merely counted.
         return t.adding->addDroppedFiles({t.sized(u"a.zip"_s, 31 * 1048576LL), t.sized(u"b.zip"_s, 40 * 1048576LL)});
       },
       u"a.zip and 1 other are too big to add. Files can be up to 25 MB. Try smaller files."_s, 0},
      {"two different reasons",
       [](MediaAddingTest &t) { return t.adding->addDroppedFiles({t.picked(u"empty.txt"_s, {}), t.folder(u"Docs"_s)}); },
       u"empty.txt is empty. 1 more could not be added."_s, 0},
      {"a name the picker made up",
       [](MediaAddingTest &t) { return t.adding->addDroppedFiles({t.picked(u"image_picker_4711.txt"_s, {})}); },
       u"This file is empty."_s, 0},
      {"one file added",
       [](MediaAddingTest &t) { return t.adding->addDroppedFiles({t.picked(u"notes.txt"_s)}); }, u"File added"_s, 1},
      {"twenty-five images",
       [](MediaAddingTest &t) {
         QList<PickedFile> images;
         // Unlike the files above, the images beyond the count are not tallied: only i21 is named,
         // though i22 to i25 are left out too. The contents are identical, and each of the first
         // twenty still gets its own mark.
         for (int i = 1; i <= 25; ++i) images.append(t.picked(u"i%1.png"_s.arg(i), tinyPng()));
         return t.adding->addDroppedFiles(images);
       },
       u"i21.png is beyond the 20-image selection limit."_s, 20},
      {"a picked video is a file",
       [](MediaAddingTest &t) {
         // The bytes are no movie, which does not matter here: what comes through the file picker
         // is attached as a file whatever its extension.
         t.setPicker({t.picked(u"clip.mp4"_s, "not really a movie")}, true);
         return t.adding->pickAndAddFiles();
       },
       u"File added"_s, 1},
      {"another image still being added",
       [](MediaAddingTest &t) {
         // Takes the images guard and keeps it, so the pick below finds it busy. The guard lives
         // in the MediaAdding object, which open() replaces for each case.
         EXPECT_TRUE(t.adding->beginAdding(AddingKind::images));
         t.setPicker({t.picked(u"a.png"_s, tinyPng())}, false);
         return t.adding->pickAndAddPhotos();
       },
       u"Another image is still being added"_s, 0},
  };
  for (const AddingCase &c : cases) {
    SCOPED_TRACE(c.name);
    MediaAddingTest &t = *this;
    toasts->events.clear();
    // A new directory for each case, so that neither the picked files nor the stored attachments
    // of one case reach the next.
    dir.remove();
    dir = QTemporaryDir();
    f.editor.reset();
    open();
    run(c.act(t));
    // Only the last event counts here; a progress text that came before it is not checked.
    EXPECT_EQ(toasts->last(), c.toast);
    EXPECT_EQ(placeholders(), c.inserted);
    EXPECT_EQ(f.editor->attachments().size(), c.inserted);
    EXPECT_EQ(f.store.content.attachments.size(), c.inserted) << "the store got what the editor shows";
  }
  // The counter is not reset between cases: the one call is the clip.mp4 case, and the busy case
  // adds none.
  EXPECT_EQ(pickerCalls, 1) << "the busy photo picker never ran";
}

TEST_F(MediaAddingTest, APickedVideoStaysAFileAndFilesGetALineEach) {
  open(u"Trip"_s);
  f.caret(4);
  setPicker({picked(u"clip.mp4"_s, "not a movie"), picked(u"plan.pdf"_s, "%PDF")}, true);
  run(adding->pickAndAddFiles());
  const QString mark{QChar(kAttachmentChar)};
  // "Trip" fills offsets 0 to 3 and the added break is at 4, so the marks land at 5 and 7, each
  // followed by its own break.
  EXPECT_EQ(f.editor->value().text, u"Trip\n"_s + mark + u"\n"_s + mark + u"\n"_s);
  ASSERT_EQ(f.editor->attachments().size(), 2);
  for (const Attachment &a : f.editor->attachments()) EXPECT_TRUE(a.file()) << a.mime().toStdString();
  EXPECT_EQ(f.editor->attachments()[0].file()->name, u"clip.mp4"_s);
  EXPECT_EQ(f.editor->attachments()[0].offset(), 5);
  EXPECT_EQ(f.editor->attachments()[1].offset(), 7);
  EXPECT_EQ(toasts->events.first(), (ToastEvent{u"progress"_s, u"Adding 2 files…"_s}));
  EXPECT_EQ(toasts->last(), u"2 files added"_s);
  EXPECT_FALSE(adding->busy(AddingKind::files));
}

TEST_F(MediaAddingTest, AReadOnlyNoteTakesNothingAndSaysNothing) {
  open(u"Fixed"_s, true);
  setPicker({picked(u"a.txt"_s)}, true);
  // The folder would earn a refusal toast in an editable note; here even that stays unsaid.
  run(adding->addDroppedFiles({picked(u"b.txt"_s), picked(u"c.png"_s, tinyPng()), folder(u"D"_s)}));
  run(adding->pickAndAddFiles());
  run(adding->pickAndAddPhotos());
  EXPECT_TRUE(toasts->events.isEmpty());
  // The guard is asked before the picker, so a read-only note never opens one.
  EXPECT_EQ(pickerCalls, 0);
  EXPECT_EQ(f.editor->value().text, u"Fixed"_s);
}

TEST_F(MediaAddingTest, DropsAreSortedByExtensionInDropOrder) {
  // These paths need not exist, since sorting goes by name alone. They cover upper-case
  // extensions, a dot that is only in the directory name (/a.b/readme), and .avi, which counts as
  // a plain file.
  const auto path = [](const char *p) { return PickedFile{QString::fromUtf8(p), {}, {}, {}}; };
  const SortedDrop sorted = sortDroppedFiles({path("/a/B.JPG"), path("/a/clip.MOV"), path("/a.b/readme"),
                                              path("/a/x.heic"), path("/a/v.m4v"), path("/a/doc.pdf"),
                                              path("/a/movie.avi")});
  const auto names = [](const QList<PickedFile> &files) {
    QStringList out;
    for (const PickedFile &p : files) out << p.displayName();
    return out;
  };
  EXPECT_EQ(names(sorted.images), (QStringList{u"B.JPG"_s, u"x.heic"_s}));
  EXPECT_EQ(names(sorted.videos), (QStringList{u"clip.MOV"_s, u"v.m4v"_s}));
  EXPECT_EQ(names(sorted.files), (QStringList{u"readme"_s, u"doc.pdf"_s, u"movie.avi"_s}));
}

TEST_F(MediaAddingTest, AFailingPhotoPickerIsToldAndAddsNothing) {
  open();
  MediaAddingPorts ports = adding->ports();
  ports.pickImages = []() -> QCoro::Task<QList<PickedFile>> {
    // The co_return after the throw is never reached, but it makes the lambda a coroutine: the
    // exception is kept in the task and surfaces when that is awaited, not at the call.
    throw std::runtime_error("library offline");
    co_return QList<PickedFile>{};
  };
  adding->setPorts(std::move(ports));
  run(adding->pickAndAddPhotos());
  EXPECT_EQ(toasts->last(),
            u"Could not open that photo. If it is stored online, check your connection and try again."_s);
  ASSERT_EQ(toasts->shown.size(), 1);
  EXPECT_TRUE(toasts->shown.first().error);
  EXPECT_EQ(toasts->shown.first().duration, kAddingReportDuration);
  EXPECT_FALSE(adding->busy(AddingKind::images)) << "the guard ends after a failure";

  // The file picker tells its own failures: nothing more here, and the guard ends too.
  toasts->events.clear();
  ports = adding->ports();
  ports.pickFiles = []() -> QCoro::Task<QList<PickedFile>> {
    throw std::runtime_error("portal gone");
    co_return QList<PickedFile>{};
  };
  adding->setPorts(std::move(ports));
  run(adding->pickAndAddFiles());
  EXPECT_TRUE(toasts->events.isEmpty());
  EXPECT_FALSE(adding->busy(AddingKind::files));
}

TEST_F(MediaAddingTest, AnAddThatOutlivesItsEditorInsertsNothing) {
  open();
  // The store's worker must not finish before the editor goes: as many waiting tasks as the
  // pool has threads are queued ahead of it, so it starts only once they are let go.
  QThreadPool &pool = *QThreadPool::globalInstance();
  const auto held = std::make_shared<QSemaphore>();  // some may start only after the test
  for (int i = 0; i < pool.maxThreadCount(); ++i) pool.start([held] { held->acquire(); });
  // A QCoro task starts at once and runs to its first suspension, so the add is already under way
  // when the next line destroys its owner.
  QCoro::Task<void> task = adding->addDroppedFiles({picked(u"late.txt"_s)});
  adding.reset();
  // Disposed but not destroyed, so that the text can still be read at the end.
  f.editor->dispose();
  held->release(pool.maxThreadCount());
  QCoro::waitFor(task);
  EXPECT_EQ(toasts->last(), QString()) << "the progress toast was dismissed";
  // last() would also be empty had no toast appeared at all, so the kind is checked too.
  EXPECT_EQ(toasts->events.last().kind, u"dismiss"_s);
  EXPECT_EQ(f.editor->value().text, QString());
}

}  // namespace
}  // namespace tuvo
