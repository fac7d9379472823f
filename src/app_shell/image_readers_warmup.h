#pragma once
// Qt asks every image format plugin it has whether it reads a picture before it reads one with its own
// reader, and the first picture of the process loads all those plugins (and the libraries behind them)
// to ask: a millisecond and more, spent in the window's first paint, where the style draws a frame from
// a picture. A tiny picture read in the background at start loads them while the window is being built.

#include <future>

namespace vireth {

// Reads an embedded picture on a thread of its own; the result says whether it was read. Invalid where
// no thread could be started (nothing is loaded ahead then; the first paint loads the plugins itself).
// Keep the future until the window goes: its end waits for the thread.
std::future<bool> WarmImageReadersInBackground();

} // namespace vireth
