#include "runtime/automation.h"

#include <exception>
#include <map>
#include <mutex>
#include <string>

#include "runtime/aria2_agent.h"

namespace rt {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, AgentFactory, std::less<>> factories;
};

// Built on first use, with the agents the runtime itself serves, so no start-up order matters.
Registry& registry() {
  static Registry* instance = [] {
    auto* r = new Registry;
    r->factories.emplace("ThunderAgent.Agent", &make_aria2_agent);
    return r;
  }();
  return *instance;
}

}  // namespace

void register_agent(std::string_view prog_id, AgentFactory factory) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories.insert_or_assign(std::string(prog_id), factory);
}

void com_create(ComObject& object, std::string_view prog_id) {
  AgentFactory factory = nullptr;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto found = r.factories.find(prog_id);
    if (found != r.factories.end()) factory = found->second;
  }
  // The factory may take a while (it asks the agent's program), so it runs outside the lock.
  try {
    object.agent = factory ? factory() : nullptr;
  } catch (const std::exception&) {
    object.agent = nullptr;  // an agent that cannot start is an object that cannot be created
  }
}

bool com_is_empty(const ComObject& object) { return object.agent == nullptr; }

Text com_invoke(ComObject& object, std::string_view method, const std::vector<Text>& arguments) {
  if (!object.agent) return Text();
  try {
    return object.agent->invoke(method, arguments);
  } catch (const std::exception&) {
    return Text();  // callers look at no outcome
  }
}

void com_release(ComObject& object) { object.agent.reset(); }

}  // namespace rt
