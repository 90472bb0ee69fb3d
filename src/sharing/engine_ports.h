#pragma once

// The session's sync engine and attachment transfer as the sharing controller uses them.
#include "sharing/private_copy.h"
#include "sharing/sharing_controller.h"
#include "sync/engine/space_key_duties.h"

namespace tuvo {
class DocStore;
class NoteStore;
class SyncState;
}
namespace tuvo::sync {
class AttachmentTransfer;
class SyncApiClient;
class SyncEngine;
}  // namespace tuvo::sync

namespace tuvo::sharing {

// A team space as the key duties read it.
[[nodiscard]] sync::DutySpace dutySpaceOf(const Space &space, const QString &accountId);
// The key duties over the space store: its team spaces, its opened keys.
[[nodiscard]] sync::SpaceKeyDutiesOptions keyDutiesOver(SpaceStore &spaces, sync::SyncApiClient &api,
                                                        const sync::TrustStore *trust);
// What a rescue reads and changes on this device: the account's key generation, the notes
// with their content keys, and a note replaced by a personal copy with its record forgotten.
void rescueOver(sync::SpaceKeyDutiesOptions &options, NoteStore &notes, DocStore *docs, const SyncState *state);

class EngineSharingSync final : public SharingSync {
public:
  EngineSharingSync(sync::SyncEngine &engine, NoteStore &, sync::SyncApiClient &) : m_engine(engine) {}
  [[nodiscard]] sync::SyncStatus status() const override;
  Observable *observable() override;
  QCoro::Task<void> start() override;
  void requestRun() override;
  // Refused while a note of the space has changes not yet synced, so none is lost with it.
  QCoro::Task<bool> bringSpaceHome(QString spaceId) override;
  void rememberLeftSpace(QString spaceId) override;

private:
  sync::SyncEngine &m_engine;
};

class TransferPort final : public AttachmentTransfer {
public:
  explicit TransferPort(sync::AttachmentTransfer &transfer) : m_transfer(transfer) {}
  // Answered by cachedBytes, which reads the device's copy before it downloads.
  [[nodiscard]] bool hasLocalBlob(const QString &) const override { return false; }
  QCoro::Task<std::optional<QByteArray>> cachedBytes(QString hash) override;

private:
  sync::AttachmentTransfer &m_transfer;
};

}  // namespace tuvo::sharing
