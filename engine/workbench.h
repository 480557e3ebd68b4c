// One engine instance: the rule store, the segment inventory, the status and settings, the
// derivation record and the message sink its client installed. Nothing of the engine lives
// anywhere else, so a copy is an independent instance that can derive on another thread.
#pragma once

#include "engine/derive_record.h"
#include "engine/diagnostics.h"
#include "engine/rule_store.h"
#include "engine/segment_inventory.h"

namespace ravek {

struct Workbench {
  Workbench() = default;
  // A copy has its own status (copied) and starts without a sink and without a listener
  // for derivation events: those belong to the client that installed them.
  Workbench(const Workbench& other)
      : rules(other.rules),
        inventory(other.inventory),
        derive(other.derive),
        own_state_(*other.state_) {
    derive.Events = nullptr;
  }
  Workbench& operator=(const Workbench& other) {
    if (this == &other) return *this;
    rules = other.rules;
    inventory = other.inventory;
    DerivationEvents* const events = derive.Events;
    derive = other.derive;
    derive.Events = events;
    *state_ = *other.state_;
    return *this;
  }
  virtual ~Workbench() = default;

  EngineState& State() { return *state_; }
  const EngineState& State() const { return *state_; }

  RuleStore rules;
  SegmentInventory inventory;
  DeriveRecord derive;
  MessageSink* sink = nullptr;  // not owned

 protected:
  // A client whose own record extends EngineState keeps the status there.
  void BindState(EngineState& state) { state_ = &state; }

 private:
  EngineState own_state_;
  EngineState* state_ = &own_state_;
};

}  // namespace ravek
