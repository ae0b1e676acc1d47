#pragma once

namespace plat::MainQueuePrivate {

/// The application exists: queued work starts to run on the main thread.
void AttachToApplication();
/// The application goes: work still queued is discarded (destroyed on the
/// calling main thread while the toolkit still exists); later work waits.
void DetachFromApplication();

} // namespace plat::MainQueuePrivate
