// The instruction loop's view of the arena: the accessors of arena.h and
// descriptor.h, through a base pointer that the loop holds in a local.
//
// A store through the global `arena_base` is a store through a byte pointer,
// which may alias any global: after each one the compiler must read
// `arena_base` and every `vm` field again. Through a local copy of the base
// (the arena never moves once reserved) and registers held in locals, stores
// to the interpreter stack leave the loop's registers in machine registers.
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/arena.h"
#include "runtime/descriptor.h"

struct ArenaView {
  uint8_t* base;

  uint16_t half(Addr a) const {
    uint16_t h;
    std::memcpy(&h, base + a, 2);
    return h;
  }
  void set_half(Addr a, uint16_t h) const { std::memcpy(base + a, &h, 2); }
  uint32_t word(Addr a) const {
    uint32_t w;
    std::memcpy(&w, base + a, 4);
    return w;
  }
  void set_word(Addr a, uint32_t w) const { std::memcpy(base + a, &w, 4); }
  Descriptor desc(Addr a) const {
    Descriptor d;
    std::memcpy(&d, base + a, 8);
    return d;
  }
  void set_desc(Addr a, Descriptor d) const { std::memcpy(base + a, &d, 8); }
  template <class T>
  T* at(Addr a) const {
    return reinterpret_cast<T*>(base + a);
  }
};
