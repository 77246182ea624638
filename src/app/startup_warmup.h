#pragma once

/// Connects to the desktop's session bus on a pool thread, so that the connection is ready
/// before the first screen needs it.
///
/// Qt's accessibility bridge connects to the session bus the first time a widget reports a
/// change to assistive technology (a button's text or accessible name being set while the first
/// screen is built), and waits for the connection and a first call on the main thread: 5 to
/// 15 ms of a start that takes about 100. Started right after the application object is made,
/// the connection is mostly made while the window is being built. Does nothing where Qt's
/// accessibility does not use the session bus.
///
/// (Reading the font database early on a pool thread was tried too: it took CPU from the
/// storage worker's first list, which is what the first screen waits for on a busy machine.)
void warmUpToolkitInBackground();
