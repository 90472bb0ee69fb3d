// What a paste into a note means, decided over a fake clipboard: the road each clipboard
// takes, where the paste lands, and the plain-text offer afterwards.
#include "editor/note/note_paste.h"

#include "attachments/attachment_store.h"
#include "core/text/attachment_char.h"
#include "editor/markdown/markdown_parse_cache.h"
#include "editor/note/media_adding.h"
#include "formats/clipboard/pasted_image_fetcher.h"
#include "platform/rich_clipboard_channel.h"
#include "testing/editor/note_editor_test_support.h"
#include "testing/wait_for.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QDirIterator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <map>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The clipboard as the platform channel answers it.
class FakeClipboardChannel final : public RichClipboardChannel {
public:
  // The flavours by name, such as "text", "html", "tuvo", "image" or "files". A test fills this
  // before it pastes, and the next read hands out whatever is here at that moment.
  QVariantMap map;
  void write(const RichClipboardMap &) override {}
  // The read reports ok even for an empty map, so tests built on this fake vary what the clipboard
  // holds, not whether it could be read.
  RichClipboardRead read() override { return {RichClipboardRead::Status::ok, map, {}}; }
  // A missing "text" flavour gives nullopt, while one that is present but empty gives an empty
  // string; the two stay distinguishable.
  std::optional<QString> plainText() override {
    return map.contains(u"text"_s) ? std::optional<QString>(map.value(u"text"_s).toString()) : std::nullopt;
  }
};

// Records toast messages and progress texts in one list, in the order they come. Comparing the
// whole list therefore also proves that nothing else was said, not even the opening text of a
// progress. Dismissing leaves no trace.
class ShownToasts final : public AddingToasts {
public:
  QStringList texts;
  class Progress final : public AddingProgress {
  public:
    // Keeps a plain reference to the list's owner, so the toasts object must outlive each progress
    // it handed out.
    explicit Progress(ShownToasts &owner) : m_owner(owner) {}
    void update(const QString &text, std::optional<std::chrono::milliseconds>, std::optional<IconGlyph>) override {
      m_owner.texts.append(text);
    }
    void fail(const QString &text, std::chrono::milliseconds) override { m_owner.texts.append(text); }
    void dismiss() override {}

  private:
    ShownToasts &m_owner;
  };
  void show(const ToastConfig &toast) override { texts.append(toast.message); }
  std::unique_ptr<AddingProgress> progress(const QString &text) override {
    texts.append(text);
    return std::make_unique<Progress>(*this);
  }
};

// Encodes a 6 by 4 single-colour picture in memory. Tests call this again to compute the hash they
// expect, so repeated calls must give identical bytes: keep anything random or time-dependent out
// of it.
QByteArray smallPng() {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(Qt::darkMagenta);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A loopback host for pasted images: a path answers with its bytes, "/stall" sends headers
// and then nothing, anything else is not found.
class PastedImageHost : public QObject {
public:
  // Keyed by path with the leading slash, as in "/cat.png". The lookup happens at each request, so
  // a path added while the host runs is found from then on.
  QHash<QString, QByteArray> images;
  PastedImageHost() {
    // No port is given, so the system picks a free one; url() reads it back, which is why
    // addresses are built through url() and not written out.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      // One newConnection signal can stand for several waiting connections, so the queue is
      // drained until it gives null.
      while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
      }
    });
  }
  [[nodiscard]] QString url(const QString &path) const {
    return u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path);
  }

private:
  void answer(QTcpSocket *socket) {
    // A request may arrive in pieces. They are gathered per socket, and nothing is answered before
    // the blank line that ends the headers. The server owns its sockets, so the pointers stay
    // usable as keys while it lives.
    QByteArray &request = m_requests[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n")) return;
    // The request line "GET /cat.png HTTP/1.1" split at spaces has the path at index 1. value()
    // gives an empty path when that part is missing, which then ends in the 404 branch.
    const QString path = QString::fromLatin1(request.split(' ').value(1));
    // Promises 100000 bytes, sends none and leaves the connection open, so the client can only get
    // away through its own timeout.
    if (path == u"/stall") {
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n");
      return;
    }
    if (!images.contains(path)) {
      socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->disconnectFromHost();
      return;
    }
    const QByteArray body = images.value(path);
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Closing this way still sends what was written before, so the body arrives whole.
    socket->disconnectFromHost();
  }
  QTcpServer m_server;
  QHash<QTcpSocket *, QByteArray> m_requests;
};

// Holds a note editor with a paste and an adding built on it. Members are destroyed in reverse
// order of declaration, so the paste goes first, then the adding, the editor, the store and last
// the folder the store lives in. Keep that order when adding members.
class NotePasteTest : public ::testing::Test {
public:
  QTemporaryDir dir;
  std::unique_ptr<AttachmentStore> store;
  std::unique_ptr<testing::EditorFixture> fx = std::make_unique<testing::EditorFixture>();
  // Refers to the object fx holds. reset() clears only the editor inside it, so this reference
  // stays valid across notes; replacing fx itself would leave it dangling.
  testing::EditorFixture &f = *fx;
  std::shared_ptr<ShownToasts> toasts = std::make_shared<ShownToasts>();
  std::unique_ptr<MediaAdding> adding;
  std::unique_ptr<NotePaste> paste;
  FakeClipboardChannel channel;
  PastedImageFetcher fetcher;
  int choiceChanges = 0;

  // A negative caret means the end of the text. The order of the steps matters: the adding and the
  // paste take the editor by reference and the store by pointer, so both must exist first. For a
  // second note in the same test, call reset() before this.
  void open(const QString &text, bool markdown, qsizetype caret = -1) {
    ASSERT_TRUE(dir.isValid());
    store = std::make_unique<AttachmentStore>(dir.filePath(u"support"_s));
    f.open(text, markdown);
    f.caret(caret < 0 ? text.size() : caret);
    MediaAddingPorts ports;
    ports.store = store.get();
    adding = std::make_unique<MediaAdding>(*f.editor, toasts, std::move(ports));
    // Set at every open, so a test that wants another timeout must set it after calling this.
    fetcher.setTimeout(std::chrono::milliseconds(2000));
    NotePastePorts pastePorts;
    pastePorts.channel = &channel;
    pastePorts.store = store.get();
    pastePorts.fetcher = &fetcher;
    pastePorts.choiceChanged = [this] { ++choiceChanges; };
    paste = std::make_unique<NotePaste>(*f.editor, *adding, toasts, std::move(pastePorts));
  }
  // A fresh note: the paste and the adding go before the editor they work on.
  void reset() {
    paste.reset();
    adding.reset();
    fx->editor.reset();
  }
  // Runs the event loop until the paste has chosen its route, then lets the editor settle. Images
  // named in pasted HTML may still be on their way when this returns, so tests about them wait
  // further.
  PasteRoute run() {
    QCoro::Task<PasteRoute> task = paste->paste(SelectionCause::keyboard);
    const PasteRoute route = QCoro::waitFor(task);
    f.settle();
    return route;
  }
  [[nodiscard]] QString text() const { return f.editor->value().text; }
  // Counts the characters that stand for attachments in the text; tests compare this with the
  // length of the attachment list.
  [[nodiscard]] qsizetype placeholders() const { return text().count(QChar(kAttachmentChar)); }
  // Writes PNG bytes whatever the name says, so "b.jpg" holds a PNG too. The file is flushed and
  // closed when the local QFile goes out of scope, before the caller uses the path.
  QString imageFile(const QString &name) {
    const QString path = dir.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(smallPng());
    return path;
  }
};

TEST_F(NotePasteTest, EachClipboardTakesItsRoad) {
  RichClipboard own;
  own.body = u"copied words"_s;
  own.markdown = true;
  const QString ownJson = own.toPrivateJson();
  struct Case {
    const char *what;
    bool markdown;
    // A function rather than a ready map, because the case with image files has to write them into
    // the test's folder first.
    std::function<QVariantMap(NotePasteTest &)> clipboard;
    PasteRoute route;
    QString inserted;  // contained in the note afterwards; empty: not checked
    // Whether the plain text is offered; checked both as an existing offer and as an open card.
    bool choice;
    // Expected both as placeholder characters in the text and as entries in the attachment list.
    qsizetype placeholders;
  };
  // With markdown on, even a clipboard with only text takes the blocks road, as the malformed
  // private flavour shows: its JSON is cut off, so "plain words" goes in as blocks and brings no
  // offer. The images-only document has no text flavour, so there is nothing to offer there
  // either.
  const QList<Case> cases = {
      {"this app's own copy", true, [&](NotePasteTest &) { return QVariantMap{{u"tuvo"_s, ownJson}, {u"text"_s, u"copied words"_s}}; },
       PasteRoute::rich, u"copied words"_s, false, 0},
      {"malformed private flavour is no own copy", true,
       [](NotePasteTest &) { return QVariantMap{{u"tuvo"_s, u"{\"v\":1,\"text\":"_s}, {u"text"_s, u"plain words"_s}}; },
       PasteRoute::blocks, u"plain words"_s, false, 0},
      {"markdown on: HTML becomes blocks and the plain text is offered", true,
       [](NotePasteTest &) {
         return QVariantMap{{u"html"_s, u"<h2>Plan</h2><p>Buy <b>milk</b></p>"_s}, {u"text"_s, u"Plan\nBuy milk"_s}};
       },
       PasteRoute::blocks, u"## Plan"_s, true, 0},
      {"markdown off: HTML and text give the text as it came", false,
       [](NotePasteTest &) {
         // Both clean-ups show here: "\r\n" must become "\n", and the U+FFFC at the end must
         // vanish, or the note would hold a placeholder without an attachment.
         return QVariantMap{{u"html"_s, u"<h2>Plan</h2><p>Buy <b>milk</b></p>"_s}, {u"text"_s, u"Plan\r\nBuy milk\uFFFC"_s}};
       },
       PasteRoute::text, u"Plan\nBuy milk"_s, false, 0},
      {"a bitmap becomes an image", true, [](NotePasteTest &) { return QVariantMap{{u"image"_s, smallPng()}, {u"imageMime"_s, u"image/png"_s}}; },
       PasteRoute::image, {}, false, 1},
      {"image files are added as images", true,
       [](NotePasteTest &t) {
         // Three paths, two images: "a.PNG" counts despite its capitals, while "notes.txt" is
         // dropped by its ending and is never created on disk.
         return QVariantMap{{u"files"_s, QStringList{t.imageFile(u"a.PNG"_s), t.imageFile(u"b.jpg"_s), t.dir.filePath(u"notes.txt"_s)}}};
       },
       PasteRoute::imageFiles, {}, false, 2},
      {"a document of images only is pasted as blocks", true,
       [](NotePasteTest &) { return QVariantMap{{u"html"_s, u"<p><img src=\"http://127.0.0.1:9/a.png\" alt=\"\"></p>"_s}}; },
       PasteRoute::blocks, {}, false, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The old paste and adding refer to the old editor, so they have to go before open() replaces
    // it.
    reset();
    open(u"Note\n"_s, c.markdown);
    channel.map = c.clipboard(*this);
    EXPECT_EQ(run(), c.route);
    if (!c.inserted.isEmpty()) {
      EXPECT_TRUE(text().contains(c.inserted)) << text().toStdString();
    }
    EXPECT_FALSE(text().contains(u'\r'));
    EXPECT_EQ(paste->choice().has_value(), c.choice);
    EXPECT_EQ(paste->choiceOpen(), c.choice);
    EXPECT_EQ(placeholders(), c.placeholders) << text().toStdString();
    EXPECT_EQ(f.editor->attachments().size(), c.placeholders);
  }
}

// Claims the adding of images first, so the pasted bitmap finds it taken. The route is still image
// although nothing was inserted, and the "words" flavour must not step in as a fallback.
TEST_F(NotePasteTest, ABitmapWhileAnotherImageIsAddedEndsThePaste) {
  open(u"Note\n"_s, true);
  ASSERT_TRUE(adding->beginAdding(AddingKind::images));
  channel.map = {{u"image"_s, smallPng()}, {u"text"_s, u"words"_s}};
  EXPECT_EQ(run(), PasteRoute::image);
  EXPECT_EQ(toasts->texts, QStringList{u"Another image is still being added"_s});
  EXPECT_EQ(text(), u"Note\n"_s) << "nothing else is pasted";
}

// Unlike a bitmap refused because another is being added, one that cannot be decoded lets the
// paste go on to the text flavour. Both things happen: the message is shown and "words" lands at
// the caret.
TEST_F(NotePasteTest, AnUnreadableBitmapIsToldAndTheTextFollows) {
  open(u"Note\n"_s, false);
  channel.map = {{u"image"_s, QByteArray("not a picture")}, {u"text"_s, u"words"_s}};
  EXPECT_EQ(run(), PasteRoute::text);
  EXPECT_EQ(toasts->texts, QStringList{u"pasted.png is not an image we can read"_s});
  EXPECT_EQ(text(), u"Note\nwords"_s);
}

TEST_F(NotePasteTest, TablesAndCodeBodiesTakeNoOffer) {
  const QString table = u"| a | b |\n| - | - |\n| 1 | 2 |\n"_s;
  const QString fenced = u"```\ncode\n```\nafter"_s;
  struct Case {
    const char *what;
    QString note;
    qsizetype caret;
    PasteTarget target;
  };
  // Offsets in the fenced note: the opening fence is 0 to 3, "code" is 4 to 8, and the closing
  // fence starts at 9. So 6 lies between "co" and "de", 2 is within the opening fence, and the
  // search from 4 skips that fence to give 9 + 2 = 11.
  const Case cases[] = {
      {"inside a table", table, table.indexOf(u'1'), PasteTarget::table},
      {"inside a fenced block's body", fenced, 6, PasteTarget::code},
      {"on the opening fence line", fenced, 2, PasteTarget::text},
      {"on the closing fence line", fenced, fenced.indexOf(u"```", 4) + 2, PasteTarget::text},
      {"after the block", fenced, fenced.size(), PasteTarget::text},
  };
  markdown::MarkdownParseCache cache;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Checks the rule on its own first; the paste below must then behave according to the same
    // target.
    EXPECT_EQ(pasteTargetAt(*cache.parse(c.note), c.caret), c.target);
    reset();
    open(c.note, true);
    // The main editor keeps its caret out of tables: the remembered selection says where.
    const QVariantMap map{{u"html"_s, u"<h2>Plan</h2><p>Buy <b>milk</b></p>"_s}, {u"text"_s, u"Plan\nBuy milk"_s}};
    const PasteContent document = ClipboardPayload::fromMap(map).interpret();
    markdown::EditorTextValue remembered = f.editor->value();
    // The remembered selection only counts while its text equals the note's. Were they different,
    // the paste would use the current caret and the case would test the wrong place.
    ASSERT_EQ(remembered.text, c.note);
    remembered.selection = markdown::EditorSelection::caret(c.caret);
    paste->pasteBlocks(document.body, SelectionCause::keyboard, {}, {}, u"Plan\nBuy milk"_s, remembered);
    // The plain text is handed over in all cases, so the missing offer in tables and code comes
    // from the target and not from a lack of text.
    EXPECT_EQ(paste->choice().has_value(), c.target == PasteTarget::text) << text().toStdString();
    if (c.target == PasteTarget::code) {
      EXPECT_TRUE(text().contains(u"Plan\nBuy milk"_s)) << "a code body takes the plain text";
    }
  }
}

// Offset 6 is the empty line between "Intro" and "Tail". The pasted "Buy **milk** now" is 16
// characters long and fills 6 to 22; the plain version must replace just that stretch, wherever
// the caret is by then.
TEST_F(NotePasteTest, PlainTextInsteadReplacesExactlyThePastedRangeAfterTheCaretMoved) {
  open(u"Intro\n\nTail"_s, true, 6);
  channel.map = {{u"html"_s, u"<p>Buy <b>milk</b> now</p>"_s}, {u"text"_s, u"Buy milk now"_s}};
  EXPECT_EQ(run(), PasteRoute::blocks);
  ASSERT_TRUE(paste->choice());
  EXPECT_EQ(text(), u"Intro\nBuy **milk** now\nTail"_s);
  const int serial = paste->choiceSerial();
  f.caret(0);  // the caret moves away; the text is unchanged
  paste->plainInstead();
  f.settle();
  EXPECT_EQ(text(), u"Intro\nBuy milk now\nTail"_s);
  EXPECT_FALSE(paste->choice()) << "the change ends the offer";

  channel.map = {{u"html"_s, u"<p>Buy <i>eggs</i></p>"_s}, {u"text"_s, u"Buy eggs"_s}};
  f.caret(text().size());
  EXPECT_EQ(run(), PasteRoute::blocks);
  EXPECT_TRUE(paste->choiceOpen());
  EXPECT_GT(paste->choiceSerial(), serial) << "a second paste brings a fresh card";
  // Closes the card but does not drop the offer; only a change of the text does that.
  paste->keepFormatting();
  EXPECT_FALSE(paste->choiceOpen());
  EXPECT_TRUE(paste->choice()) << "keeping the formatting leaves the offer's range until the text changes";
  f.type(u"x"_s);
  // The test passes the new text on itself: this call is what compares it with the text right
  // after the paste and ends the offer.
  paste->textChanged(text());
  EXPECT_FALSE(paste->choice());
}

// A "\r\n" pair becomes one line break and so does a lone "\r", and the U+FFFC is dropped. The
// HTML flavour is ignored although the note has markdown on.
TEST_F(NotePasteTest, PlainPasteNormalisesAndRespectsReadOnly) {
  open(u"A"_s, true);
  channel.map = {{u"text"_s, u"one\r\ntwo\rthree\uFFFC"_s}, {u"html"_s, u"<b>x</b>"_s}};
  QCoro::waitFor(paste->pastePlainText(SelectionCause::toolbar));
  EXPECT_EQ(text(), u"Aone\ntwo\nthree"_s);

  // The second half needs a read-only pane, so it builds its own adding and paste on the new
  // editor. The clipboard still holds the text from above, so a paste that got through would
  // change "locked".
  reset();
  NoteEditorPane pane;
  pane.noteId = u"n2"_s;
  pane.text = u"locked"_s;
  pane.readOnly = true;
  f.open(std::move(pane));
  MediaAdding locked(*f.editor, toasts);
  NotePastePorts ports;
  ports.channel = &channel;
  NotePaste readOnly(*f.editor, locked, toasts, ports);
  EXPECT_EQ(QCoro::waitFor(readOnly.paste(SelectionCause::keyboard)), PasteRoute::none);
  QCoro::waitFor(readOnly.pastePlainText(SelectionCause::keyboard));
  EXPECT_EQ(f.editor->value().text, u"locked"_s);
}

TEST_F(NotePasteTest, AnImageWhoseAddressAnswersNothingStaysWithItsAddress) {
  open(u"Note\n"_s, true);
  channel.map = {{u"html"_s, u"<p>See <img src=\"http://127.0.0.1:9/missing.png\" alt=\"\"> here</p>"_s},
                 {u"text"_s, u"See here"_s}};
  EXPECT_EQ(run(), PasteRoute::blocks);
  ASSERT_EQ(f.editor->attachments().size(), 1);
  // The paste puts a provisional image into the note at once and does not wait for the fetch; this
  // flag marks it until the fetch has ended either way.
  EXPECT_TRUE(f.editor->attachments().first().image()->preparing);
  waitUntil([&] {
    f.settle();
    return !f.editor->attachments().first().image()->preparing;
  });
  // Read anew after the wait, since the provisional image has been replaced by now.
  const Attachment kept = f.editor->attachments().first();
  ASSERT_NE(kept.image(), nullptr);
  EXPECT_EQ(kept.image()->src.value_or(QString()), u"http://127.0.0.1:9/missing.png"_s);
  EXPECT_FALSE(kept.image()->pendingBytes);
}

TEST_F(NotePasteTest, PastedHtmlImagesAreFetchedAndStoredOrKeepTheirAddress) {
  PastedImageHost host;
  host.images.insert(u"/cat.png"_s, smallPng());
  open(u"Note\n"_s, true);
  // Must follow open(), which sets 2000 ms. This bounds how long the stalled image keeps the test
  // waiting.
  fetcher.setTimeout(std::chrono::milliseconds(1500));
  const QString found = host.url(u"/cat.png"_s);
  const QString missing = host.url(u"/gone.png"_s);
  const QString stalled = host.url(u"/stall"_s);
  channel.map = {{u"html"_s, u"<p><img src=\"%1\" alt=\"\"><img src=\"%2\" alt=\"\"><img src=\"%3\" alt=\"\"></p>"_s
                                .arg(found, missing, stalled)}};
  EXPECT_EQ(run(), PasteRoute::blocks);
  ASSERT_EQ(f.editor->attachments().size(), 3);
  // True once no image is being prepared, whether it was stored or kept its address. The lambda
  // reads image() unchecked, so it suits only notes whose attachments are all images.
  const auto settled = [&] {
    f.settle();
    const QList<Attachment> &list = f.editor->attachments();
    return std::none_of(list.cbegin(), list.cend(), [](const Attachment &a) { return a.image()->preparing; });
  };
  waitUntil(settled);
  // Sorted by address, with "stored" for an image that has none. The three images should give
  // three different keys; emplace would keep just the first of two equal ones.
  std::map<QString, Attachment> bySource;
  for (const Attachment &a : f.editor->attachments()) {
    bySource.emplace(a.image()->src.value_or(u"stored"_s), a);
  }
  ASSERT_TRUE(bySource.contains(u"stored"_s)) << "the image that came is stored without its address";
  const Attachment stored = bySource.at(u"stored"_s);
  // The hash is that of the served bytes, so the image was stored unchanged.
  EXPECT_EQ(stored.hash(), sha256Hex(smallPng()));
  EXPECT_TRUE(QCoro::waitFor(store->fileFor(stored.hash())).has_value());
  for (const QString &address : {missing, stalled}) {
    SCOPED_TRACE(address.toStdString());
    ASSERT_TRUE(bySource.contains(address)) << "a 404 or a stall keeps the address for a later import";
    EXPECT_FALSE(bySource.at(address).image()->pendingBytes);
  }

  // The address answers later: the import stores it.
  host.images.insert(u"/gone.png"_s, smallPng());
  // Two images must end without an address: the one stored earlier and the one imported now. The
  // stalled one keeps its address, so the count stops at 2 of 3.
  paste->importLinkedImage(bySource.at(missing));
  waitUntil([&] {
    f.settle();
    const QList<Attachment> &list = f.editor->attachments();
    return std::count_if(list.cbegin(), list.cend(), [](const Attachment &a) { return !a.image()->src; }) == 2 &&
           settled();
  });
}

TEST_F(NotePasteTest, AHostileCopyWritesNothingOutsideThePasteFolder) {
  open(u"Note\n"_s, true);
  // A copy from another program posing as this one: its file name climbs out of the folder.
  RichClipboard hostile;
  // The U+FFFC marks where the single attachment belongs in the text.
  hostile.body = u"see \uFFFC"_s;
  hostile.markdown = true;
  // Size and hash match the four bytes, so the file name is the only odd thing about this copy and
  // the attachment is not turned down for another reason.
  hostile.attachments.append({Attachment(4, sha256Hex("evil"), randomBytes32(), u"application/pdf"_s, 4, std::nullopt,
                                         FileAttachment{u"../../x"_s}),
                              QByteArray("evil")});
  // Where "../../x" would end up depends on the folder's depth: from two levels below the
  // temporary folder it is "x" inside that folder, from one level below it is "x" beside it.
  const QStringList outside = {QDir::temp().filePath(u"x"_s), QDir::cleanPath(QDir::temp().filePath(u"../x"_s))};
  const auto present = [&] {
    QList<bool> out;
    for (const QString &path : outside) out.append(QFile::exists(path));
    return out;
  };
  // Such files may already exist on the machine, so the test compares before and after instead of
  // demanding that they be absent.
  const QList<bool> before = present();
  channel.map = {{u"tuvo"_s, hostile.toPrivateJson()}, {u"text"_s, u"see [Attachment]"_s}};
  EXPECT_EQ(run(), PasteRoute::rich);
  // Adding the attachment can outlast the paste itself, so both the disk and the note are checked
  // only when it is no longer busy.
  waitUntil([&] {
    f.settle();
    return !adding->busy(AddingKind::images);
  });
  EXPECT_EQ(present(), before) << "nothing is written above the paste folder";
  ASSERT_EQ(f.editor->attachments().size(), 1);
  const Attachment file = f.editor->attachments().first();
  ASSERT_NE(file.file(), nullptr);
  // The attachment is kept, with its name cut down to the last part of the path.
  EXPECT_EQ(file.file()->name, u"x"_s);
  EXPECT_TRUE(text().startsWith(u"Note\nsee \uFFFC"_s)) << text().toStdString();
}

TEST(NotePasteRules, TheRangeAndTheImageFiles) {
  using markdown::EditorSelection;
  using markdown::EditorTextValue;
  // The selection 1 to 3 was remembered over "abcdef". With the same text it wins over the caret
  // at 5; once the text is "abcdefg" the caret wins and gives 5 to 5; with no selection at all
  // (-1) the paste goes to the end of "abc", 3 to 3.
  const EditorTextValue remembered{u"abcdef"_s, EditorSelection::range(1, 3), {-1, -1}};
  EXPECT_EQ(pasteRange({u"abcdef"_s, EditorSelection::caret(5), {-1, -1}}, remembered), (markdown::TextRange{1, 3}));
  EXPECT_EQ(pasteRange({u"abcdefg"_s, EditorSelection::caret(5), {-1, -1}}, remembered), (markdown::TextRange{5, 5}));
  EXPECT_EQ(pasteRange({u"abc"_s, EditorSelection{-1, -1}, {-1, -1}}, remembered), (markdown::TextRange{3, 3}));
  // Capitals in the ending do not matter and the order is kept. In "/a.png/readme" the part after
  // the last dot is "png/readme", which is no image type, so a folder's name does not make its
  // file an image.
  EXPECT_EQ(clipboardImageFiles({u"/a/b.JPEG"_s, u"/a.png/readme"_s, u"/x/noext"_s, u"/t/c.heic"_s, u"/t/d.pdf"_s}),
            (QStringList{u"/a/b.JPEG"_s, u"/t/c.heic"_s}));
}

}  // namespace
}  // namespace tuvo
