// Prints each line's result text of a note with a pinned clock, zone and rates, so that
// corpora can be checked outside the test suite:
//   calc_note_lines [--now 2025-12-20T10:00:00Z] [--zone UTC] [--rates EUR=0.92,GBP=0.79]
//                   [--rates-date "20 Dec 2025"] [--indian] [file]   (standard input without a file)
#include "calc/notes/calculator.h"
#include "calc/eval/result_format.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QDateTime now = QDateTime::currentDateTimeUtc();
  // Zone and rates date stay unset unless their option is given, and are handed to the calculator
  // that way.
  std::optional<QString> zone;
  std::optional<QString> ratesDate;
  tuvo::CurrencyRates rates;
  tuvo::DigitGrouping grouping = tuvo::DigitGrouping::international;
  QString file;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    // Empty when the option is the last argument. For --now that gives an invalid time, which is
    // refused below.
    const QString value = i + 1 < args.size() ? args[i + 1] : QString();
    if (a == u"--now") {
      now = QDateTime::fromString(value, Qt::ISODate);
      ++i;
    } else if (a == u"--zone") {
      zone = value;
      ++i;
    } else if (a == u"--rates-date") {
      ratesDate = value;
      ++i;
    } else if (a == u"--rates") {
      // "EUR=0.92,GBP=0.79" appends two entries; empty pieces between commas are skipped. A second
      // --rates adds to the list and does not replace it.
      for (const QString &pair : value.split(u',', Qt::SkipEmptyParts))
        rates.append({pair.section(u'=', 0, 0).trimmed(), pair.section(u'=', 1).toDouble()});
      ++i;
    } else if (a == u"--indian") {
      grouping = tuvo::DigitGrouping::indian;
    } else {
      // Whatever matches no option is taken as the file name, and the last one given wins.
      file = a;
    }
  }
  if (!now.isValid()) {
    std::fprintf(stderr, "bad --now\n");
    return 2;
  }
  QFile in;
  // The comma operator sets the file name before the open. Without a name the same QFile reads
  // standard input.
  const bool opened = file.isEmpty() ? in.open(stdin, QIODevice::ReadOnly) : (in.setFileName(file), in.open(QIODevice::ReadOnly));
  if (!opened) {
    std::fprintf(stderr, "cannot read the note\n");
    return 2;
  }
  const QString text = QString::fromUtf8(in.readAll());
  const tuvo::Instant at = tuvo::Instant::fromDateTime(now);
  // The clock returns the one captured instant at every call, so the time cannot move on while the
  // note is evaluated.
  tuvo::Calculator calc(grouping, [at] { return at; }, ratesDate, rates, zone);
  const tuvo::CalcDocumentResult doc = calc.evaluate(text);
  QTextStream out(stdout);
  // Empty lines are kept so that j stays the key into doc.lines. A text ending in a line break
  // yields one more, empty line.
  const QStringList lines = text.split(u'\n');
  for (int j = 0; j < lines.size(); ++j)
    out << (j + 1) << '\t' << lines[j] << "\t→ " << (doc.lines.contains(j) ? doc.lines.value(j).display : u"—"_qs)
        << '\n';
  if (doc.total) out << "Total: " << tuvo::displayText(*doc.total, doc.grouping) << '\n';
  return 0;
}
