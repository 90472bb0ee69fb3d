#pragma once

#include "voice/view/translate_picker_model.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tuvo {

using TranslateChoice = std::pair<const Language *, TranslationScope>;

// "Translate to…": the scope switch, the search box and the languages, yours first.
class TranslateLanguagePicker final : public QWidget {
  Q_OBJECT
public:
  explicit TranslateLanguagePicker(TranslatePickerConfig config, QWidget *parent = nullptr);

  [[nodiscard]] TranslationScope scope() const { return m_scope; }
  [[nodiscard]] QLineEdit *searchField() const { return m_search; }

Q_SIGNALS:
  void chosen(const tuvo::Language *language, tuvo::TranslationScope scope);

private:
  void setScope(TranslationScope scope);
  void rebuildList();

  TranslatePickerConfig m_config;
  TranslationScope m_scope;
  QPushButton *m_summary;
  QPushButton *m_transcript;
  QLineEdit *m_search;
  QWidget *m_list = nullptr;
  QVBoxLayout *m_column;
};

// The picker in a modal dialog 360 by 480 px over the window of `context`; none when dismissed.
QCoro::Task<std::optional<TranslateChoice>> showLanguagePicker(QWidget *context, TranslatePickerConfig config);

}  // namespace tuvo
