/*
 * Turns start at log-in on and off by writing or deleting a desktop entry in the user's autostart
 * folder. The folder, the command and the packaging checks derive from the AutostartContext held
 * by the entry, so later changes to the process environment are not seen. For writing,
 * launchCommand() picks the command, quoteExec() escapes it and entryText() builds the text that
 * setEnabled() saves and refresh() compares with the file. Failures travel as AutostartFileError
 * until setAutostartEnabled() turns them into a message for the person.
 */
#include "platform/desktop/autostart_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSaveFile>

namespace tuvo {
namespace {

const QString kAutostartFileName = QStringLiteral("com.corvanta.veverized.desktop");

}  // namespace

// Needs a running QCoreApplication for the executable path. The root prefix stays empty, so the
// file checks look at the real "/".
AutostartContext AutostartContext::current() {
  AutostartContext context;
  const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
  for (const QString &name : system.keys()) context.environment.insert(name, system.value(name));
  context.executablePath = QCoreApplication::applicationFilePath();
  return context;
}

AutostartEntry::AutostartEntry(AutostartContext context) : m_context(std::move(context)) {}

QString AutostartEntry::path() const {
  const QString configHome = env(QStringLiteral("XDG_CONFIG_HOME"));
  // A relative or missing XDG_CONFIG_HOME is ignored in favour of ".config" under HOME.
  const QString folder = configHome.startsWith(u'/') ? configHome : env(QStringLiteral("HOME")) + QStringLiteral("/.config");
  return folder + QStringLiteral("/autostart/") + kAutostartFileName;
}

bool AutostartEntry::isEnabled() const {
  QFile file(path());
  if (!file.open(QIODevice::ReadOnly)) return false;
  while (!file.atEnd()) {
    QString line = QString::fromUtf8(file.readLine());
    // Dropping spaces lets "Hidden = true" match as well, and trimming removes the line end that
    // readLine() keeps. A file that is missing or fails while being read counts as off.
    line.remove(u' ');
    line = line.trimmed();
    if (line == u"Hidden=true" || line == u"X-GNOME-Autostart-enabled=false") return false;
  }
  return file.error() == QFileDevice::NoError;
}

// Any change to this text makes refresh() rewrite enabled entries that were saved with the old
// one.
std::optional<QByteArray> AutostartEntry::entryText() const {
  const auto exec = quoteExec(launchCommand());
  if (!exec) return std::nullopt;
  const QString text = QStringLiteral("[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=Tuvo Notes\n"
                                      "Comment=Notes where every line is a live calculator\n"
                                      "Exec=") +
                       *exec +
                       QStringLiteral("\n"
                                      "Icon=com.corvanta.veverized\n"
                                      "Terminal=false\n"
                                      "X-GNOME-Autostart-enabled=true\n");
  return text.toUtf8();
}

void AutostartEntry::setEnabled(bool on) {
  const QString file = path();
  if (!on) {
    // Switching off when no file exists counts as success.
    if (QFile::exists(file) && !QFile::remove(file)) {
      throw AutostartFileError("could not remove " + file.toStdString());
    }
    return;
  }
  const auto text = entryText();
  if (!text) throw AutostartFileError("the launch command cannot be written as a desktop entry");
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
    throw AutostartFileError("could not create the folder of " + file.toStdString());
  }
  // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed write
  // leaves an existing entry as it was.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(*text) != text->size() || !out.commit()) {
    throw AutostartFileError("could not write " + file.toStdString() + ": " + out.errorString().toStdString());
  }
}

void AutostartEntry::refresh() {
  // Leaving early keeps an entry that is absent or switched off from being turned on again by the
  // rewrite below.
  if (!isEnabled()) return;
  QFile file(path());
  if (!file.open(QIODevice::ReadOnly)) throw AutostartFileError("could not read " + path().toStdString());
  const QByteArray current = file.readAll();
  const auto text = entryText();
  if (!text) throw AutostartFileError("the launch command cannot be written as a desktop entry");
  if (current != *text) setEnabled(true);
}

QString AutostartEntry::launchCommand() const {
  // Inside an AppImage the running executable lies in a temporary mount, so the path of the image
  // file itself has to win.
  const QString appImage = env(QStringLiteral("APPIMAGE"));
  if (!appImage.isEmpty()) return appImage;
  const QString executable = m_context.executablePath;
  const QFileInfo installed(m_context.rootPrefix + QStringLiteral("/usr/bin/veverized"));
  if (installed.exists()) {
    const QString resolved = installed.canonicalFilePath();
    // Both paths are resolved through symbolic links, so the fixed path is used only when it leads
    // to the running file. It is returned without the root prefix.
    if (!resolved.isEmpty() && resolved == QFileInfo(executable).canonicalFilePath()) {
      return QStringLiteral("/usr/bin/veverized");
    }
  }
  return executable;
}

bool AutostartEntry::isFlatpak() const {
  // The first answer is kept for the life of the object; a marker file created later goes
  // unnoticed.
  if (!m_flatpak) {
    m_flatpak = hasEnv(QStringLiteral("FLATPAK_ID")) || QFileInfo::exists(m_context.rootPrefix + QStringLiteral("/.flatpak-info"));
  }
  return *m_flatpak;
}

bool AutostartEntry::isInContainer() const {
  return hasEnv(QStringLiteral("FLATPAK_ID")) || hasEnv(QStringLiteral("SNAP")) ||
         !env(QStringLiteral("container")).isEmpty() ||
         QFileInfo(m_context.rootPrefix + QStringLiteral("/.dockerenv")).isFile();
}

std::optional<QString> quoteExec(const QString &command) {
  // A line feed would end the Exec line and let the rest be read as another line of the entry.
  for (QChar c : command) {
    if (c.category() == QChar::Other_Control) return std::nullopt;
  }
  static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  const bool reserved = std::any_of(command.cbegin(), command.cend(), [](QChar c) { return kReserved.contains(c); });
  QString out;
  if (reserved) {
    out.reserve(command.size() + 8);
    out += u'"';
    for (QChar c : command) {
      // First of two escaping layers, for characters that stay special inside double quotes. The
      // replacement further down then doubles the backslashes added here: a$b becomes a\$b and
      // then a\\$b. Swapping the two steps would give a different result.
      if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
      out += c;
    }
    out += u'"';
  } else {
    out = command;
  }
  out.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  // A single "%" starts a field code in an Exec value, so a literal one has to be doubled.
  out.replace(QStringLiteral("%"), QStringLiteral("%%"));
  return out;
}

// The exception's details are dropped here; the caller gets the fixed text.
std::optional<QString> setAutostartEnabled(AutostartEntry &entry, bool on) {
  try {
    entry.setEnabled(on);
  } catch (const AutostartFileError &) {
    return QString::fromUtf8(kAutostartFailureText);
  }
  return std::nullopt;
}

}  // namespace tuvo
