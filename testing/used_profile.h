#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>

namespace tuvo {

// A settings file of a profile used for a while: onboarding done, the window left at
// `windowPlace` (900 × 600, not where a new window goes), the note `openNoteId` open with the
// text `openNoteBody` (plain words: written as they are), and `fillers` notes of some 900
// characters besides; 40,000 of them make a file of some 36 MB.
struct UsedProfile {
  QPoint windowPlace{120, 80};
  QString openNoteId = QStringLiteral("note-left-open");
  QString openNoteBody = QStringLiteral("Shopping: milk and bread");
  int fillers = 0;
  bool openNoteIsDefault = false;  // also the note chosen to open at every start

  [[nodiscard]] QByteArray settingsFile() const {
    QByteArray out = R"({"onboarding.v1":1,"loginItemDefaulted.v1":true,"windowWidth.v1":900.0,"windowHeight.v1":600.0,)";
    out += "\"windowX.v1\":" + QByteArray::number(windowPlace.x()) + ".0,\"windowY.v1\":" +
           QByteArray::number(windowPlace.y()) + ".0,";
    if (openNoteIsDefault) out += "\"defaultNote.v1\":\"" + openNoteId.toUtf8() + "\",";
    out += "\"selectedNote.v1\":\"" + openNoteId.toUtf8() + "\",\"notes.v2\":{\"notes\":[";
    const QByteArray at = "1798560000000";
    const auto note = [&at](const QByteArray &id, const QByteArray &body) {
      return "{\"id\":\"" + id + "\",\"body\":\"" + body + "\",\"createdAt\":" + at + ",\"updatedAt\":" + at + "}";
    };
    out += note(openNoteId.toUtf8(), openNoteBody.toUtf8());
    const QByteArray words = QByteArray("river stone paper garden window letter market orange ").repeated(16);
    out.reserve(out.size() + qsizetype(fillers) * (words.size() + 120));
    for (int i = 0; i < fillers; ++i) {
      const QByteArray n = QByteArray::number(i);
      out += "," + note("filler-" + n, "Filler " + n + "\\n" + words);
    }
    out += "]}}";
    return out;
  }
};

}  // namespace tuvo
