// The Shared page's overview rebuild: the people with their summaries and the sent
// invitations, derived from 200 spaces of 10 members each holding 5 000 notes (goal < 16 ms).
// The notes' titles per space are given as the page gathers them from the controller.
#include "ui/sharing/shared_overview.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;
using tuvo::sharing::SpaceRole;

// Makes up the input of the overview in memory, without stores or a controller, and times
// buildSharedOverview on it. The account owns the spaces with even numbers and is a plain member
// of the odd ones. The other members come from a pool of 60 people, so the same person turns up in
// many spaces and has to be gathered from them. The input is built once, before the timed loop,
// from a fixed time, so runs are comparable.
tuvo::SharedOverviewInput overviewInput() {
  tuvo::SharedOverviewInput in;
  in.accountId = u"me"_s;
  in.now = QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);
  for (int s = 0; s < 200; ++s) {
    tuvo::sharing::Space space;
    space.id = u"space-"_s + QString::number(s);
    space.kind = tuvo::sharing::SpaceKind::team;
    const bool mine = s % 2 == 0;
    space.role = mine ? SpaceRole::owner : SpaceRole::member;
    space.ownerId = mine ? u"me"_s : u"user-"_s + QString::number(s % 60);
    for (int m = 0; m < 10; ++m) {
      tuvo::sharing::SpaceMember member;
      // The step of 7 gives nine different people per space: space 2 gets user-9, user-16 and so
      // on up to user-5.
      member.userId = m == 0 ? u"me"_s : u"user-"_s + QString::number((s + m * 7) % 60);
      // The owner must be among the members; in space 3, user-3 takes the place of user-10.
      if (!mine && m == 1) member.userId = space.ownerId;
      member.email = member.userId + u"@example.org"_s;
      member.name = u"Person "_s + member.userId;
      member.role = member.userId == space.ownerId ? SpaceRole::owner : SpaceRole::member;
      space.members.append(member);
    }
    if (mine) {
      space.invites.append(tuvo::sharing::SentInvite{u"tok-"_s + QString::number(s),
                                                     u"guest-"_s + QString::number(s) + u"@example.org"_s,
                                                     SpaceRole::viewer, in.now.addSecs(3600 * (s % 90)), in.now});
    }
    QStringList titles;
    // Titles do not repeat across spaces: space 3 holds Note 75 to Note 99.
    for (int n = 0; n < 25; ++n) titles.append(u"Note "_s + QString::number(s * 25 + n));
    in.visibleTitles.insert(space.id, titles);
    in.teamSpaces.append(space);
  }
  in.hasSpaceKey = [](const QString &) { return true; };
  in.safetyWarning = [](const QString &, const QString &) { return false; };
  return in;
}

void BM_SharedPageOverviewRebuild(benchmark::State &state) {
  const tuvo::SharedOverviewInput in = overviewInput();
  for (auto _ : state) {
    tuvo::SharedOverview overview = tuvo::buildSharedOverview(in);
    benchmark::DoNotOptimize(overview);
  }
}
BENCHMARK(BM_SharedPageOverviewRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
