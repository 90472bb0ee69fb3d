/*
 * Checks the fault list and the key-script parser against small tables of input and expected
 * result, and strict mode through a real file, since parse does not look at the environment.
 */
#include "testing/journeys/known_faults.h"
#include "testing/journeys/script_keys.h"

#include <QFile>

#include <gtest/gtest.h>

using tuvo::journeys::KnownFaults;

TEST(KnownFaults, ReadsStepIdsAndTheirFaults) {
  // Covers a comment, a blank line, indentation, a tab as separator and a hash inside a
  // description, which stays part of the text.
  const KnownFaults faults = KnownFaults::parse(QStringLiteral(
      "# a comment\n\n  writing.table-cells   Table cells keep only the first key\n"
      "quit.tray-quit\tQuit from the tray aborts # with a hash\nbare.id\n"));
  struct Case {
    const char *id;
    const char *fault;
  } cases[] = {
      {"writing.table-cells", "Table cells keep only the first key"},
      {"quit.tray-quit", "Quit from the tray aborts # with a hash"},
      {"bare.id", "(no description)"},
      {"# a comment", ""},
      {"writing", ""},
      {"", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(faults.faultOf(QString::fromUtf8(c.id)), QString::fromUtf8(c.fault)) << c.id;
}

TEST(KnownFaults, StrictModeListsNothing) {
  qputenv("TUVO_JOURNEYS_STRICT", "1");
  QFile file(QStringLiteral("known_faults_strict.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("quit.tray-quit Quit from the tray aborts\n");
  file.close();
  EXPECT_TRUE(KnownFaults::load(file.fileName()).faultOf(QStringLiteral("quit.tray-quit")).isEmpty());
  qunsetenv("TUVO_JOURNEYS_STRICT");
  // Loading the same file again must now find the fault, which shows that strict mode emptied the
  // first answer: an unreadable file would have done so too.
  EXPECT_FALSE(KnownFaults::load(file.fileName()).faultOf(QStringLiteral("quit.tray-quit")).isEmpty());
  file.remove();
}

TEST(ScriptKeys, SplitsTypedTextFromNamedKeys) {
  using tuvo::journeys::parseScript;
  // A doubled opening brace is expected to give one literal brace, an unclosed one to stay text,
  // and spaces just inside the braces to be dropped.
  struct Case {
    const char *script;
    const char *parts;  // "t:" typed, "k:" keys, joined by "|"
  } cases[] = {
      {"# Title{Return}body", "t:# Title|k:Return|t:body"},
      {"{ctrl+z}{ctrl+shift+z}", "k:ctrl+z|k:ctrl+shift+z"},
      {"a {{b} c", "t:a {b} c"},
      {"open {brace", "t:open {brace"},
      {"{ Tab }x", "k:Tab|t:x"},
      {"", ""},
  };
  for (const Case &c : cases) {
    // Joining the tagged parts lets one comparison check their kind, order and number.
    QStringList got;
    for (const auto &part : parseScript(QString::fromUtf8(c.script)))
      got.append((part.isKey ? QStringLiteral("k:") : QStringLiteral("t:")) + part.text);
    EXPECT_EQ(got.join(QLatin1Char('|')), QString::fromUtf8(c.parts)) << c.script;
  }
}
