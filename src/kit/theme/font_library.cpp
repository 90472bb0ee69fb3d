/*
 * Loads font files into Qt's font database and turns text styles into QFonts. Building a font
 * picks a family, filters it and its fallbacks through the availability check, and replaces
 * generic names with the system's own. That check is cached behind a mutex, and registering fonts
 * empties the cache. Register the folder before building fonts, or the bundled families will not
 * be found.
 */
#include "kit/theme/font_library.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <algorithm>

namespace tuvo {
namespace {

bool isGeneric(const QString &family) {
  return family == u"sans-serif" || family == u"monospace";
}

QString genericFamily(const QString &family) {
  return QFontDatabase::systemFont(family == u"monospace" ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont)
      .family();
}

// Asking the font database for a family goes through fontconfig's aliases, which costs more
// than painting the text: every style of every painted row asks. The answers stay until
// fonts are registered.
struct FamilyAnswers {
  // Guards `known`, which stores negative answers as well as positive ones.
  QMutex mutex;
  QHash<QString, bool> known;
};

FamilyAnswers &familyAnswers() {
  static FamilyAnswers answers;
  return answers;
}

}  // namespace

QStringList resolveFamilies(const QString &family, const QStringList &fallbacks,
                            const std::function<bool(const QString &)> &available) {
  QStringList out;
  auto consider = [&](const QString &name) {
    // Repeats are dropped here, so a fallback list may name a family twice; the first position
    // counts.
    if (name.isEmpty() || out.contains(name)) return;
    // Generic names skip the check because they are no real families; fontFor swaps them for real
    // ones later.
    if (isGeneric(name) || available(name)) out.append(name);
  };
  consider(family);
  for (const QString &f : fallbacks) consider(f);
  return out;
}

QString FontLibrary::defaultFolder() {
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
  if (QDir(beside).exists()) return beside;
#ifdef TUVO_FONT_DIR
  // Reached only when no folder sits beside the binary; the path is returned without checking that
  // it exists.
  return QStringLiteral(TUVO_FONT_DIR);
#else
  return beside;
#endif
}

QStringList FontLibrary::registerFolder(const QString &folder) {
  QStringList families;
  const QDir dir(folder);
  const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff2")},
                                          QDir::Files, QDir::Name);
  for (const QString &file : files) {
    const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
    {
      FamilyAnswers &answers = familyAnswers();
      const QMutexLocker lock(&answers.mutex);
      // A family remembered as missing may have just arrived with this file, so the old answers
      // must go after the load, not before it.
      answers.known.clear();
    }
    // Qt reports a failed load as -1; one bad file is logged and the rest still load.
    if (id < 0) {
      logFailure(QStringLiteral("font not loaded: "), file);
      continue;
    }
    for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
      if (!families.contains(family)) families.append(family);
    }
  }
  if (families.isEmpty()) {
    logFailure(QStringLiteral("bundled fonts missing, using system fonts: "), folder);
  }
  return families;
}

bool FontLibrary::hasFamily(const QString &family) {
  FamilyAnswers &answers = familyAnswers();
  {
    // The lock covers only the lookup and is released before the slow database query, so other
    // threads can read cached answers meanwhile. Two threads that miss on the same name both query
    // and store the answer.
    const QMutexLocker lock(&answers.mutex);
    const auto it = answers.known.constFind(family);
    if (it != answers.known.cend()) return *it;
  }
  const bool has = QFontDatabase::hasFamily(family);
  const QMutexLocker lock(&answers.mutex);
  answers.known.insert(family, has);
  return has;
}

QFont FontLibrary::fontFor(const TextStyle &style, double pixelsPerPoint) {
  QString family = style.family.value_or(kInterfaceFamily);
  // Tabular figures come from a family made at build time with the "tnum" digits in place.
  const bool tabular = std::any_of(style.features.begin(), style.features.end(),
                                   [](const FontFeature &f) { return f.tag == u"tnum" && f.value != 0; });
  const QString tabularFamily = QStringLiteral("Geist Tabular");
  // The swap applies only to the interface family and only if the tabular one is present;
  // otherwise the ordinary family stays.
  if (tabular && family == kInterfaceFamily && hasFamily(tabularFamily)) family = tabularFamily;
  QStringList families =
      resolveFamilies(family, style.fallbacks.value_or(systemFontFallbacks()), &FontLibrary::hasFamily);
  for (QString &f : families) {
    if (isGeneric(f)) f = genericFamily(f);
  }
  QFont font;
  if (!families.isEmpty()) font.setFamilies(families);
  // Qt wants a point size above zero, so an unset or non-positive size keeps QFont's default. At
  // the default ratio of 96/72, 14 px becomes 10.5 pt.
  if (style.fontSize && *style.fontSize > 0 && pixelsPerPoint > 0) font.setPointSizeF(*style.fontSize / pixelsPerPoint);
  font.setWeight(QFont::Weight(std::clamp(style.weight.value_or(400), 100, 900)));
  if (style.letterSpacing) font.setLetterSpacing(QFont::AbsoluteSpacing, *style.letterSpacing);
  return font;
}

}  // namespace tuvo
