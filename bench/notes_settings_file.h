#pragma once

#include <QByteArray>

// A settings file past onboarding holding `notes` notes of some 900 characters each, newest
// first, as the start-up and palette benches read it.
inline QByteArray settingsFileWithNotes(int notes) {
  QByteArray text = R"({"onboarding.v1":1,"loginItemDefaulted.v1":true,"notes.v2":{"notes":[)";
  const QByteArray body = QByteArray("Line of a note with some words in it. ").repeated(24);
  for (int i = 0; i < notes; ++i) {
    if (i) text += ',';
    const qint64 at = 1'700'000'000'000LL - qint64(i) * 60'000;
    text += R"({"id":")" + QByteArray::number(i).rightJustified(36, '0') + R"(","body":"Note )" +
            QByteArray::number(i) + R"(\n)" + body + R"(","createdAt":)" + QByteArray::number(at) +
            R"(,"updatedAt":)" + QByteArray::number(at) + '}';
  }
  text += R"(],"tombstones":[]}})";
  return text;
}
