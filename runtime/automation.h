#pragma once
// Automation objects by ProgID, served by a registry of agents. "ThunderAgent.Agent" is served
// by an agent that hands download tasks to the aria2 download manager over its JSON-RPC
// interface on loopback.

#include <memory>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace rt {

class AutomationAgent {
 public:
  virtual ~AutomationAgent() = default;
  // Calls a method by name with text arguments (system texts); the result is a text.
  virtual Text invoke(std::string_view method, const std::vector<Text>& arguments) = 0;
};

struct ComObject {
  std::unique_ptr<AutomationAgent> agent;
};

// Makes `object` hold a new object of `prog_id`, or leaves it empty when none can be created.
void com_create(ComObject& object, std::string_view prog_id);
bool com_is_empty(const ComObject& object);
Text com_invoke(ComObject& object, std::string_view method, const std::vector<Text>& arguments = {});
void com_release(ComObject& object);

// Registers a factory for a ProgID (the factory gives null when the object cannot be created).
using AgentFactory = std::unique_ptr<AutomationAgent> (*)();
void register_agent(std::string_view prog_id, AgentFactory factory);

}  // namespace rt
