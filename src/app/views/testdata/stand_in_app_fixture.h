#pragma once

// The whole application in a data folder of its own, on the stand-in service behind a link that
// can go offline: started signed out, and signed in as Ann when a test needs an account.
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/stand_in_sign_in.h"
#include "sync/client/network_watch.h"
#include "sync/engine/sync_engine.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/stand_in/switchable_link.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tuvo {

class StandInAppTest : public ::testing::Test {
protected:
  // Started, once the account has found nobody signed in.
  void startSignedOut() {
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    ASSERT_TRUE(server.listen());
    link = std::make_unique<standin::SwitchableLink>(server.port());
    ASSERT_TRUE(link->listen());
    AppEntryOptions options = standInAppOptions(channels, keyring, link->baseUrl());
    options.network = &network;
    app = std::make_unique<AppEntry>(QStringList{}, options);
    waitFor(app->start());
    session::SessionController &controller = app->account()->controller();
    waitUntil([&] { return controller.state() == session::AccountState::signedOut; });
  }
  // Ann signed in and syncing over the socket.
  void startSignedIn() {
    startSignedOut();
    if (HasFatalFailure()) return;
    session::SessionController &controller = app->account()->controller();
    signInOnStandIn(controller, server, QStringLiteral("ann@example.org"));
    waitUntil([&] { return controller.engine() && controller.engine()->socketConnected(); });
  }
  void TearDown() override {
    if (app) waitFor(app->saveBeforeQuit());
    app.reset();
    qputenv("XDG_DATA_HOME", previousXdg);
  }

  QTemporaryDir home;
  const QByteArray previousXdg = qgetenv("XDG_DATA_HOME");
  standin::StandInServer server;
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  sync::NetworkWatch network;
  std::unique_ptr<standin::SwitchableLink> link;
  std::unique_ptr<AppEntry> app;
};

}  // namespace tuvo
