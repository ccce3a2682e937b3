#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

// Calls to run once on the user-interface thread after a delay, each named by its target
// object and a method name. Naming the same pair again replaces the pending call; cancel()
// drops it; a call whose target has been destroyed is dropped silently. Due times come from
// the platform clock, so a ManualClock in a test decides when they run.
namespace DeferredCalls {

// Safe to call from any thread; the call itself always runs on the user-interface thread.
// A null target makes an anonymous call that only the delay governs.
void schedule(QObject* target, const char* name, int delayMilliseconds, std::function<void()> call);
void cancel(QObject* target, const char* name);
bool isPending(const QObject* target, const char* name);

// Runs every call that has come due. The timer calls it; so does ManualClock when it advances.
void runDue();

} // namespace DeferredCalls
