#pragma once

/// Starts, on pool threads, the one-time set-ups of the toolkit that the first screen would
/// otherwise wait for on the main thread while it is built:
///
/// - The session bus connection. Qt's accessibility bridge connects to the session bus the
///   first time a widget reports a change to assistive technology (a button's text or
///   accessible name being set while the first screen is built), and waits for the connection
///   and a first call on the main thread: 5 to 15 ms of a start that takes about 100. Only
///   where Qt's accessibility uses the session bus.
/// - The font database: the system's font configuration is read and every installed font
///   listed once, at the first text laid out (3 ms here). Its functions may be called from any
///   thread.
///
/// Call once, right after the application object is made.
void warmUpToolkitInBackground();
