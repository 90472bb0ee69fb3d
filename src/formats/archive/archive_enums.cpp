/*
 * Gives each archive enum value its "Type.value" text through one overload per type. In the
 * switches one value breaks out to the final return, so each path yields a text; with no default
 * label, compilers can warn about a value added later and not handled.
 */
#include "formats/archive/archive_enums.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QString enumText(ManifestFault value) {
  return value == ManifestFault::unreadable ? u"ManifestFault.unreadable"_s : u"ManifestFault.futureSchema"_s;
}

QString enumText(ArchiveFault value) {
  switch (value) {
    case ArchiveFault::noManifest: return u"ArchiveFault.noManifest"_s;
    case ArchiveFault::futureSchema: return u"ArchiveFault.futureSchema"_s;
    case ArchiveFault::unreadable: break;
  }
  return u"ArchiveFault.unreadable"_s;
}

QString enumText(ExportStatus value) {
  switch (value) {
    case ExportStatus::written: return u"ExportStatus.written"_s;
    case ExportStatus::cancelled: return u"ExportStatus.cancelled"_s;
    case ExportStatus::failed: break;
  }
  return u"ExportStatus.failed"_s;
}

QString enumText(ImportMode value) {
  // Anything but restore reads as copies, so a third mode would need its own branch here.
  return value == ImportMode::restore ? u"ImportMode.restore"_s : u"ImportMode.copies"_s;
}

QString enumText(ImportOutcome value) {
  switch (value) {
    case ImportOutcome::applied: return u"ImportOutcome.applied"_s;
    case ImportOutcome::missingFile: return u"ImportOutcome.missingFile"_s;
    case ImportOutcome::keptNewer: return u"ImportOutcome.keptNewer"_s;
    case ImportOutcome::deletedSince: return u"ImportOutcome.deletedSince"_s;
    case ImportOutcome::alreadyHere: break;
  }
  return u"ImportOutcome.alreadyHere"_s;
}

}  // namespace tuvo
