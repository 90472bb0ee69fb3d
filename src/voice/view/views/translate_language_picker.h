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

using TranslateChoice = std::pair<const Language *, TranslateScope>;

// "Translate to…": the scope switch, the search box and the languages, yours first.
class TranslateLanguagePicker final : public QWidget {
  Q_OBJECT
public:
  explicit TranslateLanguagePicker(TranslatePickerConfig config, QWidget *parent = nullptr);

  [[nodiscard]] TranslateScope scope() const { return m_scope; }
  [[nodiscard]] QLineEdit *searchField() const { return m_search; }

Q_SIGNALS:
  void chosen(const tuvo::Language *language, tuvo::TranslateScope scope);

private:
  void setScope(TranslateScope scope);
  void rebuildList();

  TranslatePickerConfig m_config;
  TranslateScope m_scope;
  QPushButton *m_summary;
  QPushButton *m_transcript;
  QLineEdit *m_search;
  QWidget *m_list = nullptr;
  QVBoxLayout *m_column;
};

// The picker in a modal dialog 360 by 480 px over the window of `context`; none when dismissed.
QCoro::Task<std::optional<TranslateChoice>> showLanguagePicker(QWidget *context, TranslatePickerConfig config);

}  // namespace tuvo
