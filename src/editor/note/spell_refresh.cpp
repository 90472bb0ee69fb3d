/*
 * Asks the checker about the current text and takes over its answer only if the editor and the
 * text still fit when it arrives. Clearing and answers both go through replace(), which stays
 * quiet when the list is unchanged.
 */
#include "editor/note/spell_refresh.h"

namespace tuvo {

SpellRefresh::SpellRefresh(SpellCheckLookup &lookup, Ports ports) : m_lookup(lookup), m_ports(std::move(ports)) {}

SpellRefresh::~SpellRefresh() {
  *m_alive = false;
}

void SpellRefresh::refresh(std::optional<QString> given) {
  const QString text = given ? *given : m_ports.currentText();
  const bool checking = m_ports.editable() && m_ports.spellCheckOn();
  if (!checking || text.isEmpty()) {
    replace({});
    return;
  }
  const std::optional<QString> locale = m_ports.locale ? m_ports.locale() : std::nullopt;
  // Without a locale nothing is asked and the current suggestions stay.
  if (!locale) return;
  // The callback may outlive this object, so the flag is tested before a member is touched.
  const std::weak_ptr<bool> alive = m_alive;
  m_lookup.fetch(*locale, text, [this, alive, text](SpellCheckLookup::Answer answer) {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still || !answer) return;
    if (!m_ports.shown() || !m_ports.editable() || !m_ports.spellCheckOn()) return;
    // The text moved on while the checker paused: its answer is for a text no longer shown.
    if (m_ports.currentText() != text) return;
    replace(std::move(*answer));
  });
}

void SpellRefresh::replace(QList<SpellMark> next) {
  if (next == m_suggestions) return;
  // The list is stored first so that a rebuild reads the new marks.
  m_suggestions = std::move(next);
  if (m_ports.shown()) m_ports.rebuild();
}

}  // namespace tuvo
