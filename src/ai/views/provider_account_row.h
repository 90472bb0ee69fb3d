#pragma once

// One outside account's row in the settings: Codex and Claude Code with "Check again" or an
// on/off switch, the OpenRouter key with its inline key form. It draws what
// providerRowView says and runs its buttons through the assistant controller.
#include "ai/routes/provider_account_row_model.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tuvo {

class AssistantController;
class ToastCenter;

class ProviderAccountRow final : public QWidget {
  Q_OBJECT
public:
  struct Options {
    // The desktop's link opener; answers whether it could open the page.
    std::function<bool(const QUrl &)> openUrl;
    ToastCenter *toasts = nullptr;
    QUrl keysPage{QStringLiteral("https://openrouter.ai/settings/keys")};
  };

  ProviderAccountRow(AssistantController &controller, TuvoAccountKind kind, Options options, QWidget *parent = nullptr);

  [[nodiscard]] const ProviderRowState &state() const { return m_state; }
  [[nodiscard]] ProviderRowView view() const;
  // What the row's buttons and the key field's Enter do.
  void run(ProviderRowAction action);
  QCoro::Task<void> save();

private:
  void rebuild();
  void buildForm();
  void applyStyle();
  [[nodiscard]] ProviderStatus status() const;

  QPointer<AssistantController> m_controller;
  TuvoAccountKind m_kind;
  Options m_options;
  ProviderRowState m_state;
  QWidget *m_form = nullptr;
  QLineEdit *m_field = nullptr;
  QLabel *m_formError = nullptr;
  QPushButton *m_cancel = nullptr;
  QPushButton *m_save = nullptr;
  QWidget *m_row = nullptr;
};

}  // namespace tuvo
