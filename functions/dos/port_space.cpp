/*
 * One byte array holds all ports; a uint16_t index cannot leave its 65536 entries.
 */
#include "functions/dos/port_space.h"

#include <array>

namespace {
std::array<uint8_t, 65536> ports{};
}  // namespace

void port_space_reset() { ports.fill(0); }
uint8_t port_in(uint16_t port) { return ports[port]; }
void port_out(uint16_t port, uint8_t value) { ports[port] = value; }
