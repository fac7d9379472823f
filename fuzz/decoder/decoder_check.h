#pragma once
// One fuzz round of the timing decoder: the input chooses the assigned events, the packet size and how
// the byte stream is cut into chunks. The decoder must deliver exactly what a plain byte-at-a-time
// reading of the framing rules delivers, whatever the cuts, and never let a count exceed its buffer.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vireth::fuzz {

// Returns a description of the first fault found, empty when there is none.
std::string CheckDecoder(const uint8_t *data, std::size_t size);

} // namespace vireth::fuzz
