// The I/O port space of vmrun-dos: 65536 byte-wide ports, each reading back
// the last byte written to it (0 until then). No port drives a device.
#pragma once

#include <cstdint>

void port_space_reset();
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
