// What the player's main loop runs, for the media tests: window messages,
// the update controller when it is due and the application's queue, on the
// virtual clock, until it reaches a time.
#pragma once

#include <cstdint>

#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/time.h"
#include "tests/objects/graphical_fixture.h"

namespace media_test {

inline void RunMainLoopUntil(graphical_test::GraphicalApp& app, uint32_t until) {
  for (;;) {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    ORVUpdateController* updates = app.GetUpdateController();
    if (!orv::TimeAfter(updates->GetEarliestDue(), timeGetTime())) updates->Run();
    app.Tick(timeGetTime());
    if (!orv::TimeBefore(timeGetTime(), until)) return;
    Sleep(1);
  }
}

}  // namespace media_test
