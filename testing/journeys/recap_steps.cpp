/*
 * Prepares a month of notes on disk, queues the service's answers about them, and later looks up
 * that month's icon and stored chat. Writing, searching and reading all take their month from
 * recapMonth(), so they agree on which one is meant. The notes go through a NoteStore into the
 * JSON file directly, which is why they must be written before the app starts.
 */
#include "testing/journeys/recap_steps.h"

#include "testing/journeys/journey.h"
#include "testing/journeys/service_session.h"

#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_record.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QDir>
#include <QFile>

namespace tuvo::journeys {

// The first line of a body serves as the note's name in the queued answers, such as "Garden plan",
// so rename a note in both places.
const WrittenNote kGardenMonth[10] = {
    {5, "Garden plan\nSketched the new beds by the fence"},
    {5, "Seed order\nBeans, peas and two kinds of kale"},
    {6, "Compost\nTurned the heap; it is warm inside"},
    {6, "Shed\nThe door sticks again"},
    {7, "Frost\nMinus six overnight, the water butt froze"},
    {12, "Tool list\nNew spade, twine, labels"},
    {12, "Raised bed\nBought boards for the second bed"},
    {13, "Allotment meeting\nWater rota agreed for spring"},
    {14, "Seed potatoes\nChitting on the windowsill"},
    {14, "Bird feeder\nBlue tits every morning"},
};

// Must match the TITLE line of the last queued answer; the journey looks for it in the chat's last
// message.
const QString kGardenMonthTitle = QStringLiteral("Beds, seeds and a hard frost");

bool queueGardenMonthAnswers(ServiceSession &service) {
  return service.queueAnswer(QStringLiteral("Planned the beds in Garden plan and ordered seeds in Seed order.")) &&
         service.queueAnswer(QStringLiteral("Bought boards in Raised bed; agreed a water rota in Allotment meeting.")) &&
         service.queueAnswer(QStringLiteral("TITLE: Beds, seeds and a hard frost\n"
                                            "HIGHLIGHT: Garden plan | Sketched the new beds by the fence\n"
                                            "HIGHLIGHT: Allotment meeting | A water rota for the spring\n"
                                            "TOPIC: Garden | Beds planned and boards bought\n"
                                            "TOPIC: Weather | A week of hard frost\n"
                                            "NEXT: Sow the beans under cover"));
}

// On 10 March this gives 1 January of the same year; on 20 January, 1 December of the year before.
QDate recapMonth() {
  const QDate today = QDate::currentDate();
  return today.month() > 1 ? QDate(today.year(), 1, 1) : QDate(today.year() - 1, 12, 1);
}

RecapPeriod recapMonthPeriod() { return RecapPeriod::containing(recapMonth(), RecapKind::month, Qt::Sunday); }

bool writeTheMonth(Journey &j, std::span<const WrittenNote> notes) {
  const QString folder = j.homeFolder("data") + QStringLiteral("/tuvo-notes");
  if (!QDir().mkpath(folder)) return false;
  JsonFileStoreOptions options;
  options.folder = folder;
  JsonFileStore file(QStringLiteral("tuvo-notes.json"), options);
  // Set ahead of each createNote, so the notes date from the recap month and not from today.
  tuvo::testing::FakeClock written;
  NoteStore store(file, written);
  waitFor(store.load());
  const QDate month = recapMonth();
  int minute = 0;
  for (const WrittenNote &w : notes) {
    written.set(Instant::fromDateTime(QDateTime(QDate(month.year(), month.month(), w.day), QTime(10, minute += 7))));
    store.createNote(QString::fromUtf8(w.body));
  }
  // Flushed before the check below, which tells only that the file exists, not what it holds.
  waitFor(file.flush());
  return QFile::exists(folder + QStringLiteral("/tuvo-notes.json"));
}

std::optional<QRect> findMonthIcon(Journey &j, const QString &name) {
  const RecapPeriod period = recapMonthPeriod();
  const bool lastYear = period.first.year() < QDate::currentDate().year();
  std::optional<QRect> icon;
  bool unfolded = false;
  // Each round looks without waiting and takes at most one step towards the icon, then returns
  // false so that the next round looks again. After 10 s without the icon the result is empty.
  j.waitUntil(
      [&] {
        if ((icon = j.find(name, 0))) return true;
        if (j.find(QStringLiteral("Show notes"), 0)) {
          j.clickOn(QStringLiteral("Show notes"), 0);
          j.waitPixelsSettle();
        } else if (lastYear && !unfolded) {
          // Stays false while the click fails, so it is tried again; once it succeeds, no further
          // click can fold the card back.
          unfolded = j.clickOn(QString::number(period.first.year()) + u'*', 0);
          j.waitPixelsSettle();
        }
        return false;
      },
      10000);
  return icon;
}

std::optional<Chat> storedRecapChat(Journey &j) {
  std::optional<Chat> found;
  // The stores live only inside the callback, so the chat is copied out to `found`.
  j.readStores([&](JsonFileStore &store) {
    ChatStore chats(
        store, [] { return true; }, SystemClock::instance());
    found = findRecapChat(chats.chats(), recapMonthPeriod());
  });
  return found;
}

}  // namespace tuvo::journeys
