// The part-receive harness shared by the text and binary targets: the input is a part file's
// content; the harness adds the header and a correct checksum so that mutations reach the
// shape data, receives it, and transmits and receives again whatever was accepted.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzPartReceive(const std::uint8_t* data, std::size_t size, bool text);
