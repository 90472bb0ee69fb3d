// Two devices of one account, each the whole application, syncing through the stand-in over
// real HTTP and the socket: edits made apart merge once, whatever their shape.
#include "account/screens/views/unlock_screen.h"
#include "app/app_voice_services.h"
#include "app/onboarding.h"
#include "app/views/testdata/app_devices.h"
#include "app/views/testdata/upload_from_another_device.h"
#include "core/text/attachment_char.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/file_block.h"
#include "kit/theme/views/toolkit_style.h"
#include "ui/home/home_workspace.h"
#include "ui/settings/views/settings_page.h"

#include "attachments/attachment.h"
#include "attachments/attachment_store.h"
#include "store/json_file_store.h"
#include "sync/client/sync_api_client.h"
#include "sync/engine/attachment_transfer.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

using testing::AppDevice;

// One side's doings: a key with modifiers, text typed key by key, or the file's line moved
// before another line (as its tile's drag does).
struct Step {
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  QString text;
  qsizetype fileLineTo = -1;
};
Step key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  return {k, m, {}};
}
Step type(const QString &text) {
  return {Qt::Key_unknown, Qt::NoModifier, text};
}
Step moveFileLine(qsizetype to) {
  return {Qt::Key_unknown, Qt::NoModifier, {}, to};
}

void play(NoteEditor &editor, const QList<Step> &steps) {
  for (const Step &s : steps) {
    if (s.fileLineTo >= 0) {
      const QString &text = editor.core().value().text;
      const qsizetype at = text.indexOf(QChar(kAttachmentChar));
      if (at >= 0) editor.core().moveAttachmentLine(text.first(at).count(u'\n'), s.fileLineTo);
    } else if (s.text.isEmpty()) {
      testing::pressKey(editor, s.key, s.modifiers);
    } else {
      testing::typeText(editor, s.text);
    }
  }
}

std::string show(const QString &text) {
  return text.toStdString();
}

// A file another device of the account put on the service; gives its attachment record.
Attachment uploadedFile(const QUrl &base, const QString &token, const QByteArray &bytes) {
  const QByteArray fileKey(32, 'f');
  const QString id = uploadFromAnotherDevice(base, token, bytes, fileKey);
  EXPECT_FALSE(id.isEmpty());
  return Attachment(0, sha256Hex(bytes), fileKey, u"application/pdf"_s, bytes.size(), id,
                    FileAttachment{u"report.pdf"_s});
}

class AppSyncTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    server.service().limits().codeResendAfter = 0s;
  }
  void TearDown() override {
    second.reset();
    first.reset();
  }
  // Both devices started and signed in, the first one making the account's keys.
  void startBoth() {
    first = std::make_unique<AppDevice>(server);
    second = std::make_unique<AppDevice>(server);
    first->start();
    first->signIn(server, kEmail, true);
    second->start();
    second->signIn(server, kEmail, false);
  }
  // Waits until both devices hold the same text of the note, and gives it.
  QString converged(const QString &id, std::chrono::milliseconds limit = 10s) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limit.count()) {
      const QString a = first->body(id);
      if (!a.isEmpty() && a == second->body(id)) return a;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ADD_FAILURE() << "no agreement: \"" << first->body(id).toStdString() << "\" and \""
                  << second->body(id).toStdString() << "\"";
    return {};
  }

  // A note holding a file another device of the account put on the service, the same on both
  // devices (and, apart, open in both windows, the second device then offline).
  struct FileNoteApart {
    QString id;
    Attachment file;
    NoteEditor *one = nullptr;
    NoteEditor *two = nullptr;
  };
  FileNoteApart fileNote(const QString &base, const QByteArray &bytes) {
    FileNoteApart note{first->notes().createNote()->id,
                       uploadedFile(server.baseUrl(), *first->controller().token(), bytes)};
    first->notes().updateContent(note.id, base, {},
                                 QList<Attachment>{note.file.withOffset(base.indexOf(QChar(kAttachmentChar)))},
                                 std::nullopt, false);
    EXPECT_EQ(converged(note.id).toStdString(), base.toStdString());
    return note;
  }
  FileNoteApart fileNoteApart(const QString &base, const QByteArray &bytes) {
    FileNoteApart apart = fileNote(base, bytes);
    apart.one = first->open(apart.id);
    apart.two = second->open(apart.id);
    EXPECT_TRUE(apart.one && apart.two);
    second->setOnline(false);
    return apart;
  }
  // Both devices hold the note with one attachment, on an attachment character, and no other.
  void expectOneAttachment(const QString &id) {
    for (AppDevice *device : {first.get(), second.get()}) {
      const Note note = *device->notes().findNote(id);
      EXPECT_EQ(note->body.count(QChar(kAttachmentChar)), 1) << note->body.toStdString();
      ASSERT_EQ(note->attachments.size(), 1);
      EXPECT_EQ(note->body[note->attachments.first().offset()], QChar(kAttachmentChar));
    }
  }

  const QString kEmail = u"ann@example.org"_s;
  standin::StandInServer server;
  ScopedAppDataHome home;
  std::unique_ptr<AppDevice> first;
  std::unique_ptr<AppDevice> second;
};

TEST_F(AppSyncTest, ConcurrentOfflineEditsKeepEachSidesCharactersOnce) {
  startBoth();
  const QString text = u"Second merge\nalpha line\nbeta line\ngamma line\n"_s;
  const QString withFile = u"Report\n\uFFFC\nline two\nline three\n"_s;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const struct {
    const char *name;
    QString base;                 // a base with U+FFFC holds a file there
    QList<Step> online, offline;  // the first device's doings, the second's while offline
    QStringList want;             // inserts at one place merge in either order
    QStringList once;             // each in the merge exactly once
  } cases[] = {
      {"two lines",
       text,
       {key(Qt::Key_Home, ctrl), key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_End), type(u" ONE"_s)},
       {key(Qt::Key_Home, ctrl), key(Qt::Key_Down), key(Qt::Key_End), type(u" TWO"_s)},
       {u"Second merge\nalpha line TWO\nbeta line ONE\ngamma line\n"_s},
       {u"ONE"_s, u"TWO"_s, u"gamma line"_s}},
      {"start and end",
       text,
       {key(Qt::Key_End, ctrl), type(u"ONE"_s)},
       {key(Qt::Key_Home, ctrl), type(u"TWO "_s)},
       {u"TWO Second merge\nalpha line\nbeta line\ngamma line\n\nONE"_s},
       {u"ONE"_s, u"TWO"_s, u"gamma line"_s}},
      {"both at the end",
       text,
       {key(Qt::Key_End, ctrl), type(u"ONE"_s)},
       {key(Qt::Key_End, ctrl), type(u"TWO"_s)},
       {u"Second merge\nalpha line\nbeta line\ngamma line\n\nONE\nTWO"_s,
        u"Second merge\nalpha line\nbeta line\ngamma line\n\nTWO\nONE"_s},
       {u"ONE"_s, u"TWO"_s, u"gamma line"_s}},
      {"the same line",
       text,
       {key(Qt::Key_Home, ctrl), key(Qt::Key_Down), key(Qt::Key_End), type(u" ONE"_s)},
       {key(Qt::Key_Home, ctrl), key(Qt::Key_Down), key(Qt::Key_Home), type(u"TWO "_s)},
       {u"Second merge\nTWO alpha line ONE\nbeta line\ngamma line\n"_s},
       {u"ONE"_s, u"TWO"_s, u"gamma line"_s}},
      {"one side deletes the line the other edits",
       text,
       {key(Qt::Key_Home, ctrl), key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_End), type(u" ONE"_s)},
       {key(Qt::Key_Home, ctrl), key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_End, Qt::ShiftModifier),
        key(Qt::Key_Backspace)},
       {u"Second merge\nalpha line\n ONE\ngamma line\n"_s},
       {u"ONE"_s, u"gamma line"_s}},
      {"the file's line moved on both",
       withFile,
       {moveFileLine(3)},
       {moveFileLine(4)},
       {u"Report\nline two\n\uFFFC\nline three\n"_s, u"Report\nline two\nline three\n\uFFFC\n"_s},
       {u"line two"_s, u"line three"_s}},
      {"the file's line moved past a line the other side edits",
       withFile,
       {key(Qt::Key_Home, ctrl), key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_End), type(u" ONE"_s)},
       {moveFileLine(4)},
       {u"Report\nline two ONE\nline three\n\uFFFC\n"_s},
       {u"ONE"_s, u"line two"_s, u"line three"_s}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QString id;
    NoteEditor *one = nullptr;
    NoteEditor *two = nullptr;
    if (c.base.contains(QChar(kAttachmentChar))) {
      const FileNoteApart apart = fileNoteApart(c.base, c.base.toUtf8().repeated(40));
      std::tie(id, one, two) = std::tuple(apart.id, apart.one, apart.two);
    } else {
      id = first->notes().createNote(c.base)->id;
      ASSERT_EQ(show(converged(id)), show(c.base));
      one = first->open(id);
      two = second->open(id);
      second->setOnline(false);
    }
    ASSERT_TRUE(one && two);
    play(*two, c.offline);
    play(*one, c.online);
    spinEvents(100);
    second->setOnline(true);
    const QString merged = converged(id);
    EXPECT_TRUE(c.want.contains(merged)) << show(merged);
    for (const QString &part : c.once) EXPECT_EQ(merged.count(part), 1) << show(part);
    if (c.base.contains(QChar(kAttachmentChar))) expectOneAttachment(id);
  }
}

// A note with a file: edits on both sides around it keep one attachment character for it.
TEST_F(AppSyncTest, ConcurrentEditsAroundAnAttachmentKeepItOnce) {
  startBoth();
  const FileNoteApart apart =
      fileNoteApart(u"Report\n\uFFFC\nline two\nend\n"_s, QByteArray("%PDF-1.7 a report ").repeated(50));
  ASSERT_TRUE(apart.one && apart.two);
  play(*apart.two, {key(Qt::Key_Home, Qt::ControlModifier), key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_End),
                    type(u" TWO"_s), key(Qt::Key_End, Qt::ControlModifier), type(u"LAST"_s)});
  play(*apart.one, {key(Qt::Key_Home, Qt::ControlModifier), key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_Down),
                    key(Qt::Key_End), type(u" ONE"_s)});
  spinEvents(100);
  second->setOnline(true);
  const QString merged = converged(apart.id);
  for (const QString &part : {u"ONE"_s, u"TWO"_s, u"LAST"_s, u"line two"_s})
    EXPECT_EQ(merged.count(part), 1) << show(merged);
  expectOneAttachment(apart.id);
  const Note note = *first->notes().findNote(apart.id);
  if (!note->attachments.isEmpty()) {
    EXPECT_EQ(note->attachments.first().hash(), apart.file.hash());
  }
}

// Whether `part`'s units appear in `whole` in order.
bool isSubsequence(QStringView part, QStringView whole) {
  qsizetype at = 0;
  for (const QChar c : part) {
    while (at < whole.size() && whole[at] != c) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

// Random keys and moves of a file's line on both sides of ten notes while one side is offline,
// twenty times: 200 scripts. Every typed character is new to its note, so each that its side
// kept must be in the merge once; the note's older text is never doubled, nor its file.
TEST_F(AppSyncTest, RandomTwoSidedOfflineEditsMergeOnce) {
  startBoth();
  QStringList ids;
  for (int n = 0; n < 10; ++n) {
    const QString base = u"Random merges %1\n\uFFFC\nfirst line\nsecond line\nthird line\n"_s.arg(n);
    ids.append(fileNote(base, base.toUtf8().repeated(30)).id);
  }
  QRandomGenerator random(20261228);
  char16_t next = 0x4E00;  // typed characters: CJK ideographs, each used once
  const Qt::Key moves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
  const auto script = [&] {
    QList<Step> steps;
    const int count = 2 + random.bounded(5);
    for (int i = 0; i < count; ++i) {
      switch (random.bounded(5)) {
        case 0:
          steps.append(key(moves[random.bounded(6)]));
          break;
        case 1:
          steps.append(key(random.bounded(2) ? Qt::Key_Backspace : Qt::Key_Delete));
          break;
        case 2:
          steps.append(moveFileLine(random.bounded(7)));
          break;
        default: {
          QString typed;
          for (int n = 1 + random.bounded(3); n > 0; --n) typed += QChar(next++);
          steps.append(type(typed));
        }
      }
    }
    return steps;
  };
  const auto olderOf = [](const QString &text, char16_t from) {
    QString older;
    for (const QChar c : text)
      if (c != u'\n' && c.unicode() < from) older += c;
    return older;
  };
  for (int round = 0; round < 20 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    second->setOnline(false);
    const char16_t from = next;
    QList<std::pair<QString, QString>> sides;  // each note's text on the two devices
    for (const QString &id : ids) {
      NoteEditor *two = second->open(id);
      NoteEditor *one = first->open(id);
      ASSERT_TRUE(one && two);
      play(*two, script());
      play(*one, script());
      sides.append({first->body(id), second->body(id)});
    }
    second->setOnline(true);
    for (qsizetype n = 0; n < ids.size(); ++n) {
      const auto &[mine, theirs] = sides[n];
      const QString merged = converged(ids[n]);
      for (char16_t c = from; c < next; ++c)
        ASSERT_EQ(merged.count(QChar(c)), mine.count(QChar(c)) + theirs.count(QChar(c))) << show(merged);
      // What the merge keeps of the text before this round is in both sides' texts, in their
      // order (newlines aside: the editor may add one).
      const QString older = olderOf(merged, from);
      ASSERT_TRUE(isSubsequence(older, olderOf(mine, from)) && isSubsequence(older, olderOf(theirs, from)))
          << show(merged) << "\nfrom\n"
          << show(mine) << "\nand\n"
          << show(theirs);
      for (AppDevice *device : {first.get(), second.get()}) {
        const Note note = *device->notes().findNote(ids[n]);
        ASSERT_LE(note->body.count(QChar(kAttachmentChar)), 1) << show(note->body);
        for (const Attachment &a : note->attachments) ASSERT_EQ(note->body[a.offset()], QChar(kAttachmentChar));
      }
    }
  }
}

// Both devices move the file's line while apart (its character deleted and written again on
// each): the merged note holds the file once, on one character.
TEST_F(AppSyncTest, AnAttachmentMovedOnBothDevicesStaysOnce) {
  startBoth();
  const FileNoteApart apart =
      fileNoteApart(u"Report\n\uFFFC\nline two\nline three\n"_s, QByteArray("%PDF-1.7 moved ").repeated(50));
  ASSERT_TRUE(apart.one && apart.two);
  apart.two->core().moveAttachmentLine(1, 4);
  apart.one->core().moveAttachmentLine(1, 3);
  spinEvents(100);
  EXPECT_NE(second->body(apart.id), first->body(apart.id));
  second->setOnline(true);
  const QString merged = converged(apart.id);
  spinEvents(500);
  expectOneAttachment(apart.id);
  EXPECT_EQ(show(first->body(apart.id)), show(second->body(apart.id)));
  EXPECT_FALSE(merged.isEmpty());
}

qsizetype welcomeNotes(const AppDevice &device) {
  qsizetype n = 0;
  for (const Note &note : device.notes().live()) n += note->body == kWelcomeNoteText;
  return n;
}

// The welcome note is the account's, not each device's: the second device's unedited one
// goes when it signs into an account that has notes.
TEST_F(AppSyncTest, AnAccountHasOneWelcomeNote) {
  startBoth();
  const QString id = first->notes().createNote(u"A note of the account\n"_s)->id;
  ASSERT_FALSE(converged(id).isEmpty());
  // The second device's welcome note goes once it has pulled the account's notes, and that
  // removal reaches the first device after its own push: on a busy disk, later than the note.
  runEventsUntil(
      [&] {
        return welcomeNotes(*first) == 1 && welcomeNotes(*second) == 1 &&
               first->notes().live().size() == second->notes().live().size();
      },
      15000);
  EXPECT_EQ(welcomeNotes(*first), 1);
  EXPECT_EQ(welcomeNotes(*second), 1);
  EXPECT_EQ(first->notes().live().size(), second->notes().live().size());
}

// A wrong passphrase on the unlock screen is said in the error colour.
TEST_F(AppSyncTest, TheWrongPassphraseSentenceUsesTheErrorColour) {
  first = std::make_unique<AppDevice>(server);
  second = std::make_unique<AppDevice>(server);
  first->start();
  first->signIn(server, kEmail, true);
  second->start();
  session::SessionController &c = second->controller();
  waitUntil([&] { return c.state() == session::AccountState::signedOut; });
  ASSERT_TRUE(testing::awaitTask(c.sendSignInCode(kEmail)));
  testing::awaitTask(c.signInWithCode(server.service().latestCode(kEmail), kEmail));
  second->app->openSettings(u"account"_s);
  spinEvents();
  accountui::UnlockScreen *screen = nullptr;
  waitUntil([&] { return (screen = second->app->window()->findChild<accountui::UnlockScreen *>()) != nullptr; });
  ASSERT_NE(screen, nullptr);
  screen->secretField()->setText(u"not the passphrase"_s);
  screen->unlock();
  waitUntil([&] { return !screen->busy() && screen->error().has_value(); });
  auto *line = screen->findChild<QLabel *>(u"account-error"_s);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), u"That passphrase does not open this account."_s);
  EXPECT_EQ(line->palette().color(QPalette::WindowText), currentUiTheme(line).dangerColour().toQColor());
}

// A file added on one device opens on the other once its attachment synced.
TEST_F(AppSyncTest, AFileCardOpensOnTheOtherDevice) {
  startBoth();
  const QByteArray bytes = QByteArray("%PDF-1.7 figures of the first device ").repeated(40);
  const QString hash = testing::awaitTask(first->app->voiceServices()->blobs().saveBytes(bytes, u".pdf"_s));
  // The note is open on the second device while the file arrives.
  const QString id = first->notes().createNote(u"Report\n"_s)->id;
  ASSERT_FALSE(converged(id).isEmpty());
  NoteEditor *editor = second->open(id);
  ASSERT_NE(editor, nullptr);
  first->notes().updateContent(
      id, u"Report \uFFFC\n"_s, {},
      QList<Attachment>{Attachment(7, hash, QByteArray(32, 'k'), u"application/pdf"_s, bytes.size(), std::nullopt,
                                   FileAttachment{u"report.pdf"_s})},
      std::nullopt, false);
  ASSERT_FALSE(converged(id).isEmpty());
  waitUntil([&] {
    const std::optional<Note> note = second->notes().findNote(id);
    return note && !(*note)->attachments.isEmpty() && (*note)->attachments.first().attachmentId();
  });
  spinEvents(200);
  FileBlock *card = nullptr;
  waitUntil([&] { return (card = editor->findChild<FileBlock *>()) != nullptr; });
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->name(), u"report.pdf"_s);
  EXPECT_TRUE(card->openable());
  EXPECT_TRUE(card->isVisible());
  EXPECT_GT(card->height(), 0);
  // A click on the card as a pointer makes it: given to the window at the card's place, so
  // that the widgets under it pass the press and the release along as they would.
  QWidget *window = second->app->window();
  const QPoint at = card->mapTo(window, card->rect().center());
  QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at, 50);
  waitUntil([&] { return !second->opened.isEmpty(); });
  ASSERT_EQ(second->opened.size(), 1);
  QFile copy(second->opened.first().toLocalFile());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copy.fileName().toStdString();
  EXPECT_EQ(copy.readAll(), bytes);
}

// The stand-in program says each code it mails on its standard error, so that a person can
// sign in by hand; an address with control characters cannot write to the terminal.
TEST(StandInProgram, PrintsEachMailedCode) {
  QString program;
  QDir up(QCoreApplication::applicationDirPath());
  for (int level = 0; level < 6 && program.isEmpty(); ++level) {
    const QString candidate = up.filePath(u"testing/stand_in/tuvo-stand-in"_s);
    if (QFile::exists(candidate)) program = candidate;
    if (!up.cdUp()) break;
  }
  ASSERT_FALSE(program.isEmpty());
  QProcess stand;
  stand.start(program, {});
  ASSERT_TRUE(stand.waitForStarted());
  ASSERT_TRUE(stand.waitForReadyRead(5000));
  const QByteArray port = stand.readLine().trimmed();
  QNetworkAccessManager nam;
  const auto send = [&](const QByteArray &body) {
    QNetworkRequest request(
        QUrl(u"http://127.0.0.1:%1/api/auth/email-otp/send-verification-otp"_s.arg(QString::fromLatin1(port))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    QNetworkReply *reply = nam.post(request, body);
    waitUntil([&] { return reply->isFinished(); });
    reply->deleteLater();
  };
  send(R"({"email":"Ann@Example.org","type":"sign-in"})");
  send(R"({"email":"x\u001b[2J@b.c","type":"sign-in"})");
  QByteArray said;
  waitUntil([&] {
    said += stand.readAllStandardError();
    return said.count('\n') >= 2;
  });
  stand.kill();
  stand.waitForFinished();
  const QList<QByteArray> lines = said.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << said.toStdString();
  EXPECT_TRUE(
      QRegularExpression(u"^code for ann@example\\.org: \\d{6}$"_s).match(QString::fromUtf8(lines[0])).hasMatch())
      << lines[0].toStdString();
  EXPECT_FALSE(lines[1].contains('\x1b')) << lines[1].toStdString();
}

}  // namespace
}  // namespace tuvo
