#pragma once

#include "platform/platform_channels.h"

#include <QList>
#include <QStringList>

#include <functional>

#include <utility>

namespace tuvo {

// Scripted channels for tests: each method answers what its reply field says, at once.
class FakePlatformChannels final : public PlatformChannels {
  Q_OBJECT

public:
  template <typename T>
  struct Reply {
    std::optional<T> value;  // none when neither this nor failure is set
    std::optional<ChannelFailure> failure;

    static Reply of(T v) { return {std::move(v), std::nullopt}; }
    static Reply none() { return {}; }
    static Reply fail(ChannelFailure kind) { return {std::nullopt, kind}; }
  };

  using PlatformChannels::PlatformChannels;

  Reply<bool> glass = Reply<bool>::of(true);
  Reply<QString> regionReply = Reply<QString>::none();
  Reply<bool> wayland = Reply<bool>::of(false);
  Reply<bool> keyring = Reply<bool>::of(true);
  Reply<bool> contrast = Reply<bool>::of(false);

  // "veverized/camera": the answer per method; none set means the shell has no handler.
  std::function<Reply<QVariant>(const QString &method)> camera;
  QStringList cameraCalls;

  // Every setGlass call with the amount that reached the channel.
  QList<std::pair<bool, double>> glassCalls;

  [[nodiscard]] QFuture<std::optional<bool>> setGlass(bool enabled, double amount) override;
  [[nodiscard]] QFuture<std::optional<QString>> region() override;
  [[nodiscard]] QFuture<std::optional<bool>> isWayland() override;
  [[nodiscard]] QFuture<std::optional<bool>> hasKeyring() override;
  [[nodiscard]] QFuture<std::optional<bool>> increaseContrast() override;
  [[nodiscard]] QFuture<std::optional<QVariant>> cameraCall(const QString &method) override;

  void sendContrastChanged(bool increased) { emit contrastChanged(increased); }
};

}  // namespace tuvo
