#pragma once

// Keeps the editor's spell-check suggestions up to date with its text: cleared at once when
// checking is off or the note is empty, otherwise replaced by the checker's latest answer
// as long as the text it was asked about is still the text shown.

#include "editor/markdown/editing/editor_text_value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

struct SpellMark {
  markdown::TextRange range;
  QStringList words;
  friend bool operator==(const SpellMark &, const SpellMark &) = default;
};

// The platform's checker: answers the latest request after its own pause; an overtaken
// request answers none.
class SpellCheckLookup {
public:
  using Answer = std::optional<QList<SpellMark>>;
  virtual ~SpellCheckLookup() = default;
  virtual void fetch(const QString &locale, const QString &text, std::function<void(Answer)> done) = 0;
};

class SpellRefresh {
public:
  struct Ports {
    std::function<QString()> currentText;
    std::function<bool()> shown;
    std::function<bool()> editable;
    std::function<bool()> spellCheckOn;
    std::function<std::optional<QString>()> locale;
    std::function<void()> rebuild;
  };

  SpellRefresh(SpellCheckLookup &lookup, Ports ports);
  ~SpellRefresh();

  void refresh(std::optional<QString> text = std::nullopt);
  // The text changed under the suggestions: they are gone until the next answer.
  void forget() { m_suggestions.clear(); }
  [[nodiscard]] const QList<SpellMark> &suggestions() const { return m_suggestions; }

private:
  void replace(QList<SpellMark> next);

  SpellCheckLookup &m_lookup;
  Ports m_ports;
  QList<SpellMark> m_suggestions;
  // Answers that arrive after the editor went away find it gone.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
